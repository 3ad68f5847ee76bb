/*
 * Passes a page that arrives in bands through one list of steps. Init has that list built and
 * initialised from the scan information, execute sends one band through it, and execute_last asks
 * the same steps for what they still hold once the bands have ended. Both clear the caller's
 * pointer first and fill it only when the run succeeds, so a failing step leaves null there.
 */
#include "BlockProcess.h"

#include "ImageDumps.h"
#include "InfoLog.h"
#include "ListBuilders.h"
#include "orv/IsisErrors.h"

namespace orv {

int STDMETHODCALLTYPE COrvBlockProcess::Init(IOrvAlmanac* info) {
    LogTrace("COrvBlockProcess::Init() start");
    if (!info) return isis::kBadArgument;
    m_info = info;
    if (int result = BuildAndInitList(create_ip_list_block, info, m_steps); result != 0) return result;
    LogTrace("COrvBlockProcess::Init() end");
    return 0;
}

int STDMETHODCALLTYPE COrvBlockProcess::UnInit() {
    LogTrace("COrvBlockProcess::UnInit() start");
    m_steps.uninit_all();
    LogTrace("COrvBlockProcess::UnInit() end");
    return 0;
}

int STDMETHODCALLTYPE COrvBlockProcess::execute_last(IOrvImage** out, IOrvInformationStore* store) {
    LogTrace("COrvBlockProcess::execute() last start");
    if (!out) return isis::kBadArgument;
    *out = nullptr;
    // No band enters at the end of the page: the run starts from null, and cur stays null when no
    // step has anything left.
    IOrvImage* cur = nullptr;
    if (int result = RunBandEnd(m_steps, cur, store); result != 0) return result;
    *out = cur;
    LogTrace("COrvBlockProcess::execute() last end");
    return 0;
}

int STDMETHODCALLTYPE COrvBlockProcess::execute(IOrvImage** in, IOrvImage** out, IOrvInformationStore* store) {
    LogTrace("COrvBlockProcess::execute() block start");
    if (!out) return RefuseInput(in, isis::kBadArgument);
    // Dumped before the steps run, because a step may change the pixels in place.
    if (in) DumpRawImage(*in);
    IOrvImage* cur = TakeInput(in);
    *out = nullptr;
    if (int result = RunBandSteps(m_steps, cur, store); result != 0) return result;
    *out = cur;
    LogTrace("COrvBlockProcess::execute() block end");
    return 0;
}

}  // namespace orv
