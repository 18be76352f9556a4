// One owner for every kind of system handle. The traits name the two values
// that mean "no handle" (most kinds use null, some INVALID_HANDLE_VALUE, and a
// few calls return either) and how a handle is let go; the owner releases
// what it holds and does nothing else.
#pragma once
#include <windows.h>
#include <objbase.h>

#include "platform/FileSystem.h"
#include "platform/win32/Wide.h"

namespace platform {

template <typename Traits>
class UniqueHandle {
public:
    using Handle = typename Traits::Handle;

    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) : handle_(handle) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }

    void reset(Handle handle = Traits::Null()) {
        if (IsHeld(handle_) && handle_ != handle) Traits::Close(handle_);
        handle_ = handle;
    }
    // Gives the handle up without releasing it.
    Handle release() {
        const Handle held = handle_;
        handle_ = Traits::Null();
        return held;
    }
    Handle get() const { return handle_; }
    explicit operator bool() const { return IsHeld(handle_); }

private:
    static bool IsHeld(Handle handle) { return handle != Traits::Null() && handle != Traits::Invalid(); }

    Handle handle_ = Traits::Null();
};

// Most kinds of handle: null alone means none, and one call releases it.
template <typename H, auto Release>
struct NullMeansNoneTraits {
    using Handle = H;
    static Handle Null() { return nullptr; }
    static Handle Invalid() { return nullptr; }
    static void Close(Handle handle) { Release(handle); }
};

struct KernelHandleTraits {
    using Handle = HANDLE;
    static Handle Null() { return nullptr; }
    static Handle Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(Handle handle) { CloseHandle(handle); }
};

struct FindHandleTraits {
    using Handle = HANDLE;
    static Handle Null() { return INVALID_HANDLE_VALUE; }
    static Handle Invalid() { return nullptr; }
    static void Close(Handle handle) { FindClose(handle); }
};

// Files, events, threads, processes, mappings, snapshots.
using KernelHandle = UniqueHandle<KernelHandleTraits>;

// A directory enumeration whose first entry the constructor reads.
class FindHandle : public UniqueHandle<FindHandleTraits> {
public:
    FindHandle(const Path& pattern, WIN32_FIND_DATAW* data)
        : UniqueHandle<FindHandleTraits>(FindFirstFileW(W(pattern), data)) {}
    bool ok() const { return static_cast<bool>(*this); }
    bool Next(WIN32_FIND_DATAW* data) { return FindNextFileW(get(), data) != FALSE; }
};

// COM for the calling thread, for as long as the object lives; a thread that
// already had it in another model keeps that one.
class ComApartment {
public:
    explicit ComApartment(DWORD model) : initialised_(SUCCEEDED(CoInitializeEx(nullptr, model))) {}
    ~ComApartment() {
        if (initialised_) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool initialised_;
};

}  // namespace platform
