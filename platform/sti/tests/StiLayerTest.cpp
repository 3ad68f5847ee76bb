// The STI layer as the system loads it: "sti.dll" by name in the prefix (the
// DLL overrides make it ours, not Wine's stub), its devices from the imaging
// device class keys, the device lock and the escape calls.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "StiClassKeys.h"
#include "orv/StiApi.h"

using namespace orv::sti;

namespace {
const std::wstring kClassKeyW = L"SYSTEM\\CurrentControlSet\\Control\\Class\\{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}";

void ClearDevices() { orvtest::StiClassKeys::Clear(); }

// Uses provider for both "ProviderName" and "Vendor". A null escape writes no "DeviceData" subkey,
// so on a fresh key the escape name falls back to the description.
void AddDevice(const char* instance, const char* description, const char* provider, const char* escape) {
    orvtest::StiDeviceKey key;
    key.instance = instance;
    key.description = description;
    key.provider = provider;
    key.vendor = provider;
    key.escapeName = escape ? escape : "";
    key.Write();
}

// Loads the library and creates the still-image object anew for each test. Tests that write no
// devices of their own rely on 0000 and 0001 being configured beforehand.
class StiLayer : public ::testing::Test {
protected:
    void SetUp() override {
        m_lib = LoadLibraryA(kLibrary);
        ASSERT_NE(m_lib, nullptr);
        // The step through void* avoids compiler warnings about casting between unrelated function
        // types.
        auto create = reinterpret_cast<StiCreateInstanceWFn>(
            reinterpret_cast<void*>(GetProcAddress(m_lib, "StiCreateInstanceW")));
        ASSERT_NE(create, nullptr);
        ASSERT_EQ(create(GetModuleHandleA(nullptr), kVersion, &m_sti, nullptr), S_OK);
    }
    void TearDown() override {
        // The object's code lives in the library, so it has to be released before the library is
        // unloaded.
        if (m_sti) m_sti->Release();
        FreeLibrary(m_lib);
    }
    std::vector<std::wstring> Descriptions() {
        DWORD count = 0;
        void* list = nullptr;
        EXPECT_EQ(m_sti->GetDeviceList(0, 0, &count, &list), S_OK);
        std::vector<std::wstring> out;
        auto* d = static_cast<STI_DEVICE_INFORMATIONW*>(list);
        // Copies each text into its own string, because the records point into the block that is
        // freed next.
        for (DWORD i = 0; i < count; ++i) out.push_back(d[i].pszDeviceDescription);
        LocalFree(list);
        return out;
    }
    // The caller owns the returned reference. A failed creation is recorded here and returns null,
    // so tests check the pointer before use.
    IStiDevice* Device(const wchar_t* instance) {
        // A std::wstring gives the writable buffer that the LPWSTR parameter asks for.
        std::wstring name = std::wstring(L"{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\") + instance;
        IStiDevice* device = nullptr;
        EXPECT_EQ(m_sti->CreateDevice(name.data(), STI_DEVICE_CREATE_BOTH, &device, nullptr), S_OK);
        return device;
    }

    HMODULE m_lib = nullptr;
    IStillImageW* m_sti = nullptr;
};
}  // namespace

TEST_F(StiLayer, TheSystemFolderCopyIsLoadedAndListsTheConfiguredDevices) {
    char path[MAX_PATH];
    GetModuleFileNameA(m_lib, path, MAX_PATH);
    EXPECT_NE(std::string(path).find("system32\\sti.dll"), std::string::npos) << path;

    DWORD count = 0;
    void* list = nullptr;
    ASSERT_EQ(m_sti->GetDeviceList(0, 0, &count, &list), S_OK);
    ASSERT_EQ(count, 2u);
    auto* d = static_cast<STI_DEVICE_INFORMATIONW*>(list);
    EXPECT_EQ(d[0].dwSize, sizeof(STI_DEVICE_INFORMATIONW));
    EXPECT_EQ(d[0].DeviceType, kDeviceTypeScanner);
    EXPECT_STREQ(d[0].szDeviceInternalName, L"{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0000");
    EXPECT_STREQ(d[0].pszDeviceDescription, L"NORVI KS-3482V USB");
    EXPECT_STREQ(d[0].pszVendorDescription, L"Norvi Electronics Inc.");
    EXPECT_STREQ(d[1].pszDeviceDescription, L"NORVI PLT-470 USB");
    EXPECT_STREQ(d[1].pszLocalName, L"NORVI PLT-470 USB");
    EXPECT_STREQ(d[1].pszPortName, L"\\\\.\\USBSCAN0");
    LocalFree(list);
}

TEST_F(StiLayer, DeviceSetsForTests) {
    // Keeps the present devices and restores them at the end; each case clears the key itself.
    orvtest::StiClassKeys backup(false);
    struct Case {
        const char* what;
        void (*configure)();
        std::vector<std::wstring> expected;
    } cases[] = {
        {"none", [] { ClearDevices(); }, {}},
        {"the feeder scanner alone",
         [] {
             ClearDevices();
             AddDevice("0000", "NORVI KS-3482V USB", "Norvi Electronics Inc.", nullptr);
         },
         {L"NORVI KS-3482V USB"}},
        {"a foreign scanner and the flatbed",
         [] {
             ClearDevices();
             // Written before 0001 on purpose: the expected list has 0001 first, which shows that
             // subkey order counts and not the order of creation.
             AddDevice("0003", "Other Scanner 9000", "Other Maker", nullptr);
             AddDevice("0001", "NORVI PLT-470 USB", "Norvi Electronics Inc.", "NORVI PLT-470");
         },
         {L"NORVI PLT-470 USB", L"Other Scanner 9000"}},
    };
    for (const auto& c : cases) {
        c.configure();
        EXPECT_EQ(Descriptions(), c.expected) << c.what;
    }
    // A subkey without a device description is no device.
    HKEY key;
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, (kClassKeyW + L"\\Properties").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                    &key, nullptr);
    RegCloseKey(key);
    // The two devices of the last case are still there, and "Properties" adds none.
    EXPECT_EQ(Descriptions().size(), 2u);
}

