/*
 * Runs a real magpie.dll between two scripted tables, one answering as the feeder and one as the
 * kit. SetUp fills both before anything is loaded; a test may change them, then calls Start, which
 * builds a folder, loads the core from it and takes it through NewDriver and StartDriver. Send
 * passes one message to the core with a new default handling on the kit table, kept in lastDefault
 * so the test can see whether the core passed the message on. TearDown goes the opposite way and
 * disconnects the tables after the core is unloaded.
 */
#include "TagTestSupport.h"

#include "Registry.h"
#include "TestRecorder.h"
#include "orv/IsisTags.h"

using namespace orv::isis;

namespace orvtest {

namespace {

const std::vector<std::string> kLibraries = {"Glassbed.dll", "Hopper.dll", "magpieUI.dll"};
const std::string kFlatbedClassKey =
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0001";

}  // namespace

// Events and values are shared by the whole test program, so what an earlier test left is removed
// first. The feeder table must be set before Start, because the core already sends to the feeder
// while it starts.
void TagCore::SetUp() {
    ClearEvents();
    ClearValues();
    SetHklmString(orv::kSharedFilesKey, "Pennant.dll", TestFolder() + "PennantDouble.dll");
    FillHostTags();
    FillKitTags();
    SetFeederTable(&feeder);
    driver.kitTable = &kit;
}

void TagCore::TearDown() {
    // The core may still send to the feeder while it ends, so the table is taken away afterwards.
    // The events are cleared last because unloading libraries can record some more.
    End();
    SetFeederTable(nullptr);
    m_flatbedKey.reset();
    ClearEvents();
    ClearValues();
}

void TagCore::FillHostTags() {
    feeder.SetText(TAG_SCANNERID, "KS-3482V");
    feeder.SetLong(TAG_SCANTYPE, 3);
    feeder.SetLong(TAG_USER1, 0);
    feeder.SetLong(1831, 0);
    feeder.SetLong(TAG_MANUALFEED, 0);
    feeder.SetLong(TAG_FEEDER, 1);
    feeder.SetLong(TAG_MARGIN, 0);
    feeder.SetLong(TAG_FILTER_DESKEW, 0);
    feeder.SetLong(TAG_DETECTPAGESIZE, 0);
    feeder.SetLong(1840, 0);
    // Sets the default alone, so a reset of this tag has a known value to go to.
    feeder.Tag(TAG_SCANAHEAD).longDefault = 1;
    ScriptedTag& x = feeder.Tag(TAG_XRESOLUTION, kTagTypeRational);
    x.rational = {300, 1};
    x.rationalDefault = {300, 1};
    x.rationalChoices = {{100, 1}, {150, 1}, {200, 1}, {300, 1}, {400, 1}, {500, 1}, {600, 1}};
    feeder.Tag(TAG_YRESOLUTION, kTagTypeRational).rational = {300, 1};
    ScriptedTag& width = feeder.Tag(TAG_IMAGEWIDTH);
    width.value = 2480;
    // At 300 dots per inch 2550 is 8.5 inches, and the 4200 below is 14 inches, the size given for
    // "Scanner's Maximum". TALL, with 17 inches or 5100 dots, is a choice longer than that.
    width.maximum = 2550;
    ScriptedTag& length = feeder.Tag(TAG_IMAGELENGTH);
    length.value = 3508;
    length.maximum = 4200;
    feeder.SetLong(TAG_XPOSITION, 0);
    feeder.SetLong(TAG_YPOSITION, 0);
    ScriptedTag& pageSize = feeder.Tag(TAG_PAGESIZE, kTagTypeAscii);
    pageSize.text = "A4";
    pageSize.textDefault = "A4";
    pageSize.textChoices = {"A4", "LETTER", "LEGAL", "TALL", "Scanner's Maximum", "Card"};
    feeder.SetPageSizeInches("A4", 8.27, 11.69);
    feeder.SetPageSizeInches("LETTER", 8.5, 11);
    feeder.SetPageSizeInches("LEGAL", 8.5, 14);
    feeder.SetPageSizeInches("TALL", 11.9, 17);
    feeder.SetPageSizeInches("Scanner's Maximum", 8.5, 14);
    feeder.SetPageSizeInches("Card", 2.125, 3.375);
    feeder.SetText(TAG_CONFIG_2, "A4");
    feeder.SetLong(TAG_DATAORIENTATION, 0);
    feeder.SetLong(TAG_SCANORIENTATION, 0);
    // 5 here and 3 in the kit, so a test can tell which side answered.
    feeder.SetLong(kForwardedTag, 5);
    feeder.SetLong(TAG_USER134, 0);
    feeder.SetLong(TAG_COVER_OPENED_SCAN, 0);
    // Without the bridge the core forwards this number; with it the core answers itself.
    feeder.SetLong(2185, 7);
}

void TagCore::FillKitTags() {
    kit.SetLong(TAG_DOCUMENT_PLACE, 0);
    kit.SetLong(TAG_INTERNAL_MANUALFEED, 0);
    kit.SetLong(TAG_SCANTYPE, 0);
    kit.SetLong(TAG_FEEDER_AUTOMATIC_OPTION, 0);
    kit.SetText(TAG_PAGESIZE, "A4");
    kit.SetRational(TAG_XRESOLUTION, 300, 1);
    kit.SetRational(TAG_YRESOLUTION, 300, 1);
    for (WORD tag : std::initializer_list<WORD>{TAG_XPOSITION, TAG_YPOSITION, TAG_IMAGEWIDTH, TAG_IMAGELENGTH}) {
        kit.SetLong(tag, 0);
    }
    // Both limits are above the feeder's 2550 and 4200, so a limit taken from the wrong side shows
    // up.
    kit.Tag(TAG_IMAGEWIDTH).maximum = 3544;
    kit.Tag(TAG_IMAGELENGTH).maximum = 5100;
    for (WORD tag : std::initializer_list<WORD>{TAG_SCANNERID, TAG_CONFIG_1, TAG_CONFIG_2, TAG_FLATBED_SCANNERID, TAG_MANUFACTURER,
                     TAG_SCANNER_MODEL}) {
        kit.SetText(tag, "");
    }
    for (WORD tag : std::initializer_list<WORD>{kForwardedTag, TAG_MANUALFEED, TAG_FEEDER, TAG_COVER_OPENED_SCAN, TAG_AUTO_RESOLUTION,
                     TAG_PLATENLENGTH, TAG_USER23, TAG_FILTER_DESKEW, static_cast<WORD>(2185), TAG_DATAORIENTATION,
                     TAG_SCANORIENTATION, TAG_SCANAHEAD}) {
        kit.SetLong(tag, 0);
    }
    // Replaces the 0 that the loop above gave this tag.
    kit.SetLong(kForwardedTag, 3);
}

// The fatal checks leave this function but not the test that called it, which then runs on with
// whatever has been set up so far.
void TagCore::Start(bool flatbed, int startResult, const std::vector<std::string>& extra) {
    if (!flatbed) {
        driver.profileInts["Simulation"] = 0;
        // The guard is created before the value is deleted, so it still sees the key as it was. It
        // is kept until TearDown has ended the core.
        m_flatbedKey = std::make_unique<RegistryKeyGuard>(kFlatbedClassKey);
        DeleteHklmValue(kFlatbedClassKey, "DriverDesc");
    }
    std::vector<std::string> files = kLibraries;
    files.insert(files.end(), extra.begin(), extra.end());
    const std::string folder = MakeCoreFolder("tags", files);
    if (!m_coreCopy.empty()) {
        // The copy must replace magpie.dll before CLoadedCore loads it.
        ASSERT_TRUE(CopyFileA((TestFolder() + m_coreCopy).c_str(), (folder + "\\magpie.dll").c_str(), FALSE)) << m_coreCopy;
    }
    m_loaded = std::make_unique<CLoadedCore>(folder);
    orv::IISISCore* core = m_loaded->core();
    ASSERT_NE(nullptr, core);
    ASSERT_EQ(0, core->NewDriver(&driver, &invoker));
    ASSERT_EQ(startResult, core->StartDriver(&invoker));
    // Also set when the caller expected StartDriver to fail, so EndDriver is then called for that
    // instance too.
    m_started = true;
    ASSERT_EQ(S_OK, core->QueryInterface(orv::IID_IOrvTagHook, reinterpret_cast<void**>(&m_hook)));
    // Drops the traffic of the start; tests see just what their own messages cause.
    ClearSent();
}

// The hook is released while the core is still loaded. Both members are reset, so a second call,
// as from End after a test called this, does nothing.
void TagCore::EndDriver() {
    if (m_hook) m_hook->Release();
    m_hook = nullptr;
    if (m_loaded && m_started) m_loaded->core()->EndDriver(&invoker);
    m_started = false;
}

// The driver must end before the library that holds its code is unloaded. Calling it again without
// a core is harmless, which lets TearDown follow a test's own End.
void TagCore::End() {
    EndDriver();
    m_loaded.reset();
}

void TagCore::ClearSent() {
    feeder.ClearSent();
    kit.ClearSent();
    ClearEvents();
}

int TagCore::Send(WORD msg, LONG p1, LONG p2) {
    // Kept in a member because tests look at its runs and calls after the message. The next Send
    // replaces it.
    lastDefault = std::make_unique<CKitDefault>(&kit);
    return Core()->HandleMessage(msg, p1, p2, lastDefault.get());
}

LONG TagCore::GetLong(WORD tag, int* result) {
    // -1 is returned when the core writes no answer; result then tells why.
    LONG value = -1;
    int answer = Send(PIX_TAG_GET_LONG, tag, Arg(&value));
    if (result) *result = answer;
    return value;
}

// A null list gives no names. current is left alone when no entry is marked, and takes the last
// one when several are.
std::vector<std::string> Names(orv::IEnumPageSize* list, std::string* current) {
    std::vector<std::string> names;
    if (list == nullptr) return names;
    for (int i = 0; i < list->GetCount(); ++i) {
        BYTE isCurrent = 0;
        names.emplace_back(list->GetName(i, &isCurrent));
        if (isCurrent && current) *current = names.back();
    }
    return names;
}

std::vector<LONG> Values(orv::IEnumLong* list, LONG* current) {
    std::vector<LONG> values;
    if (list == nullptr) return values;
    for (int i = 0; i < list->GetCount(); ++i) {
        BYTE isCurrent = 0;
        values.push_back(list->GetAt(i, &isCurrent));
        if (isCurrent && current) *current = values.back();
    }
    return values;
}

}  // namespace orvtest
