// Detection of the host scanner and the flatbed through the STI layer, with
// the imaging class keys as fixtures: magpie.dll's two exports, the checks
// behind them, the flatbed's name escape and the scanner information's
// refresh on a device change. The class keys belong to the whole prefix:
// this program runs alone.
#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "CoreInterfaces.h"
#include "ScannerDetection.h"
#include "ScannerInformation.h"
#include "StiClassKeys.h"
#include "orv/IsisMessages.h"
#include "orv/OrvPxnDriver.h"
#include "orv/ScannerInfo.h"
#include "orv/StiApi.h"

using namespace orv;
using namespace orv::core;
using orvtest::StiDeviceKey;

namespace {

// WithoutStiNothingIsFound passes this switch to the program it starts, and main compares it
// before gtest sees the arguments, so both sides must use this one constant.
constexpr const char* kChildSwitch = "--sti-disabled-child";
// Ends with a backslash so that an instance can be appended directly: with L"0001" it gives the
// internal name under which IsOrvScanner looks for the class key.
const std::wstring kClassGuidW = L"{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\";

// The instance also ends the device id, so "0001" gives USB\VID_FFF0&PID_0000\0001. WebCameraCase
// relies on this tail to relate one key to another.
StiDeviceKey Device(const char* instance, const std::string& description) {
    StiDeviceKey key;
    key.instance = instance;
    key.description = description;
    key.deviceId = std::string("USB\\VID_FFF0&PID_0000\\") + instance;
    return key;
}

// The default instance 0000 differs from the flatbed's 0001, so an expected text such as "on STI -
// 0000" shows which of the two devices supplied the instance.
StiDeviceKey Host(const char* instance = "0000", const char* description = "NORVI KS-3482V USB") {
    return Device(instance, description);
}

// PLT-470 in the description is the text that marks a flatbed for GetScannerInformation when no
// PFS.ini says otherwise. The escape name lacks the " USB" of the description, so a test can tell
// which of the two an answer came from.
StiDeviceKey Flatbed(const char* instance = "0001", const char* description = "NORVI PLT-470 USB") {
    StiDeviceKey key = Device(instance, description);
    key.escapeName = "NORVI PLT-470";
    return key;
}

// A device whose instance is longer than STI's internal name holds: STI lists
// it under a cut name whose class key does not exist.
StiDeviceKey Unreadable() { return Device(std::string(94, '9').c_str(), "NORVI KS-3482V USB"); }

// Clears first, so each call replaces the whole device set instead of adding to it. An empty list
// therefore stages a machine without devices, and a test can call this once per case.
void WriteDevices(const std::vector<StiDeviceKey>& devices) {
    orvtest::StiClassKeys::Clear();
    for (const auto& d : devices) d.Write();
}

// The size must be set before a call, because the exports refuse a record whose size is not
// kScannerInfoSize. Everything else starts as zero bytes, padding included, which is what lets
// TextsEmpty compare whole records.
ORVSCANNERINFO NewRecord(uint8_t simulation = 0) {
    ORVSCANNERINFO info;
    memset(&info, 0, sizeof(info));
    info.size = kScannerInfoSize;
    info.simulation = simulation;
    return info;
}

// Compares every byte with a fresh record of the same simulation value, so it also fails on a
// changed size, a reserved field or a device key, not just on a text.
bool TextsEmpty(const ORVSCANNERINFO& info) {
    ORVSCANNERINFO empty = NewRecord(info.simulation);
    return memcmp(&empty, &info, sizeof(info)) == 0;
}

std::string Key(const ORVSCANNERINFO& info) {
    std::wstring key(info.device_key);
    return std::string(key.begin(), key.end());  // the fixtures' keys are ASCII
}

// Keeps the trailing backslash, so "C:\t\a.exe" gives "C:\t\" and a file name can be appended.
// Without a backslash rfind returns npos, the sum wraps to 0 and the folder is empty, which means
// the current directory.
std::string FolderOfProgram() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    return folder.substr(0, folder.rfind('\\') + 1);
}

