// No piece of this process's address space as large as a given size left to
// allocate while the object lives, as in a process whose address space is
// used up: an image of that size cannot be made, what is smaller still can.
#pragma once

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace orvtest {

class ScarceAddressSpace {
public:
    // Reserves all it can get, in halving pieces down to `bytes`, then gives
    // back 4 MB of its last piece (room for what is smaller). With `watch`,
    // a thread of its own takes every piece of that size that the process
    // frees later (a page's read buffers once the page is read), until the
    // object goes.
    explicit ScarceAddressSpace(size_t bytes, bool watch = false) : m_bytes(bytes) {
        size_t size = size_t(1) << 30;
        size_t lastSize = 0;
        for (;;) {
            if (void* held = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS)) {
                m_held.push_back(held);
                lastSize = size;
                continue;
            }
            if (size == bytes) break;
            size = std::max(size / 2, bytes);
        }
        constexpr size_t kRoom = size_t(4) << 20;
        if (!m_held.empty() && lastSize == bytes && bytes > kRoom) {
            void* last = m_held.back();
            m_held.pop_back();
            VirtualFree(last, 0, MEM_RELEASE);
            if (void* again = VirtualAlloc(last, bytes - kRoom, MEM_RESERVE, PAGE_NOACCESS)) m_held.push_back(again);
        }
        if (watch) {
            m_watch = std::thread([this] {
                SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
                while (!m_stop) {
                    if (void* held = VirtualAlloc(nullptr, m_bytes, MEM_RESERVE, PAGE_NOACCESS)) {
                        const std::lock_guard<std::mutex> lock(m_lock);
                        m_held.push_back(held);
                    } else {
                        Sleep(0);
                    }
                }
            });
        }
    }
    ~ScarceAddressSpace() {
        m_stop = true;
        if (m_watch.joinable()) m_watch.join();
        for (void* held : m_held) VirtualFree(held, 0, MEM_RELEASE);
    }
    ScarceAddressSpace(const ScarceAddressSpace&) = delete;
    ScarceAddressSpace& operator=(const ScarceAddressSpace&) = delete;

    // Whether `bytes` can be had in one piece now.
    static bool CanAllocate(size_t bytes) {
        void* block = VirtualAlloc(nullptr, bytes, MEM_COMMIT, PAGE_READWRITE);
        if (block) VirtualFree(block, 0, MEM_RELEASE);
        return block != nullptr;
    }

private:
    const size_t m_bytes;
    std::vector<void*> m_held;
    std::mutex m_lock;
    std::atomic<bool> m_stop{false};
    std::thread m_watch;
};

}  // namespace orvtest
