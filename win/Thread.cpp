/*
 * StartThread hands ThreadMain a heap copy of the body, which ThreadMain owns, runs and deletes;
 * the body's result becomes the thread's exit code.
 */
#include "win/Thread.h"

#include <memory>
#include <utility>

namespace {

DWORD WINAPI ThreadMain(void* parameter) {
    const std::unique_ptr<std::function<DWORD()>> body(static_cast<std::function<DWORD()>*>(parameter));
    return (*body)();
}

}  // namespace

KernelHandle StartThread(std::function<DWORD()> body, const ThreadOptions& options, DWORD* id) {
    auto owned = std::make_unique<std::function<DWORD()>>(std::move(body));
    const DWORD flags = options.suspended ? CREATE_SUSPENDED : 0;
    KernelHandle thread(CreateThread(nullptr, options.stackBytes, &ThreadMain, owned.get(), flags, id));
    // Ownership passes to the thread only once it exists; otherwise owned frees the body, which
    // never runs.
    if (thread) owned.release();
    return thread;
}
