// Small helpers for the interface pointers the core holds.
#pragma once

namespace orv::core {

// Releases a held interface (or object with Release) and forgets it.
template <typename T>
void ReleaseAndClear(T*& held) {
    if (held) held->Release();
    held = nullptr;
}

}  // namespace orv::core