// Where another device took a device's class key, STI still reports the
// device's own vendor and local name ("StiVendor", "StiLocalName").
TEST_F(StiLayer, StiTextsMayDifferFromTheClassKey) {
    // Starts from an empty key, so the list holds just the two devices written below.
    orvtest::StiClassKeys keys;
    orvtest::StiDeviceKey camera;
    camera.instance = "0002";
    camera.description = "NORVI KS-3482V USB";
    camera.vendor = "Camera Maker";
    camera.friendlyName = "USB Camera";
    camera.stiVendor = "Norvi Electronics Inc.";
    camera.stiLocalName = "NORVI KS-3482V USB";
    camera.Write();
    orvtest::StiDeviceKey plain;
    plain.instance = "0003";
    plain.description = "NORVI PLT-470 USB";
    plain.vendor = "Norvi Electronics Inc.";
    // With no "StiVendor" or "StiLocalName" written, this device has to come back with "Vendor"
    // and "FriendlyName".
    plain.friendlyName = "Flatbed";
    plain.Write();

    DWORD count = 0;
    void* list = nullptr;
    ASSERT_EQ(m_sti->GetDeviceList(0, 0, &count, &list), S_OK);
    ASSERT_EQ(count, 2u);
    auto* d = static_cast<STI_DEVICE_INFORMATIONW*>(list);
    // The camera's key says "Camera Maker" and "USB Camera"; the STI texts have to replace both.
    EXPECT_STREQ(d[0].pszVendorDescription, L"Norvi Electronics Inc.");
    EXPECT_STREQ(d[0].pszLocalName, L"NORVI KS-3482V USB");
    EXPECT_STREQ(d[1].pszVendorDescription, L"Norvi Electronics Inc.");
    EXPECT_STREQ(d[1].pszLocalName, L"Flatbed");
    LocalFree(list);
}

// The SCSI escape refuses, before it opens the device file, what the device
// file's 10-byte command blocks and 24-bit lengths cannot carry and buffers
// too small for the request.
TEST_F(StiLayer, ScsiEscapeRefusesWhatTheProtocolCannotCarry) {
    IStiDevice* device = Device(L"0001");
    ASSERT_NE(device, nullptr);
    struct Case {
        const char* what;
        uint8_t cdbLength, direction;
        uint32_t dataLength;
        // Bytes added behind the request and the reply. The case with data to the device announces
        // 64 bytes and brings 32; the one with data from the device asks for 64 with room for 32.
        DWORD inExtra, outExtra;
    } cases[] = {
        {"a 12-byte command block", 12, kScsiDirNone, 0, 0, 0},
        {"no command block", 0, kScsiDirNone, 0, 0, 0},
        {"an unknown direction", 6, 3, 0, 0, 0},
        {"data to the device that is not there", 10, kScsiDirOut, 64, 32, 0},
        {"no room for the data from the device", 10, kScsiDirIn, 64, 0, 32},
        {"more than a 24-bit length", 10, kScsiDirIn, 0x1000000, 0, 0},
    };
    // The largest 24-bit length is 0xFFFFFF, so 0x1000000 in the last case is one too many.
    for (const Case& c : cases) {
        // The vectors are zero-filled, so the fields not set below are 0.
        std::vector<uint8_t> in(sizeof(StiScsiRequest) + c.inExtra), out(sizeof(StiScsiReply) + c.outExtra);
        auto* request = reinterpret_cast<StiScsiRequest*>(in.data());
        request->cdbLength = c.cdbLength;
        request->direction = c.direction;
        request->dataLength = c.dataLength;
        // A value other than 0, so that the check below proves the escape cleared it.
        DWORD used = 99;
        EXPECT_EQ(device->Escape(kEscapeScsiCommand, in.data(), static_cast<DWORD>(in.size()), out.data(),
                                 static_cast<DWORD>(out.size()), &used),
                  E_INVALIDARG)
            << c.what;
        EXPECT_EQ(used, 0u) << c.what;
    }
    device->Release();
}

