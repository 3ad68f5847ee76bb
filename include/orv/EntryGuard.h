// No C++ exception leaves a module. Every deliverable links its own static
// runtime, so an exception that reaches an export, an interface method or a
// window procedure finds no handler in the caller's frames (another module,
// the system's dispatch, a program written in another language) and ends the
// process. Each boundary turns it into its own code instead.
#pragma once

#include <new>
#include <stdexcept>
#include <utility>

#include "orv/IsisErrors.h"

namespace orv {

enum class EntryFault {
    kNoMemory,  // std::bad_alloc, or a size too large to allocate at all (std::length_error)
    kOther,     // anything else that was thrown
};

// The result of `body`, or of `onFault` when `body` throws. `onFault` must not throw.
template <typename Body, typename OnFault>
auto GuardEntry(Body&& body, OnFault&& onFault) noexcept -> decltype(body()) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return onFault(EntryFault::kNoMemory);
    } catch (const std::length_error&) {
        return onFault(EntryFault::kNoMemory);
    } catch (...) {
        return onFault(EntryFault::kOther);
    }
}

// The common shape: one code for lack of memory, one for any other fault.
template <typename Result, typename Body>
Result Guarded(Result noMemory, Result failure, Body&& body) noexcept {
    return GuardEntry(std::forward<Body>(body),
                      [&](EntryFault fault) { return fault == EntryFault::kNoMemory ? noMemory : failure; });
}

// A boundary with nothing to report (a notification, a clean-up): a fault is dropped.
template <typename Body>
void Guarded(Body&& body) noexcept {
    GuardEntry(std::forward<Body>(body), [](EntryFault) {});
}

// ISIS boundaries: an ISIS code thrown inside stays that code; no memory is
// -4500, any other fault `failure`.
template <typename Body>
int GuardedIsis(int failure, Body&& body) noexcept {
    return Guarded(isis::kOutOfMemory, failure, [&]() -> int {
        try {
            return body();
        } catch (int code) {
            return code;
        }
    });
}

}  // namespace orv
