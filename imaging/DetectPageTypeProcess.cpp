/*
 * Sends each page through a common front list and then through one of three page lists, for
 * colour, gray or binary output. Init builds and initialises all four lists in advance, so execute
 * merely has to choose. The choice travels through the information store: the detection step in
 * the front list writes its answers there, and IsColor and IsGray read them back. The same store
 * must therefore reach both the front list and the choice.
 */
#include "DetectPageTypeProcess.h"

#include <new>

#include "ImageDumps.h"
#include "InfoLog.h"
#include "ListBuilders.h"
#include "OrvIPModule.h"
#include "orv/IsisErrors.h"

namespace orv {

namespace {

// The builders' page list without the steps that only the front list runs.
int BuildTypedList(IOrvAlmanac* view, CStepList& list) {
    if (int result = create_ip_list(view, list); result != 0) {
        LogTrace("create_ip_list error %d", result);
        return result;
    }
    // The front list has its own lamp, original and cut-out steps and runs before any typed list.
    // Left in, these steps would be applied a second time to the same page.
    list.remove_kind(kKindRemoveLamp);
    list.remove_kind(kKindStoreOriginal);
    list.remove_kind(kKindCutOut);
    return 0;
}

// Yes unless the store holds a value of 0 at the key.
bool StoreSaysYes(IOrvInformationStore* store, int32_t key, const char* yesText) {
    IUnknown* entry = nullptr;
    if (!store || store->get_information(key, &entry) != 0 || !entry) return true;
    IOrvLongData* value = nullptr;
    const HRESULT hr = entry->QueryInterface(IID_IOrvLongData, reinterpret_cast<void**>(&value));
    // The interface from QueryInterface has its own reference, so entry can be released before the
    // result is checked, and no exit leaks it.
    entry->Release();
    if (FAILED(hr) || !value) return true;
    const bool yes = value->get_long() != 0;
    value->Release();
    LogTrace("%s", yes ? yesText : "binary!!!");
    return yes;
}

}  // namespace

CDetectPageTypeProcess::~CDetectPageTypeProcess() { release_views(); }

void CDetectPageTypeProcess::release_views() {
    ReleaseInterface(m_colourView);
    ReleaseInterface(m_grayView);
    ReleaseInterface(m_binaryView);
}

// The order of the appends is the order of the steps: detection comes last, so it judges the page
// after lamp removal and cutting. Lamp removal and detection are added only for window 0 or 1; for
// later windows the choice rests on what the store already holds.
int CDetectPageTypeProcess::build_front(IOrvAlmanac* info) {
    const int32_t window = info->get_value(ALMANAC_APP, AV_CURRENT_WINDOW);
    const int32_t pageType = info->get_value(ALMANAC_APP, AV_DETECT_PAGE_TYPE);
    if (window <= 1 && info->get_value(ALMANAC_APP, AV_REMOVE_LAMP) != 0)
        if (int result = m_front.append(StepId::RemoveLamp); result != 0) return result;
    // Every window keeps its original here, not only the first as in the page list.
    if (info->get_value(ALMANAC_APP, AV_WINDOW_COUNT) > 1)
        if (int result = m_front.append(StepId::StoreOriginalImage); result != 0) return result;
    if (AreaDiffers(info))
        if (int result = m_front.append(StepId::CutOut); result != 0) return result;
    // Detection needs a 24-bit scan and a page type other than 0. Without this step, and with no
    // entry in the store, IsColor answers yes and the colour list runs.
    if (window <= 1 && info->get_bpp(ALMANAC_SCANNER) == 24 && pageType != 0)
        if (int result = m_front.append(StepId::DetectPageType2, pageType); result != 0) return result;
    return 0;
}

int STDMETHODCALLTYPE CDetectPageTypeProcess::Init(IOrvAlmanac* info) {
    LogTrace("CDetectPageTypeProcess::Init() start");
    if (!info) return isis::kBadArgument;
    m_info = info;
    // Views from an earlier Init are released before the members are overwritten. If an allocation
    // fails below, the views already made stay in their members for the destructor or the next
    // Init to release.
    release_views();
    m_colourView = new (std::nothrow) CAlmanacWrapper(info, 0, 3, 8, 24);
    m_grayView = new (std::nothrow) CAlmanacWrapper(info, 0, 1, 8, 8);
    m_binaryView =
        new (std::nothrow) CAlmanacWrapper(info, info->get_value(ALMANAC_APP, AV_PAGE_TYPE_BINARY_MODE), 1, 1, 1);
    if (!m_colourView || !m_grayView || !m_binaryView) return isis::kOutOfMemory;
    LogTrace("make list start");
    // All lists are built before the first is initialised, so a build error leaves no step of this
    // call initialised.
    if (int result = build_front(info); result != 0) return result;
    if (int result = BuildTypedList(m_colourView, m_colour); result != 0) return result;
    if (int result = BuildTypedList(m_grayView, m_gray); result != 0) return result;
    if (int result = BuildTypedList(m_binaryView, m_binary); result != 0) return result;
    LogTrace("make list end");
    if (int result = m_front.init_all(info); result != 0) return result;
    // Each typed list is initialised with the view it was built from, so its steps see the same
    // settings that selected them.
    if (int result = m_colour.init_all(m_colourView); result != 0) return result;
    if (int result = m_gray.init_all(m_grayView); result != 0) return result;
    if (int result = m_binary.init_all(m_binaryView); result != 0) return result;
    LogTrace("CDetectPageTypeProcess::Init() end");
    return 0;
}

// The views are not released here; they stay until the next Init or the destructor.
int STDMETHODCALLTYPE CDetectPageTypeProcess::UnInit() {
    LogTrace("CDetectPageTypeProcess::UnInit() start");
    m_front.uninit_all();
    m_colour.uninit_all();
    m_gray.uninit_all();
    m_binary.uninit_all();
    LogTrace("CDetectPageTypeProcess::UnInit() end");
    return 0;
}

// No page is held back between calls, so there is no last image to give.
int STDMETHODCALLTYPE CDetectPageTypeProcess::execute_last(IOrvImage** out, IOrvInformationStore*) {
    if (out) *out = nullptr;
    return isis::kBadArgument;
}

bool CDetectPageTypeProcess::IsColor(IOrvInformationStore* store) {
    LogTrace("CDetectPageTypeProcess::IsColor() start");
    const bool yes = StoreSaysYes(store, INFO_PAGE_IS_COLOR, "color!!!");
    LogTrace("CDetectPageTypeProcess::IsColor() end");
    return yes;
}

bool CDetectPageTypeProcess::IsGray(IOrvInformationStore* store) {
    LogTrace("CDetectPageTypeProcess::IsGray() start");
    const bool yes = StoreSaysYes(store, INFO_PAGE_IS_GRAY, "gray!!!");
    LogTrace("CDetectPageTypeProcess::IsGray() end");
    return yes;
}

int STDMETHODCALLTYPE CDetectPageTypeProcess::execute(IOrvImage** in, IOrvImage** out,
                                                      IOrvInformationStore* store) {
    LogTrace("CDetectPageTypeProcess::execute start");
    if (!out) return RefuseInput(in, isis::kBadArgument);
    if (in) DumpRawImage(*in);
    IOrvImage* cur = TakeInput(in);
    *out = nullptr;
    // The output is already null here, so a failing step in either list leaves the caller without
    // an image.
    if (int result = RunPageSteps(m_front, cur, store); result != 0) return result;
    // Colour is asked first and wins when both answers are yes; binary runs only when both entries
    // hold 0.
    const CStepList& chosen = IsColor(store) ? m_colour : IsGray(store) ? m_gray : m_binary;
    if (int result = RunPageSteps(chosen, cur, store); result != 0) return result;
    *out = cur;
    LogTrace("CDetectPageTypeProcess::execute end");
    return 0;
}

}  // namespace orv
