// The iterator over one processed page image in memory: a further window of
// a multi-window batch processed in this process.
#pragma once

#include <unknwn.h>

#include <cstdint>

#include "ComRef.h"
#include "ImgIterator.h"
#include "orv/OrvAlmanac.h"
#include "orv/OrvImage.h"
#include "orv/OrvInformationStore.h"

namespace glassbed {

constexpr int32_t kPieceBytes = 8192;  // the most one ScanReadData call moves

// A window into data that someone else owns; valid until its iterator moves
// past that data.
class CPageImgPiece : public CImgPiece {
public:
    CPageImgPiece(const uint8_t* data, int32_t size) : m_data(data), m_size(size) {}
    const uint8_t* get_data() override { return m_data; }
    int32_t get_size() override { return m_size; }

private:
    const uint8_t* m_data;
    int32_t m_size;
};

// The next piece of at most 8192 bytes at *position (moved on, *left lowered);
// null when it cannot be allocated.
CPageImgPiece* TakePiece(uint8_t** position, int32_t* left);

class CPageImgIterator : public CImgIterator {
public:
    // Each gets a reference of the iterator's own.
    CPageImgIterator(IUnknown* driver, orv::IOrvAlmanac* scanInformation, orv::IOrvInformationStore* store);

    // Takes over the caller's reference; a null image does nothing.
    void set_image(orv::IOrvImage* image);

    int forward_tags() override;
    BOOL has_next() override { return m_left > 0; }
    CImgPiece* next() override { return TakePiece(&m_position, &m_left); }
    // Releases the image: -4522, the end of the page.
    int reason_of_no_next() override;
    int backward_tags() override;

private:
    uint8_t* m_position = nullptr;
    int32_t m_left = 0;
    ComRef<orv::IOrvImage> m_image;
    ComRef<IUnknown> m_driver;
    ComRef<orv::IOrvAlmanac> m_psinfo;
    ComRef<orv::IOrvInformationStore> m_store;
};

}  // namespace glassbed
