// A helper thread that touches a new buffer's pages ahead of its writer.
// The first write to each page costs the system a fault and a cleared page:
// for a whole file enciphered in memory that was a fifth of the job, which
// another core can take while this one enciphers.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

class PageToucher {
public:
    // Starts touching `buffer` from its start; without a thread it does nothing.
    PageToucher(uint8_t* buffer, size_t size);
    ~PageToucher();
    PageToucher(const PageToucher&) = delete;
    PageToucher& operator=(const PageToucher&) = delete;

    // Returns once the helper is past `end`: only then may the writer use the
    // bytes before it, so that the two never write the same byte. The writer
    // sleeps meanwhile instead of spinning on a core the helper may need.
    void WaitFor(size_t end);

private:
    void Run();

    uint8_t* buffer_;
    size_t size_;
    std::atomic<size_t> touched_{0};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable advanced_;
    std::thread thread_;
};
