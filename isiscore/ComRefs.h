// Small helpers for the interface pointers the core holds.
#pragma once

namespace orv::core {

// Releases a held interface (or object with Release) and forgets it.
template <typename T>
void ReleaseAndClear(T*& held) {
    if (held) held->Release();
    held = nullptr;
}

// Takes one more reference to an interface that may be null; returns it.
template <typename T>
T* AddRefed(T* object) {
    if (object) object->AddRef();
    return object;
}

}  // namespace orv::core
