// A scripted driver for the settings dialogs' tests: the driver interface the
// ISIS core hands to the UI object (IOrvSDKDriverC2 with
// IOrvCommonInformation), answering from scripted tag values and choice lists
// and recording every DrvSend decoded, so that a test asserts the writes and
// the transaction messages in their order.
//
// Scripting: tag values (long, rational, text), choice lists (long, rational,
// text; the range's minimum and maximum for the indexes -1 and -2), failures
// of one message on one tag, defaults that PIX_TAG_SET_DEFAULT puts back,
// nested snapshots (PIX_TAG_SAVE_VALUE / FLUSH / RESTORE), a translation
// table (a text without an entry loses its "~SECTION" suffix; every text
// translated is recorded), information strings and longs, and a hook per
// message for what the core would do beyond the tags.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "orv/IsisTags.h"
#include "orv/OrvSDKDriver.h"

namespace orvtest {

class ScriptedDriver final : public orv::IOrvSDKDriverC2, public orv::IOrvCommonInformation {
public:
    using Rational = orv::isis::Rational;
    using Hook = std::function<int(LONG p1, LONG p2)>;

    ScriptedDriver();
    ~ScriptedDriver();
    ScriptedDriver(const ScriptedDriver&) = delete;
    ScriptedDriver& operator=(const ScriptedDriver&) = delete;

    // --- script ---
    void SetLong(WORD tag, LONG value);
    void SetRational(WORD tag, Rational value);
    void SetAscii(WORD tag, const std::string& value);
    void SetChoices(WORD tag, const std::vector<LONG>& values);
    void SetRationalChoices(WORD tag, const std::vector<Rational>& values);
    void SetAsciiChoices(WORD tag, const std::vector<std::string>& values);
    void SetRange(WORD tag, LONG minimum, LONG maximum);
    // PIX_CHOICE_GET_ASCII_LEN of one index answers `length` (with result rc).
    void SetAsciiLength(WORD tag, int index, LONG length, int rc = 0);
    // `msg` on `tag` (any tag: 0xFFFF) answers `rc` without effect.
    void Fail(WORD msg, WORD tag, int rc);
    void ClearFailures();
    // What PIX_TAG_SET_DEFAULT makes of a tag.
    void SetDefaultLong(WORD tag, LONG value);
    void SetDefaultRational(WORD tag, Rational value);
    void SetDefaultAscii(WORD tag, const std::string& value);
    void SetTranslation(const std::string& text, const std::string& translation);
    void SetInformationString(int n, const std::string& text);
    void SetInformationLong(int n, LONG value);
    // Replaces the answer of one message (the tag store is left alone).
    void OnMessage(WORD msg, Hook hook);
    // Without IOrvCommonInformation (QueryInterface refuses it).
    void WithoutInformation() { m_noInformation = true; }
    // --- user preferences ---
    // PIX_DRV_GET_STRING of `number` fills the 128-byte buffer with `text`
    // (unterminated from 128 bytes on); unscripted numbers fail.
    // PIX_TAG_SAVE_FILE / PIX_TAG_RESTORE_FILE always write and read the
    // tag values as keys of a real ini section ("SAVE_FILE <section>" in the record).
    void SetDriverString(LONG number, const std::string& text);
    // --- end user preferences ---

