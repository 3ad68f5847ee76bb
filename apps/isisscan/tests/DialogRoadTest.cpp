// The dialogs, strings and kept settings of the installed PLT470.pxn as an ISIS
// application meets them: this test (or isisscan in a process of its own)
// drives the driver through the ISIS runtime, which loads magpie.dll,
// Glassbed.dll and the rest from the PLT470 folder against the simulated unit
// served by this process. The dialogs are real windows under Xvfb; each leaves
// a screen capture in build/screenshots/.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "DialogDriver.h"
#include "InstalledDriverRoad.h"
#include "ProgramRun.h"
#include "RegistryGuard.h"
#include "RoadPlaces.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"
#include "orv/IsisTags.h"

namespace {

using namespace orv::isis;
using orvtest::DialogDriver;

using orvtest::kHostClassKey;
using orvtest::TempPath;

// The About box's controls that the core fills.
enum AboutControl : int {
    kFlatbedFirmware = 1110,
    kFlatbedSerial = 1112,
    kFlatbedCounter = 1113,
    kFeederFirmware = 1111,
    kFeederSerial = 1114,
    kFeederCounterLabel = 1077,
    kHostName = 1243,
    kHostVersion = 1245,
    kDriverName = 1242,
    kPowerOffBox = 1075,
    kLogSettingsButton = 1073,
    kKitVersion = 1280,
};
constexpr int kConfigureScanner = 1205;  // the configure dialog's scanner line
constexpr const char* kKitVersionText = "QuickDriver Version 1.0.10905.13001";

// The unit of these tests: its firmware revision (INQUIRY) and serial number
// and counter (NVM), which the About box shows live.
constexpr char kRevision[] = "2.71";
constexpr char kSerial[] = "ROAD-470-0042";
constexpr uint32_t kTotalCounter = 4711;

plt470sim::UnitConfig RoadUnit() {
    plt470sim::UnitConfig config;
    std::memcpy(&config.inquiry[plt470sim::inquiry::kRevision], kRevision, 4);
    std::memset(&config.nvm[plt470sim::nvm::kSerial], ' ', plt470sim::nvm::kSerialLength);
    std::memcpy(&config.nvm[plt470sim::nvm::kSerial], kSerial, std::strlen(kSerial));
    for (int i = 0; i < 4; ++i)
        config.nvm[plt470sim::nvm::kTotalCounter + i] = static_cast<uint8_t>(kTotalCounter >> (24 - 8 * i));
    // The unit never powers off by itself (big-endian minutes).
    config.nvm[plt470sim::nvm::kPowerOffTime] = config.nvm[plt470sim::nvm::kPowerOffTime + 1] = 0;
    return config;
}

std::string WindowsFolder() {
    char folder[MAX_PATH] = {};
    GetWindowsDirectoryA(folder, MAX_PATH);
    return std::string(folder) + "\\";
}

// Keys of one section of a profile file set for the guard's life, put back after.
class ProfileKeys {
public:
    ProfileKeys(std::string file, std::string section, const std::map<std::string, std::string>& keys)
        : m_file(std::move(file)), m_section(std::move(section)) {
        for (const auto& [key, value] : keys) {
            char old[256] = {};
            GetPrivateProfileStringA(m_section.c_str(), key.c_str(), "\x01", old, sizeof old, m_file.c_str());
            const bool had = old[0] != '\x01';
            m_saved.push_back({key, had ? old : "", had});
            WritePrivateProfileStringA(m_section.c_str(), key.c_str(), value.c_str(), m_file.c_str());
        }
    }
    ~ProfileKeys() {
        for (const Saved& s : m_saved)
            WritePrivateProfileStringA(m_section.c_str(), s.key.c_str(), s.had ? s.value.c_str() : nullptr, m_file.c_str());
    }
    ProfileKeys(const ProfileKeys&) = delete;
    ProfileKeys& operator=(const ProfileKeys&) = delete;

private:
    struct Saved {
        std::string key, value;
        bool had;
    };
    std::string m_file, m_section;
    std::vector<Saved> m_saved;
};

// The kit's profile of the current user (its "ISIS Drivers" folder made).
std::string KitProfileFile() {
    char folder[MAX_PATH] = "";
    SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder);
    const std::string drivers = std::string(folder) + "\\ISIS Drivers";
    CreateDirectoryA(drivers.c_str(), nullptr);
    return drivers + "\\setscan.ini";
}

// The current user's switch that hands every message to the kit (the core
// stands aside), so that 0x120 and 0x124 show the kit's own dialogs.
struct CoreBypass : orvtest::HkcuDwordSwitch {
    CoreBypass() : HkcuDwordSwitch("SOFTWARE\\Norvi Electronics Inc.\\Norvi Scanner Driver", "NotUseQuarnel", 1) {}
};

// Every "key=value" line of one section of a settings file.
std::map<std::string, std::string> SectionOf(const std::string& file, const char* section) {
    std::vector<char> text(65536, '\0');
    const DWORD length = GetPrivateProfileSectionA(section, text.data(), static_cast<DWORD>(text.size()), file.c_str());
    std::map<std::string, std::string> lines;
    for (const char* line = text.data(); line < text.data() + length && *line; line += std::strlen(line) + 1) {
        const char* eq = std::strchr(line, '=');
        if (eq) lines[std::string(line, eq)] = eq + 1;
    }
    return lines;
}