// [PFS] of the PFS.ini that the core finds beside itself (the test program's
// folder, where magpie.dll lies too); removed when the holder ends.
class PfsIni {
public:
    // The text is appended after the section line and must bring its own line ends, one
    // "Key=value\r\n" per setting. An existing PFS.ini in that folder is overwritten, and the
    // destructor later deletes it.
    explicit PfsIni(const std::string& text) : m_path(FolderOfProgram() + "PFS.ini") {
        // Share mode 0 keeps others from opening the file while this handle is open, so it has to
        // be closed before the core can read the settings.
        HANDLE file = CreateFileA(m_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        const std::string content = "[PFS]\r\n" + text;
        WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
        CloseHandle(file);
    }
    ~PfsIni() { DeleteFileA(m_path.c_str()); }

private:
    std::string m_path;
};

using InfoFn = HRESULT(WINAPI*)(ORVSCANNERINFO*);

// Reaches the detection through magpie.dll's exports for most tests, while some call the core's
// functions directly. gtest builds a new fixture for each test, so keys, module and function
// pointers are not carried over from one to the next.
class ScannerDetection : public ::testing::Test {
protected:
    // A fatal assertion here makes gtest skip the test body but still run TearDown, so a missing
    // module or export is reported once instead of ending in a call through a null pointer.
    void SetUp() override {
        m_magpie = LoadLibraryA("magpie.dll");
        ASSERT_NE(m_magpie, nullptr);
        // The step through void* avoids the compiler warning about casting FARPROC to a function
        // type with another signature. InfoFn must match the exports exactly, WINAPI included,
        // since nothing checks it at this point.
        m_get = reinterpret_cast<InfoFn>(reinterpret_cast<void*>(GetProcAddress(m_magpie, "GetScannerInformation")));
        m_getFlatbed = reinterpret_cast<InfoFn>(
            reinterpret_cast<void*>(GetProcAddress(m_magpie, "GetFlatbedScannerInformation")));
        ASSERT_NE(m_get, nullptr);
        ASSERT_NE(m_getFlatbed, nullptr);
    }
    void TearDown() override {
        // The simulation setting is not part of the fixture and would outlast the test that made
        // it, so it is reset here for the tests that expect live devices.
        SetSimulation(0, "");
        FreeLibrary(m_magpie);
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so the machine's
    // own keys are set aside for the whole of each test, even when an assertion ends it early.
    orvtest::StiClassKeys m_keys;  // empty here; the staged devices come back at the end
    HMODULE m_magpie = nullptr;
    InfoFn m_get = nullptr;
    InfoFn m_getFlatbed = nullptr;
};

TEST_F(ScannerDetection, HostAndFlatbedFillEveryField) {
    // Both devices contribute to one record. "NORVI KS-3482V USB" becomes "Norvi KS-3482V USB",
    // loses " USB" for the name and its hyphen for the driver name. The full name and the device
    // key carry the flatbed's 0001, while name_on_none keeps the host's 0000. The flatbed's name
    // stays in capitals.
    WriteDevices({Host(), Flatbed()});
    ORVSCANNERINFO info = NewRecord();
    memset(info.full_name, 'x', sizeof(info.full_name));  // the caller's leftovers go
    ASSERT_EQ(S_OK, m_get(&info));
    EXPECT_STREQ("Norvi KS-3482V w/flatbed on STI - 0001", info.full_name);
    EXPECT_STREQ("Norvi KS-3482V on STI - 0000", info.name_on_none) << "the host's instance";
    EXPECT_STREQ("Norvi KS-3482V w/flatbed", info.name_with_flatbed);
    EXPECT_STREQ("Norvi KS-3482V", info.name);
    EXPECT_STREQ("Norvi KS-3482V USB", info.feeder_usb_name);
    EXPECT_STREQ("Norvi KS-3482V w/flatbed TWAIN", info.twain_name_with_flatbed);
    EXPECT_STREQ("Norvi KS-3482V TWAIN", info.twain_name);
    EXPECT_STREQ("KS-3482V", info.feeder_scanner_name);
    EXPECT_STREQ("KS3482V", info.feeder_driver_name);
    EXPECT_STREQ("NORVI PLT-470 USB", info.flatbed_sti_name);
    EXPECT_EQ("{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0001", Key(info));
    EXPECT_EQ(kScannerInfoSize, info.size);

    // The monitor's reconnection name.
    char stiName[128];
    memset(stiName, 'x', sizeof(stiName));
    ORVSCANNERINFO fresh = NewRecord();
    // The name returned here is the tail of the full name, "STI - 0001" out of "... w/flatbed on
    // STI - 0001", so it too follows the flatbed's instance. The buffer was filled with x, so the
    // comparison also needs a written terminator.
    EXPECT_EQ(S_OK, CheckScannerConnection(GetModuleHandleA(nullptr), &fresh, stiName));
    EXPECT_STREQ("STI - 0001", stiName);

    // The flatbed alone, as the WIA driver object asks for it.
    ORVSCANNERINFO flatbed = NewRecord();
    // Without a host the suffixes are added to an empty name, which is why these texts begin with
    // a space. The host's fields stay empty although a host scanner is staged.
    ASSERT_EQ(S_OK, m_getFlatbed(&flatbed));
    EXPECT_STREQ("NORVI PLT-470 USB", flatbed.flatbed_sti_name);
    EXPECT_EQ("{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0001", Key(flatbed));
    EXPECT_STREQ(" on STI - 0001", flatbed.name_on_none);
    EXPECT_STREQ(" w/flatbed on STI - 0001", flatbed.full_name);
    EXPECT_STREQ("", flatbed.feeder_usb_name);
    EXPECT_STREQ("", flatbed.name);
}

// One device set and what GetScannerInformation must make of it. The tables fill it by position,
// so a new field has to go into every row at the same place.
struct DetectionCase {
    const char* what;
    std::vector<StiDeviceKey> devices;
    HRESULT result;
    const char* usbName;
    const char* scannerName;
    const char* driverName;
    const char* nameOnNone;
    const char* fullName;
    // Compared with flatbed_sti_name, not with the reconnection name that CheckScannerConnection
    // returns.
    const char* stiName;
    const char* key;  // instance of device_key, "" for none
};

// Works on a copy of the key. A driver file in the class key takes precedence over the name made
// from the description: "KS7356V.pxn" gives the driver name KS7356V while the scanner name stays
// KS-3482V.
StiDeviceKey WithIsisDriver(StiDeviceKey key, const char* file) {
    key.isisDriverName = file;
    return key;
}

// Changes both maker fields and leaves the description alone. The host under "Acme Imaging" still
// reads "NORVI KS-3482V USB" and is rejected all the same, so the description by itself does not
// make a device the maker's.
StiDeviceKey WithProvider(StiDeviceKey key, const char* provider) {
    key.provider = provider;
    key.vendor = provider;
    return key;
}

// The host's key was taken by a web camera: STI names 0002, whose texts are
// the camera's; the host's own texts are in 0007.
std::vector<StiDeviceKey> WebCameraCase(bool withTrueKey) {
    // The key's own texts belong to the camera, while the two STI texts and the description still
    // name the host scanner. That contradiction is what the case is built on.
    StiDeviceKey listed = Device("0002", "NORVI KS-3482V USB");
    listed.provider = "Camera Maker";
    listed.vendor = "Camera Maker";
    listed.friendlyName = "USB Camera";
    listed.stiVendor = "Norvi Electronics Inc.";
    listed.stiLocalName = "NORVI KS-3482V USB";
    // Its device id ends in 0002 like that of the listed device but has another vendor part, so a
    // match on the tail alone would pick the wrong key.
    StiDeviceKey other = Device("0005", "");  // a sibling of another device
    other.friendlyName = "Something Else";
    other.deviceId = "USB\\VID_1234&PID_0001\\0002";
    std::vector<StiDeviceKey> devices{listed, other, Flatbed()};
    if (withTrueKey) {
        // Shares both VID_FFF0 and the tail 0002 with the listed device and differs in the product
        // part. Without this key the same set must end in E_FAIL.
        StiDeviceKey own = Device("0007", "");  // not a device STI lists
        own.friendlyName = "NORVI KS-3482V USB";
        own.deviceId = "USB\\VID_FFF0&PID_3482\\0002";
        // This driver file is set on key 0007 alone, so the expected KS7356V proves that the texts
        // were read from here. A name made from the description would be KS3482V.
        own.isisDriverName = "KS7356V.pxn";
        devices.push_back(own);
    }
    return devices;
}

TEST_F(ScannerDetection, DeviceSets) {
    // Two rows need care. A flatbed without the mark does not fail the call: the full name falls
    // back to the host's 0000, and the flatbed name and key stay empty. For "ACME NORVI" nothing
    // follows the maker's name, so the model is empty and "Norvi " plus " on STI - 0000" yields
    // two spaces in a row.
    const DetectionCase cases[] = {
        {"the class key names the host's ISIS driver",
         {WithIsisDriver(Host(), "KS7356V.pxn"), Flatbed()},
         S_OK, "Norvi KS-3482V USB", "KS-3482V", "KS7356V", "Norvi KS-3482V on STI - 0000",
         "Norvi KS-3482V w/flatbed on STI - 0001", "NORVI PLT-470 USB", "0001"},
        {"two host scanners of the maker: the first in STI's list",
         {Host("0003", "NORVI KS-7356V USB"), Host("0004", "NORVI KS-3482V USB"), Flatbed()},
         S_OK, "Norvi KS-7356V USB", "KS-7356V", "KS7356V", "Norvi KS-7356V on STI - 0003",
         "Norvi KS-7356V w/flatbed on STI - 0001", "NORVI PLT-470 USB", "0001"},
        {"another maker's scanner is no host scanner",
         {WithProvider(Host(), "Acme Imaging"), Flatbed()}, E_FAIL, "", "", "", "", "", "", ""},
        {"no host scanner: the flatbed is not named either", {Flatbed()}, E_FAIL, "", "", "", "", "", "", ""},
        {"no device at all", {}, E_FAIL, "", "", "", "", "", "", ""},
        {"a flatbed without the marking text",
         {Host(), Flatbed("0001", "NORVI Flatbed XB USB")},
         S_OK, "Norvi KS-3482V USB", "KS-3482V", "KS3482V", "Norvi KS-3482V on STI - 0000",
         "Norvi KS-3482V w/flatbed on STI - 0000", "", ""},
        {"two flatbeds: the later one",
         {Host(), Flatbed("0001"), Flatbed("0006")},
         S_OK, "Norvi KS-3482V USB", "KS-3482V", "KS3482V", "Norvi KS-3482V on STI - 0000",
         "Norvi KS-3482V w/flatbed on STI - 0006", "NORVI PLT-470 USB", "0006"},
        {"a description that ends with the maker's name",
         {Host("0000", "ACME NORVI"), Flatbed()},
         S_OK, "Norvi ", "", "", "Norvi  on STI - 0000", "Norvi  w/flatbed on STI - 0001", "NORVI PLT-470 USB",
         "0001"},
        {"a later device whose class key cannot be read",
         {Host(), Flatbed(), Unreadable()},
         S_OK, "Norvi KS-3482V USB", "KS-3482V", "KS3482V", "Norvi KS-3482V on STI - 0000",
         "Norvi KS-3482V w/flatbed on STI - 0001", "NORVI PLT-470 USB", "0001"},
        {"a web camera took the host's class key",
         WebCameraCase(true),
         S_OK, "Norvi KS-3482V USB", "KS-3482V", "KS7356V", "Norvi KS-3482V on STI - 0007",
         "Norvi KS-3482V w/flatbed on STI - 0001", "NORVI PLT-470 USB", "0001"},
        {"a web camera's key without the host's own key", WebCameraCase(false), E_FAIL, "", "", "", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteDevices(c.devices);
        // A fresh record for each row, so a text left by the row before cannot satisfy an
        // expectation.
        ORVSCANNERINFO info = NewRecord();
        EXPECT_EQ(c.result, m_get(&info));
        EXPECT_STREQ(c.usbName, info.feeder_usb_name);
        EXPECT_STREQ(c.scannerName, info.feeder_scanner_name);
        EXPECT_STREQ(c.driverName, info.feeder_driver_name);
        EXPECT_STREQ(c.nameOnNone, info.name_on_none);
        EXPECT_STREQ(c.fullName, info.full_name);
        EXPECT_STREQ(c.stiName, info.flatbed_sti_name);
        // An empty instance in the table stands for an empty device key. The class GUID is put in
        // front only when there is an instance, as the record holds both parts.
        EXPECT_EQ(c.key[0] ? "{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\" + std::string(c.key) : std::string(), Key(info));
        // A failed call must leave the fields that the table does not list, such as the TWAIN
        // names, as empty as the listed ones.
        if (FAILED(c.result)) {
            EXPECT_TRUE(TextsEmpty(info));
        }
    }
}

// There is no result column because the flatbed export answers S_OK in each of these cases.
// Finding nothing shows only in an empty record.
struct FlatbedCase {
    const char* what;
    std::vector<StiDeviceKey> devices;
    const char* key;  // "" for no flatbed
};

// The flatbed export is more lenient than GetScannerInformation: it needs no host scanner, and it
// accepts "NORVI Flatbed XB USB", which lacks the mark that the host export asks for.
TEST_F(ScannerDetection, FlatbedAlone) {
    const FlatbedCase cases[] = {
        {"any flatbed of the maker, without a host scanner", {Flatbed("0001", "NORVI Flatbed XB USB")}, "0001"},
        {"two flatbeds: the later one", {Flatbed("0001"), Flatbed("0004")}, "0004"},
        {"a flatbed and a later device whose class key cannot be read", {Flatbed(), Unreadable()}, "0001"},
        {"another maker's flatbed", {WithProvider(Flatbed(), "Acme Imaging")}, ""},
        {"the host scanner alone", {Host()}, ""},
        {"no device", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteDevices(c.devices);
        ORVSCANNERINFO info = NewRecord();
        EXPECT_EQ(S_OK, m_getFlatbed(&info));
        if (c.key[0]) {
            // Expected for the first row too, although that device is described as "NORVI Flatbed
            // XB USB", so this name is not copied from the device's description.
            EXPECT_STREQ("NORVI PLT-470 USB", info.flatbed_sti_name);
            EXPECT_EQ("{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\" + std::string(c.key), Key(info));
            EXPECT_EQ(" w/flatbed on STI - " + std::string(c.key), std::string(info.full_name));
        } else {
            EXPECT_TRUE(TextsEmpty(info));
        }
    }
}

TEST_F(ScannerDetection, ConfiguredFlatbedMarkAndName) {
    // DeviceDescription replaces the PLT-470 mark and StiName the reported name. The holder has to
    // be alive when m_get runs, since its destructor deletes the file. With the usual mark the
    // same devices would give instance 0001 instead of 0002.
    const PfsIni ini("DeviceDescription=XB-360\r\nStiName=NORVI XB-360 Unit\r\n");
    WriteDevices({Host(), Flatbed("0001", "NORVI PLT-470 USB"), Flatbed("0002", "NORVI XB-360 USB")});
    ORVSCANNERINFO info = NewRecord();
    ASSERT_EQ(S_OK, m_get(&info));
    EXPECT_STREQ("NORVI XB-360 Unit", info.flatbed_sti_name);
    EXPECT_EQ("{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0002", Key(info));
    EXPECT_STREQ("Norvi KS-3482V USB", info.feeder_usb_name) << "the PLT-470 is no flatbed under this mark";
}

// Device texts longer than the record's fields stay inside them.
TEST_F(ScannerDetection, LongTextsStayInsideTheirFields) {
    // Both device descriptions come to 200 characters: 6 + 190 + 4 for the host and 14 + 186 for
    // the flatbed. The configured name has 100, more than the 63 that its field can hold beside a
    // terminator.
    const std::string model(190, 'K');
    const std::string stiName(100, 'S');
    const PfsIni ini("StiName=" + stiName + "\r\n");
    WriteDevices({Host("0000", ("NORVI " + model + " USB").c_str()),
                  Flatbed("0001", ("NORVI PLT-470 " + std::string(186, 'P')).c_str())});
    // The guard bytes follow the record directly, so a write that runs past the end of the record
    // changes them and is caught by the last check.
    struct Guarded {
        ORVSCANNERINFO info;
        char after[64];
    } guarded;
    // Filling the record with g as well shows that the call clears it. Size and simulation must
    // then be set by hand, or the size would be refused and the leftover byte taken as a
    // simulation mode.
    memset(&guarded, 'g', sizeof(guarded));
    guarded.info.size = kScannerInfoSize;
    guarded.info.simulation = 0;
    ASSERT_EQ(S_OK, m_get(&guarded.info));
    const ORVSCANNERINFO& info = guarded.info;
    // "Norvi " and 190 letters make 196 characters, cut to 127 plus the terminator: 6 of the
    // prefix and 121 K. The suffixes of the USB and full names lie beyond the cut, so the three
    // fields end up equal.
    EXPECT_EQ(("Norvi " + model).substr(0, 127), info.name);
    EXPECT_EQ(("Norvi " + model).substr(0, 127), info.feeder_usb_name);
    EXPECT_EQ(("Norvi " + model).substr(0, 127), info.full_name);
    // strnlen would return 128 if the field had no terminator, so 127 shows a full field that is
    // still terminated.
    EXPECT_EQ(127u, strnlen(info.twain_name_with_flatbed, 128));
    EXPECT_EQ(model.substr(0, 31), info.feeder_scanner_name);
    EXPECT_EQ(model.substr(0, 31), info.feeder_driver_name);
    EXPECT_EQ(stiName.substr(0, 63), info.flatbed_sti_name);
    // It held g bytes before the call, so zero means that it was cleared and that no neighbouring
    // text ran into it.
    EXPECT_EQ(0, info.reserved1);
    EXPECT_EQ(std::string(sizeof(guarded.after), 'g'), std::string(guarded.after, sizeof(guarded.after)));
}

TEST_F(ScannerDetection, RecordsOfAnotherSizeAreRefusedUntouched) {
    WriteDevices({Host(), Flatbed()});
    // Both exports must check the size before they write anything. The record is filled with r and
    // is one short in its size, so even a partial clearing before the refusal would show in the
    // comparison.
    for (InfoFn fn : {m_get, m_getFlatbed}) {
        ORVSCANNERINFO info;
        memset(&info, 'r', sizeof(info));
        info.size = kScannerInfoSize - 1;
        const ORVSCANNERINFO before = info;
        EXPECT_EQ(E_INVALIDARG, fn(&info));
        EXPECT_EQ(0, memcmp(&before, &info, sizeof(info)));
        EXPECT_EQ(E_INVALIDARG, fn(nullptr));
    }
}

TEST_F(ScannerDetection, SimulatedDescriptions) {
    // With no devices staged a live query would end in E_FAIL, as in DeviceSets, so S_OK and the
    // filled texts can come only from the simulation.
    WriteDevices({});  // no STI device is asked
    SetSimulation(1, "KS3482V");
    // The record carries the simulation mode as well as SetSimulation, and it must still hold 1
    // after the call.
    ORVSCANNERINFO info = NewRecord(1);
    ASSERT_EQ(S_OK, GetScannerInformationRecord(&info));
    EXPECT_STREQ("Norvi KS-3482V w/flatbed on None", info.full_name);
    EXPECT_STREQ("Norvi KS-3482V USB", info.feeder_usb_name);
    EXPECT_STREQ("KS3482V", info.feeder_driver_name);
    EXPECT_STREQ("NORVI PLT-470", info.flatbed_sti_name);
    EXPECT_EQ("{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0003", Key(info));
    EXPECT_EQ(1, info.simulation);

    ORVSCANNERINFO flatbed = NewRecord(1);
    ASSERT_EQ(S_OK, GetFlatbedScannerInformationRecord(&flatbed));
    // Under simulation the flatbed record carries the host's name too. The live flatbed record
    // starts with " w/flatbed", without a name before it.
    EXPECT_STREQ("Norvi KS-3482V w/flatbed on None", flatbed.full_name);
    EXPECT_STREQ("Norvi KS-3482V w/flatbed TWAIN", flatbed.twain_name_with_flatbed);
}

// Simulation 3: a live flatbed under the names of a simulated host scanner.
TEST_F(ScannerDetection, FlatbedOnlySimulationRenamesTheLiveRecord) {
    // The live host is a KS-7356V, so each KS-3482V in the result must come from the simulated
    // name and not from the device.
    WriteDevices({Host("0000", "NORVI KS-7356V USB"), Flatbed()});
    SetSimulation(3, "KS-3482V");
    ORVSCANNERINFO info = NewRecord();
    ASSERT_EQ(S_OK, GetScannerInformationRecord(&info));
    // The renamed texts differ in detail from the live ones: "STI-37" has no spaces,
    // name_with_flatbed ends in a space and the USB name keeps NORVI in capitals. Exact
    // comparisons hold these forms in place.
    EXPECT_STREQ("Norvi KS-3482V w/flatbed on STI-37", info.full_name);
    EXPECT_STREQ("Norvi KS-3482V on STI-37", info.name_on_none);
    EXPECT_STREQ("Norvi KS-3482V w/flatbed ", info.name_with_flatbed);
    EXPECT_STREQ("NORVI KS-3482V USB", info.feeder_usb_name);
    EXPECT_STREQ("KS-3482V", info.feeder_scanner_name);
    EXPECT_STREQ("KS3482V", info.feeder_driver_name);
    EXPECT_STREQ("NORVI PLT-470 USB", info.flatbed_sti_name) << "the live flatbed stays";
    EXPECT_EQ("{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0001", Key(info));
}

TEST_F(ScannerDetection, ClassificationOfOneDevice) {
    // The expected kinds are 1 for the host scanner, 2 for the flatbed and 0 for neither. Another
    // maker's device is a successful answer of 0, while instance 0042 has no class key and gives
    // the HRESULT for "file not found".
    WriteDevices({Host(), Flatbed(), WithProvider(Device("0002", "Other Scanner USB"), "Acme Imaging")});
    struct {
        const wchar_t* instance;
        const wchar_t* description;
        HRESULT result;
        int kind;
    } cases[] = {
        {L"0000", L"NORVI KS-3482V USB", S_OK, 1},
        {L"0001", L"NORVI PLT-470 USB", S_OK, 2},
        {L"0001", L"NORVI Flatbed B", S_OK, 2},
        {L"0002", L"Other Scanner USB", S_OK, 0},
        {L"0042", L"NORVI KS-3482V USB", static_cast<HRESULT>(0x80070002), 0},
    };
    for (const auto& c : cases) {
        StiDeviceWork work;
        wcscpy(work.internalName, (kClassGuidW + c.instance).c_str());
        wcscpy(work.description, c.description);
        // No case expects 7, so the comparison shows that the kind is written on each path,
        // including the one that fails.
        int kind = 7;
        EXPECT_EQ(c.result, IsOrvScanner(&work, &kind));
        EXPECT_EQ(c.kind, kind);
    }
    int kind = 0;
    EXPECT_EQ(E_INVALIDARG, IsOrvScanner(nullptr, &kind));
    // Nothing is filled in, as the missing output pointer must be refused whatever the work record
    // holds.
    StiDeviceWork work;
    EXPECT_EQ(E_INVALIDARG, IsOrvScanner(&work, nullptr));
}

TEST_F(ScannerDetection, DeviceNameFromTheFlatbed) {
    char name[100];
    struct {
        const char* what;
        std::vector<StiDeviceKey> devices;
        std::string expected;
    } cases[] = {
        {"the unit's own name", {Host(), Flatbed()}, "NORVI PLT-470"},
        {"no flatbed", {Host()}, ""},
        {"a name that fills the answer, without a terminator", {Host(), Flatbed()}, std::string(63, 'N')},
    };
    // Index 1 is the flatbed in that row's device list, so the order of the row and of the list
    // matters here. The 80 letters must come back as 63, and as the buffer is prefilled with x,
    // the count is right only if a terminator follows them.
    cases[2].devices[1].escapeName = std::string(80, 'N');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteDevices(c.devices);
        memset(name, 'x', sizeof(name));
        // Without a flatbed the answer must be an empty string. If the buffer were left alone, the
        // x filling would be read back instead.
        GetDeviceName(name);
        EXPECT_EQ(c.expected, std::string(name, strnlen(name, sizeof(name))));
    }
    GetDeviceName(nullptr);  // nothing to fill
}

// In a process without the STI library both exports describe nothing and do
// not fail: the child runs beside a sti.dll that refuses to load.
TEST_F(ScannerDetection, WithoutStiNothingIsFound) {
    // The keys lie in the registry, which the child shares, and they stay in place while this test
    // waits. The child therefore has devices to find, and its empty answers come from the absent
    // STI library.
    WriteDevices({Host(), Flatbed()});
    const std::string childFolder = FolderOfProgram() + "nosti\\";
    const std::string output = childFolder + "answer.bin";
    // Removes an answer left by an earlier run, which could otherwise pass for the child's if the
    // child wrote nothing.
    DeleteFileA(output.c_str());
    // The quotes keep paths with spaces in one piece. The child's main expects exactly three
    // arguments, and a split path would send it into the normal test run.
    std::string command =
        "\"" + childFolder + "isiscore_detection_tests.exe\" " + kChildSwitch + " \"" + output + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    const BOOL started =
        CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    ASSERT_TRUE(started);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.hProcess, 60000));
    // Starts as a failure, so a failed query cannot look like success. The child returns 2 to 5
    // for the step at which it stopped.
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    ASSERT_EQ(0u, exitCode);

    // The child writes its struct as raw bytes, so this one must match the struct in
    // RunStiDisabledChild field for field. The size check after the read catches a short file but
    // not two fields in another order.
    struct {
        HRESULT host, flatbed;
        BOOL stiLoaded;
        ORVSCANNERINFO hostInfo, flatbedInfo;
    } answer{};
    HANDLE file = CreateFileA(output.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD read = 0;
    ReadFile(file, &answer, sizeof(answer), &read, nullptr);
    CloseHandle(file);
    DeleteFileA(output.c_str());
    ASSERT_EQ(sizeof(answer), read);
    EXPECT_FALSE(answer.stiLoaded);
    // S_OK here, although with STI present an empty device list makes the host export return
    // E_FAIL. An absent library and an absent scanner are different answers.
    EXPECT_EQ(S_OK, answer.host);
    EXPECT_EQ(S_OK, answer.flatbed);
    EXPECT_TRUE(TextsEmpty(answer.hostInfo));
    EXPECT_TRUE(TextsEmpty(answer.flatbedInfo));
}

// --- the scanner information's refresh ---------------------------------

// The driver module's call-back object as the refresh reaches it.
class CPxnDouble final : public IOrvPxnSti, public IOrvPxnDriver, public IOrvPxnServices {
public:
    // CIsisDouble writes into this same list, so the refresh test checks the order of calls across
    // both objects and not just within each.
    std::vector<std::string> calls;

    // Each interface is a separate base at its own address, so the casts are needed to hand out
    // the right pointer. IUnknown goes through IOrvPxnSti because the conversion has to name one
    // of the bases.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (IsEqualIID(iid, IID_IOrvPxnDriver)) {
            *out = static_cast<IOrvPxnDriver*>(this);
        } else if (IsEqualIID(iid, IID_IOrvPxnServices)) {
            *out = static_cast<IOrvPxnServices*>(this);
        } else if (IsEqualIID(iid, IID_IOrvPxnSti) || IsEqualIID(iid, IID_IUnknown)) {
            *out = static_cast<IOrvPxnSti*>(this);
        } else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        return S_OK;
    }
    // The count is fixed because the object lives on the test's stack and must not delete itself.
    // The test has to detach it before it goes out of scope.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    int STDMETHODCALLTYPE InitSTI(const char* name) override {
        // A null name is recorded as "NULL", both because a string cannot be built from a null
        // pointer and because the steps expect exactly that argument.
        calls.push_back(std::string("InitSTI ") + (name ? name : "NULL"));
        return 0;
    }
    // Recorded although no step expects it, so an unexpected call makes the comparison of the
    // lists fail.
    void STDMETHODCALLTYPE UninitSTI() override { calls.push_back("UninitSTI"); }
    // From here on the stubs give fixed answers and, apart from DrvSend, leave no entry. If the
    // refresh calls one of them, the test does not notice.
    int STDMETHODCALLTYPE LockDevice(DWORD) override { return 0; }
    void STDMETHODCALLTYPE UnlockDevice() override {}
    int STDMETHODCALLTYPE SendCustom(DWORD, DWORD, DWORD, DWORD, DWORD) override { return 0; }
    int STDMETHODCALLTYPE ExecOut(void*, void*, DWORD) override { return 0; }
    int STDMETHODCALLTYPE ExecIn(void*, void*, DWORD) override { return 0; }
    int STDMETHODCALLTYPE ExecNoData(void*, DWORD) override { return 0; }
    int STDMETHODCALLTYPE GetSenseData(void*, DWORD) override { return 0; }
    DWORD STDMETHODCALLTYPE GetSenseInformation() override { return 0; }

