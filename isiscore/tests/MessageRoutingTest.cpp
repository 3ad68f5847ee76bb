// The message table through magpie.dll: which messages the core answers,
// which reach the kit's default handling, and which both.
#include <gtest/gtest.h>

#include <algorithm>

#include "CoreTestSupport.h"
#include "DriverDoubles.h"
#include "Registry.h"
#include "RegistryGuard.h"
#include "TestRecorder.h"

using namespace orvtest;

namespace {

constexpr const char* kBypassKey = "SOFTWARE\\Norvi Electronics Inc.\\Norvi Scanner Driver";
constexpr int32_t kComposedBadArgument = static_cast<int32_t>(0xEEAF1234u);  // -4433 over driver id 0x1234

class MessageRouting : public ::testing::Test {
protected:
    void SetUp() override {
        ClearEvents();
        ClearValues();
        SetHklmString(orv::kSharedFilesKey, "Pennant.dll", TestFolder() + "PennantDouble.dll");
    }
    void TearDown() override {
        if (m_loaded) {
            m_loaded->core()->EndDriver(&m_invoker);
            m_loaded.reset();
        }
        ClearEvents();
        ClearValues();
    }

    orv::IISISCore* Started() {
        m_loaded = std::make_unique<CLoadedCore>(
            MakeCoreFolder("routing", {"Glassbed.dll", "Hopper.dll", "magpieUI.dll"}));
        EXPECT_EQ(0, m_loaded->core()->NewDriver(&m_driver, &m_invoker));
        EXPECT_EQ(0, m_loaded->core()->StartDriver(&m_invoker));
        ClearEvents();
        return m_loaded->core();
    }

    RegistryValueGuard m_pennant{orv::kSharedFilesKey, "Pennant.dll"};
    CPxnDriverDouble m_driver;
    CInvokerDouble m_invoker;
    std::unique_ptr<CLoadedCore> m_loaded;
};

struct RouteCase {
    const char* what;
    WORD msg;
    LONG p2;
    int kitAnswer;
    int feederAnswer;
    int expected;
    bool kitRuns;
    const char* feederEvent;  // null: the feeder sees nothing
};

const RouteCase kRoutes[] = {
    {"an id the table lacks", 0x999, 0, 7, 0, 7, true, nullptr},
    {"a row without handler", 0x300, 0, 5, 0, 5, true, nullptr},
    {"the kit's error stays plain", 0x511, 0, -4433, 0, -4433, true, nullptr},
    {"tag message", 0x310, 0, 3, 0, 3, true, nullptr},
    {"choice message", 0x411, 0, 4, 0, 4, true, nullptr},
    {"About runs the kit once", 0x121, 0, 0, 0, 0, true, nullptr},
    // The dialogs never reach the kit: the host scanner's settings are the feeder's
    // answer, the settings and More dialogs the settings UI library's.
    {"host settings dialog", 0x123, static_cast<LONG>(0x80000000u), 9, 6, 6, false, "Hopper.DrvSend(0x123,1)"},
    {"settings dialog", 0x120, 0, 9, 0, 0, false, nullptr},
    {"More dialog", 0x123, 0, 9, 0, 0, false, nullptr},
    {"area dialog", 0x124, 0, 9, 0, 0, false, nullptr},
    {"swallowed 0x424", 0x424, 0, 9, 0, 0, false, nullptr},
    {"swallowed 0x426", 0x426, 0, 9, 0, 0, false, nullptr},
    {"gamma to the feeder", 0x607, 0, 9, 0, 0, false, "Hopper.DrvSend(0x607,1)"},
    {"gamma file to the feeder", 0x609, 0, 9, 0, 0, false, "Hopper.DrvSend(0x609,1)"},
    {"feeder error composed", 0x60C, 0, 9, -4433, kComposedBadArgument, false, "Hopper.DrvSend(0x60c,1)"},
};

TEST_F(MessageRouting, EachMessageReachesItsHandlerOrTheKit) {
    m_driver.offerAreaPaint = true;  // the dialogs clear the area paint function through it
    orv::IISISCore* core = Started();
    for (const RouteCase& c : kRoutes) {
        SCOPED_TRACE(c.what);
        ClearEvents();
        SetValue("Hopper.DrvSend", c.feederAnswer);
        CDefaultHandlerDouble kit(c.kitAnswer);
        EXPECT_EQ(c.expected, core->HandleMessage(c.msg, 1, c.p2, &kit));
        EXPECT_EQ(c.kitRuns ? 1 : 0, kit.runs);
        std::vector<std::string> feeder = EventsStartingWith("Hopper.DrvSend");
        if (c.feederEvent) {
            // The host dialog also reads and sets the feeder's tags around its call.
            EXPECT_EQ(1, std::count(feeder.begin(), feeder.end(), std::string(c.feederEvent)));
        } else {
            EXPECT_TRUE(feeder.empty());
        }
    }
}

TEST_F(MessageRouting, RegistrySwitchSendsEveryMessageToTheKit) {
    CHkcuValue bypass(kBypassKey, "NotUseQuarnel");
    bypass.SetDword(1);
    orv::IISISCore* core = Started();
    for (WORD msg : {0x424, 0x607, 0x310}) {
        CDefaultHandlerDouble kit(11);
        EXPECT_EQ(11, core->HandleMessage(msg, 1, 0, &kit)) << msg;
        EXPECT_EQ(1, kit.runs);
    }
    EXPECT_TRUE(EventsStartingWith("Hopper.DrvSend").empty());
    // Read once per process: clearing the value changes nothing any more.
    bypass.SetDword(0);
    CDefaultHandlerDouble kit(11);
    EXPECT_EQ(11, core->HandleMessage(0x424, 1, 0, &kit));
}

TEST_F(MessageRouting, RegistrySwitchAsTextIsIgnored) {
    CHkcuValue bypass(kBypassKey, "NotUseQuarnel");
    bypass.SetString("1");
    orv::IISISCore* core = Started();
    CDefaultHandlerDouble kit(11);
    EXPECT_EQ(0, core->HandleMessage(0x424, 1, 0, &kit));
    EXPECT_EQ(0, kit.runs);
}

TEST_F(MessageRouting, BeforeNewDriverErrorsStayUncomposed) {
    m_loaded = std::make_unique<CLoadedCore>(MakeCoreFolder("routing", {"Glassbed.dll", "Hopper.dll", "magpieUI.dll"}));
    CDefaultHandlerDouble kit(0);
    // No feeder and no services yet: the handler's own -4433 comes back plain.
    EXPECT_EQ(-4433, m_loaded->core()->HandleMessage(0x607, 1, 0, &kit));
    EXPECT_EQ(0, kit.runs);
    m_loaded.reset();
}

}  // namespace
