// Linked into a test copy of a deliverable: its operator new fails on request,
// so that a test reaches the module's own allocations (a replaced operator new
// in the test program never reaches a DLL's static runtime).
//   OrvFailAllocationAfter(n): the allocation n from now (0: the next) and
//   every later one fail until the next call; a negative n fails none.
//   OrvFailedAllocations(): how many failed since that call.
// ORV_FAIL_ALLOCATION_AFTER in the environment sets n when the module loads,
// so that the module's attach meets it too.
#include <windows.h>

#include <cstdlib>
#include <new>

namespace {

volatile LONG g_left = -1;    // allocations that still succeed; negative: all
volatile LONG g_failed = 0;

LONG FromEnvironment() {
    char text[16] = {};
    const DWORD n = GetEnvironmentVariableA("ORV_FAIL_ALLOCATION_AFTER", text, sizeof text);
    return n > 0 && n < sizeof text ? std::atol(text) : -1;
}

bool Fails() {
    static const bool loaded = (InterlockedExchange(&g_left, FromEnvironment()), true);
    (void)loaded;
    if (g_left < 0) return false;
    if (InterlockedDecrement(&g_left) >= 0) return false;
    InterlockedExchange(&g_left, 0);
    InterlockedIncrement(&g_failed);
    return true;
}

void* Allocate(std::size_t size) {
    if (Fails()) throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* AllocateOrNull(std::size_t size) noexcept {
    if (Fails()) return nullptr;
    return std::malloc(size ? size : 1);
}

}  // namespace

extern "C" __declspec(dllexport) void OrvFailAllocationAfter(long count) {
    Fails();  // takes the environment's value first, so that this call wins
    InterlockedExchange(&g_failed, 0);
    InterlockedExchange(&g_left, count);
}

extern "C" __declspec(dllexport) long OrvFailedAllocations() { return g_failed; }

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
