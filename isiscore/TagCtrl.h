// The frame of the core's tag objects: one object per tag number routes the
// tag's messages between the feeder (the host scanner's driver), the driver
// module's tag store (through the driver adapter) and the default handling of
// the message in hand.
#pragma once

#include <windows.h>

#include "CoreInterfaces.h"
#include "TagAccess.h"
#include "orv/IsisTags.h"

namespace orv::core {

// The arguments of every message operation.
#define ORV_TAG_ARGS WORD msg, LONG p1, LONG p2, IOrvSDKDriverCCallBack *next, BYTE *passOn
#define ORV_TAG_PASS msg, p1, p2, next, passOn

// File names of the tag error lines.
inline constexpr const char* kTagCtrlFile = "TagCtrl.cpp";
inline constexpr const char* kTagsFile = "Tags.cpp";
inline constexpr const char* kTagHandlerFile = "HandleMessage_Tag.cpp";

// Logs a non-zero result of a tag operation (the core's error line form).
void LogTagResult(int result, const char* file, int line);

class CTagBase {
public:
    virtual ~CTagBase() = default;                               // 0
    virtual LONG GetTagNumber() = 0;                             // 1
    virtual void TraceTag() = 0;                                 // 2
    virtual int Init() = 0;                                      // 3
    virtual void NoOperation() = 0;                              // 4
    virtual int CopyFeederValue() = 0;                           // 5
    virtual int GetLong(ORV_TAG_ARGS) = 0;                       // 6
    virtual int GetRational(ORV_TAG_ARGS) = 0;                   // 7
    virtual int GetAscii(ORV_TAG_ARGS) = 0;                      // 8
    virtual int SetLong(ORV_TAG_ARGS) = 0;                       // 9
    virtual int SetRational(ORV_TAG_ARGS) = 0;                   // 10
    virtual int SetAscii(ORV_TAG_ARGS) = 0;                      // 11
    virtual int GetFlags(ORV_TAG_ARGS) = 0;                      // 12
    virtual int GetType(ORV_TAG_ARGS) = 0;                       // 13
    virtual int GetTwainInfo(ORV_TAG_ARGS) = 0;                  // 14
    virtual int SetLength(ORV_TAG_ARGS) = 0;                     // 15
    virtual int GetLength(ORV_TAG_ARGS) = 0;                     // 16
    virtual int GetLongDefault(ORV_TAG_ARGS) = 0;                // 17
    virtual int GetRationalDefault(ORV_TAG_ARGS) = 0;            // 18
    virtual int GetAsciiDefault(ORV_TAG_ARGS) = 0;               // 19
    virtual int GetLengthDefault(ORV_TAG_ARGS) = 0;              // 20
    virtual int ChoiceGetCount(ORV_TAG_ARGS) = 0;                // 21
    virtual int ChoiceGetLong(ORV_TAG_ARGS) = 0;                 // 22
    virtual int ChoiceGetAscii(ORV_TAG_ARGS) = 0;                // 23
    virtual int ChoiceGetAsciiLength(ORV_TAG_ARGS) = 0;          // 24
    virtual int ChoiceGetRational(ORV_TAG_ARGS) = 0;             // 25
    virtual int ChoiceGetFlags(ORV_TAG_ARGS) = 0;                // 26
    virtual int SaveValue(ORV_TAG_ARGS) = 0;                     // 27
    virtual int FlushValue(ORV_TAG_ARGS) = 0;                    // 28
    virtual int RestoreValue(ORV_TAG_ARGS) = 0;                  // 29
    virtual int SetDefault(ORV_TAG_ARGS) = 0;                    // 30
};

// The default of every operation; as itself, the forwarding object of a
// feeder tag that has no class of its own (type LONG, no Init).
class CTagCtrl : public CTagBase {
public:
    CTagCtrl(LONG tag, IISIS* owner, LONG type = isis::kTagTypeLong) : m_tag(tag), m_type(type), m_owner(owner) {}
    CTagCtrl(const CTagCtrl&) = delete;
    CTagCtrl& operator=(const CTagCtrl&) = delete;

    WORD Tag() const { return static_cast<WORD>(m_tag & 0xFFFF); }
    LONG Type() const { return m_type; }

