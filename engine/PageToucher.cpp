#include "engine/PageToucher.h"

#include <algorithm>
#include <system_error>

namespace {
// Touching every 4 KiB reaches every page whatever the system's page size.
constexpr size_t kPage = 4096;
// Progress is published this often, not for every page.
constexpr size_t kPublishEvery = 64 * kPage;
// Below this a thread costs more than the faults it would take: a command over
// many small files would start one for each.
constexpr size_t kWorthAThread = 1 << 20;
}  // namespace

PageToucher::PageToucher(uint8_t* buffer, size_t size) : buffer_(buffer), size_(size) {
    if (size < kWorthAThread) {
        touched_.store(size_, std::memory_order_release);
        return;
    }
    try {
        thread_ = std::thread(&PageToucher::Run, this);
    } catch (const std::system_error&) {
        touched_.store(size_, std::memory_order_release);  // the writer takes the faults itself
    }
}

PageToucher::~PageToucher() {
    stop_.store(true, std::memory_order_relaxed);
    if (thread_.joinable()) thread_.join();
}

void PageToucher::Run() {
    for (size_t at = 0; at < size_ && !stop_.load(std::memory_order_relaxed);) {
        const size_t end = std::min(size_, at + kPublishEvery);
        for (size_t page = at; page < end; page += kPage) buffer_[page] = 0;
        at = end;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            touched_.store(at, std::memory_order_release);
        }
        advanced_.notify_one();
    }
}

void PageToucher::WaitFor(size_t end) {
    const size_t goal = std::min(end, size_);
    if (touched_.load(std::memory_order_acquire) >= goal) return;
    std::unique_lock<std::mutex> lock(mutex_);
    advanced_.wait(lock, [&] { return touched_.load(std::memory_order_acquire) >= goal; });
}
