// The one way a step holds and loads an outside library (orvip.dll and the
// others of ImageLibraries.h). The step owns one holder: Init makes a new one
// in place of the old, a library that does not load leaves the step without
// a holder (null: no entry of a half-bound library can be called), and the
// holder goes with the step, unloading the library.
#pragma once

#include <cstdint>
#include <memory>
#include <new>

#include "InfoLog.h"
#include "orv/IsisErrors.h"

namespace orv {

template <class Holder>
using StepLibrary = std::unique_ptr<Holder>;

// What a step answers for a library that does not load: the load's own
// HRESULT, or a code of the step's own.
constexpr int32_t kLoadHresult = 1;

// The load line of most orvip.dll steps, with the step's class name.
constexpr const char* kIpLoadError = "m_ip->load() error 0x%x in %s::Init()";

// Loads a new holder into `holder`: 0 when loaded; -4500 without memory (the
// old holder kept); else the holder is dropped, the load's HRESULT is logged
// at `level` with the step's `format` (its first conversion the HRESULT, the
// rest from `args`; no line for a null format) and `failed` is answered
// (kLoadHresult: the HRESULT itself).
template <class Holder, class... Args>
int32_t LoadStepLibrary(StepLibrary<Holder>& holder, int32_t failed, int level, const char* format, Args... args) {
    Holder* fresh = new (std::nothrow) Holder;
    if (!fresh) return isis::kOutOfMemory;
    holder.reset(fresh);
    const int32_t hr = holder->load();
    if (hr == 0) return 0;
    if (format) LogAt(level, format, static_cast<unsigned>(hr), args...);
    holder.reset();
    return failed == kLoadHresult ? hr : failed;
}

}  // namespace orv
