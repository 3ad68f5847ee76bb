/*
 * Describes the page in a record and lets the library remove punch holes in the page's own buffer.
 * The page is handed on whatever the library answers, since a failure is only logged. Init has to
 * succeed first, because execute calls through the loaded library without testing it.
 */
#include "DeleteHole.h"

#include "InfoLog.h"
#include "StepLibrary.h"

namespace orv {

namespace {

// Negative as an int32_t, so an absent entry point is logged just like a failed call.
constexpr int32_t kMissingEntry = static_cast<int32_t>(0x8007007F);

}  // namespace

int CDeleteHole::Init(IOrvAlmanac*) {
    return LoadStepLibrary(m_ip, isis::kBadArgument, kLogTrace, "m_ip->load() error x0%x in CDeleteHole::Init()");
}

int CDeleteHole::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore*) {
    *out = in;
    if (!in) return 0;
    tessit::HoleImageRecord record{};
    record.data = in->get_data();
    record.width = in->get_width();
    record.length = in->get_length();
    record.sync = in->get_sync();
    // Counts whole lines with their padding: a sync of 320 and 100 lines give 32000.
    record.data_size = static_cast<int32_t>(int64_t{record.sync} * record.length);
    record.xres = in->get_xres();
    record.bpp = static_cast<uint8_t>(in->get_bpp());
    tessit::DeleteHoleParams params{tessit::kDeleteHoleParamsSize, tessit::kDefaultSlice, 0};
    const int32_t r = m_ip->ImgDeleteHole1 ? m_ip->ImgDeleteHole1(&record, 0, &params) : kMissingEntry;
    if (r < 0) LogTrace("m_ip->ImgDeleteHole1 error 0x%x", static_cast<unsigned>(r));
    return 0;
}

}  // namespace orv
