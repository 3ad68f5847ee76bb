// A page that is a list of bands (a further window processed out of process):
// CPieceImage shows it as one image for the forward tags, CPieceImgIterator
// hands its bands out in pieces.
#pragma once

#include <unknwn.h>

#include <cstdint>

#include "ComRef.h"
#include "ImgIterator.h"
#include "PageImageFacade.h"
#include "PageImgIterator.h"
#include "orv/OrvAlmanac.h"
#include "orv/OrvImage.h"
#include "orv/OrvInformationStore.h"

namespace glassbed {

// Properties of the first band, length = all bands' lines, no data.
class CPieceImage final : public CPageImageFacade<orv::IOrvImage2> {
public:
    explicit CPieceImage(orv::IOrvEnumImage* bands);

private:
    ~CPieceImage() override = default;
};

// Bands hand out pointers into themselves: a band stays held until the
// iterator has moved past it.
using CPieceImgPiece = CPageImgPiece;

class CPieceImgIterator : public CImgIterator {
public:
    CPieceImgIterator(IUnknown* driver, orv::IOrvAlmanac* scanInformation, orv::IOrvInformationStore* store);
    ~CPieceImgIterator() override;

    // Takes over the caller's reference to the list of bands.
    void set_images(orv::IOrvEnumImage* bands);

    int forward_tags() override;
    BOOL has_next() override;
    CImgPiece* next() override;
    int reason_of_no_next() override { return orv::isis::kEndOfZone; }
    int get_store(orv::IOrvInformationStore**) override { return orv::isis::kLibraryLoadFailed; }

private:
    // Band `index` becomes the current one; false when there is none.
    bool select_band(int32_t index);

    ComRef<orv::IOrvEnumImage> m_bands;
    CPieceImage* m_image = nullptr;
    ComRef<IUnknown> m_driver;
    ComRef<orv::IOrvAlmanac> m_psinfo;
    ComRef<orv::IOrvInformationStore> m_store;
    ComRef<orv::IOrvImage> m_band;
    // The band just left: the last piece handed out points into it, and a
    // list may hand out bands that hold their lines only while referenced.
    ComRef<orv::IOrvImage> m_left_band;
    uint8_t* m_position = nullptr;
    int32_t m_left = 0;
    int32_t m_index = 0;
};

}  // namespace glassbed