    // --- what happened ---
    // Every DrvSend, decoded: "GET_LONG 2177", "SET_LONG 1958=1",
    // "SET_RATIONAL 282=200/1", "SET_ASCII 1294=A4", "GET_ASCII 1294 0x202",
    // "SAVE_VALUE", "FLUSH_VALUE", "RESTORE_VALUE", "SET_DEFAULT",
    // "CHOICE_COUNT 2177", "CHOICE_LONG 282[-1]", "DRV 0x121 <p1> <p2>", ...
    std::vector<std::string> Record() const;
    // Only the writes, defaults and transaction messages, and the test's own
    // notes among them.
    std::vector<std::string> Writes() const;
    // A line of the test's own into the record (kept by Writes too), such as
    // an owner's "refresh 5005" between the writes.
    void Note(const std::string& line);
    void ClearRecord();
    std::vector<std::string> Translated() const;  // texts passed to TranslateText
    LONG Long(WORD tag) const;
    Rational RationalOf(WORD tag) const;
    std::string Ascii(WORD tag) const;
    int SnapshotDepth() const;
    LONG refs() const { return m_refs; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // IOrvSDKDriverC / C2
    int STDMETHODCALLTYPE PutBuffer(WORD tag, WORD kind, void* value) override;
    int STDMETHODCALLTYPE DrvSend(WORD msg, LONG p1, LONG p2) override;
    int STDMETHODCALLTYPE DrvSendFeeder(WORD msg, LONG p1, LONG p2) override;
    int STDMETHODCALLTYPE DrvSendFlatbed(WORD msg, LONG p1, LONG p2) override;
    BOOL STDMETHODCALLTYPE IsCancelRequested() override { return FALSE; }
    BOOL STDMETHODCALLTYPE IsStopRequested() override { return FALSE; }
    BOOL STDMETHODCALLTYPE IsBatchActive() override { return FALSE; }
    int STDMETHODCALLTYPE Reserved10(LONG, LONG) override { return 0; }
    int STDMETHODCALLTYPE Reserved11(LONG) override { return 0; }
    // IOrvCommonInformation
    BOOL STDMETHODCALLTYPE IsSimulationMode() override { return FALSE; }
    BOOL STDMETHODCALLTYPE IsWriteLog() override { return TRUE; }
    void STDMETHODCALLTYPE SetWriteLog(BOOL) override {}
    const char* STDMETHODCALLTYPE GetDriverProfileName(char* buffer, int size) override;
    int STDMETHODCALLTYPE GetDriverProfileInt(const char*, int def) override { return def; }
    int STDMETHODCALLTYPE GetDriverProfileString(const char*, const char* def, char* buffer, int size) override;
    int STDMETHODCALLTYPE WriteDriverProfileString(const char*, const char*) override { return 0; }
    char* STDMETHODCALLTYPE TranslateText(char* buffer, int size) override;
    const char* STDMETHODCALLTYPE GetInformationString(int n) override;
    LONG STDMETHODCALLTYPE GetInformationLong(int n) override;

private:
    struct Values {
        std::map<WORD, LONG> longs;
        std::map<WORD, Rational> rationals;
        std::map<WORD, std::string> asciis;
    };
    int Answer(WORD msg, LONG p1, LONG p2);
    int IniFile(bool save, const char* section, const char* path);
    static constexpr size_t kDriverStringBytes = 128;
    std::map<LONG, std::string> m_driverStrings;
    void Add(const std::string& line, bool noted = false);

    mutable CRITICAL_SECTION m_cs;
    volatile LONG m_refs = 1;
    bool m_noInformation = false;
    Values m_values;
    Values m_defaults;
    std::vector<Values> m_snapshots;
    std::map<WORD, std::vector<LONG>> m_choices;
    std::map<WORD, std::vector<Rational>> m_rationalChoices;
    std::map<WORD, std::vector<std::string>> m_asciiChoices;
    std::map<WORD, std::pair<LONG, LONG>> m_ranges;
    std::map<std::pair<WORD, int>, std::pair<LONG, int>> m_asciiLengths;
    std::map<std::pair<WORD, WORD>, int> m_failures;
    std::map<std::string, std::string> m_translations;
    std::map<int, std::string> m_infoStrings;
    std::map<int, LONG> m_infoLongs;
    std::map<WORD, Hook> m_hooks;
    std::vector<std::string> m_record;
    std::vector<bool> m_noted;  // per record line: the test's own
    std::vector<std::string> m_translated;
};

}  // namespace orvtest
