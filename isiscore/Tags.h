// The core's own tag classes for the side (document place), the scan type,
// device identity and the simpler private tags. Each class fixes which of the
// three holders of its value answers a message and which follows.
#pragma once

#include "TagCtrl.h"

namespace orv::core {

// A forward declaration is enough because this header holds just pointers to the class; code that
// uses the objects themselves needs the full type.
class CEnumLong;

// Where a message operation goes.
enum class TagKind {
    Frame,        // the CTagCtrl behaviour
    Default,      // the default handling of the message
    Feeder,       // the feeder's DrvSend
    Driver,       // the driver adapter's DrvSend
    Side,         // default with a flatbed connected, else the feeder
    FlatbedOnly,  // default with a flatbed connected, else -4502 (no such tag)
};

// What Init does.
enum class InitKind { TypeFromFeeder, LongCopy, AsciiCopy, RationalCopy, Nothing };

// COwnTag::Init comes here for each kind except TypeFromFeeder, which it handles itself by calling
// CTagCtrl::Init.
int RunInitKind(CTagCtrl& tag, InitKind kind);
// The tag object is passed along with the kind, so an override may name a kind other than the one
// the tag was constructed with.
int RouteMessage(CTagCtrl& tag, TagKind kind, ORV_TAG_ARGS);

// The tag 2177 value (0 automatic, 1 flatbed, 2 feeder) as the place of
// SetDocumentPlace (0, 2, 3) and as the driver module's TAG_SCANTYPE (0, 2, 3).
int PlaceOfDocumentPlace(LONG value);
LONG ScanTypeOfDocumentPlace(LONG value);

inline constexpr WORD TAG_USER32 = 1831;
inline constexpr WORD TAG_USER41 = 1840;
inline constexpr WORD TAG_AUTOSIZE_AREA_WIDTH = 1960;
inline constexpr WORD TAG_AUTOSIZE_AREA_LENGTH = 1961;
inline constexpr WORD TAG_AUTOMATIC_SENSE_MEDIUM = 2185;
// These are values of tag 2177 and must go through the two functions above before they are used as
// a place or as TAG_SCANTYPE: a 2 means the feeder here but the flatbed there, where the feeder is
// 3.
inline constexpr LONG kPlaceValueAutomatic = 0;
inline constexpr LONG kPlaceValueFlatbed = 1;
inline constexpr LONG kPlaceValueFeeder = 2;
inline constexpr const char* kScannersMaximum = "Scanner's Maximum";

// Gives a tag class its whole message behaviour from two constructor arguments. ValueBase supplies
// the typed handling, which runs for TagKind::Frame; with another kind the operations listed below
// go to RouteMessage instead. A derived class then overrides just the operations that must depart
// from its kind, and such an override bypasses m_kind unless it calls back into this class.
template <typename ValueBase>
class COwnTag : public ValueBase {
public:
    // A copying InitKind has to match ValueBase: the classes below pair LongCopy with CTagLongCtrl
    // and RationalCopy with CTagRationalCtrl.
    COwnTag(LONG tag, IISIS* owner, InitKind init, TagKind kind) : ValueBase(tag, owner), m_init(init), m_kind(kind) {}

