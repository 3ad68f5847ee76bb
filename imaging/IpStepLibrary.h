// Loading an outside library's holder in a step's Init, the same way for
// every step: a holder that cannot be allocated is out of memory; a failed
// load is logged with the step's own text and the holder dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <new>

#include "InfoLog.h"
#include "orv/IsisErrors.h"

namespace orv {

// 0 with the holder loaded; kOutOfMemory; or the load's HRESULT after
// logging it with `format` (one %x) at level 1.
template <class Holder>
int32_t LoadStepLibrary(std::unique_ptr<Holder>& holder, const char* format) {
    holder.reset(new (std::nothrow) Holder);
    if (!holder) return isis::kOutOfMemory;
    const int32_t hr = holder->load();
    if (hr == 0) return 0;
    LogAt(kLogTrace, format, static_cast<unsigned>(hr));
    holder.reset();
    return hr;
}

// The same, a failed load answering `failed` in place of its HRESULT.
template <class Holder>
int32_t LoadStepLibrary(std::unique_ptr<Holder>& holder, const char* format, int32_t failed) {
    const int32_t result = LoadStepLibrary(holder, format);
    return result == 0 || result == isis::kOutOfMemory ? result : failed;
}

}  // namespace orv
