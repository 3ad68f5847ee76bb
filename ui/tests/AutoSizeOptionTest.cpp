// The auto-size option dialog from the Settings button (5036) of the main
// and More dialogs: the preselection from tag 1961 compared exactly, a
// failed read, ambient light cancelling, and what OK and Cancel write.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "UiDialogFixture.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"
#include "orv/IsisTags.h"

namespace {

using namespace uitest;
using namespace orv::isis;
using orvtest::DialogDriver;

constexpr WORD kAutoSizeLength = 1961;
constexpr const char* kCaption = "Size detection area setting";

struct Seen {
    int checked = -1;  // 0 All, 1 A4, 2 A5R
    bool allEnabled = false;
    bool allTextEnabled = false;
    Lines writesBefore;  // what the driver got before the dialog showed
};

class AutoSizeOption : public UiDialogTest {
protected:
    void SetUp() override {
        UiDialogTest::SetUp();
        driver.SetLong(TAG_DETECTPAGESIZE, 1);  // 5036 is usable on the flatbed with detection on
    }

    // Opens the dialog from `kind`'s 5036, reads it, then clicks `choice`
    // (-1: none) and ends it with `button`.
    Seen Open(UINT32 kind, int choice, int button, const char* screenshot = nullptr) {
        Seen seen;
        Run(Block(&recorded, 1, 1, kind), [&](DialogDriver& d, HWND dialog) {
            seen = OpenOption(d, dialog, choice, button, screenshot);
            d.Click(dialog, IDCANCEL);
        });
        return seen;
    }

    // Opens `kind`'s dialog once and from it the option dialog once a step:
    // `before(step)` sets the driver's values, then the option dialog is read
    // and cancelled (which writes nothing, so each step starts where the
    // first did).
    std::vector<Seen> OpenEach(UINT32 kind, size_t steps, const std::function<void(size_t)>& before) {
        std::vector<Seen> seen;
        Run(Block(&recorded, 1, 1, kind), [&](DialogDriver& d, HWND dialog) {
            for (size_t step = 0; step < steps; ++step) {
                before(step);
                seen.push_back(OpenOption(d, dialog, -1, IDCANCEL));
            }
            d.Click(dialog, IDCANCEL);
        });
        seen.resize(steps);
        return seen;
    }

private:
    Seen OpenOption(DialogDriver& d, HWND dialog, int choice, int button, const char* screenshot = nullptr) {
        Seen seen;
        driver.ClearRecord();
        d.Click(dialog, 5036);
        if (HWND option = d.WaitWindow(kCaption, "#32770")) {
            seen.writesBefore = driver.Writes();
            for (int id : {5038, 5039, 5040})
                if (DialogDriver::Checked(GetDlgItem(option, id))) seen.checked = id - 5038;
            seen.allEnabled = Enabled(option, 5038);
            seen.allTextEnabled = Enabled(option, 5037);
            if (screenshot) d.Screenshot(option, screenshot);
            if (choice >= 0) SendMessageA(GetDlgItem(option, 5038 + choice), BM_CLICK, 0, 0);
            d.Click(option, button);
            d.WaitGone(option);
        }
        return seen;
    }
};

TEST_F(AutoSizeOption, PreselectionFromEitherDialog) {
    const struct {
        Rational value;
        LONG ambient;
        int checked;
        const char* why;
    } cases[] = {
        {{3507, 300}, 0, 1, "A4's pixels at 300 dpi: A4, exactly"},
        {{1169, 100}, 0, 1, "A4"},
        {{437, 75}, 0, 2, "exactly A5R"},
        {{43701, 7500}, 0, 1, "just above A5R"},
        {{14, 1}, 0, 0, "the whole glass"},
        {{14, 1}, 1, 1, "ambient light: A4, All cannot be chosen"},
    };
    // One dialog of each kind serves the cases: the option dialog reads the
    // values each time it opens.
    for (UINT32 kind : {0u, 1u}) {
        const std::vector<Seen> seens = OpenEach(kind, std::size(cases), [&](size_t i) {
            driver.SetRational(kAutoSizeLength, cases[i].value);
            driver.SetLong(kCoverOpen, cases[i].ambient);
        });
        for (size_t i = 0; i < std::size(cases); ++i) {
            const auto& c = cases[i];
            const Seen& seen = seens[i];
            EXPECT_EQ(c.checked, seen.checked) << c.why << " kind " << kind;
            EXPECT_EQ(c.ambient == 0, seen.allEnabled) << c.why;
            EXPECT_EQ(c.ambient == 0, seen.allTextEnabled) << c.why;
            EXPECT_EQ(Lines{}, seen.writesBefore) << c.why;
        }
    }
}

// Unset (0/0) or a failed read: 14/1 goes to the driver before the dialog
// shows and All is preselected; Cancel writes nothing more.
TEST_F(AutoSizeOption, UnsetOrFailedReadBecomesTheWholeGlass) {
    for (bool fail : {false, true}) {
        driver.ClearFailures();
        driver.SetRational(kAutoSizeLength, {0, 0});
        if (fail) driver.Fail(PIX_TAG_GET_RATIONAL, kAutoSizeLength, kNotSupported);
        const Seen seen = Open(1, -1, IDCANCEL);
        EXPECT_EQ(0, seen.checked) << fail;
        EXPECT_EQ(Lines{"SET_RATIONAL 1961=14/1"}, seen.writesBefore) << fail;
        const Lines writes = driver.Writes();
        EXPECT_EQ(1, std::count(writes.begin(), writes.end(), "SET_RATIONAL 1961=14/1")) << fail;
    }
}

// OK writes the choice; Cancel nothing.
TEST_F(AutoSizeOption, OkWritesTheChoiceCancelNothing) {
    const struct {
        int choice;
        int button;
        const char* written;
    } cases[] = {
        {2, IDOK, "SET_RATIONAL 1961=437/75"},
        {1, IDOK, "SET_RATIONAL 1961=1169/100"},
        {0, IDOK, "SET_RATIONAL 1961=14/1"},
        {2, IDCANCEL, nullptr},
    };
    for (const auto& c : cases) {
        driver.SetRational(kAutoSizeLength, {3507, 300});
        Open(0, c.choice, c.button, c.choice == 2 && c.button == IDOK ? "ui_autosize_option" : nullptr);
        Lines writes = driver.Writes();
        writes.erase(std::remove_if(writes.begin(), writes.end(),
                                    [](const std::string& w) { return w.rfind("SET_RATIONAL 1961", 0) != 0; }),
                     writes.end());
        EXPECT_EQ(c.written ? Lines{c.written} : Lines{}, writes) << c.choice << " " << c.button;
    }
    EXPECT_TRUE(LinesInOrder(UiLines(), {"[UI]Autosize Option button", "[UI]OK button",
                                         "[UI]Autosize Option button end", "[UI]Cancel button"}));
}

}  // namespace