    // The qualified call goes straight to CTagCtrl::Init and skips any Init that ValueBase
    // defines.
    int Init() override { return m_init == InitKind::TypeFromFeeder ? CTagCtrl::Init() : RunInitKind(*this, m_init); }
    // Replaces the copying of ValueBase with a plain 0, so a class that needs the feeder's value
    // copied has to override this again, as CScanAhead does.
    int CopyFeederValue() override { return 0; }

// The qualified ValueBase::Name is a non-virtual call; an unqualified one would enter this same
// override again without end. The macro relies on the names ValueBase and m_kind, so it works
// inside this template alone and is undefined after the list.
#define ORV_OWN_TAG_OP(Name)                                                           \
    int Name(ORV_TAG_ARGS) override {                                                  \
        return m_kind == TagKind::Frame ? ValueBase::Name(ORV_TAG_PASS)                \
                                        : RouteMessage(*this, m_kind, ORV_TAG_PASS);   \
    }
    // An operation missing from this list keeps the ValueBase implementation whatever m_kind says,
    // so a new virtual operation needs its own entry to be routed.
    ORV_OWN_TAG_OP(GetLong)
    ORV_OWN_TAG_OP(GetRational)
    ORV_OWN_TAG_OP(GetAscii)
    ORV_OWN_TAG_OP(SetLong)
    ORV_OWN_TAG_OP(SetRational)
    ORV_OWN_TAG_OP(SetAscii)
    ORV_OWN_TAG_OP(GetFlags)
    ORV_OWN_TAG_OP(GetType)
    ORV_OWN_TAG_OP(GetTwainInfo)
    ORV_OWN_TAG_OP(SetLength)
    ORV_OWN_TAG_OP(GetLength)
    ORV_OWN_TAG_OP(GetLongDefault)
    ORV_OWN_TAG_OP(GetRationalDefault)
    ORV_OWN_TAG_OP(GetAsciiDefault)
    ORV_OWN_TAG_OP(GetLengthDefault)
    ORV_OWN_TAG_OP(ChoiceGetCount)
    ORV_OWN_TAG_OP(ChoiceGetLong)
    ORV_OWN_TAG_OP(ChoiceGetAscii)
    ORV_OWN_TAG_OP(ChoiceGetAsciiLength)
    ORV_OWN_TAG_OP(ChoiceGetRational)
    ORV_OWN_TAG_OP(ChoiceGetFlags)
    ORV_OWN_TAG_OP(SaveValue)
    ORV_OWN_TAG_OP(FlushValue)
    ORV_OWN_TAG_OP(RestoreValue)
    ORV_OWN_TAG_OP(SetDefault)
#undef ORV_OWN_TAG_OP

private:
    InitKind m_init;
    // The fallback for operations without an override of their own. CDocumentPlace, for instance,
    // is built with Default, yet its GetLong goes to Driver.
    TagKind m_kind;
};

// Which holder answers depends on whether a flatbed is connected. The base is told to do nothing
// at Init because the class brings its own.
class CScannerID final : public COwnTag<CTagAsciiCtrl> {
public:
    explicit CScannerID(IISIS* owner) : COwnTag(isis::TAG_SCANNERID, owner, InitKind::Nothing, TagKind::Side) {}
    int Init() override;
};

// Unlike CScannerID, this tag stays with the default handling whether or not a flatbed is
// connected.
class CFlatbedScannerID final : public COwnTag<CTagAsciiCtrl> {
public:
    explicit CFlatbedScannerID(IISIS* owner)
        : COwnTag(isis::TAG_FLATBED_SCANNERID, owner, InitKind::Nothing, TagKind::Default) {}
};

class CScanType final : public COwnTag<CTagLongCtrl> {
public:
    explicit CScanType(IISIS* owner) : COwnTag(isis::TAG_SCANTYPE, owner, InitKind::LongCopy, TagKind::Frame) {}
    int GetLong(ORV_TAG_ARGS) override;
    int SetLong(ORV_TAG_ARGS) override;
    // Save and flush share one path and both pass false; restore is the one that passes true.
    int SaveValue(ORV_TAG_ARGS) override { return SaveLike(ORV_TAG_PASS, false); }
    int FlushValue(ORV_TAG_ARGS) override { return SaveLike(ORV_TAG_PASS, false); }
    int RestoreValue(ORV_TAG_ARGS) override { return SaveLike(ORV_TAG_PASS, true); }
    // Count and values have to take the same route: with different holders, an index below one
    // holder's count could lie outside the other's list.
    int ChoiceGetCount(ORV_TAG_ARGS) override { return RouteMessage(*this, TagKind::Side, ORV_TAG_PASS); }
    int ChoiceGetLong(ORV_TAG_ARGS) override { return RouteMessage(*this, TagKind::Side, ORV_TAG_PASS); }

private:
    bool Locked() const;
    int SaveLike(ORV_TAG_ARGS, bool restore);
};

// Reads come from the driver adapter, while the three operations that can change the place (set,
// restore, set default) have their own code. What is left, such as the choice list calls, follows
// TagKind::Default.
class CDocumentPlace final : public COwnTag<CTagLongCtrl> {
public:
    explicit CDocumentPlace(IISIS* owner)
        : COwnTag(isis::TAG_DOCUMENT_PLACE, owner, InitKind::Nothing, TagKind::Default) {}
    ~CDocumentPlace() override;
    int Init() override;
    int GetLong(ORV_TAG_ARGS) override { return RouteMessage(*this, TagKind::Driver, ORV_TAG_PASS); }
    int SetLong(ORV_TAG_ARGS) override;
    int RestoreValue(ORV_TAG_ARGS) override;
    int SetDefault(ORV_TAG_ARGS) override;

