/*
 * Gives the core its clock through one replaceable pointer; a source set here is kept by address,
 * so it must outlive its use.
 */
#include "TimeSource.h"

namespace orv::core {

namespace {

class CSystemTimeSource final : public ITimeSource {
public:
    DWORD TickCount() override { return GetTickCount(); }
    // Without the leading :: this method would call itself.
    void Sleep(DWORD milliseconds) override { ::Sleep(milliseconds); }
};

CSystemTimeSource g_system;
ITimeSource* volatile g_source = &g_system;

}  // namespace

ITimeSource& CoreTimeSource() { return *g_source; }

void SetCoreTimeSource(ITimeSource* source) { g_source = source ? source : &g_system; }

}  // namespace orv::core
