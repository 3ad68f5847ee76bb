// A scripted ISIS tag table: the host scanner's driver behind the feeder
// double (Hopper.dll asks the test program through OrvTestTagSend) and the
// driver module's tag store behind the kit double and its default handling.
// Every message is recorded, in order, as an event "<side> <msg> <tag> <value>".
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DriverDoubles.h"
#include "orv/IsisCore.h"
#include "orv/IsisMessages.h"
#include "orv/IsisTags.h"

namespace orvtest {

struct ScriptedTag {
    WORD type = orv::isis::kTagTypeLong;
    LONG value = 0;
    orv::isis::Rational rational{0, 1};
    std::string text;
    LONG longDefault = 0;
    orv::isis::Rational rationalDefault{0, 1};
    std::string textDefault;
    std::vector<LONG> longChoices;
    std::vector<orv::isis::Rational> rationalChoices;
    std::vector<std::string> textChoices;
    LONG minimum = 0, maximum = 0, step = 1;  // PIX_CHOICE_GET_LONG with 0xFFFF, 0xFFFE, 0xFFFD
    LONG flags = 0;
    LONG twainInfo = 0;
    // PIX_CHOICE_GET_COUNT answers this instead of the list's size.
    std::optional<LONG> choiceCount;
};

class CScriptedTagTable final : public CTagStoreBase {
public:
    explicit CScriptedTagTable(std::string side) : m_side(std::move(side)) {}

    // The tag, created (and listed in tag-0 order) on first use.
    ScriptedTag& Tag(WORD tag, WORD type = orv::isis::kTagTypeLong);
    bool Has(WORD tag) const { return m_tags.count(tag) != 0; }
    void SetLong(WORD tag, LONG value) { Tag(tag).value = value; }
    void SetRational(WORD tag, LONG n, LONG d) { Tag(tag, orv::isis::kTagTypeRational).rational = {n, d}; }
    void SetText(WORD tag, const std::string& text) { Tag(tag, orv::isis::kTagTypeAscii).text = text; }
    LONG Long(WORD tag) { return Tag(tag).value; }
    orv::isis::Rational RationalOf(WORD tag) { return Tag(tag).rational; }
    std::string Text(WORD tag) { return Tag(tag).text; }

    // Every msg for tag (0xFFFF: any tag) answers result.
    void Fail(WORD msg, WORD tag, int result) { m_failures[{msg, tag}] = result; }
    void ClearFailures() { m_failures.clear(); }
    // A number tag 0 lists (after the tags made so far) with no tag behind
    // it, as a host whose list holds numbers past 16 bits.
    void ListNumber(LONG number) { m_order.push_back(number); }
    // The count that tag 0 reports instead of the number of tags.
    void ReportTagCount(LONG count) {
        m_countSet = true;
        m_count = count;
    }
    // Setting 1294 to name sets 256 and 257 to the size at the current X and
    // Y resolution.
    void SetPageSizeInches(const std::string& name, double width, double length) {
        m_sizes[name] = {width, length};
    }

    int Send(WORD msg, LONG p1, LONG p2) override;

    // PIX_DRV_GET_STRING: the text for a first argument; any other leaves the
    // buffer alone and answers 0.
    std::map<LONG, std::string> strings;
    // PIX_TAG_SAVE_FILEEX: called with the writer and the file.
    std::function<void(orv::isis::ProfileWriterFn, const char*)> onSaveFileEx;
    // PIX_DRV_SET_MORE: the user's changes in the host dialog (answer 0).
    std::function<void()> onHostDialog;

    // The recorded messages of this side: "0x321 1294 A4".
    const std::vector<std::string>& Sent() const { return m_sent; }
    void ClearSent() { m_sent.clear(); }
    // Messages since the table was made, ClearSent or not.
    size_t TotalStartingWith(const std::string& prefix) const;
    // The recorded messages that begin with prefix.
    std::vector<std::string> SentStartingWith(const std::string& prefix) const;
    int Count(const std::string& exact) const;

private:
    int Answer(WORD msg, LONG p1, LONG p2);
    void Record(WORD msg, LONG p1, LONG p2);

    std::string m_side;
    std::map<WORD, ScriptedTag> m_tags;
    std::vector<LONG> m_order;
    std::map<std::pair<WORD, WORD>, int> m_failures;
    std::map<std::string, std::pair<double, double>> m_sizes;
    bool m_countSet = false;
    LONG m_count = 0;
    std::vector<std::string> m_sent;
    std::vector<std::string> m_all;
};

// The tables that OrvTestTagSend serves ("Hopper" the feeder); null: the
// double answers by itself.
void SetFeederTable(CScriptedTagTable* table);

// The kit's default handling of one message against a kit table: runs once.
class CKitDefault final : public orv::IOrvSDKDriverCCallBack {
public:
    explicit CKitDefault(CScriptedTagTable* kit) : m_kit(kit) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    int STDMETHODCALLTYPE HandleMessage(WORD msg, LONG p1, LONG p2) override;

    int runs = 0;
    std::vector<std::pair<WORD, LONG>> calls;  // (msg, p1) of the runs

private:
    CScriptedTagTable* m_kit;
};

}  // namespace orvtest