    int STDMETHODCALLTYPE PutBuffer(WORD, WORD, void*) override { return 0; }
    int STDMETHODCALLTYPE DrvSend(WORD msg, LONG p1, LONG p2) override {
        calls.push_back("DrvSend " + std::to_string(msg) + " " + std::to_string(p1) + " " + std::to_string(p2));
        return 0;
    }
    BYTE STDMETHODCALLTYPE IsCancelRequested() override { return 0; }
    BYTE STDMETHODCALLTYPE IsStopRequested() override { return 0; }
    BYTE STDMETHODCALLTYPE IsBatchActive() override { return 0; }
    BYTE STDMETHODCALLTYPE GetScanQueue(void**) override { return 1; }
    LONG STDMETHODCALLTYPE GetCapabilityValue(DWORD) override { return 0; }
    BYTE STDMETHODCALLTYPE Reserved10() override { return 0; }
    BYTE STDMETHODCALLTYPE Reserved11() override { return 0; }
    void STDMETHODCALLTYPE Destroy() override {}

    // The driver's language: texts come back in capitals.
    char* STDMETHODCALLTYPE TranslateText(char* text, int size) override {
        // Changes the text in place and stops at the size or at the terminator. The capitals of
        // "FEEDER IS NOT CONNECTED" show that this message went through the driver, while the
        // scanner names keep their small letters and so did not.
        for (int i = 0; i < size && text[i]; ++i) text[i] = static_cast<char>(toupper(text[i]));
        return text;
    }
    BYTE STDMETHODCALLTYPE IsSimulationMode() override { return 0; }
    BYTE STDMETHODCALLTYPE GetDriverString(int, char*) override { return 0; }
    const char* STDMETHODCALLTYPE GetProfileSection() override { return ""; }
    const char* STDMETHODCALLTYPE GetHelpFileName() override { return ""; }
    HMODULE STDMETHODCALLTYPE GetHelpModule() override { return nullptr; }
    WORD STDMETHODCALLTYPE GetDriverId() override { return 0; }
    const char* STDMETHODCALLTYPE GetProfileFileName() override { return ""; }
    const char* STDMETHODCALLTYPE GetCommonProfileFileName() override { return ""; }
    WORD STDMETHODCALLTYPE GetLanguageId() override { return 1033; }
    int STDMETHODCALLTYPE SetLanguageId(WORD) override { return 0; }
    const char* STDMETHODCALLTYPE GetDriverProfileName(char*, int) override { return ""; }
    int STDMETHODCALLTYPE GetDriverProfileInt(const char*, int def) override { return def; }
    int STDMETHODCALLTYPE GetDriverProfileString(const char*, const char*, char*, int) override { return 0; }
    int STDMETHODCALLTYPE WriteDriverProfileString(const char*, const char*) override { return 0; }
    BYTE STDMETHODCALLTYPE CheckRuntimeValue() override { return 1; }
    void STDMETHODCALLTYPE ClearTagMarks(WORD) override {}
};

// The core as the scanner information calls it: only the document place counts.
class CIsisDouble final : public IISIS {
public:
    // Borrowed from the driver double and used without a null check, so it must be set before the
    // first SetDocumentPlace.
    std::vector<std::string>* calls = nullptr;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    CSDKDriverC* STDMETHODCALLTYPE GetDriver() override { return nullptr; }
    IOrvHopper* STDMETHODCALLTYPE GetFeeder() override { return nullptr; }
    IOrvGlassbed* STDMETHODCALLTYPE GetFlatbed() override { return nullptr; }
    std::string STDMETHODCALLTYPE TranslateText(const char* text) override { return text; }
    CTagCtrl* STDMETHODCALLTYPE GetTag(WORD) override { return nullptr; }
    // Answers FALSE in all steps, even in those where the flatbed is back, so the expected results
    // have to come from the devices themselves.
    BOOL STDMETHODCALLTYPE IsFlatbedConnected() override { return FALSE; }
    int STDMETHODCALLTYPE Reconnect() override { return 0; }
    void STDMETHODCALLTYPE DeviceArrival() override {}
    void STDMETHODCALLTYPE DeviceRemove() override {}
    int STDMETHODCALLTYPE SetDocumentPlace(int place) override {
        calls->push_back("SetDocumentPlace " + std::to_string(place));
        return 0;
    }
};

// A top-level window titled with a name, counting the renaming message.
class TitledWindow {
public:
    // The window has no parent and is not visible, but it can be found by its title. The class
    // stays registered after the first window, so a later registration fails without harm and
    // CreateWindow uses the existing class.
    explicit TitledWindow(const char* title) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "ScannerDetectionTestWindow";
        RegisterClassA(&wc);
        m_window = CreateWindowA(wc.lpszClassName, title, WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                 wc.hInstance, nullptr);
    }
    ~TitledWindow() { DestroyWindow(m_window); }
    // Counts posted messages only, as one that is sent goes straight to the window procedure. It
    // must run on the thread that made the window, and what it counts is removed, so a second call
    // starts from zero.
    int RenamingMessages() {
        int count = 0;
        MSG msg;
        while (PeekMessageA(&msg, m_window, WM_APP + 1, WM_APP + 1, PM_REMOVE)) ++count;
        return count;
    }

private:
    HWND m_window = nullptr;
};

