/*
 * Takes ambient light off a page with the help of the back-side image in the information store.
 * execute fetches that image, removes it from the store and makes up to two library calls on one
 * shared params block. When something is missing or fails, the page is still handed on and 0
 * returned.
 */
#include "RemoveLamp.h"

#include "ImageDescriptor.h"
#include "InfoLog.h"
#include "StepLibrary.h"

namespace orv {

namespace {

constexpr int32_t kLampValue4 = 12;

}  // namespace

int CRemoveLamp::Init(IOrvAlmanac*) {
    // Without the library the step does nothing.
    return LoadStepLibrary(m_ip, 0, kLogTrace, kIpLoadError, "CRemoveLamp");
}

int CRemoveLamp::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) {
    LogTrace("CRemoveLamp::execute() start");
    *out = in;
    if (!in || !m_ip || !store) return 0;
    IUnknown* entry = nullptr;
    if (int r = store->get_information(INFO_BACK_IMAGE, &entry); r != 0) {
        LogTrace("store->get_information() error %d", r);
        return 0;
    }
    IOrvImage* back = nullptr;
    // A null entry is turned into E_POINTER so that it leaves by the same exit as a failed query.
    const HRESULT hr = entry ? entry->QueryInterface(IID_IOrvImage, reinterpret_cast<void**>(&back)) : E_POINTER;
    // A successful QueryInterface gives a reference of its own, so the one from the store is no
    // longer needed.
    if (entry) entry->Release();
    if (FAILED(hr) || !back) {
        LogTrace("pUnknown->QueryInterfaceerror 0x%x", static_cast<unsigned>(hr));
        return 0;
    }
    // Emptying the entry keeps a later run from using this image again; back still holds its
    // reference.
    store->set_information(INFO_BACK_IMAGE, nullptr);

    IPImageDesc page = DescribeImage(in);
    IPImageDesc backDesc = DescribeImage(back);
    LampParams params{};
    params.size = ip::kLampSize;
    params.value4 = kLampValue4;
    params.mode = ip::kLampDetect;
    params.value76 = -1;
    params.value80 = -1;
    params.back_width = backDesc.width;
    params.back_length = backDesc.length;
    params.back_xres = backDesc.xres;
    params.back = &backDesc;
    auto call = [this, &page, &params] {
        return m_ip->DetectSlantAndSizeEx ? m_ip->DetectSlantAndSizeEx(&page, &params) : -1;
    };
    int32_t r = call();
    // The second call reuses params with a new mode and is made only if the first succeeded.
    if (r == 0) {
        page.data = nullptr;
        params.mode = ip::kLampRemove;
        r = call();
    }
    if (r == 0)
        LogTrace("CRemoveLamp::execute() end");
    else
        LogTrace("_ip->DetectSlantAndSizeEx() remove lamp error %d", r);
    back->Release();
    return 0;
}

}  // namespace orv