bool IsNumber(const std::string& key) {
    return !key.empty() && key.find_first_not_of("0123456789[]") == std::string::npos;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class DialogRoad : public orvtest::InstalledDriverRoad {
protected:
    plt470sim::UnitConfig UnitConfig() const override { return RoadUnit(); }
    void StartDriver() { LoadDriver(); }
    int32_t Long(uint16_t tag) {
        int32_t value = -12345;
        EXPECT_EQ(0, Send(PIX_TAG_GET_LONG, tag, orvtest::Ptr(&value))) << tag;
        return value;
    }
    // The number of a tag's listed choices (the answer's low word).
    int32_t Choices(uint16_t tag) {
        uint32_t count = 0xFFFFFFFF;
        EXPECT_EQ(0, Send(PIX_CHOICE_GET_COUNT, tag, orvtest::Ptr(&count))) << tag;
        return static_cast<int32_t>(count & 0xFFFF);
    }
    // The model name (-150) and the answer.
    std::pair<int32_t, std::string> ModelName() {
        char name[128] = "stale";
        constexpr int32_t kModelNameString = -150;
        const int32_t answer = Send(PIX_DRV_GET_STRING, kModelNameString, orvtest::Ptr(name));
        return {answer, answer >= 0 ? std::string(name) : std::string()};
    }

    // The About box (0x121) shown modally over no window; `script` answers it.
    void About(const std::function<void(DialogDriver&, HWND)>& script) {
        DialogDriver driver;
        int32_t answer = -1;
        driver.Drive([&] { answer = Send(PIX_DRV_ABOUT, 0, 0); },
                     [&](DialogDriver& d) {
                         if (HWND about = d.WaitWindow("About", "#32770")) script(d, about);
                     });
        EXPECT_EQ(0, answer);
    }

};

// Live with the unit: the About box shows the flatbed's firmware, serial
// number and counter as Glassbed.dll reads them from the unit, and its log
// settings button opens the logging library's dialog. The power-off box
// checked there and OK set the unit's power-off time (PFS.ini's, 240 minutes
// by default). The host scanner reports no firmware or serial: their rows
// are gone, the feeder's counter right under the host driver's version.
TEST_F(DialogRoad, AboutShowsTheUnitLiveAndItsLogSettingsButtonWorks) {
    StartDriver();
    ASSERT_FALSE(HasFatalFailure());
    std::map<int, std::string> texts;
    bool logBoxShown = false;
    std::string logBoxText;
    bool powerOffBefore = true, powerOffAfter = false;
    std::vector<LONG> tops;
    std::vector<bool> feederShown;
    About([&](DialogDriver& d, HWND about) {
        powerOffBefore = DialogDriver::Checked(DialogDriver::Item(about, kPowerOffBox));
        for (int id : {kFlatbedFirmware, kFlatbedSerial, kFlatbedCounter, kDriverName, kKitVersion})
            texts[id] = DialogDriver::Text(DialogDriver::Item(about, id));
        for (int id : {kHostName, kHostVersion, kFeederCounterLabel})
            tops.push_back(DialogDriver::Place(DialogDriver::Item(about, id)).top);
        for (int id : {kFeederFirmware, kFeederSerial}) feederShown.push_back(IsWindowVisible(DialogDriver::Item(about, id)) != FALSE);
        d.Screenshot(about, "road_about_live");
        HWND button = DialogDriver::Item(about, kLogSettingsButton);
        if (button && IsWindowVisible(button) && IsWindowEnabled(button)) {
            d.Click(about, kLogSettingsButton);
            if (HWND box = d.WaitWindow("Norvi Log Settings", "#32770")) {
                logBoxShown = true;
                for (const orvtest::ControlFacts& c : DialogDriver::Controls(box)) logBoxText += c.text + "\n";
                d.Screenshot(box, "road_about_log_settings");
                d.Click(box, IDOK);
                d.WaitGone(box);
            }
        }
        d.Click(about, kPowerOffBox);
        for (int i = 0; i < 100 && !powerOffAfter; ++i, Sleep(orvtest::kDialogPollMs))
            powerOffAfter = DialogDriver::Checked(DialogDriver::Item(about, kPowerOffBox));
        d.Click(about, IDOK);
    });
    EXPECT_FALSE(powerOffBefore) << "the unit's power-off time is 0";
    EXPECT_TRUE(powerOffAfter);
    const plt470sim::Bytes nvm = m_unit.unit().nvm();
    EXPECT_EQ(240, nvm[plt470sim::nvm::kPowerOffTime] << 8 | nvm[plt470sim::nvm::kPowerOffTime + 1]);
    EXPECT_NE(std::string::npos, texts[kFlatbedFirmware].find(kRevision)) << texts[kFlatbedFirmware];
    // The unit's serial number field is padded with spaces.
    EXPECT_EQ(kSerial, texts[kFlatbedSerial].substr(0, texts[kFlatbedSerial].find_last_not_of(' ') + 1));
    EXPECT_EQ(std::to_string(kTotalCounter), texts[kFlatbedCounter]);
    EXPECT_EQ(kKitVersionText, texts[kKitVersion]);
    EXPECT_FALSE(texts[kDriverName].empty());
    EXPECT_TRUE(logBoxShown) << "1073 opens the log settings";
    ASSERT_EQ(3u, tops.size());
    EXPECT_EQ(tops[2] - tops[1], tops[1] - tops[0]) << "the feeder's counter a row under the host driver's version";
    EXPECT_EQ((std::vector<bool>{false, false}), feederShown);
    EXPECT_NE(std::string::npos, logBoxText.find("Log file:")) << logBoxText;
}

// With the runtime's language Arabic the About box is laid out right to left,
// but for the kit's "QuickDriver Version" static.
TEST_F(DialogRoad, AboutRightToLeft) {
    HMODULE kitRuntime = GetModuleHandleA(runtime::kKitRuntimeLibrary);
    if (!kitRuntime) kitRuntime = LoadLibraryA(runtime::kKitRuntimeLibrary);
    ASSERT_NE(nullptr, kitRuntime);
    auto setLanguage = orvtest::Ordinal<runtime::SetLanguageFn>(kitRuntime, runtime::kOrdSetLanguage);
    auto getLanguage = orvtest::Ordinal<runtime::GetLanguageFn>(kitRuntime, runtime::kOrdGetLanguage);
    ASSERT_TRUE(setLanguage && getLanguage);
    const uint16_t before = getLanguage();
    setLanguage(0x401);
    StartDriver();
    if (!HasFatalFailure()) {
        LONG dialogStyle = 0, firmwareStyle = 0;
        std::string kitVersion;
        About([&](DialogDriver& d, HWND about) {
            firmwareStyle = GetWindowLongA(DialogDriver::Item(about, kFlatbedFirmware), GWL_EXSTYLE);
            dialogStyle = GetWindowLongA(about, GWL_EXSTYLE);
            kitVersion = DialogDriver::Text(DialogDriver::Item(about, kKitVersion));
            d.Screenshot(about, "road_about_right_to_left");
            d.Click(about, IDOK);
        });
        EXPECT_TRUE(dialogStyle & WS_EX_LAYOUTRTL) << std::hex << dialogStyle;
        EXPECT_TRUE(firmwareStyle & WS_EX_LAYOUTRTL) << std::hex << firmwareStyle;
        EXPECT_EQ(kKitVersionText, kitVersion);
    }
    setLanguage(before);
}

// The kit's configure dialog (0x122), filled through the driver's hooks: its
// scanner line is the scanner's full name (Config_1, 1537).
TEST_F(DialogRoad, ConfigureDialog) {
    StartDriver();
    ASSERT_FALSE(HasFatalFailure());
    DialogDriver driver;
    int32_t answer = 1;
    std::string scanner;
    driver.Drive([&] { answer = Send(PIX_DRV_CONFIGURE, 0, 0); },
                 [&](DialogDriver& d) {
                     if (HWND dialog = d.WaitWindow("Configure", "#32770")) {
                         scanner = DialogDriver::Text(DialogDriver::Item(dialog, kConfigureScanner));
                         d.Screenshot(dialog, "road_configure");
                         d.Click(dialog, IDOK);
                     }
                 });
    EXPECT_EQ(0, answer);
    EXPECT_EQ(0u, scanner.rfind("Norvi KS-3482V w/flatbed", 0)) << scanner;
}

// The host scanner's own settings dialog (0x123 with 0x80000000), which the
// core has the feeder show: headed by the host scanner's name, the host's
// resolution list (100 to 600 dpi), colour mode and sides (as the stack left
// them: one side), page size and tone sliders with their defaults (A4, 128)
// and a tick every 16 ("Brightness,16"); a contrast moved, gray and duplex
// chosen and Scan pressed are the host's: the contrast read through the stack
// on the main scanner, the mode and sides shown by the dialog opened again.
TEST_F(DialogRoad, HostScannerSettings) {
    constexpr uint32_t kHostDialog = 0x80000000u;
    constexpr int kHostName = 1210, kResolution = 1200, kMode = 1211, kSides = 1212, kPageSize = 1204,
                  kBrightness = 1202, kContrast = 1203;
    StartDriver();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(0, Send(PIX_TAG_SET_LONG, TAG_DOCUMENT_PLACE, 2));  // the main scanner
    struct Shown {
        std::string title, heading, pageSize, mode, sides;
        std::vector<std::string> resolutions, modes, sideList;
        int brightness = -1, ticks = -1, moved = -1;
    } first, again;
    for (Shown* shown : {&first, &again}) {
        DialogDriver driver;
        int32_t answer = 1;
        driver.Drive([&] { answer = Send(PIX_DRV_SET_MORE, 0, static_cast<int32_t>(kHostDialog)); },
                     [&](DialogDriver& d) {
                         HWND dialog = d.WaitWindow(nullptr, "#32770");
                         if (!dialog) return;
                         const auto text = [&](int id) { return DialogDriver::Text(DialogDriver::Item(dialog, id)); };
                         const auto items = [&](int id) { return DialogDriver::ListItems(DialogDriver::Item(dialog, id)); };
                         shown->title = DialogDriver::Text(dialog);
                         shown->heading = text(kHostName);
                         shown->resolutions = items(kResolution);
                         shown->modes = items(kMode);
                         shown->sideList = items(kSides);
                         shown->pageSize = text(kPageSize);
                         shown->mode = text(kMode);
                         shown->sides = text(kSides);
                         HWND brightness = GetWindow(DialogDriver::Item(dialog, kBrightness), GW_CHILD);
                         shown->brightness = static_cast<int>(SendMessageA(brightness, TBM_GETPOS, 0, 0));
                         shown->ticks = static_cast<int>(SendMessageA(brightness, TBM_GETNUMTICS, 0, 0));
                         if (shown == &first) {
                             shown->moved = d.MoveTrackbar(GetWindow(DialogDriver::Item(dialog, kContrast), GW_CHILD), 200);
                             DialogDriver::Choose(dialog, kMode, "Gray");
                             DialogDriver::Choose(dialog, kSides, "Duplex");
                             d.Screenshot(dialog, "road_host_settings");
                             d.Click(dialog, IDOK);
                         } else {
                             d.Click(dialog, IDCANCEL);
                         }
                         d.WaitGone(dialog);
                     });
        if (shown == &first) EXPECT_EQ(0, answer);
        else EXPECT_EQ(kCancelled, static_cast<int16_t>(static_cast<uint32_t>(answer) >> 16)) << "composed with the host's number";
    }
    EXPECT_EQ(0u, first.title.rfind("Properties for Norvi KS-3482V", 0)) << first.title;
    EXPECT_EQ("Norvi KS-3482V", first.heading);
    EXPECT_EQ(7u, first.resolutions.size());
    EXPECT_EQ((std::vector<std::string>{"Black and white", "Gray", "Color"}), first.modes);
    EXPECT_EQ((std::vector<std::string>{"Simplex", "Duplex"}), first.sideList);
    EXPECT_NE("Gray", first.mode);
    EXPECT_EQ("Simplex", first.sides);
    EXPECT_EQ("A4", first.pageSize);
    EXPECT_EQ(128, first.brightness);
    EXPECT_EQ(2 + 15, first.ticks) << "the ends and 16, 32, ... 240";
    EXPECT_EQ(200, first.moved);
    EXPECT_EQ(200, Long(TAG_CONTRAST));
    EXPECT_EQ("Gray", again.mode);
    EXPECT_EQ("Duplex", again.sides);
}

// Save, save, change, restore, change, restore: the original values each
// time, and the core's document place follows the restored tag 2177 (the
// page-size list is the place's).
TEST_F(DialogRoad, NestedSavesRestoreTheOriginalAndThePlaceFollows) {
    StartDriver();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(0, Send(PIX_TAG_SET_LONG, TAG_DOCUMENT_PLACE, 0));  // automatic
    const int32_t place = Long(TAG_DOCUMENT_PLACE);
    const int32_t sizes = Choices(1294);
    EXPECT_EQ(4, sizes) << "the automatic place's sizes: the host's without its maximum";
    const int32_t window = Long(1690);
    const int32_t brightness = Long(1282);
    ASSERT_EQ(0, Send(PIX_TAG_SAVE_VALUE, 0, 0));
    ASSERT_EQ(0, Send(PIX_TAG_SAVE_VALUE, 0, 0));
    struct Change {
        int32_t place, brightness;
    } changes[] = {{1, brightness + 20}, {2, brightness + 40}};
    for (const Change& c : changes) {
        SCOPED_TRACE(c.place);
        ASSERT_EQ(0, Send(PIX_TAG_SET_LONG, TAG_DOCUMENT_PLACE, c.place));
        ASSERT_EQ(0, Send(PIX_TAG_SET_LONG, 1282, c.brightness));
        ASSERT_NE(sizes, Choices(1294)) << "the place's own list";
        ASSERT_EQ(c.brightness, Long(1282));
        EXPECT_EQ(0, Send(PIX_TAG_RESTORE_VALUE, 0, 0));
        EXPECT_EQ(place, Long(TAG_DOCUMENT_PLACE));
        EXPECT_EQ(sizes, Choices(1294)) << "the core's place followed the restore";
        EXPECT_EQ(window, Long(1690));
        EXPECT_EQ(brightness, Long(1282));
    }
    EXPECT_EQ(0, Send(PIX_TAG_RESTORE_VALUE, 0, 0)) << "none left: nothing to do";
    EXPECT_EQ(place, Long(TAG_DOCUMENT_PLACE));
}

// One section of a settings file holds the feeder's values (by tag number)
// beside the flatbed's ("_flatbed" names). Restored after changes on both
// sides, it brings both back: a second save writes the same section again.
TEST_F(DialogRoad, ASettingsSectionHoldsTheFeedersAndTheFlatbedsValues) {
    StartDriver();
    ASSERT_FALSE(HasFatalFailure());
    const std::string file = TempPath("dialog-road-profile.ini");
    DeleteFileA(file.c_str());
    auto save = [&](const char* section) {
        EXPECT_EQ(0, Send(PIX_TAG_SAVE_FILE, orvtest::Ptr(section), orvtest::Ptr(file.c_str())));
        return SectionOf(file, section);
    };
    ASSERT_EQ(0, Send(PIX_TAG_SET_LONG, TAG_DOCUMENT_PLACE, 1));
    ASSERT_EQ(0, Send(PIX_TAG_SET_LONG, 1282, 170));
    const std::map<std::string, std::string> saved = save("Road");
    size_t feederKeys = 0, flatbedKeys = 0;
    for (const auto& [key, value] : saved) {
        feederKeys += IsNumber(key);
        flatbedKeys += EndsWith(key, "_flatbed");
    }
    EXPECT_GT(feederKeys, 0u) << "the feeder's values";
    EXPECT_GT(flatbedKeys, 0u) << "the flatbed's values";

    // Changes on both sides: the place and the brightness on each.
    for (const auto& [place, brightness] : std::vector<std::pair<int32_t, int32_t>>{{2, 40}, {1, 210}, {0, 90}}) {
        ASSERT_EQ(0, Send(PIX_TAG_SET_LONG, TAG_DOCUMENT_PLACE, place));
        ASSERT_EQ(0, Send(PIX_TAG_SET_LONG, 1282, brightness));
    }
    const std::map<std::string, std::string> changed = save("Changed");
    size_t feederChanges = 0, flatbedChanges = 0;
    for (const auto& [key, value] : changed) {
        const auto before = saved.find(key);
        if (before != saved.end() && before->second == value) continue;
        feederChanges += IsNumber(key);
        flatbedChanges += EndsWith(key, "_flatbed");
    }
    ASSERT_GT(feederChanges, 0u) << "a change on the feeder's side";
    ASSERT_GT(flatbedChanges, 0u) << "a change on the flatbed's side";

    EXPECT_EQ(0, Send(PIX_TAG_RESTORE_FILE, orvtest::Ptr("Road"), orvtest::Ptr(file.c_str())));
    EXPECT_EQ(1, Long(TAG_DOCUMENT_PLACE));
    EXPECT_EQ(170, Long(1282));
    EXPECT_EQ(saved, save("Again")) << "both sides came back";
    DeleteFileA(file.c_str());
}

// A damaged settings section, restored through the core's restore message
// on the installed stack (PLT470.pxn, magpie.dll, Hopper.dll, the host
// driver KS3482V.pxn): refused with -4433, and neither side changes, neither
// the side whose key is damaged nor the other.
TEST_F(DialogRoad, ADamagedSettingsSectionChangesNeitherSide) {
    StartDriver();
    ASSERT_FALSE(HasFatalFailure());
    const std::string file = TempPath("dialog-road-damaged.ini");
    ASSERT_EQ(0, Send(PIX_TAG_SET_LONG, TAG_DOCUMENT_PLACE, 2));
    ASSERT_EQ(0, Send(PIX_TAG_SET_LONG, 1282, 60));
    const struct {
        const char* key;
        const char* value;
        const char* why;
    } damage[] = {
        {"1282", "60x", "a feeder value that does not read whole"},
        {"1282", "999", "a feeder value past its range"},
        {"1294", "Tabloid", "a feeder page size the host does not list"},
        {"XResolution_flatbed(0)", "300/0", "a flatbed value that does not read whole"},
        {"DocumentPlace_flatbed", "7", "a flatbed value outside its list"},
        {"PageSize_flatbed", "Tabloid", "a flatbed page size the core does not list"},
    };
    for (const auto& d : damage) {
        DeleteFileA(file.c_str());
        // Good values for both sides (the feeder's brightness, the flatbed's
        // document place), then the one damaged key.
        WritePrivateProfileStringA("Damaged", "1282", "20", file.c_str());
        WritePrivateProfileStringA("Damaged", "DocumentPlace_flatbed", "1", file.c_str());
        WritePrivateProfileStringA("Damaged", d.key, d.value, file.c_str());
        const int32_t answer = Send(PIX_TAG_RESTORE_FILE, orvtest::Ptr("Damaged"), orvtest::Ptr(file.c_str()));
        EXPECT_EQ(static_cast<uint16_t>(kBadArgument), static_cast<uint32_t>(answer) >> 16) << d.why << " " << answer;
        EXPECT_EQ(2, Long(TAG_DOCUMENT_PLACE)) << d.why << ": the flatbed side's document place";
        EXPECT_EQ(60, Long(1282)) << d.why << ": the feeder's brightness";
    }
    // Without the damage the section is taken on both sides.
    DeleteFileA(file.c_str());
    WritePrivateProfileStringA("Damaged", "1282", "20", file.c_str());
    WritePrivateProfileStringA("Damaged", "DocumentPlace_flatbed", "1", file.c_str());
    EXPECT_EQ(0, Send(PIX_TAG_RESTORE_FILE, orvtest::Ptr("Damaged"), orvtest::Ptr(file.c_str())));
    EXPECT_EQ(1, Long(TAG_DOCUMENT_PLACE));
    EXPECT_EQ(20, Long(1282));
    DeleteFileA(file.c_str());
}

// Each place offers its own resolutions and page sizes (the flatbed 240 dpi
// and B5, the feeder 500 dpi and its maximum, the automatic place only what
// both offer, in the host's spelling). A section saved at one place holds
// that place's values and is restored whole from every place, the place
// included; with its flatbed resolution or page size replaced by one that
// only another place offers, it is refused from every place and nothing
// changes.
TEST_F(DialogRoad, ASectionSavedAtOnePlaceIsRestoredWholeFromEveryPlace) {
    StartDriver();
    ASSERT_FALSE(HasFatalFailure());
    const std::string file = TempPath("dialog-road-places.ini");
    DeleteFileA(file.c_str());
    constexpr int32_t kAutomatic = 0, kFlatbed = 1, kFeeder = 2;
    const struct Saved {
        int32_t place;
        int32_t dpi;
        const char* pageSize;
        int32_t brightness;
        const char* foreignDpi;   // listed at another place only
        const char* foreignSize;  // listed at another place only
    } sections[] = {
        {kFlatbed, 240, "B5", 70, "500", "Letter"},
        {kFeeder, 500, "Letter", 90, "240", "B5"},
        {kAutomatic, 200, "Legal", 110, "240", "Scanner's Maximum"},
    };
    const std::string xKey = "XResolution_flatbed(0)", sizeKey = "PageSize_flatbed";
    auto dpi = [&] {
        orv::isis::Rational r{-1, -1};
        EXPECT_EQ(0, Send(PIX_TAG_GET_RATIONAL, TAG_XRESOLUTION, orvtest::Ptr(&r)));
        return r.denominator > 0 ? r.numerator / r.denominator : -1;
    };
    auto pageSize = [&] {
        char text[256] = "";
        EXPECT_EQ(0, Send(PIX_TAG_GET_ASCII, TAG_PAGESIZE, orvtest::Ptr(text)));
        return std::string(text);
    };
    // The settings as they stand before a restore from `place`: another
    // section's, so that every value a restore takes differs.
    auto standAt = [&](const Saved& from, int32_t place) {
        for (const Saved& s : sections) {
            if (s.place != place) continue;
            ASSERT_EQ(0, Send(PIX_TAG_SET_LONG, TAG_DOCUMENT_PLACE, place));
            const orv::isis::Rational r{s.dpi, 1};
            ASSERT_EQ(0, Send(PIX_TAG_SET_RATIONAL, TAG_XRESOLUTION, orvtest::Ptr(&r)));
            ASSERT_EQ(0, Send(PIX_TAG_SET_ASCII, TAG_PAGESIZE, orvtest::Ptr(s.pageSize)));
            ASSERT_EQ(0, Send(PIX_TAG_SET_LONG, 1282, from.brightness + 1));
        }
    };
    for (const Saved& s : sections) {
        const std::string name = "Place" + std::to_string(s.place);
        ASSERT_EQ(0, Send(PIX_TAG_SET_LONG, TAG_DOCUMENT_PLACE, s.place));
        const orv::isis::Rational r{s.dpi, 1};
        ASSERT_EQ(0, Send(PIX_TAG_SET_RATIONAL, TAG_XRESOLUTION, orvtest::Ptr(&r)));
        ASSERT_EQ(0, Send(PIX_TAG_SET_ASCII, TAG_PAGESIZE, orvtest::Ptr(s.pageSize)));
        ASSERT_EQ(0, Send(PIX_TAG_SET_LONG, 1282, s.brightness));
        ASSERT_EQ(s.dpi, dpi()) << name;
        ASSERT_EQ(s.pageSize, pageSize()) << name;
        ASSERT_EQ(0, Send(PIX_TAG_SAVE_FILE, orvtest::Ptr(name.c_str()), orvtest::Ptr(file.c_str())));
        const std::map<std::string, std::string> keys = SectionOf(file, name.c_str());
        ASSERT_EQ(std::to_string(s.dpi), keys.count(xKey) ? keys.at(xKey) : "none") << name;
        ASSERT_EQ(s.pageSize, keys.count(sizeKey) ? keys.at(sizeKey) : "none") << name;
    }
    for (const Saved& s : sections) {
        const std::string name = "Place" + std::to_string(s.place);
        for (int32_t from : {kAutomatic, kFlatbed, kFeeder}) {
            SCOPED_TRACE(name + " restored at place " + std::to_string(from));
            standAt(s, from);
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_EQ(0, Send(PIX_TAG_RESTORE_FILE, orvtest::Ptr(name.c_str()), orvtest::Ptr(file.c_str())));
            EXPECT_EQ(s.place, Long(TAG_DOCUMENT_PLACE));
            EXPECT_EQ(s.dpi, dpi());
            EXPECT_EQ(s.pageSize, pageSize());
            EXPECT_EQ(s.brightness, Long(1282));
        }
    }
    // Damaged: a value of another place in the section.
    for (const Saved& s : sections) {
        for (const auto& [key, value] : {std::pair<std::string, const char*>{xKey, s.foreignDpi},
                                         std::pair<std::string, const char*>{sizeKey, s.foreignSize}}) {
            const std::string name = "Place" + std::to_string(s.place);
            ProfileKeys damage(file, name, {{key, value}});
            for (int32_t from : {kAutomatic, kFlatbed, kFeeder}) {
                SCOPED_TRACE(name + " with " + key + "=" + value + " restored at place " + std::to_string(from));
                standAt(s, from);
                ASSERT_FALSE(HasFatalFailure());
                const int32_t before = dpi();
                const std::string sizeBefore = pageSize();
                const int32_t answer =
                    Send(PIX_TAG_RESTORE_FILE, orvtest::Ptr(name.c_str()), orvtest::Ptr(file.c_str()));
                EXPECT_EQ(static_cast<uint16_t>(kBadArgument), static_cast<uint32_t>(answer) >> 16) << answer;
                EXPECT_EQ(from, Long(TAG_DOCUMENT_PLACE));
                EXPECT_EQ(before, dpi());
                EXPECT_EQ(sizeBefore, pageSize());
                EXPECT_EQ(s.brightness + 1, Long(1282));
            }
        }
    }
    DeleteFileA(file.c_str());
}

// The host driver's call-back slot (2176) is called by the host and by the
// core's panel wait: an application's value never reaches it.
TEST_F(DialogRoad, AnApplicationCannotSetTheHostsCallBackSlot) {
    StartDriver();
    ASSERT_FALSE(HasFatalFailure());
    int32_t before = -1;
    ASSERT_EQ(0, Send(PIX_TAG_GET_LONG, 2176, orvtest::Ptr(&before)));
    const int32_t answer = Send(PIX_TAG_SET_LONG, 2176, 1234);
    EXPECT_EQ(static_cast<uint16_t>(kNoSuchTag), static_cast<uint32_t>(answer) >> 16) << answer;
    EXPECT_EQ(before, Long(2176)) << "the slot keeps what it held";
}

// The host driver's message log ("0x<msg> 0x<p1> 0x<p2> <result>" a line),
// read or emptied through the exports of KS3482V.pxn once it is loaded.
constexpr const char* kHostModule = "KS3482V.pxn";
std::vector<std::string> HostLogLines() {
    std::vector<std::string> lines;
    HMODULE host = GetModuleHandleA(kHostModule);
    auto log = host ? reinterpret_cast<const char*(__stdcall*)()>(
                          reinterpret_cast<void*>(GetProcAddress(host, "HostDriverLog")))
                    : nullptr;
    if (!log) return lines;
    const std::string text = log();
    for (size_t at = 0, end; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
    }
    return lines;
}
void ResetHostLog() {
    if (HMODULE host = GetModuleHandleA(kHostModule)) {
        if (auto reset = reinterpret_cast<void(__stdcall*)()>(
                reinterpret_cast<void*>(GetProcAddress(host, "HostDriverLogReset")))) {
            reset();
        }
    }
}

// The feeder's page-size default as the host driver's kit answers it (its
// text's real length): the core's page-size default for the feeder side is
// the host's "A4", and a start writes no page size into the host's 1538.
// The host's table holds "A4" both as the default of 1294 and as the value of
// 1538, and lists "A4" among its page sizes, so the start finds the default
// in the automatic list and has nothing to write (a write of the first "A4"
// entry would leave the same text: only the host's log tells).
TEST_F(DialogRoad, TheFeedersPageSizeDefaultIsTheHosts) {
    ResetHostLog();  // a host driver still loaded from an earlier case
    StartDriver();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::string> started = HostLogLines();
    ASSERT_FALSE(started.empty()) << kHostModule << " and its log";
    // The start asked the host for 1294's default: its length, 3 ("A4" and
    // its end), then the text at that length (3 << 16 | 1294).
    const auto asked = [&](const std::string& head) {
        return std::any_of(started.begin(), started.end(),
                           [&](const std::string& line) { return line.rfind(head, 0) == 0 && EndsWith(line, " 0"); });
    };
    EXPECT_TRUE(asked("0x333 0x50e ")) << "the length of the host's page-size default";
    EXPECT_TRUE(asked("0x332 0x3050e ")) << "the host's page-size default at its length";
    for (const std::string& line : started) {
        unsigned msg = 0, p1 = 0;
        if (std::sscanf(line.c_str(), "0x%x 0x%x", &msg, &p1) != 2) continue;
        const bool set = msg == PIX_TAG_SET_ASCII || msg == PIX_TAG_SET_LONG || msg == PIX_TAG_SET_RATIONAL ||
                         msg == PIX_TAG_SET_LENGTH || msg == PIX_TAG_SET_DEFAULT;
        EXPECT_FALSE(set && (p1 & 0xFFFF) == TAG_CONFIG_2) << "the start wrote the host's 1538: " << line;
    }
    ASSERT_EQ(0, Send(PIX_TAG_SET_LONG, TAG_DOCUMENT_PLACE, 2));
    char text[600] = "";
    ASSERT_EQ(0, Send(PIX_TAG_SET_ASCII, TAG_PAGESIZE, orvtest::Ptr("Letter")));
    ASSERT_EQ(0, Send(PIX_TAG_SET_DEFAULT, TAG_PAGESIZE, 0));
    ASSERT_EQ(0, Send(PIX_TAG_GET_ASCII, TAG_PAGESIZE, orvtest::Ptr(text)));
    EXPECT_STREQ("A4", text) << "the host's default page size";
    std::memset(text, 0, sizeof text);
    ASSERT_EQ(0, Send(PIX_TAG_GET_ASCII_DEF, TAG_PAGESIZE, orvtest::Ptr(text)));
    EXPECT_STREQ("A4", text);
}

// Through isisscan, an ISIS application of its own, with the core standing
// aside: the kit's settings dialog (0x120) and its area dialog (0x124) with
// the driver's trackbars over the area's scroll controls.
TEST_F(DialogRoad, AnApplicationOpensTheKitsSettingsAndAreaDialogs) {
    CoreBypass bypass;
    struct Case {
        const char* dialog;
        const char* title;
        const char* screenshot;
        bool trackbars;
    } cases[] = {
        {"settings", "Scanner Settings", "road_kit_settings", false},
        {"area", "Scan Area", "road_area_trackbars", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        orvtest::IsisScanInBackground run(std::string("--driver PLT470 --dialog ") + c.dialog, "dialog-road-isisscan.txt");
        ASSERT_TRUE(run.started());
        // The driver starts in the other process under emulation: a longer wait.
        DialogDriver driver(3 * orvtest::kDialogWaitMs, orvtest::kAnyProcess);
        size_t trackbars = 0, inPlace = 0, scrolls = 0, scrollsAway = 0;
        if (HWND dialog = driver.WaitWindow(c.title, "#32770")) {
            RECT client{};
            GetClientRect(dialog, &client);
            // The driver's trackbars are the dialog's own children, inside it;
            // the kit's scroll controls they cover went out of sight.
            for (int n = 0; HWND bar = DialogDriver::ChildOfClass(dialog, TRACKBAR_CLASSA, n); ++n) {
                if (GetParent(bar) != dialog) continue;
                ++trackbars;
                const RECT r = DialogDriver::Place(bar);
                inPlace += IsWindowVisible(bar) && r.left >= 0 && r.top >= 0 && r.right <= client.right &&
                           r.bottom <= client.bottom && r.right > r.left && r.bottom > r.top;
            }
            for (int n = 0; HWND scroll = DialogDriver::ChildOfClass(dialog, "SDKHScroll", n); ++n) {
                ++scrolls;
                const RECT r = DialogDriver::Place(scroll);
                scrollsAway += r.left == -1000 && r.top == -1000;
            }
            driver.Screenshot(dialog, c.screenshot);
            driver.Click(dialog, IDOK);
        }
        EXPECT_TRUE(run.Wait());
        EXPECT_EQ(0u, run.result().exitCode) << orvtest::Describe(run.result());
        if (c.trackbars) {
            EXPECT_EQ(4u, scrolls) << "the area's position and size";
            EXPECT_EQ(scrolls, scrollsAway);
            EXPECT_EQ(scrolls, trackbars) << "one trackbar each";
            EXPECT_EQ(trackbars, inPlace) << "each in place in the dialog";
        }
    }
}

// The model name is the host scanner's with the flatbed; once the host is
// pulled out and the core's monitor heard of it, the core has none: the
// composed -4804. Back again, the name is back.
TEST_F(DialogRoad, TheModelNameGoesWithTheHost) {
    orvtest::RegistryKeyGuard hostKey(kHostClassKey);
    StartDriver();
    ASSERT_FALSE(HasFatalFailure());
    const auto live = ModelName();
    EXPECT_EQ(std::make_pair(24, std::string("Norvi KS-3482V w/flatbed")), live);
    ASSERT_NE(nullptr, FindWindowA(orvtest::kMonitorClass, nullptr));
    orvtest::PlugHost(false);
    const auto unplugged = ModelName();
    EXPECT_EQ(kFeederNotConnected, static_cast<int16_t>(static_cast<uint32_t>(unplugged.first) >> 16))
        << unplugged.first << " \"" << unplugged.second << "\"";
    EXPECT_NE(0, unplugged.first & 0xFFFF) << "composed with the driver's id";
    orvtest::PlugHost(true);
    EXPECT_EQ(live, ModelName());
}

// In simulation (the driver profile's "Simulation" with the host driver's
// name): the model name of the combined device, and the About box with the
// simulated firmware and serial number. Last: the core keeps its simulation
// for the process.
TEST_F(DialogRoad, InSimulationTheModelNameAndTheAbout) {
    // The core's simulation (the driver profile) and the kit's (its section
    // before the scanner id is known), so that the flatbed is simulated too.
    ProfileKeys core(WindowsFolder() + "setscan.ini", "PLT470", {{"Simulation", "1"}, {"FeederDriverName", "KS3482V"}});
    ProfileKeys kit(KitProfileFile(), "PLT470-", {{"Simulation", "1"}});
    StartDriver();
    ASSERT_FALSE(HasFatalFailure());
    const auto name = ModelName();
    EXPECT_EQ(24, name.first);
    EXPECT_EQ("Norvi KS-3482V w/flatbed", name.second);
    std::map<int, std::string> texts;
    About([&](DialogDriver& d, HWND about) {
        for (int id : {kFlatbedFirmware, kFlatbedSerial, kFeederFirmware, kFeederSerial})
            texts[id] = DialogDriver::Text(DialogDriver::Item(about, id));
        d.Screenshot(about, "road_about_simulation");
        d.Click(about, IDOK);
    });
    EXPECT_EQ("9.9", texts[kFlatbedFirmware]);
    EXPECT_EQ("SERIAL", texts[kFlatbedSerial]);
    EXPECT_EQ("9.9", texts[kFeederFirmware]);
    EXPECT_EQ("SERIAL", texts[kFeederSerial]);
}

}  // namespace