TEST_F(ScannerDetection, RefreshFollowsTheDevices) {
    WriteDevices({Host(), Flatbed()});
    CPxnDouble pxn;
    CIsisDouble isis;
    // Has to precede any refresh, since it is what joins the two doubles' calls into one ordered
    // list.
    isis.calls = &pxn.calls;
    auto* information = new COrvScannerInformation();
    ASSERT_EQ(0, information->InitLive());
    information->Attach(&pxn, &isis);
    // The steps keep pointers into these two strings, so they must outlive the table. Without a
    // flatbed the name still says "w/flatbed" and only the instance changes to the host's 0000.
    const std::string connected = "Norvi KS-3482V w/flatbed on STI - 0001";
    const std::string hostOnly = "Norvi KS-3482V w/flatbed on STI - 0000";
    ASSERT_EQ(connected, information->GetFullName());
    // The start of each expected DrvSend entry, to which a step adds the value: 2 goes with
    // document place 3 when no flatbed is usable, 0 with place 0 when there is one.
    const std::string place = std::to_string(isis::PIX_TAG_SET_LONG) + " 2177 ";

    // The steps build on each other, because one object lives through all of them. Each title must
    // be the full name that the step before left behind, so a step cannot be moved or inserted
    // without adapting its neighbours. The fifth step changes the name while the flatbed key is
    // empty before and after, so comparing that key alone would miss the change.
    struct Step {
        const char* what;
        std::vector<StiDeviceKey> devices;
        const char* windowTitle;  // the old full name
        std::vector<std::string> calls;
        int renamingMessages;
        const char* fullName;
    } steps[] = {
        {"the same flatbed and a connected host: nothing changed", {Host(), Flatbed()}, connected.c_str(), {}, 0,
         connected.c_str()},
        {"the flatbed is gone", {Host()}, connected.c_str(),
         {"InitSTI NULL", "SetDocumentPlace 3", "DrvSend " + place + "2"}, 1, hostOnly.c_str()},
        {"the flatbed is back", {Host(), Flatbed()}, hostOnly.c_str(),
         {"InitSTI NULL", "SetDocumentPlace 0", "DrvSend " + place + "0"}, 1, connected.c_str()},
        {"the host scanner is gone", {Flatbed()}, connected.c_str(),
         {"InitSTI NULL", "SetDocumentPlace 3", "DrvSend " + place + "2"}, 1, "FEEDER IS NOT CONNECTED"},
        {"the host scanner is back alone: the flatbed key stays empty", {Host()}, "FEEDER IS NOT CONNECTED",
         {"InitSTI NULL", "SetDocumentPlace 3", "DrvSend " + place + "2"}, 1, hostOnly.c_str()},
        {"and the flatbed with it", {Host(), Flatbed()}, hostOnly.c_str(),
         {"InitSTI NULL", "SetDocumentPlace 0", "DrvSend " + place + "0"}, 1, connected.c_str()},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        WriteDevices(s.devices);
        // Must exist before the refresh, which looks for the old name. It is destroyed at the end
        // of each step, so one window at a time bears a title.
        TitledWindow window(s.windowTitle);
        pxn.calls.clear();
        information->Refresh();
        EXPECT_EQ(s.calls, pxn.calls);
        EXPECT_EQ(s.renamingMessages, window.RenamingMessages());
        EXPECT_STREQ(s.fullName, information->GetFullName());
    }
    // Detaches the doubles before the last reference goes, as both live on this stack while the
    // information object is on the heap.
    information->Attach(nullptr, nullptr);
    information->Release();
}

}  // namespace