    LONG GetTagNumber() override { return m_tag; }
    void TraceTag() override;
    int Init() override;
    void NoOperation() override {}
    int CopyFeederValue() override;
    int GetLong(ORV_TAG_ARGS) override;
    int GetRational(ORV_TAG_ARGS) override;
    int GetAscii(ORV_TAG_ARGS) override;
    int SetLong(ORV_TAG_ARGS) override { return SetFeederFirst(ORV_TAG_PASS); }
    int SetRational(ORV_TAG_ARGS) override { return SetFeederFirst(ORV_TAG_PASS); }
    int SetAscii(ORV_TAG_ARGS) override { return SetFeederFirst(ORV_TAG_PASS); }
    int GetFlags(ORV_TAG_ARGS) override { return FeederAnswers(ORV_TAG_PASS); }
    int GetType(ORV_TAG_ARGS) override { return FeederAnswers(ORV_TAG_PASS); }
    int GetTwainInfo(ORV_TAG_ARGS) override { return FeederAnswers(ORV_TAG_PASS); }
    int SetLength(ORV_TAG_ARGS) override { return FeederAnswers(ORV_TAG_PASS); }
    int GetLength(ORV_TAG_ARGS) override { return FeederAnswers(ORV_TAG_PASS); }
    int GetLongDefault(ORV_TAG_ARGS) override { return FeederAnswers(ORV_TAG_PASS); }
    int GetRationalDefault(ORV_TAG_ARGS) override { return FeederAnswers(ORV_TAG_PASS); }
    int GetAsciiDefault(ORV_TAG_ARGS) override { return FeederAnswers(ORV_TAG_PASS); }
    int GetLengthDefault(ORV_TAG_ARGS) override { return FeederAnswers(ORV_TAG_PASS); }
    int ChoiceGetCount(ORV_TAG_ARGS) override { return FeederAnswers(ORV_TAG_PASS); }
    int ChoiceGetLong(ORV_TAG_ARGS) override { return FeederAnswers(ORV_TAG_PASS); }
    int ChoiceGetAscii(ORV_TAG_ARGS) override { return FeederAnswers(ORV_TAG_PASS); }
    int ChoiceGetAsciiLength(ORV_TAG_ARGS) override { return FeederAnswers(ORV_TAG_PASS); }
    int ChoiceGetRational(ORV_TAG_ARGS) override { return FeederAnswers(ORV_TAG_PASS); }
    int ChoiceGetFlags(ORV_TAG_ARGS) override { return FeederAnswers(ORV_TAG_PASS); }
    int SaveValue(ORV_TAG_ARGS) override { return FeederThenDefault(ORV_TAG_PASS, false); }
    int FlushValue(ORV_TAG_ARGS) override { return FeederThenDefault(ORV_TAG_PASS, false); }
    int RestoreValue(ORV_TAG_ARGS) override { return FeederThenDefault(ORV_TAG_PASS, false); }
    int SetDefault(ORV_TAG_ARGS) override { return FeederThenDefault(ORV_TAG_PASS, false); }

    // For the tag classes.
    IISIS* Owner() const { return m_owner; }
    // The feeder's or the driver adapter's DrvSend; -4433 without it.
    int SendFeeder(WORD msg, LONG p1, LONG p2) const;
    int SendDriver(WORD msg, LONG p1, LONG p2) const;
    IOrvHopper* Feeder() const;
    IOrvSDKDriverC* Driver() const;
    CTagTarget FeederTarget() const { return CTagTarget::Feeder(Feeder()); }
    CTagTarget DriverTarget() const { return CTagTarget::Driver(Driver()); }
    // The driver module's document place (tag 2177); 0 when it cannot be read.
    LONG DocumentPlace() const;
    bool FlatbedConnected() const;

protected:
    void SetType(LONG type) { m_type = type; }

    // passOn := 0; the feeder's answer.
    int FeederAnswers(ORV_TAG_ARGS);
    // The feeder first, then the default handling, each failure logged;
    // returns 0. clearPassOn: the set operations clear the flag.
    int FeederThenDefault(ORV_TAG_ARGS, bool clearPassOn);
    // A set of a value the feeder is the master of (passOn := 0): a value the
    // feeder refuses reaches neither side, so the driver module keeps the
    // value the feeder kept, and the feeder's error is the answer; a value it
    // takes goes to the default handling too (a failure there is logged) and
    // the answer is 0.
    int SetFeederFirst(ORV_TAG_ARGS);
    // A set of a value the driver module is the master of, which the feeder
    // follows where it can (the flatbed's page sizes and resolutions, which
    // the feeder need not offer): both sides, each failure logged; returns 0.
    int SetBothSides(ORV_TAG_ARGS) { return FeederThenDefault(ORV_TAG_PASS, true); }

private:
    LONG m_tag;
    LONG m_type;
    IISIS* m_owner;  // not counted
};

class CTagLongCtrl : public CTagCtrl {
public:
    CTagLongCtrl(LONG tag, IISIS* owner) : CTagCtrl(tag, owner, isis::kTagTypeLong) {}
};

class CTagRationalCtrl : public CTagCtrl {
public:
    CTagRationalCtrl(LONG tag, IISIS* owner) : CTagCtrl(tag, owner, isis::kTagTypeRational) {}
};

class CTagAsciiCtrl : public CTagCtrl {
public:
    CTagAsciiCtrl(LONG tag, IISIS* owner) : CTagCtrl(tag, owner, isis::kTagTypeAscii) {}
};

}  // namespace orv::core
