// The page size and resolution tags: each builds the side lists of its
// choices when the driver starts and hands the driver module the list of the
// current document place.
#pragma once

#include <string>
#include <vector>

#include "Tags.h"

namespace orv::core {

class CEnumPageSize;
struct PageSizeEntry;

class CPageSize final : public COwnTag<CTagAsciiCtrl> {
public:
    explicit CPageSize(IISIS* owner) : COwnTag(isis::TAG_PAGESIZE, owner, InitKind::Nothing, TagKind::Frame) {}
    ~CPageSize() override;
    int Init() override;
    int GetAscii(ORV_TAG_ARGS) override;
    // A flatbed size the feeder does not offer stands all the same.
    int SetAscii(ORV_TAG_ARGS) override { return SetBothSides(ORV_TAG_PASS); }
    int ChoiceGetCount(ORV_TAG_ARGS) override { return RouteMessage(*this, TagKind::Driver, ORV_TAG_PASS); }
    int ChoiceGetAscii(ORV_TAG_ARGS) override { return RouteMessage(*this, TagKind::Driver, ORV_TAG_PASS); }
    int ChoiceGetAsciiLength(ORV_TAG_ARGS) override { return RouteMessage(*this, TagKind::Driver, ORV_TAG_PASS); }

    // The list of the current document place with an added reference; -4408
    // for a null out.
    int GetEnum(IEnumPageSize** out);
    // The automatic list with a flatbed connected, else the feeder list.
    IEnumPageSize* ListForConnection(bool flatbedConnected) const;
    // The feeder and automatic lists mark the feeder's default page size.
    void RefreshCurrent();

private:
    enum { kAutomatic, kFeeder, kFlatbed, kLists };
    // The feeder's own sizes, measured at 600 dpi.
    int MeasureFeederSizes(std::vector<PageSizeEntry>* entries);
    std::vector<PageSizeEntry> AutomaticEntries(const std::vector<PageSizeEntry>& feeder);
    std::vector<PageSizeEntry> FlatbedEntries(const std::vector<PageSizeEntry>& feeder);
    bool IsMaximumName(const std::string& name);

    CEnumPageSize* m_lists[kLists] = {nullptr, nullptr, nullptr};
};

class CDefaultPageSize final : public COwnTag<CTagAsciiCtrl> {
public:
    explicit CDefaultPageSize(IISIS* owner)
        : COwnTag(isis::TAG_CONFIG_2, owner, InitKind::AsciiCopy, TagKind::Default) {}
    int SetAscii(ORV_TAG_ARGS) override;
    int GetFlags(ORV_TAG_ARGS) override { return CTagAsciiCtrl::GetFlags(ORV_TAG_PASS); }
    int GetType(ORV_TAG_ARGS) override { return CTagAsciiCtrl::GetType(ORV_TAG_PASS); }
    int GetTwainInfo(ORV_TAG_ARGS) override { return CTagAsciiCtrl::GetTwainInfo(ORV_TAG_PASS); }
};

class CXResolution final : public COwnTag<CTagRationalCtrl> {
public:
    explicit CXResolution(IISIS* owner)
        : COwnTag(isis::TAG_XRESOLUTION, owner, InitKind::TypeFromFeeder, TagKind::Frame) {}
    ~CXResolution() override;
    int Init() override;
    int GetRational(ORV_TAG_ARGS) override;
    // A resolution the current side does not offer is refused (-4433) and
    // reaches neither side: the driver module would keep it but read back
    // its list's default, so the set would seem to succeed.
    int SetLong(ORV_TAG_ARGS) override;
    int SetRational(ORV_TAG_ARGS) override;
    int GetAscii(ORV_TAG_ARGS) override { return RouteMessage(*this, TagKind::Driver, ORV_TAG_PASS); }
    int ChoiceGetCount(ORV_TAG_ARGS) override { return RouteMessage(*this, TagKind::Driver, ORV_TAG_PASS); }
    int ChoiceGetLong(ORV_TAG_ARGS) override { return RouteMessage(*this, TagKind::Driver, ORV_TAG_PASS); }
    int ChoiceGetAscii(ORV_TAG_ARGS) override { return RouteMessage(*this, TagKind::Driver, ORV_TAG_PASS); }
    int ChoiceGetAsciiLength(ORV_TAG_ARGS) override { return RouteMessage(*this, TagKind::Driver, ORV_TAG_PASS); }
    int ChoiceGetRational(ORV_TAG_ARGS) override { return RouteMessage(*this, TagKind::Driver, ORV_TAG_PASS); }

    int GetEnum(IEnumLong** out);

private:
    enum { kAutomatic, kFeeder, kFlatbed, kLists };
    // Whether the list of the current document place offers numerator /
    // denominator; yes without a list (the driver module's own choices hold).
    bool Offers(LONG numerator, LONG denominator) const;
    CEnumLong* m_lists[kLists] = {nullptr, nullptr, nullptr};
};

// The driver module alone answers the Y resolution.
class CYResolution final : public COwnTag<CTagRationalCtrl> {
public:
    explicit CYResolution(IISIS* owner)
        : COwnTag(isis::TAG_YRESOLUTION, owner, InitKind::RationalCopy, TagKind::Frame) {}
#define ORV_DRIVER_ALONE(Name)                               \
    int Name(ORV_TAG_ARGS) override {                        \
        *passOn = 0;                                         \
        return RouteMessage(*this, TagKind::Driver, ORV_TAG_PASS); \
    }
    ORV_DRIVER_ALONE(GetRational)
    ORV_DRIVER_ALONE(GetAscii)
    ORV_DRIVER_ALONE(SetRational)
    ORV_DRIVER_ALONE(ChoiceGetCount)
    ORV_DRIVER_ALONE(ChoiceGetLong)
    ORV_DRIVER_ALONE(ChoiceGetAscii)
    ORV_DRIVER_ALONE(ChoiceGetAsciiLength)
    ORV_DRIVER_ALONE(ChoiceGetRational)
#undef ORV_DRIVER_ALONE
    int SetLong(ORV_TAG_ARGS) override { return SetBothSides(ORV_TAG_PASS); }
};

}  // namespace orv::core
