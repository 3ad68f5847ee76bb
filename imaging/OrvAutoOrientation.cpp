/*
 * Hands a detection image to a recognition library and puts the resulting direction in the
 * information store. The detection image is taken from the store and released here, while the page
 * itself goes straight from in to out. Library trouble is only logged.
 */
#include "OrvAutoOrientation.h"

#include <new>

#include "InfoLog.h"
#include "LongData.h"
#include "StoreImages.h"
#include "orv/IsisErrors.h"

namespace orv {

namespace {

constexpr int32_t kMissingEntry = -1;

}  // namespace

int COrvAutoOrientation::Init(IOrvAlmanac* info) {
    // Stored even when loading the library then fails.
    m_info = info;
    return LoadStepLibrary(m_dll, kLoadHresult, kLogError, "m_ip->load() error 0x%x in COrvAutoOrientation::Init()");
}

int COrvAutoOrientation::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) {
    LogTrace("COrvAutoOrientation::execute() start");
    *out = in;
    if (!store) return isis::kBadArgument;

    IOrvImage* image = TakeStoreImage(store, INFO_ORIENTATION_IMAGE);
    // Without a detection image there is nothing to judge: the step succeeds and leaves the stored
    // direction untouched.
    if (!image) return 0;

    morrel::DirectionQuery query_record{image->get_data(), image->get_sync(), image->get_width(),
                                        image->get_length(), image->get_xres()};
    // Stays 0 if the library has no such entry, and that 0 is then stored.
    int32_t direction = 0;
    const int32_t answer = m_dll && m_dll->OcrRecognizeDirection
                               ? m_dll->OcrRecognizeDirection(&query_record, &direction)
                               : kMissingEntry;
    if (answer != 0) LogError("m_dll->OcrRecognizeDirection error %d", answer);

    // The direction goes to key 3 whatever the library answered.
    if (CLongData* value = new (std::nothrow) CLongData) {
        value->set_long(direction);
        store->set_information(INFO_ORIENTATION, static_cast<IOrvLongData*>(value));
        // Drops the creator's reference from the object's initial count of 1.
        value->Release();
    }
    LogTrace("COrvAutoOrientation::execute() end");
    image->Release();
    return 0;
}

}  // namespace orv