TEST_F(StiLayer, EscapeAnswersTheDeviceNameWithinSixtyFourBytes) {
    IStiDevice* device = Device(L"0001");
    ASSERT_NE(device, nullptr);
    char name[kEscapeNameMaxBytes] = {};
    DWORD used = 0;
    ASSERT_EQ(device->Escape(kEscapeDeviceName, nullptr, 0, name, sizeof name, &used), S_OK);
    EXPECT_STREQ(name, "NORVI PLT-470");
    // 13 characters and the terminator.
    EXPECT_EQ(used, 14u);
    EXPECT_EQ(device->Escape(kEscapeScsiCommand, nullptr, 0, name, sizeof name, &used), E_INVALIDARG)
        << "a SCSI escape without its request";
    // A code next to the SCSI escape, to show that unknown codes are refused and not taken for a
    // known one.
    EXPECT_EQ(device->Escape(0x8011, nullptr, 0, name, sizeof name, &used), kErrUnsupported);
    device->Release();

    // Taken before 0001 is changed, so that its real escape name returns after the test.
    orvtest::StiClassKeys backup(false);
    const std::string longName(100, 'N');
    AddDevice("0001", "NORVI PLT-470 USB", "Norvi Electronics Inc.", longName.c_str());
    // Needs a new object, since a device reads its configuration once, at creation.
    device = Device(L"0001");
    char big[200];
    // The filler shows where writing stopped: byte 65 must still be 'x' although the buffer has
    // room for 200.
    memset(big, 'x', sizeof big);
    ASSERT_EQ(device->Escape(kEscapeDeviceName, nullptr, 0, big, sizeof big, &used), S_OK);
    EXPECT_EQ(used, 64u);
    EXPECT_EQ(std::string(big, 65), longName.substr(0, 64) + "x") << "64 bytes of the name, no terminator";
    device->Release();

    IStiDevice* none = nullptr;
    // An array and not a literal, because the parameter is a non-const LPWSTR.
    wchar_t missing[] = L"{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0042";
    EXPECT_EQ(m_sti->CreateDevice(missing, STI_DEVICE_CREATE_BOTH, &none, nullptr), kErrNotFound);
    // CreateDevice clears the pointer before the lookup, so a failure leaves null.
    EXPECT_EQ(none, nullptr);
}

TEST_F(StiLayer, OneLockHolderPerDevice) {
    IStiDevice* first = Device(L"0001");
    // A second object for the same device, which competes for the same semaphore as the first.
    IStiDevice* second = Device(L"0001");
    IStiDevice* other = Device(L"0000");
    ASSERT_TRUE(first && second && other);
    // Refused although nobody holds the lock: an object may release only what it took itself.
    EXPECT_EQ(second->UnLockDevice(), kErrNotLocked);
    ASSERT_EQ(first->LockDevice(3000), S_OK);
    // Both objects are used on one thread. A mutex would let that thread in again; the semaphore
    // makes the second object wait until the 100 ms are over.
    EXPECT_EQ(second->LockDevice(100), kErrLockTimeout);
    EXPECT_EQ(other->LockDevice(100), S_OK) << "another device has its own lock";
    ASSERT_EQ(first->UnLockDevice(), S_OK);
    EXPECT_EQ(second->LockDevice(100), S_OK);
    second->Release();  // releasing a locked device frees its lock
    // Succeeds only if the destructor of second gave the lock back, as second never called
    // UnLockDevice after taking it.
    EXPECT_EQ(first->LockDevice(100), S_OK);
    first->UnLockDevice();
    other->UnLockDevice();
    first->Release();
    other->Release();
}
