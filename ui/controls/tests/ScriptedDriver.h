// A driver for the setting controls' tests: tag values and choice lists set
// by the test, failures on request, and a record of every write decoded
// ("801(256, 1653)"), with the owner's notes in the same order. Its
// translation strips the section and marks the text ("T:Simplex"), so a test
// sees which texts went through it.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "orv/OrvSDKDriver.h"

namespace orvtest {

struct ScriptedTag {
    LONG value = 0;
    std::string text;
    LONG numerator = 0, denominator = 1;
    int readFailure = 0;  // answer of 784, 785 and 786

    std::vector<LONG> longs;                       // choice list (1041)
    std::vector<std::pair<LONG, LONG>> rationals;  // choice list (1042)
    std::vector<std::string> names;                // choice list (1043)
    LONG minimum = 0, maximum = 0;                 // 1041 with index -1 and -2
    LONG count = 0;                                // 1040
    int countFailure = 0;
    // 1044 of one name: {result, length} in place of its real length.
    std::map<int, std::pair<int, LONG>> nameLengths;
};

class ScriptedDriver : public orv::IOrvSDKDriverC2, public orv::IOrvCommonInformation {
public:
    ScriptedTag& Tag(WORD tag) { return m_tags[tag]; }
    void Reset();

    // Shorthands: a value, a list of offered values, an offered count alone.
    void Set(WORD tag, LONG value) { Tag(tag).value = value; }
    void Offer(WORD tag, std::vector<LONG> values);
    void OfferCount(WORD tag, LONG count) { Tag(tag).count = count; }
    void OfferNames(WORD tag, std::vector<std::string> names);
    void OfferRationals(WORD tag, std::vector<std::pair<LONG, LONG>> values);

    void Note(const std::string& line) { m_record.push_back(line); }
    // The writes (800, 801, 802) and notes since the last Clear, in order.
    const std::vector<std::string>& record() const { return m_record; }
    // How often `msg` was sent with this first argument.
    int SentCount(WORD msg, LONG p1) const;
    void Clear();

    // IUnknown (the object lives on the test's stack)
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    // IOrvSDKDriverC2
    int ORV_STDCALL PutBuffer(WORD, WORD, void*) override { return 0; }
    int ORV_STDCALL DrvSend(WORD msg, LONG p1, LONG p2) override;
    int ORV_STDCALL DrvSendFeeder(WORD, LONG, LONG) override { return 0; }
    int ORV_STDCALL DrvSendFlatbed(WORD, LONG, LONG) override { return 0; }
    BOOL ORV_STDCALL IsCancelRequested() override { return FALSE; }
    BOOL ORV_STDCALL IsStopRequested() override { return FALSE; }
    BOOL ORV_STDCALL IsBatchActive() override { return FALSE; }
    int ORV_STDCALL Reserved10(LONG, LONG) override { return 0; }
    int ORV_STDCALL Reserved11(LONG) override { return 0; }

    // IOrvCommonInformation
    BOOL ORV_STDCALL IsSimulationMode() override { return FALSE; }
    BOOL ORV_STDCALL IsWriteLog() override { return TRUE; }
    void ORV_STDCALL SetWriteLog(BOOL) override {}
    const char* ORV_STDCALL GetDriverProfileName(char* buffer, int) override { return buffer; }
    int ORV_STDCALL GetDriverProfileInt(const char*, int def) override { return def; }
    int ORV_STDCALL GetDriverProfileString(const char*, const char*, char*, int) override { return 0; }
    int ORV_STDCALL WriteDriverProfileString(const char*, const char*) override { return 0; }
    char* ORV_STDCALL TranslateText(char* buffer, int size) override;
    const char* ORV_STDCALL GetInformationString(int) override { return ""; }
    LONG ORV_STDCALL GetInformationLong(int n) override { return n == 3 ? 1 : 0; }

private:
    int Choice(WORD msg, LONG p1, LONG p2);

    std::map<WORD, ScriptedTag> m_tags;
    std::vector<std::string> m_record;
    std::vector<std::pair<WORD, LONG>> m_sent;
};

}  // namespace orvtest