    // The list for a combined device, or the list for the feeder alone.
    IEnumLong* List(bool combined) const;

private:
    int FollowRestoredPlace(int result);
    void RefreshMaximumSize();

    // Both slots are null until a list is made, so code that runs before that has to allow for a
    // missing list.
    CEnumLong* m_lists[2] = {nullptr, nullptr};
};

// Reading and writing the value have their own code; saving, restoring and the defaults stay with
// the default handling.
class CScanTypeAutomaticOption final : public COwnTag<CTagLongCtrl> {
public:
    explicit CScanTypeAutomaticOption(IISIS* owner)
        : COwnTag(isis::TAG_FEEDER_AUTOMATIC_OPTION, owner, InitKind::LongCopy, TagKind::Default) {}
    int GetLong(ORV_TAG_ARGS) override;
    int SetLong(ORV_TAG_ARGS) override;
};

class CTagConfig1 final : public COwnTag<CTagAsciiCtrl> {
public:
    explicit CTagConfig1(IISIS* owner) : COwnTag(isis::TAG_CONFIG_1, owner, InitKind::Nothing, TagKind::Default) {}
};

class CManualFeed final : public COwnTag<CTagLongCtrl> {
public:
    explicit CManualFeed(IISIS* owner) : COwnTag(isis::TAG_MANUALFEED, owner, InitKind::LongCopy, TagKind::Frame) {}
    // Overrides the Frame kind for this one read. GetLongDefault has no such override and
    // therefore still runs in CTagLongCtrl.
    int GetLong(ORV_TAG_ARGS) override { return RouteMessage(*this, TagKind::Default, ORV_TAG_PASS); }
    int SetLong(ORV_TAG_ARGS) override;
    // The four operations share one body without a flag, so the message among the passed arguments
    // is what tells them apart and must be handed on unchanged.
    int SaveValue(ORV_TAG_ARGS) override { return WithPanelMode(ORV_TAG_PASS); }
    int FlushValue(ORV_TAG_ARGS) override { return WithPanelMode(ORV_TAG_PASS); }
    int RestoreValue(ORV_TAG_ARGS) override { return WithPanelMode(ORV_TAG_PASS); }
    int SetDefault(ORV_TAG_ARGS) override { return WithPanelMode(ORV_TAG_PASS); }

private:
    // The feeder gets the message; the default handling runs it for the
    // panel mode tag 2140.
    int WithPanelMode(ORV_TAG_ARGS);
};

// Derives from the untyped CTagCtrl because the value type is taken from the feeder at Init and is
// not fixed by the class.
class CDataOrientation final : public COwnTag<CTagCtrl> {
public:
    explicit CDataOrientation(IISIS* owner)
        : COwnTag(isis::TAG_DATAORIENTATION, owner, InitKind::TypeFromFeeder, TagKind::Frame) {}
};

class CScanOrientation final : public COwnTag<CTagCtrl> {
public:
    explicit CScanOrientation(IISIS* owner)
        : COwnTag(isis::TAG_SCANORIENTATION, owner, InitKind::TypeFromFeeder, TagKind::Frame) {}
};

// Departs from the CTagLongCtrl behaviour in GetLong alone; a set or restore runs the base code.
class CTagFeeder final : public COwnTag<CTagLongCtrl> {
public:
    explicit CTagFeeder(IISIS* owner) : COwnTag(isis::TAG_FEEDER, owner, InitKind::LongCopy, TagKind::Frame) {}
    int GetLong(ORV_TAG_ARGS) override;
};

class CCoverOpenScan final : public COwnTag<CTagLongCtrl> {
public:
    explicit CCoverOpenScan(IISIS* owner)
        : COwnTag(isis::TAG_COVER_OPENED_SCAN, owner, InitKind::LongCopy, TagKind::Default) {}
};

// Messages go to the feeder except for two: setting the value has its own code, and the rational
// default is asked of the driver adapter.
class CAutoResolution final : public COwnTag<CTagLongCtrl> {
public:
    explicit CAutoResolution(IISIS* owner)
        : COwnTag(isis::TAG_AUTO_RESOLUTION, owner, InitKind::LongCopy, TagKind::Feeder) {}
    int SetLong(ORV_TAG_ARGS) override;
    int GetRationalDefault(ORV_TAG_ARGS) override { return RouteMessage(*this, TagKind::Driver, ORV_TAG_PASS); }
};

class CAutosizeAreaWidthInch final : public COwnTag<CTagRationalCtrl> {
public:
    explicit CAutosizeAreaWidthInch(IISIS* owner)
        : COwnTag(TAG_AUTOSIZE_AREA_WIDTH, owner, InitKind::RationalCopy, TagKind::Default) {}
};

class CAutosizeAreaLengthInch final : public COwnTag<CTagRationalCtrl> {
public:
    explicit CAutosizeAreaLengthInch(IISIS* owner)
        : COwnTag(TAG_AUTOSIZE_AREA_LENGTH, owner, InitKind::RationalCopy, TagKind::Default) {}
};

// Without a flatbed the routed operations, reads and writes alike, give -4502, so callers see the
// tag as absent and not as zero.
class CPlatenLength final : public COwnTag<CTagLongCtrl> {
public:
    explicit CPlatenLength(IISIS* owner)
        : COwnTag(isis::TAG_PLATENLENGTH, owner, InitKind::LongCopy, TagKind::FlatbedOnly) {}
};

// Identity texts of the driver module that no application may change.
class CScannerModel : public COwnTag<CTagAsciiCtrl> {
public:
    // The tag number is a parameter so that CManufacturer can reuse the class, and with it the
    // refusal to store a text.
    explicit CScannerModel(IISIS* owner, LONG tag = isis::TAG_SCANNER_MODEL)
        : COwnTag(tag, owner, InitKind::Nothing, TagKind::Default) {}
    // Answers 0 without storing the text, calling next or touching passOn, so the caller gets no
    // error although nothing has changed.
    int SetAscii(ORV_TAG_ARGS) override {
        (void)msg, (void)p1, (void)p2, (void)next, (void)passOn;
        return 0;
    }
};

class CManufacturer final : public CScannerModel {
public:
    explicit CManufacturer(IISIS* owner) : CScannerModel(owner, isis::TAG_MANUFACTURER) {}
};

// Just the read is special; the other operations follow the default handling.
class CScannerButton final : public COwnTag<CTagLongCtrl> {
public:
    explicit CScannerButton(IISIS* owner)
        : COwnTag(isis::TAG_USER23, owner, InitKind::LongCopy, TagKind::Default) {}
    int GetLong(ORV_TAG_ARGS) override;
};

// Setting the value runs code of its own, while reads, defaults and choices go to the feeder.
class CFilterDeskew final : public COwnTag<CTagLongCtrl> {
public:
    explicit CFilterDeskew(IISIS* owner)
        : COwnTag(isis::TAG_FILTER_DESKEW, owner, InitKind::LongCopy, TagKind::Feeder) {}
    int SetLong(ORV_TAG_ARGS) override;
};

// Only under the TWAIN bridge: CAP_AUTOMATICSENSEMEDIUM as a tag.
class CAutomaticSenseMedium final : public COwnTag<CTagLongCtrl> {
public:
    explicit CAutomaticSenseMedium(IISIS* owner)
        : COwnTag(TAG_AUTOMATIC_SENSE_MEDIUM, owner, InitKind::LongCopy, TagKind::Frame) {}
    // The operations declared from here on replace the Frame behaviour; those not declared, such
    // as SaveValue and RestoreValue, still run in CTagLongCtrl.
    int GetLong(ORV_TAG_ARGS) override;
    int SetLong(ORV_TAG_ARGS) override;
    int GetFlags(ORV_TAG_ARGS) override;
    // The choice list reports the same flags as the value, so a change to GetFlags alters both
    // answers.
    int ChoiceGetFlags(ORV_TAG_ARGS) override { return GetFlags(ORV_TAG_PASS); }
    int GetType(ORV_TAG_ARGS) override;
    int GetTwainInfo(ORV_TAG_ARGS) override;
    int GetLongDefault(ORV_TAG_ARGS) override;
    int ChoiceGetCount(ORV_TAG_ARGS) override;
    int ChoiceGetLong(ORV_TAG_ARGS) override;
    int SetDefault(ORV_TAG_ARGS) override;
};

// Made only to build the scan-ahead choice list; never in the tag list.
class CScanAhead final : public COwnTag<CTagLongCtrl> {
public:
    explicit CScanAhead(IISIS* owner) : COwnTag(isis::TAG_SCANAHEAD, owner, InitKind::LongCopy, TagKind::Frame) {}
    // Brings back the copying that COwnTag switches off; the qualified call skips the empty
    // version in between.
    int CopyFeederValue() override { return CTagLongCtrl::CopyFeederValue(); }
    // {0, 1} with the feeder's default current; -4500 without memory.
    int BuildList(IEnumLong** out);
};

}  // namespace orv::core