// The child of WithoutStiNothingIsFound: both exports of magpie.dll into a
// file, with whether sti.dll came into the process.
static int RunStiDisabledChild(const char* output) {
    HMODULE magpie = LoadLibraryA("magpie.dll");
    // Each failure has its own exit code, so the parent's failed comparison with 0 names the step.
    if (!magpie) return 2;
    auto get = reinterpret_cast<InfoFn>(reinterpret_cast<void*>(GetProcAddress(magpie, "GetScannerInformation")));
    auto getFlatbed =
        reinterpret_cast<InfoFn>(reinterpret_cast<void*>(GetProcAddress(magpie, "GetFlatbedScannerInformation")));
    if (!get || !getFlatbed) return 3;
    // Written to the file byte for byte and read into the parent's struct of the same shape, so a
    // change here has to be made there too.
    struct {
        HRESULT host, flatbed;
        BOOL stiLoaded;
        ORVSCANNERINFO hostInfo, flatbedInfo;
    } answer{};
    answer.hostInfo = NewRecord();
    answer.flatbedInfo = NewRecord();
    answer.host = get(&answer.hostInfo);
    answer.flatbed = getFlatbed(&answer.flatbedInfo);
    // Tries to load the library after both exports have run, instead of asking whether it is
    // already there. FALSE therefore means that it could not be loaded in this process at all.
    answer.stiLoaded = LoadLibraryA("sti.dll") != nullptr;
    HANDLE file = CreateFileA(output, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 4;
    DWORD written = 0;
    WriteFile(file, &answer, sizeof(answer), &written, nullptr);
    CloseHandle(file);
    return written == sizeof(answer) ? 0 : 5;
}

int main(int argc, char** argv) {
    // Comes before gtest starts, so the child runs no fixture. A fixture would set aside the very
    // class keys that the waiting parent has staged for it.
    if (argc == 3 && strcmp(argv[1], kChildSwitch) == 0) return RunStiDisabledChild(argv[2]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
