// The tag access functions against scripted ends (feeder, flatbed wrapper,
// driver adapter): the message and arguments each sends, and what it answers
// when the end answers, answers without writing, fails or is missing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "TagAccess.h"
#include "orv/IsisMessages.h"

using namespace orv;
using namespace orv::core;

namespace {

// What a scripted end answers, keyed by message id; everything it was sent.
struct TagScript {
    using Answer = std::function<int(LONG p1, LONG p2)>;
    std::map<WORD, Answer> script;
    std::vector<std::pair<WORD, LONG>> sent;

    int Send(WORD msg, LONG p1, LONG p2) {
        sent.emplace_back(msg, p1);
        auto found = script.find(msg);
        return found == script.end() ? -4502 : found->second(p1, p2);
    }
};

// An interface over a script; it lives on the test's stack.
template <typename Interface>
class CScripted : public Interface {
public:
    explicit CScripted(TagScript& s) : m_script(s) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    int STDMETHODCALLTYPE DrvSend(WORD msg, LONG p1, LONG p2) override { return m_script.Send(msg, p1, p2); }

private:
    TagScript& m_script;
};

// A device: the feeder or the flatbed wrapper (one layout).
template <typename Device>
class CScriptedDeviceOf final : public CScripted<Device> {
public:
    using CScripted<Device>::CScripted;
    int STDMETHODCALLTYPE Init(IUnknown*) override { return 0; }
    void STDMETHODCALLTYPE UnInit() override {}
    void STDMETHODCALLTYPE GetInfo(ORVDEVICEINFO*) override {}
};

// The driver adapter: DrvSend (slot 4) reaches the kit.
class CScriptedKit final : public CScripted<IOrvSDKDriverC> {
public:
    using CScripted::CScripted;
    int STDMETHODCALLTYPE PutBuffer(WORD, WORD, void*) override { return -1; }
    int STDMETHODCALLTYPE DrvSendFeeder(WORD, LONG, LONG) override { return -1; }
    int STDMETHODCALLTYPE DrvSendFlatbed(WORD, LONG, LONG) override { return -1; }
    BOOL STDMETHODCALLTYPE IsCancelRequested() override { return FALSE; }
    BOOL STDMETHODCALLTYPE IsStopRequested() override { return FALSE; }
    BOOL STDMETHODCALLTYPE IsBatchActive() override { return FALSE; }
};

using CScriptedDevice = CScriptedDeviceOf<IOrvHopper>;

template <typename T>
T* Out(LONG p2) {
    return reinterpret_cast<T*>(static_cast<LONG_PTR>(p2));
}

std::string Show(LONG value) { return std::to_string(value); }
std::string Show(isis::Rational value) {
    return std::to_string(value.numerator) + "/" + std::to_string(value.denominator);
}
std::string Show(const std::string& text) { return "\"" + text + "\""; }

// Every message a tag access function sends, answered as a device would:
// values no default or preset shares, and counts and types with high bits
// (the functions that answer 16 bits drop them).
void AnswerEverything(TagScript& s) {
    s.script[isis::PIX_TAG_GET_LONG] = [](LONG, LONG p2) { return *Out<LONG>(p2) = 600, 0; };
    s.script[isis::PIX_TAG_GET_RATIONAL] = [](LONG, LONG p2) { return *Out<isis::Rational>(p2) = {1200, 2}, 0; };
    s.script[isis::PIX_TAG_GET_ASCII] = [](LONG, LONG p2) { return strcpy(Out<char>(p2), "KS-3482V"), 0; };
    s.script[isis::PIX_TAG_GET_LENGTH] = [](LONG, LONG p2) { return *Out<LONG>(p2) = 57, 0; };
    s.script[isis::PIX_TAG_SET_LONG] = [](LONG, LONG) { return 0; };
    s.script[isis::PIX_TAG_GET_LONG_DEF] = [](LONG, LONG p2) { return *Out<LONG>(p2) = 1, 0; };
    s.script[isis::PIX_TAG_GET_RATIONAL_DEF] = [](LONG, LONG p2) { return *Out<isis::Rational>(p2) = {400, 1}, 0; };
    s.script[isis::PIX_TAG_GET_LENGTH_DEF] = [](LONG, LONG p2) { return *Out<LONG>(p2) = 3, 0; };
    s.script[isis::PIX_TAG_GET_ASCII_DEF] = [](LONG, LONG p2) { return strcpy(Out<char>(p2), "A4"), 0; };
    s.script[isis::PIX_TAG_GET_TYPE] = [](LONG, LONG p2) { return *Out<LONG>(p2) = 0x20003, 0; };
    s.script[isis::PIX_CHOICE_GET_COUNT] = [](LONG, LONG p2) { return *Out<LONG>(p2) = 0x10007, 0; };
    s.script[isis::PIX_CHOICE_GET_LONG] = [](LONG, LONG p2) { return *Out<LONG>(p2) = 1200, 0; };
    s.script[isis::PIX_CHOICE_GET_RATIONAL] = [](LONG, LONG p2) { return *Out<isis::Rational>(p2) = {500, 1}, 0; };
    s.script[isis::PIX_CHOICE_GET_ASCII_LEN] = [](LONG, LONG p2) { return *Out<LONG>(p2) = 6, 0; };
    s.script[isis::PIX_CHOICE_GET_ASCII] = [](LONG, LONG p2) { return strcpy(Out<char>(p2), "LETTER"), 0; };
}

// The same messages answered with success and nothing written: the presets show.
void AnswerWithoutWriting(TagScript& s) {
    for (WORD msg : {isis::PIX_TAG_GET_LONG, isis::PIX_TAG_GET_RATIONAL, isis::PIX_TAG_GET_ASCII,
                     isis::PIX_TAG_GET_LENGTH, isis::PIX_TAG_SET_LONG, isis::PIX_TAG_GET_LONG_DEF,
                     isis::PIX_TAG_GET_RATIONAL_DEF, isis::PIX_TAG_GET_LENGTH_DEF, isis::PIX_TAG_GET_ASCII_DEF,
                     isis::PIX_TAG_GET_TYPE, isis::PIX_CHOICE_GET_COUNT, isis::PIX_CHOICE_GET_LONG,
                     isis::PIX_CHOICE_GET_RATIONAL, isis::PIX_CHOICE_GET_ASCII_LEN, isis::PIX_CHOICE_GET_ASCII}) {
        s.script[msg] = [](LONG, LONG) { return 0; };
    }
}

// One call of a function on its own kind of target (feeder, flatbed wrapper
// or driver adapter); null: no target at all.
struct Ends {
    CScriptedDevice* feeder;
    CScriptedDeviceOf<IOrvGlassbed>* flatbed;
    CScriptedKit* kit;
};
CTagTarget Feeder(const Ends& e) { return e.feeder ? CTagTarget::Feeder(e.feeder) : CTagTarget(); }

// The whole set, with the message and first argument each sends, and what
// it answers with every message answered, with success but nothing written,
// with the target failing (-4502), and without a target.
const struct AccessCase {
    const char* name;
    std::vector<std::pair<WORD, LONG>> sent;  // with every message answered
    std::function<std::string(const Ends&)> call;
    const char* answered;
    const char* silent;
    const char* failing;
    const char* missing;
} kAccessCases[] = {
    {"DeviceGetLong", {{0x310, (2 << 16) | 282}},
     [](const Ends& e) { return Show(DeviceGetLong(Feeder(e), 282, 2, 7)); }, "600", "7", "7", "7"},
    {"DeviceGetRational", {{0x311, 282}},
     [](const Ends& e) { return Show(DeviceGetRational(Feeder(e), 282, {3, 4})); }, "1200/2", "3/4", "3/4", "3/4"},
    {"DeviceGetAscii", {{0x312, (514 << 16) | 5927}},
     [](const Ends& e) { return Show(DeviceGetAscii(Feeder(e), 5927)); }, "\"KS-3482V\"", "\"\"", "\"\"", "\"\""},
    {"DeviceSetLong", {{0x321, 5316}}, [](const Ends& e) { return Show(LONG(DeviceSetLong(Feeder(e), 5316, 9))); },
     "0", "0", "-4502", "-4433"},
    {"DeviceGetLargest", {{0x411, static_cast<LONG>(0xFFFE011A)}},
     [](const Ends& e) { return Show(DeviceGetLargest(Feeder(e), 282)); }, "1200", "0", "0", "0"},
    {"DeviceGetTagCount", {{0x314, 0}}, [](const Ends& e) { return Show(DeviceGetTagCount(Feeder(e))); }, "57", "0",
     "0", "0"},
    {"DeviceGetType", {{0x342, 1282}}, [](const Ends& e) { return Show(LONG(DeviceGetType(Feeder(e), 1282))); },
     "3", "4", "4", "4"},
    {"DeviceGetScanAheadDefault", {{0x330, 1293}},
     [](const Ends& e) { return Show(DeviceGetScanAheadDefault(Feeder(e))); }, "1", "0", "0", "0"},
    {"DeviceGetXResolutionDefault", {{0x331, 282}},
     [](const Ends& e) { return Show(DeviceGetXResolutionDefault(Feeder(e), {3, 4})); }, "400/1", "3/4", "3/4",
     "3/4"},
    {"DeviceGetPageSizeDefault", {{0x333, 1294}, {0x332, (3 << 16) | 1294}},
     [](const Ends& e) { return Show(DeviceGetPageSizeDefault(Feeder(e))); }, "\"A4\"", "\"\"", "\"\"", "\"\""},
    {"DeviceGetXResolutionCount", {{0x410, 282}},
     [](const Ends& e) { return Show(LONG(DeviceGetXResolutionCount(Feeder(e)))); }, "7", "0", "0", "0"},
    {"DeviceGetXResolutionChoice", {{0x412, (5 << 16) | 282}},
     [](const Ends& e) { return Show(DeviceGetXResolutionChoice(Feeder(e), 5)); }, "500/1", "1/0", "1/0", "1/0"},
    {"DeviceGetPageSizeChoice", {{0x414, (4 << 16) | 1294}, {0x413, (4 << 16) | 1294}},
     [](const Ends& e) { return Show(DeviceGetPageSizeChoice(Feeder(e), 4)); }, "\"LETTER\"", "\"\"", "\"\"",
     "\"\""},
    {"DriverGetLong", {{0x310, (3 << 16) | 2177}},
     [](const Ends& e) { return Show(DriverGetLong(e.kit, 2177, 3)); }, "600", "0", "0", "0"},
    {"DriverGetRational", {{0x311, (2 << 16) | 282}},
     [](const Ends& e) { return Show(DriverGetRational(e.kit, 282, 2, {3, 4})); }, "1200/2", "3/4", "3/4", "3/4"},
    {"DriverGetAscii", {{0x312, (514 << 16) | 1290}},
     [](const Ends& e) { return Show(DriverGetAscii(e.kit, 1290)); }, "\"KS-3482V\"", "\"\"", "\"\"", "\"\""},
    {"DriverGetLargest", {{0x411, static_cast<LONG>(0xFFFE0119)}},
     [](const Ends& e) { return Show(DriverGetLargest(e.kit, 281)); }, "1200", "0", "0", "0"},
    {"GetButtonState", {{0x310, 1818}}, [](const Ends& e) { return Show(GetButtonState(e.flatbed)); }, "600", "0",
     "0", "0"},
};

TEST(TagAccess, EachFunctionSendsItsMessageAndAnswersItsDefault) {
    for (const AccessCase& c : kAccessCases) {
        SCOPED_TRACE(c.name);
        enum Way { Answered, Silent, Failing, Missing };
        for (Way way : {Answered, Silent, Failing, Missing}) {
            TagScript script;
            if (way == Answered) AnswerEverything(script);
            if (way == Silent) AnswerWithoutWriting(script);
            CScriptedDevice feeder(script);
            CScriptedDeviceOf<IOrvGlassbed> flatbed(script);
            CScriptedKit kit(script);
            const Ends ends = way == Missing ? Ends{nullptr, nullptr, nullptr} : Ends{&feeder, &flatbed, &kit};
            const std::string answer = c.call(ends);
            const char* expected[] = {c.answered, c.silent, c.failing, c.missing};
            EXPECT_EQ(expected[way], answer) << "way " << way;
            if (way == Answered) {
                EXPECT_EQ(c.sent, script.sent);
            } else if (way == Missing) {
                EXPECT_TRUE(script.sent.empty());
            } else {
                ASSERT_FALSE(script.sent.empty()) << "way " << way;
                EXPECT_EQ(c.sent.front(), script.sent.front()) << "way " << way;
            }
        }
    }
}

// Lengths the host answers are held to what a text tag holds before any
// buffer is made or any text asked for: 0, negative and huge lengths give
// the empty text after the one length question.
TEST(TagAccess, DefaultTextLengthsOutsideATagsTextAskNoText) {
    for (LONG length : {LONG(0), LONG(-1), LONG(515), LONG(0x7FFFFFFF)}) {
        TagScript host;
        CScriptedDevice device(host);
        host.script[isis::PIX_TAG_GET_LENGTH_DEF] = [length](LONG, LONG p2) { return *Out<LONG>(p2) = length, 0; };
        host.script[isis::PIX_TAG_GET_ASCII_DEF] = [](LONG, LONG p2) { return strcpy(Out<char>(p2), "A4"), 0; };
        EXPECT_EQ("", DeviceGetPageSizeDefault(CTagTarget::Feeder(&device))) << length;
        EXPECT_EQ(1u, host.sent.size()) << length;
    }
}

// A choice text's buffer does not follow the length answer: a host that
// answers a short length and then writes its whole text writes into the
// longest text's room, and a length past that room is refused.
TEST(TagAccess, ChoiceTextsNeverOutgrowTheirBuffer) {
    TagScript host;
    CScriptedDevice device(host);
    const std::string longest(513, 'L');
    host.script[isis::PIX_CHOICE_GET_ASCII_LEN] = [](LONG, LONG p2) { return *Out<LONG>(p2) = 2, 0; };
    host.script[isis::PIX_CHOICE_GET_ASCII] = [&](LONG, LONG p2) { return strcpy(Out<char>(p2), longest.c_str()), 0; };
    EXPECT_EQ(longest, DeviceGetPageSizeChoice(CTagTarget::Feeder(&device), 0));
    for (LONG length : {LONG(-1), LONG(514), LONG(0x7FFFFFFF)}) {
        host.sent.clear();
        host.script[isis::PIX_CHOICE_GET_ASCII_LEN] = [length](LONG, LONG p2) { return *Out<LONG>(p2) = length, 0; };
        EXPECT_EQ("", DeviceGetPageSizeChoice(CTagTarget::Feeder(&device), 0)) << length;
        EXPECT_EQ(1u, host.sent.size()) << length;
    }
}

TEST(TagAccess, ChoiceCountsAreHeldToARealList) {
    const struct {
        LONG count;
        bool held;
    } cases[] = {{0, true}, {5, true}, {kMostChoices, true}, {-1, false}, {kMostChoices + 1, false}, {0x7FFFFFFF, false}};
    for (const auto& c : cases) EXPECT_EQ(c.held, ChoiceCountHeld(c.count)) << c.count;
}

}  // namespace
