// The tag access functions against a scripted device: the message and
// arguments each sends, and the default each answers on failure.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "TagAccess.h"
#include "orv/IsisMessages.h"

using namespace orv;
using namespace orv::core;

namespace {

// A feeder whose DrvSend answers from a script keyed by message id.
class CScriptedDevice final : public IOrvHopper {
public:
    using Answer = std::function<int(LONG p1, LONG p2)>;
    std::map<WORD, Answer> script;
    std::vector<std::pair<WORD, LONG>> sent;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    int STDMETHODCALLTYPE Init(IUnknown*) override { return 0; }
    void STDMETHODCALLTYPE UnInit() override {}
    int STDMETHODCALLTYPE DrvSend(WORD msg, LONG p1, LONG p2) override {
        sent.emplace_back(msg, p1);
        auto found = script.find(msg);
        return found == script.end() ? -4502 : found->second(p1, p2);
    }
    void STDMETHODCALLTYPE GetInfo(ORVDEVICEINFO*) override {}
};

template <typename T>
T* Out(LONG p2) {
    return reinterpret_cast<T*>(static_cast<LONG_PTR>(p2));
}

TEST(TagAccess, AnswersWhatTheDeviceWrites) {
    CScriptedDevice device;
    device.script[isis::PIX_TAG_GET_LONG] = [](LONG, LONG p2) { return *Out<LONG>(p2) = 600, 0; };
    device.script[isis::PIX_TAG_GET_ASCII] = [](LONG, LONG p2) { return strcpy(Out<char>(p2), "KS-3482V"), 0; };
    device.script[isis::PIX_CHOICE_GET_LONG] = [](LONG, LONG p2) { return *Out<LONG>(p2) = 1200, 0; };
    device.script[isis::PIX_TAG_GET_LENGTH_DEF] = [](LONG, LONG p2) { return *Out<LONG>(p2) = 3, 0; };
    device.script[isis::PIX_TAG_GET_ASCII_DEF] = [](LONG, LONG p2) { return strcpy(Out<char>(p2), "A4"), 0; };
    device.script[isis::PIX_CHOICE_GET_ASCII_LEN] = [](LONG, LONG p2) { return *Out<LONG>(p2) = 6, 0; };
    device.script[isis::PIX_CHOICE_GET_ASCII] = [](LONG, LONG p2) { return strcpy(Out<char>(p2), "LETTER"), 0; };
    CTagTarget target = CTagTarget::Feeder(&device);

    EXPECT_EQ(600, DeviceGetLong(target, 282, 2, -1));
    EXPECT_EQ(isis::MakeTagArg(282, 2), device.sent.back().second);
    EXPECT_EQ("KS-3482V", DeviceGetAscii(target, 5927));
    EXPECT_EQ(isis::MakeTagArg(5927, 514), device.sent.back().second);
    EXPECT_EQ(1200, DeviceGetLargest(target, 282));
    EXPECT_EQ(isis::MakeTagArg(282, 0xFFFE), device.sent.back().second);
    EXPECT_EQ("A4", DeviceGetPageSizeDefault(target));
    EXPECT_EQ(isis::MakeTagArg(1294, 3), device.sent.back().second);
    EXPECT_EQ("LETTER", DeviceGetPageSizeChoice(target, 4));
    EXPECT_EQ(isis::MakeTagArg(1294, 4), device.sent.back().second);
}

TEST(TagAccess, DefaultsWhenTheDeviceFailsOrIsMissing) {
    CScriptedDevice device;  // answers -4502 to everything
    CTagTarget target = CTagTarget::Feeder(&device);
    CTagTarget none;
    for (const CTagTarget& t : {target, none}) {
        EXPECT_EQ(7, DeviceGetLong(t, 1447, 0, 7));
        EXPECT_EQ(4, DeviceGetType(t, 9999)) << "an unknown tag reads as LONG";
        EXPECT_EQ("", DeviceGetAscii(t, 5927));
        EXPECT_EQ(0, DeviceGetTagCount(t));
        EXPECT_EQ("", DeviceGetPageSizeDefault(t));
        isis::Rational choice = DeviceGetRationalChoice(t, 282, 0);
        EXPECT_EQ(0, choice.numerator);
        EXPECT_EQ(1, choice.denominator);
    }
    EXPECT_EQ(-4433, DeviceSetLong(none, 5316, 0));
    EXPECT_EQ(-4502, DeviceSetLong(target, 5316, 0));
    EXPECT_EQ(0, GetButtonState(nullptr));
}

// Lengths the host answers are held to what a text tag holds before any
// buffer is made or any text asked for: 0, negative and huge lengths give
// the empty text after the one length question.
TEST(TagAccess, DefaultTextLengthsOutsideATagsTextAskNoText) {
    for (LONG length : {LONG(0), LONG(-1), LONG(515), LONG(0x7FFFFFFF)}) {
        CScriptedDevice device;
        device.script[isis::PIX_TAG_GET_LENGTH_DEF] = [length](LONG, LONG p2) { return *Out<LONG>(p2) = length, 0; };
        device.script[isis::PIX_TAG_GET_ASCII_DEF] = [](LONG, LONG p2) { return strcpy(Out<char>(p2), "A4"), 0; };
        EXPECT_EQ("", DeviceGetPageSizeDefault(CTagTarget::Feeder(&device))) << length;
        EXPECT_EQ(1u, device.sent.size()) << length;
    }
}

// A choice text's buffer does not follow the length answer: a host that
// answers a short length and then writes its whole text writes into the
// longest text's room, and a length past that room is refused.
TEST(TagAccess, ChoiceTextsNeverOutgrowTheirBuffer) {
    CScriptedDevice device;
    const std::string longest(513, 'L');
    device.script[isis::PIX_CHOICE_GET_ASCII_LEN] = [](LONG, LONG p2) { return *Out<LONG>(p2) = 2, 0; };
    device.script[isis::PIX_CHOICE_GET_ASCII] = [&](LONG, LONG p2) { return strcpy(Out<char>(p2), longest.c_str()), 0; };
    EXPECT_EQ(longest, DeviceGetPageSizeChoice(CTagTarget::Feeder(&device), 0));
    for (LONG length : {LONG(-1), LONG(514), LONG(0x7FFFFFFF)}) {
        device.sent.clear();
        device.script[isis::PIX_CHOICE_GET_ASCII_LEN] = [length](LONG, LONG p2) { return *Out<LONG>(p2) = length, 0; };
        EXPECT_EQ("", DeviceGetPageSizeChoice(CTagTarget::Feeder(&device), 0)) << length;
        EXPECT_EQ(1u, device.sent.size()) << length;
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
