// CISIS: the scan interface the kit calls on its scan thread. The routing of
// the scan sequence between feeder and flatbed is not in this build: every
// call answers "not supported" once the devices exist.
#include "ISIS.h"
#include "InfoLog.h"
#include "orv/IsisErrors.h"

namespace orv::core {

namespace {
int NotRouted(const char* call, CScanCtrl* scanCtrl) {
    if (scanCtrl == nullptr) return isis::kOutOfMemory;
    LogError("%s: scan routing is not available", call);
    return isis::kNotSupported;
}
}  // namespace

int STDMETHODCALLTYPE CISIS::ScanPageLoaded(int, UINT32* state) {
    if (m_scanCtrl && state == nullptr) return isis::kBadArgument;
    return NotRouted("ScanPageLoaded", m_scanCtrl);
}
int STDMETHODCALLTYPE CISIS::ScanCancel(int) { return NotRouted("ScanCancel", m_scanCtrl); }
int STDMETHODCALLTYPE CISIS::ScanStop(int) { return m_scanCtrl ? 0 : isis::kOutOfMemory; }
int STDMETHODCALLTYPE CISIS::ScanBatchStart(int) {
    CInfoLogger::Instance().SetThreadName("Scan");
    return NotRouted("ScanBatchStart", m_scanCtrl);
}
int STDMETHODCALLTYPE CISIS::ScanForwardTags(int) { return NotRouted("ScanForwardTags", m_scanCtrl); }
int STDMETHODCALLTYPE CISIS::ScanPageStart(int) { return NotRouted("ScanPageStart", m_scanCtrl); }
int STDMETHODCALLTYPE CISIS::ScanReadData(IOrvDataStream* stream, int) {
    if (stream == nullptr) return isis::kBadArgument;
    return NotRouted("ScanReadData", m_scanCtrl);
}
int STDMETHODCALLTYPE CISIS::ScanPageFinish(int) { return 0; }
int STDMETHODCALLTYPE CISIS::ScanBatchFinish(int) { return 0; }

}  // namespace orv::core
