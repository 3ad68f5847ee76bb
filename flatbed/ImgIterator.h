// How a flatbed page leaves Glassbed: the open page's iterator hands out the
// forward tags, then the page data chunk by chunk, then the backward tags.
#pragma once

#include <windows.h>

#include <cstdint>

#include "orv/IsisErrors.h"
#include "orv/OrvInformationStore.h"

namespace glassbed {

// One chunk of page data (at most 8192 bytes); the caller deletes it after writing it.
class CImgPiece {
public:
    CImgPiece() = default;
    virtual ~CImgPiece() = default;
    CImgPiece(const CImgPiece&) = delete;
    CImgPiece& operator=(const CImgPiece&) = delete;

    virtual const uint8_t* get_data() = 0;
    virtual int32_t get_size() = 0;
};

class CImgIterator {
public:
    CImgIterator() = default;
    virtual ~CImgIterator() = default;
    CImgIterator(const CImgIterator&) = delete;
    CImgIterator& operator=(const CImgIterator&) = delete;

    virtual int forward_tags() { return 0; }
    virtual BOOL has_next() { return FALSE; }
    virtual CImgPiece* next() { return nullptr; }
    // Why has_next answered FALSE: -4522 at the normal end of a page.
    virtual int reason_of_no_next() { return 0; }
    virtual int backward_tags() { return 0; }
    virtual int get_store(orv::IOrvInformationStore** out) { return orv::isis::kBadArgument; }
};

}  // namespace glassbed
