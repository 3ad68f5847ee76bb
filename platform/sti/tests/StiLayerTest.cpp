// The STI layer as the system loads it: "sti.dll" by name in the prefix (the
// DLL overrides make it ours, not Wine's stub), its devices from the imaging
// device class keys, the device lock and the escape calls.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "orv/StiApi.h"

using namespace orv::sti;

namespace {
const std::wstring kClassKeyW = L"SYSTEM\\CurrentControlSet\\Control\\Class\\{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}";
const std::wstring kBackupKeyW = L"SOFTWARE\\StiLayerTestBackup";

// Keeps the class key's devices and puts them back afterwards.
class ClassKeyBackup {
public:
    ClassKeyBackup() {
        HKEY from, to;
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kBackupKeyW.c_str());
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, kClassKeyW.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &from, nullptr);
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, kBackupKeyW.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &to, nullptr);
        RegCopyTreeW(from, nullptr, to);
        RegCloseKey(from);
        RegCloseKey(to);
    }
    ~ClassKeyBackup() {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kClassKeyW.c_str());
        HKEY from, to;
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, kBackupKeyW.c_str(), 0, KEY_ALL_ACCESS, &from);
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, kClassKeyW.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &to, nullptr);
        RegCopyTreeW(from, nullptr, to);
        RegCloseKey(from);
        RegCloseKey(to);
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kBackupKeyW.c_str());
    }
};

void ClearDevices() { RegDeleteTreeW(HKEY_LOCAL_MACHINE, kClassKeyW.c_str()); }

void AddDevice(const wchar_t* instance, const wchar_t* description, const wchar_t* provider, const char* escape) {
    const std::wstring path = kClassKeyW + L"\\" + instance;
    HKEY key;
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    auto text = [&](const wchar_t* name, const std::wstring& v) {
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                       static_cast<DWORD>((v.size() + 1) * sizeof(wchar_t)));
    };
    text(L"DriverDesc", description);
    text(L"ProviderName", provider);
    text(L"Vendor", provider);
    text(L"FriendlyName", description);
    RegCloseKey(key);
    if (escape) {
        HKEY data;
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, (path + L"\\DeviceData").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &data, nullptr);
        RegSetValueExA(data, "EscapeName", 0, REG_SZ, reinterpret_cast<const BYTE*>(escape),
                       static_cast<DWORD>(strlen(escape) + 1));
        RegCloseKey(data);
    }
}

class StiLayer : public ::testing::Test {
protected:
    void SetUp() override {
        m_lib = LoadLibraryA(kLibrary);
        ASSERT_NE(m_lib, nullptr);
        auto create = reinterpret_cast<StiCreateInstanceWFn>(
            reinterpret_cast<void*>(GetProcAddress(m_lib, "StiCreateInstanceW")));
        ASSERT_NE(create, nullptr);
        ASSERT_EQ(create(GetModuleHandleA(nullptr), kVersion, &m_sti, nullptr), S_OK);
    }
    void TearDown() override {
        if (m_sti) m_sti->Release();
        FreeLibrary(m_lib);
    }
    std::vector<std::wstring> Descriptions() {
        DWORD count = 0;
        void* list = nullptr;
        EXPECT_EQ(m_sti->GetDeviceList(0, 0, &count, &list), S_OK);
        std::vector<std::wstring> out;
        auto* d = static_cast<STI_DEVICE_INFORMATIONW*>(list);
        for (DWORD i = 0; i < count; ++i) out.push_back(d[i].pszDeviceDescription);
        LocalFree(list);
        return out;
    }
    IStiDevice* Device(const wchar_t* instance) {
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
    ClassKeyBackup backup;
    struct Case {
        const char* what;
        void (*configure)();
        std::vector<std::wstring> expected;
    } cases[] = {
        {"none", [] { ClearDevices(); }, {}},
        {"the feeder scanner alone",
         [] {
             ClearDevices();
             AddDevice(L"0000", L"NORVI KS-3482V USB", L"Norvi Electronics Inc.", nullptr);
         },
         {L"NORVI KS-3482V USB"}},
        {"a foreign scanner and the flatbed",
         [] {
             ClearDevices();
             AddDevice(L"0003", L"Other Scanner 9000", L"Other Maker", nullptr);
             AddDevice(L"0001", L"NORVI PLT-470 USB", L"Norvi Electronics Inc.", "NORVI PLT-470");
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
    EXPECT_EQ(Descriptions().size(), 2u);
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
        DWORD inExtra, outExtra;
    } cases[] = {
        {"a 12-byte command block", 12, kScsiDirNone, 0, 0, 0},
        {"no command block", 0, kScsiDirNone, 0, 0, 0},
        {"an unknown direction", 6, 3, 0, 0, 0},
        {"data to the device that is not there", 10, kScsiDirOut, 64, 32, 0},
        {"no room for the data from the device", 10, kScsiDirIn, 64, 0, 32},
        {"more than a 24-bit length", 10, kScsiDirIn, 0x1000000, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> in(sizeof(StiScsiRequest) + c.inExtra), out(sizeof(StiScsiReply) + c.outExtra);
        auto* request = reinterpret_cast<StiScsiRequest*>(in.data());
        request->cdbLength = c.cdbLength;
        request->direction = c.direction;
        request->dataLength = c.dataLength;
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
    EXPECT_EQ(used, 14u);
    EXPECT_EQ(device->Escape(kEscapeScsiCommand, nullptr, 0, name, sizeof name, &used), E_INVALIDARG)
        << "a SCSI escape without its request";
    EXPECT_EQ(device->Escape(0x8011, nullptr, 0, name, sizeof name, &used), kErrUnsupported);
    device->Release();

    ClassKeyBackup backup;
    const std::string longName(100, 'N');
    AddDevice(L"0001", L"NORVI PLT-470 USB", L"Norvi Electronics Inc.", longName.c_str());
    device = Device(L"0001");
    char big[200] = {};
    ASSERT_EQ(device->Escape(kEscapeDeviceName, nullptr, 0, big, sizeof big, &used), S_OK);
    EXPECT_EQ(strlen(big), 63u) << "64 bytes with the terminator";
    device->Release();

    IStiDevice* none = nullptr;
    wchar_t missing[] = L"{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0042";
    EXPECT_EQ(m_sti->CreateDevice(missing, STI_DEVICE_CREATE_BOTH, &none, nullptr), kErrNotFound);
    EXPECT_EQ(none, nullptr);
}

TEST_F(StiLayer, OneLockHolderPerDevice) {
    IStiDevice* first = Device(L"0001");
    IStiDevice* second = Device(L"0001");
    IStiDevice* other = Device(L"0000");
    ASSERT_TRUE(first && second && other);
    EXPECT_EQ(second->UnLockDevice(), kErrNotLocked);
    ASSERT_EQ(first->LockDevice(3000), S_OK);
    EXPECT_EQ(second->LockDevice(100), kErrLockTimeout);
    EXPECT_EQ(other->LockDevice(100), S_OK) << "another device has its own lock";
    ASSERT_EQ(first->UnLockDevice(), S_OK);
    EXPECT_EQ(second->LockDevice(100), S_OK);
    second->Release();  // releasing a locked device frees its lock
    EXPECT_EQ(first->LockDevice(100), S_OK);
    first->UnLockDevice();
    other->UnLockDevice();
    first->Release();
    other->Release();
}
