/*
 * Writes the page into a newly made COriginalImageStore, registers that under INFO_ORIGINAL_STORE,
 * and passes the same image pointer on, even when one of these steps fails.
 */
#include "StoreOriginalImage.h"

#include <new>

#include "OriginalImageStore.h"
#include "orv/IsisErrors.h"

namespace orv {

int CStoreOriginalImage::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) {
    *out = in;
    if (!in) return 0;
    if (!store) return isis::kBadArgument;
    COriginalImageStore* original = new (std::nothrow) COriginalImageStore;
    if (!original) return isis::kOutOfMemory;
    int result = original->write_image(in);
    if (result == 0) result = store->set_information(INFO_ORIGINAL_STORE, static_cast<IOriginalImageStore*>(original));
    // Gives up the reference held here since new, on success and failure alike.
    original->Release();
    return result;
}

}  // namespace orv
