// A driver adapter for the scan information's tests: a scripted tag table per
// side and window, TAG_WINDOW kept per side, and a log of every call.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "orv/IsisTags.h"
#include "orv/OrvSDKDriver.h"

namespace almanactest {

// The kit's tag store answers DrvSend and DrvSendFlatbed; the feeder answers DrvSendFeeder.
enum class Side { Kit, Feeder };

struct Call {
    char channel;  // 'D' DrvSend, 'F' DrvSendFeeder, 'B' DrvSendFlatbed
    WORD msg;
    LONG p1;
    LONG p2;       // the value for set calls, else the pointer
};

constexpr int kNoSuchTag = -4502;
constexpr int kAnyWindow = 0;

class FakeDriver final : public orv::IOrvSDKDriverC2, public orv::IOrvCommonInformation {
public:
    FakeDriver();

    // Scripting. Window 0 answers for every window that has no value of its own.
    void set_long(Side side, uint16_t tag, int32_t value, int32_t window = kAnyWindow, uint16_t index = 0);
    void set_rational(uint16_t tag, int32_t numerator, int32_t denominator, int32_t window = kAnyWindow);
    void set_ascii(std::string text) { m_ascii = std::move(text); }
    void set_length(uint16_t tag, int32_t count) { m_lengths[tag] = count; }
    void set_limit(Side side, LONG choiceArg, int32_t value) { m_limits[{side, choiceArg}] = value; }
    // Every call of that message for that tag (or first argument) on that side answers rc.
    void fail(Side side, WORD msg, LONG p1, int rc) { m_failures[{side, msg, p1}] = rc; }
    void set_window(Side side, int32_t window) { (side == Side::Kit ? m_kitWindow : m_feederWindow) = window; }
    int32_t window(Side side) const { return side == Side::Kit ? m_kitWindow : m_feederWindow; }
    // "None" becomes this text through TranslateText.
    void set_translation(std::string text) { m_translation = std::move(text); }
    void set_query_result(const IID& iid, HRESULT hr);
    // Every tag call throws std::bad_alloc, as a failed allocation in the
    // adapter would. Only for a test that builds the object into its own
    // module: an exception must not cross into Almanac.dll.
    void throw_on_calls(bool on) { m_throwOnCalls = on; }

    // A simple page: one window's geometry in pixels at its resolution, and depth.
    struct Window {
        int32_t xres, yres, left, top, width, length, spp, bps;
    };
    void set_windows(const std::vector<Window>& windows);

    const std::vector<Call>& calls() const { return m_calls; }
    void clear_calls() { m_calls.clear(); }
    LONG refs() const { return m_refs; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --m_refs; }

    // IOrvSDKDriverC2
    int STDMETHODCALLTYPE PutBuffer(WORD, WORD, void*) override { return 0; }
    int STDMETHODCALLTYPE DrvSend(WORD msg, LONG p1, LONG p2) override { return answer('D', Side::Kit, msg, p1, p2); }
    int STDMETHODCALLTYPE DrvSendFeeder(WORD msg, LONG p1, LONG p2) override {
        return answer('F', Side::Feeder, msg, p1, p2);
    }
    int STDMETHODCALLTYPE DrvSendFlatbed(WORD msg, LONG p1, LONG p2) override {
        return answer('B', Side::Kit, msg, p1, p2);
    }
    BOOL STDMETHODCALLTYPE IsCancelRequested() override { return FALSE; }
    BOOL STDMETHODCALLTYPE IsStopRequested() override { return FALSE; }
    BOOL STDMETHODCALLTYPE IsBatchActive() override { return FALSE; }
    int STDMETHODCALLTYPE Reserved10(LONG, LONG) override { return 0; }
    int STDMETHODCALLTYPE Reserved11(LONG) override { return 0; }

    // IOrvCommonInformation
    BOOL STDMETHODCALLTYPE IsSimulationMode() override { return FALSE; }
    BOOL STDMETHODCALLTYPE IsWriteLog() override { return TRUE; }
    void STDMETHODCALLTYPE SetWriteLog(BOOL) override {}
    const char* STDMETHODCALLTYPE GetDriverProfileName(char* buffer, int) override { return buffer; }
    int STDMETHODCALLTYPE GetDriverProfileInt(const char*, int def) override { return def; }
    int STDMETHODCALLTYPE GetDriverProfileString(const char*, const char*, char*, int) override { return 0; }
    int STDMETHODCALLTYPE WriteDriverProfileString(const char*, const char*) override { return 0; }
    char* STDMETHODCALLTYPE TranslateText(char* buffer, int size) override;
    const char* STDMETHODCALLTYPE GetInformationString(int) override { return ""; }
    LONG STDMETHODCALLTYPE GetInformationLong(int) override { return 0; }

private:
    int answer(char channel, Side side, WORD msg, LONG p1, LONG p2);
    bool find_long(Side side, uint16_t tag, uint16_t index, int32_t* value) const;

    using LongKey = std::tuple<Side, int32_t, uint16_t, uint16_t>;  // side, window, tag, index
    std::map<LongKey, int32_t> m_longs;
    std::map<std::pair<int32_t, uint16_t>, orv::isis::Rational> m_rationals;  // window, tag
    std::map<uint16_t, int32_t> m_lengths;
    std::map<std::pair<Side, LONG>, int32_t> m_limits;
    std::map<std::tuple<Side, WORD, LONG>, int> m_failures;
    std::map<std::string, HRESULT> m_queryResults;
    std::string m_ascii = "None";
    std::string m_translation = "None";
    int32_t m_kitWindow = 1;
    int32_t m_feederWindow = 1;
    std::vector<Call> m_calls;
    LONG m_refs = 1;
    bool m_throwOnCalls = false;
};

}  // namespace almanactest
