/*
 * Takes an image out of a page's information store, clearing the key before the entry is asked for
 * IOrvImage, so that an entry of another kind is gone from the store too.
 */
#include "StoreImages.h"

#include "InfoLog.h"

namespace orv {

IOrvImage* TakeStoreImage(IOrvInformationStore* store, int32_t key) {
    IUnknown* entry = nullptr;
    if (int hr = store->get_information(key, &entry); hr != 0 || !entry) {
        LogError("store->get_information() error %d", hr);
        return nullptr;
    }
    if (int hr = store->set_information(key, nullptr); hr != 0) {
        LogError("store->set_information() error %d", hr);
        entry->Release();
        return nullptr;
    }
    IOrvImage* image = nullptr;
    const HRESULT query = entry->QueryInterface(IID_IOrvImage, reinterpret_cast<void**>(&image));
    // On success the image has its own reference from QueryInterface by now.
    entry->Release();
    if (FAILED(query) || !image) {
        LogError("pUnknown->QueryInterface(IID_IOrvImage, (void **)&img) error 0x%x", static_cast<unsigned>(query));
        return nullptr;
    }
    return image;
}

}  // namespace orv
