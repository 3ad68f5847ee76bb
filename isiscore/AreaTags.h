// The scan area tags: values go to the side that the document place selects,
// and the area is pinned while the host scanner sizes the page itself.
#pragma once

#include "Tags.h"

namespace orv::core {

class CArea : public COwnTag<CTagLongCtrl> {
public:
    CArea(LONG tag, IISIS* owner) : COwnTag(tag, owner, InitKind::LongCopy, TagKind::Default) {}

    int GetLong(ORV_TAG_ARGS) override;
    int GetLongDefault(ORV_TAG_ARGS) override { return GetLong(ORV_TAG_PASS); }
    int SetLong(ORV_TAG_ARGS) override;
    int ChoiceGetCount(ORV_TAG_ARGS) override;
    int ChoiceGetLong(ORV_TAG_ARGS) override;

    virtual LONG GetMaximum() { return 0; }        // 31
    virtual LONG GetExtent() { return 0; }         // 32
    virtual LONG GetReserved() { return 0; }       // 33
    virtual LONG GetChoiceAt(int) { return 0; }    // 34

protected:
    // The feeder's current value of this tag, or on the flatbed the given
    // size at the driver module's resolution.
    LONG MaximumOf(WORD resolutionTag, bool width);
    LONG ExtentOf(WORD positionTag);

private:
    bool PageDetection() const;
    bool FixedExtent() const;
    // By the document place: reads from the default handling or the feeder.
    int ReadBySide(ORV_TAG_ARGS);
};

class CXPosition final : public CArea {
public:
    explicit CXPosition(IISIS* owner) : CArea(isis::TAG_XPOSITION, owner) {}
};

class CYPosition final : public CArea {
public:
    explicit CYPosition(IISIS* owner) : CArea(isis::TAG_YPOSITION, owner) {}
};

class CImageWidth final : public CArea {
public:
    explicit CImageWidth(IISIS* owner) : CArea(isis::TAG_IMAGEWIDTH, owner) {}
    LONG GetMaximum() override { return MaximumOf(isis::TAG_XRESOLUTION, true); }
    LONG GetExtent() override { return ExtentOf(isis::TAG_XPOSITION); }
};

class CImageLength final : public CArea {
public:
    explicit CImageLength(IISIS* owner) : CArea(isis::TAG_IMAGELENGTH, owner) {}
    LONG GetMaximum() override { return MaximumOf(isis::TAG_YRESOLUTION, false); }
    LONG GetExtent() override { return ExtentOf(isis::TAG_YPOSITION); }
};

}  // namespace orv::core
