/*
 * Asks VirtualQuery about the page that holds an address and accepts it only when committed,
 * backed by a module image, executable and not a guard page; zero or a failed query gives false.
 */
#include "CodeAddress.h"

#include <windows.h>

namespace orv {

bool IsModuleCodeAddress(uintptr_t address) {
    if (address == 0) return false;
    MEMORY_BASIC_INFORMATION info = {};
    if (VirtualQuery(reinterpret_cast<const void*>(address), &info, sizeof info) != sizeof info) return false;
    constexpr DWORD kExecutable = PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    return info.State == MEM_COMMIT && info.Type == MEM_IMAGE && (info.Protect & kExecutable) != 0 &&
           (info.Protect & PAGE_GUARD) == 0;
}

}  // namespace orv
