/*
 * Runs a whole page through the step list that Init builds from the almanac. execute takes the
 * caller's image over, sends it through the steps and hands back what they leave; UnInit shuts the
 * steps down.
 */
#include "PageProcess.h"

#include "ImageDumps.h"
#include "InfoLog.h"
#include "ListBuilders.h"
#include "orv/IsisErrors.h"

namespace orv {

int STDMETHODCALLTYPE COrvPageProcess::Init(IOrvAlmanac* info) {
    LogTrace("COrvPageProcess::Init() start");
    m_info = info;
    if (int result = BuildAndInitList(create_ip_list, info, m_steps); result != 0) return result;
    LogTrace("COrvPageProcess::Init() end");
    return 0;
}

int STDMETHODCALLTYPE COrvPageProcess::UnInit() {
    m_steps.uninit_all();
    return 0;
}

int STDMETHODCALLTYPE COrvPageProcess::execute_last(IOrvImage** out, IOrvInformationStore*) {
    if (out) *out = nullptr;
    return isis::kBadArgument;
}

int STDMETHODCALLTYPE COrvPageProcess::execute(IOrvImage** in, IOrvImage** out, IOrvInformationStore* store) {
    LogTrace("COrvPageProcess::execute start");
    if (!out) return RefuseInput(in, isis::kBadArgument);
    // The dump has to come before TakeInput, which nulls the caller's pointer.
    if (in) DumpRawImage(*in);
    IOrvImage* cur = TakeInput(in);
    *out = nullptr;
    // On failure *out stays null, as set above.
    if (int result = RunPageSteps(m_steps, cur, store); result != 0) return result;
    *out = cur;
    DumpImage(cur);
    LogTrace("COrvPageProcess::execute end");
    return 0;
}

}  // namespace orv
