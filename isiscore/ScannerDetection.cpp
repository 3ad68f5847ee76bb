/*
 * Finds the maker's scanners among the devices that STI lists and fills an ORVSCANNERINFO record
 * with their names and class key. The record functions validate and clear the record, then take
 * either simulated texts or a live check. A live check runs in RunCheck: it opens STI, lets a pass
 * classify each device through its registry class key, and writes the collected ScannerTexts back.
 * One StiDeviceWork is reused for all devices of a pass. GetDeviceName walks the same list but
 * asks the flatbed itself for its name.
 */
#include "ScannerDetection.h"

#include <cstring>
#include <cwchar>
#include <memory>
#include <new>
#include <string>

#include "CoreConfig.h"
#include "CorePaths.h"
#include "InfoLog.h"
#include "ScannerInformation.h"
#include "ScannerNames.h"
#include "StiDll.h"
#include "orv/HResultMap.h"

namespace orv::core {

namespace {

constexpr const char* kClassRoot = "SYSTEM\\CurrentControlSet\\Control\\Class\\";
constexpr DWORD kStiLockMs = 3000;  // the flatbed's lock for its name escape

// Converts to the ANSI code page. The length -1 makes the count include the terminator: "abc"
// gives n = 4, and the final resize cuts the string to 3. An n of 0 (failure) or 1 (empty text)
// both give an empty string.
std::string Narrow(const wchar_t* text) {
    if (text == nullptr || text[0] == L'\0') return std::string();
    const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return std::string();
    std::string out(n, '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.resize(n - 1);
    return out;
}

// The reverse of Narrow, with the same handling of the counted terminator.
std::wstring Widen(const std::string& text) {
    const int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    if (n <= 1) return std::wstring();
    std::wstring out(n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, out.data(), n);
    out.resize(n - 1);
    return out;
}

// N is taken from the array itself, so the copy cannot be given a wrong size. Text of N or more
// characters is cut to N - 1, and null is stored as empty text.
template <size_t N>
void CopyWide(wchar_t (&field)[N], const wchar_t* text) {
    if (text == nullptr) text = L"";
    wcsncpy(field, text, N - 1);
    field[N - 1] = L'\0';
}

// A REG_SZ value of an open key; false when missing or of another type.
bool ReadString(HKEY key, const char* name, std::string* out) {
    // One byte is held back for a terminator, which registry data need not contain. A value of
    // more than 511 bytes makes the query fail and counts as missing. On false, out keeps its
    // former text, which callers use as their default.
    char buffer[512] = {};
    DWORD type = 0, size = sizeof(buffer) - 1;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    buffer[size < sizeof(buffer) ? size : sizeof(buffer) - 1] = '\0';
    *out = buffer;
    return true;
}

// The path is relative to HKEY_LOCAL_MACHINE. An internal name such as
// {6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\0003 is appended to the class root, so the key depends on
// internalName being right.
std::string ClassKeyOf(const StiDeviceWork& work) { return kClassRoot + Narrow(work.internalName); }

// A caller's record may hold a field without a terminator.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// Must list the same fields as WriteTexts: a check reads the record, changes the texts and writes
// them all back, so a field left out here would be written back empty.
ScannerTexts ReadTexts(const ORVSCANNERINFO& info) {
    ScannerTexts t;
    t.fullName = FieldText(info.full_name);
    t.nameOnNone = FieldText(info.name_on_none);
    t.nameWithFlatbed = FieldText(info.name_with_flatbed);
    t.name = FieldText(info.name);
    t.feederUsbName = FieldText(info.feeder_usb_name);
    t.twainNameWithFlatbed = FieldText(info.twain_name_with_flatbed);
    t.twainName = FieldText(info.twain_name);
    t.feederScannerName = FieldText(info.feeder_scanner_name);
    t.feederDriverName = FieldText(info.feeder_driver_name);
    t.flatbedStiName = FieldText(info.flatbed_sti_name);
    return t;
}

void WriteTexts(const ScannerTexts& t, ORVSCANNERINFO* info) {
    PutText(info->full_name, sizeof(info->full_name), t.fullName);
    PutText(info->name_on_none, sizeof(info->name_on_none), t.nameOnNone);
    PutText(info->name_with_flatbed, sizeof(info->name_with_flatbed), t.nameWithFlatbed);
    PutText(info->name, sizeof(info->name), t.name);
    PutText(info->feeder_usb_name, sizeof(info->feeder_usb_name), t.feederUsbName);
    PutText(info->twain_name_with_flatbed, sizeof(info->twain_name_with_flatbed), t.twainNameWithFlatbed);
    PutText(info->twain_name, sizeof(info->twain_name), t.twainName);
    PutText(info->feeder_scanner_name, sizeof(info->feeder_scanner_name), t.feederScannerName);
    PutText(info->feeder_driver_name, sizeof(info->feeder_driver_name), t.feederDriverName);
    PutText(info->flatbed_sti_name, sizeof(info->flatbed_sti_name), t.flatbedStiName);
}

void ClearTexts(ORVSCANNERINFO* info) {
    // The caller's size and simulation flag survive the wipe, because ValidRecord and FillRecord
    // read them again when the same record is used for another call.
    const uint32_t size = info->size;
    const uint8_t simulation = info->simulation;
    memset(info, 0, sizeof(*info));
    info->size = size;
    info->simulation = simulation;
}

// The device key is not part of ScannerTexts and goes straight into the record, so a later
// WriteTexts leaves it as it is.
void SetDeviceKey(ORVSCANNERINFO* info, const wchar_t* key) { CopyWide(info->device_key, key); }

// The STI object and its device list for one pass; frees both and the library
// when it ends.
class CStiDevices {
public:
    ~CStiDevices() {
        // The list is one block that STI allocated for the caller to free with LocalFree. The STI
        // object must be released before the library that holds its code is unloaded.
        if (m_list) LocalFree(m_list);
        if (m_sti) m_sti->Release();
        m_dll.unload();
    }
    // 0 without the library or its entry (no devices); a failing STI call's HRESULT.
    HRESULT Open(HINSTANCE instance) {
        // A missing library counts as success without devices. m_sti then stays null, so callers
        // must test Sti() or rely on Count() being 0.
        if (m_dll.load() != 0) return S_OK;
        HRESULT hr = m_dll.StiCreateInstanceW(instance, sti::kVersion, &m_sti, nullptr);
        if (FAILED(hr)) {
            m_sti = nullptr;
            return hr;
        }
        hr = m_sti->GetDeviceList(sti::kDeviceTypeDefault, 0, &m_count, &m_list);
        if (FAILED(hr)) {
            // Reset so that the destructor frees nothing and Count() stays 0. m_sti is kept and
            // released by the destructor.
            m_count = 0;
            m_list = nullptr;
            return hr;
        }
        LogTrace("dwDeviceCount = %d", static_cast<int>(m_count));
        return S_OK;
    }
    DWORD Count() const { return m_list ? m_count : 0; }
    // No bounds check: i must be below Count(), which also guarantees that there is a list.
    const sti::STI_DEVICE_INFORMATIONW& At(DWORD i) const {
        return static_cast<const sti::STI_DEVICE_INFORMATIONW*>(m_list)[i];
    }
    sti::IStillImage* Sti() const { return m_sti; }

private:
    CStiDll m_dll;
    sti::IStillImage* m_sti = nullptr;
    DWORD m_count = 0;
    void* m_list = nullptr;
};

// The texts are copied because the list lives only as long as CStiDevices, and because
// CheckClassKey may correct internalName in the copy. Texts too long for their field are cut.
void CopyDevice(const sti::STI_DEVICE_INFORMATIONW& device, StiDeviceWork* work) {
    work->size = device.dwSize;
    work->type = device.DeviceType;
    CopyWide(work->internalName, device.szDeviceInternalName);
    work->capabilities = device.DeviceCapabilities;
    work->hardwareConfiguration = device.dwHardwareConfiguration;
    CopyWide(work->vendor, device.pszVendorDescription);
    CopyWide(work->description, device.pszDeviceDescription);
    CopyWide(work->port, device.pszPortName);
    CopyWide(work->propProvider, device.pszPropProvider);
    CopyWide(work->localName, device.pszLocalName);
}

// A class key that names another vendor or local name than STI does belongs
// to another device: look for the device's own key.
void CheckClassKey(StiDeviceWork* work) {
    HKEY key;
    // Without a readable class key there is nothing to compare, and the name from STI is kept.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, ClassKeyOf(*work).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    std::string vendor, friendlyName;
    ReadString(key, "Vendor", &vendor);
    ReadString(key, "FriendlyName", &friendlyName);
    RegCloseKey(key);
    // A missing registry value compares as empty text, so it counts as a mismatch unless STI's
    // text is empty too. If the search finds no better key, internalName stays as it was.
    if (vendor != Narrow(work->vendor) || friendlyName != Narrow(work->localName))
        GetTrueDeviceIDWhenWebCameraProble(work);
}

// Copies and classifies device i; kind 0 when the classification failed.
HRESULT Classify(const CStiDevices& devices, DWORD i, bool checkClassKey, StiDeviceWork* work, int* kind) {
    *work = StiDeviceWork();
    // The key check must come before IsOrvScanner, which reads the provider from the key that
    // internalName leads to.
    CopyDevice(devices.At(i), work);
    if (checkClassKey) CheckClassKey(work);
    *kind = kOtherMakerDevice;
    return IsOrvScanner(work, kind);
}

// The class key's "DeviceData" value "ISISDriverName"; false when it has none.
bool ReadIsisDriverName(const StiDeviceWork& work, std::string* out) {
    HKEY key;
    const std::string path = ClassKeyOf(work) + "\\DeviceData";
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    const bool found = ReadString(key, "ISISDriverName", out);
    RegCloseKey(key);
    return found;
}

void DescribeHost(const StiDeviceWork& work, const std::string& suffix, ScannerTexts* texts, std::string* base) {
    LogTrace("set scannerinfo start");
    const std::string description = Narrow(work.description);
    // Used only for the trace; DescribeHostScanner is given the unchanged description.
    const std::string rewritten = RewriteMakerName(description);
    if (rewritten != description) LogTrace("set scannerinfo pTmp = %s", rewritten.c_str());
    std::string isisDriverName;
    const bool hasIsisDriverName = ReadIsisDriverName(work, &isisDriverName);
    // Null tells a missing driver name apart from one that is present but empty. The instance name
    // below is passed on in the same way.
    DescribeHostScanner(description, hasIsisDriverName ? &isisDriverName : nullptr, suffix, texts, base);
    std::string instance;
    const bool hasInstance = InstanceOfInternalName(Narrow(work.internalName), &instance);
    DescribeConnection(*base, suffix, hasInstance ? &instance : nullptr, texts);
    LogTrace("set scannerinfo end");
}

void FinishCheck(ORVSCANNERINFO* info) {
    // A simulation value of 3 changes the texts even after a live check, so this has to run after
    // WriteTexts has filled the record.
    if (SimulationValue() == 3) {
        LogTrace("simulation mode (flatbed only)");
        ChangeInfoForFlatbedOnlySimulationMode(info);
    } else {
        LogTrace("Normal");
    }
}

bool ValidRecord(const ORVSCANNERINFO* info) {
    if (info == nullptr) {
        LogError("param error error");
        return false;
    }
    if (info->size != kScannerInfoSize) {
        LogError("param error");
        return false;
    }
    return true;
}

using LiveCheck = HRESULT (*)(HINSTANCE, ORVSCANNERINFO*);

// Checks the record first, then lets the simulation flag decide between simulated texts and the
// live check. The live check starts from a cleared record.
HRESULT FillRecord(ORVSCANNERINFO* info, void (*simulated)(ORVSCANNERINFO*), LiveCheck live) {
    if (!ValidRecord(info)) return E_INVALIDARG;
    if (info->simulation) {
        simulated(info);
        return S_OK;
    }
    ClearTexts(info);
    const HRESULT hr = live(GetModuleHandleA(nullptr), info);
    // RunCheck writes its texts even when its pass fails, so the record is cleared again and a
    // failing caller sees no partial result.
    if (FAILED(hr)) ClearTexts(info);
    return hr;
}

void PutSimulated(const ScannerTexts& texts, ORVSCANNERINFO* info) {
    // Clearing comes first, as it also wipes the device key that is set last.
    ClearTexts(info);
    WriteTexts(texts, info);
    SetDeviceKey(info, L"{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0003");
}

}  // namespace

// The live path passes no buffer for the STI connection name, so only the record is filled.
HRESULT GetScannerInformationRecord(ORVSCANNERINFO* info) {
    LogTrace("GetScannerInformation() start");
    const HRESULT hr = FillRecord(
        info,
        [](ORVSCANNERINFO* i) {
            PutSimulated(SimulatedScannerTexts(SimulatedFeederDriverName(), CoreConfig().with_flatbed()), i);
        },
        [](HINSTANCE instance, ORVSCANNERINFO* i) { return CheckScannerConnection(instance, i, nullptr); });
    LogTrace("GetScannerInformation() end");
    return hr;
}

// Differs from GetScannerInformationRecord in needing no host scanner: the live check accepts a
// flatbed alone.
HRESULT GetFlatbedScannerInformationRecord(ORVSCANNERINFO* info) {
    LogTrace("GetFlatbedScannerInformation() start");
    const HRESULT hr = FillRecord(
        info, [](ORVSCANNERINFO* i) { PutSimulated(SimulatedFlatbedScannerTexts(SimulatedFeederDriverName()), i); },
        CheckFlatbedScannerConnection);
    LogTrace("GetFlatbedScannerInformation() end");
    return hr;
}

namespace {

// One pass over STI's devices of a check: fills texts (and the record's
// device key, and stiName when given) and answers the check's result.
using DevicePass = HRESULT (*)(const CStiDevices& devices, StiDeviceWork* work, ScannerTexts* texts,
                               ORVSCANNERINFO* info, char* stiName);

// The frame of both checks: the work record, STI's device list (none without
// sti.dll: result 0), the pass, and the flatbed-only simulation at the end.
HRESULT RunCheck(const char* name, HINSTANCE instance, ORVSCANNERINFO* info, char* stiName, DevicePass pass) {
    LogTrace("%s() start", name);
    std::unique_ptr<StiDeviceWork> work(new (std::nothrow) StiDeviceWork());
    if (!work) return E_OUTOFMEMORY;
    // The pass starts from the texts already in the record, so a field it does not set keeps its
    // content.
    ScannerTexts texts = ReadTexts(*info);
    HRESULT hr = S_OK;
    {
        // The inner scope ends STI and unloads its library before the record is written.
        CStiDevices devices;
        hr = devices.Open(instance);
        // Without STI the pass is skipped and hr stays 0, so success alone does not mean that a
        // scanner was found.
        if (SUCCEEDED(hr) && devices.Sti()) hr = pass(devices, work.get(), &texts, info, stiName);
    }
    WriteTexts(texts, info);
    FinishCheck(info);
    LogTrace("%s() end", name);
    return hr;
}

// The first host scanner of the maker, then the flatbeds that carry the mark.
HRESULT FindHostAndFlatbed(const CStiDevices& devices, StiDeviceWork* work, ScannerTexts* texts,
                           ORVSCANNERINFO* info, char* stiName) {
    const std::string suffix = CoreConfig().with_flatbed();
    std::string base;
    bool hostFound = false;
    int kind = 0;
    for (DWORD i = 0; i < devices.Count(); ++i) {
        // Only the first ADF scanner is described. Later devices are still classified, but their
        // outcome no longer matters.
        if (FAILED(Classify(devices, i, true, work, &kind)) || kind != kMakerAdf || hostFound) continue;
        DescribeHost(*work, suffix, texts, &base);
        hostFound = true;
    }
    // A found host scanner stays found whatever a later device's
    // classification answered.
    if (!hostFound) return E_FAIL;
    // This point needs a host scanner: a flatbed alone has already ended in E_FAIL, since its full
    // name is built on the host's base name.
    const std::string mark = CoreConfig().GetString(kDeviceDescription);
    const std::string stiNameValue = CoreConfig().GetString(kStiName);
    for (DWORD i = 0; i < devices.Count(); ++i) {
        // The kind alone is not enough here: the description must also contain the configured
        // mark, in upper or lower case. There is no break, so with two matching flatbeds the later
        // one overwrites the earlier.
        if (FAILED(Classify(devices, i, true, work, &kind)) || kind != kMakerFlatbed ||
            !ContainsNoCase(Narrow(work->description), mark))
            continue;
        LogTrace("set scannerinfo start");
        texts->flatbedStiName = CutToField(stiNameValue, kStiNameFieldBytes);
        // The first loop sets no device key, so the key in the record is the flatbed's and not the
        // host scanner's.
        SetDeviceKey(info, work->internalName);
        std::string instanceName;
        // With an instance name the full name shows the STI connection, and a caller's stiName is
        // filled as well. Without one the texts are described from the host's base name alone and
        // stiName is left as it was.
        if (InstanceOfInternalName(Narrow(work->internalName), &instanceName)) {
            texts->fullName = FullNameOnSti(base, suffix, instanceName);
            if (stiName) PutText(stiName, kStiConnectionBytes, StiConnectionName(instanceName));
        } else {
            DescribeConnection(base, suffix, nullptr, texts);
        }
        LogTrace("set scannerinfo end");
    }
    return S_OK;
}

// Every flatbed of the maker, the last one winning.
HRESULT FindAnyFlatbed(const CStiDevices& devices, StiDeviceWork* work, ScannerTexts* texts, ORVSCANNERINFO* info,
                       char*) {
    const std::string suffix = CoreConfig().with_flatbed();
    HRESULT hr = S_OK;
    bool flatbedFound = false;
    int kind = 0;
    for (DWORD i = 0; i < devices.Count(); ++i) {
        // hr keeps the answer for the last device only. If the first of two fails and the second
        // is another maker's, the result is S_OK although no flatbed was found. The class key is
        // not compared with STI's names in this pass.
        hr = Classify(devices, i, false, work, &kind);
        if (FAILED(hr) || kind != kMakerFlatbed) continue;
        texts->flatbedStiName = kDefaultFlatbedStiName;
        SetDeviceKey(info, work->internalName);
        std::string instanceName;
        const bool hasInstance = InstanceOfInternalName(Narrow(work->internalName), &instanceName);
        // The base name is empty because no host scanner is looked for here.
        DescribeConnection(std::string(), suffix, hasInstance ? &instanceName : nullptr, texts);
        flatbedFound = true;
    }
    // A found flatbed stays found whatever a later device's classification
    // answered.
    return flatbedFound ? S_OK : hr;
}

}  // namespace

HRESULT CheckScannerConnection(HINSTANCE instance, ORVSCANNERINFO* info, char* stiName) {
    // Emptied first, so the caller reads an empty name whenever no flatbed with an instance name
    // turns up. A given buffer needs room for kStiConnectionBytes.
    if (stiName) stiName[0] = '\0';
    return RunCheck("CheckScannerConnection", instance, info, stiName, FindHostAndFlatbed);
}

HRESULT CheckFlatbedScannerConnection(HINSTANCE instance, ORVSCANNERINFO* info) {
    return RunCheck("CheckFlatbedScannerConnection", instance, info, nullptr, FindAnyFlatbed);
}

// Opens the device's class key and lets ClassifyDevice judge its ProviderName together with the
// description. A key that cannot be opened is an error; a key without ProviderName is a success
// that leaves kind at kOtherMakerDevice.
HRESULT IsOrvScanner(const StiDeviceWork* work, int* kind) {
    LogTrace("IsOrvScanner() start ");
    if (work == nullptr || kind == nullptr) return E_INVALIDARG;
    *kind = kOtherMakerDevice;
    LogTrace(" uType = %d", *kind);
    const std::string path = ClassKeyOf(*work);
    LogTrace("path = %s", path.c_str());
    HKEY key;
    const LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key);
    if (rc != ERROR_SUCCESS) {
        LogError("RegOpenKeyEx() error %d", static_cast<int>(rc));
        // The registry call returns its error code directly, and that code is turned into the
        // HRESULT.
        return HresultFromWin32(rc);
    }
    LogTrace(" RegOpenKeyEx = ERROR_SUCCESS");
    std::string provider;
    if (ReadString(key, "ProviderName", &provider)) {
        LogTrace(" RegQueryValueEx = ERROR_SUCCESS");
        const std::string description = Narrow(work->description);
        *kind = ClassifyDevice(provider, description, CoreConfig().GetString(kDeviceDescription));
        switch (*kind) {
        case kMakerFlatbed:
            LogTrace(" ORV flatbed scanner %s", description.c_str());
            break;
        case kMakerAdf:
            LogTrace(" ORV ADF scanner %s", description.c_str());
            break;
        default:
            LogTrace(" Not ORV scanner %s", provider.c_str());
            break;
        }
    }
    RegCloseKey(key);
    LogTrace("IsOrvScanner() end uTpye = %d", *kind);
    return S_OK;
}

// Searches the keys beside the device's class key for the one that fits its names and writes that
// key into work->internalName. Returns the index of the key, or -1 with internalName unchanged.
int GetTrueDeviceIDWhenWebCameraProble(StiDeviceWork* work) {
    LogTrace("GetTrueDeviceIDWhenWebCameraProble() start");
    const std::string classKey = ClassKeyOf(*work);
    // Cuts the last part of the path: a class key ending in \0003 gives the key of the whole
    // device class, whose subkeys are searched below.
    const std::string parent = classKey.substr(0, classKey.rfind('\\'));
    HKEY parentKey;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, parent.c_str(), 0, KEY_READ, &parentKey) != ERROR_SUCCESS) {
        LogError("RegOpenKeyEx() error %d L:%d, F:%s", static_cast<int>(GetLastError()), __LINE__,
                 "scanner_information");
        return -1;
    }
    const std::string internalName = Narrow(work->internalName);
    const std::string localName = Narrow(work->localName);
    const std::string vendor = Narrow(work->vendor);
    int found = -1;
    char name[256];
    for (DWORD i = 0; found < 0; ++i) {
        // Reset for each key, because the call replaces it with the length of the name it
        // returned; a short name would otherwise leave too little room for a longer one.
        DWORD length = sizeof(name);
        if (RegEnumKeyExA(parentKey, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        HKEY key;
        // A subkey that cannot be opened is passed over, and the index still moves on.
        if (RegOpenKeyExA(parentKey, name, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
        // Created anew for each subkey, so a value missing here stays empty instead of keeping the
        // previous key's text.
        ClassKeyEntry entry;
        entry.keyName = name;
        ReadString(key, "DeviceID", &entry.deviceId);
        ReadString(key, "FriendlyName", &entry.friendlyName);
        ReadString(key, "Vendor", &entry.vendor);
        RegCloseKey(key);
        if (!IsTrueDeviceKey(entry, internalName, localName, vendor)) continue;
        const std::wstring trueName = Widen(PathFromImagingClass(parent + "\\" + name));
        CopyWide(work->internalName, trueName.c_str());
        // Ends the loop, so the first fitting key wins.
        found = static_cast<int>(i);
    }
    RegCloseKey(parentKey);
    if (found >= 0) {
        LogTrace("GetTrueDeviceIDWhenWebCameraProble() end %d", found);
    } else {
        LogTrace("GetTrueDeviceIDWhenWebCameraProble() end error");
    }
    return found;
}

void ChangeInfoForFlatbedOnlySimulationMode(ORVSCANNERINFO* info) {
    LogTrace("ChangeInfoForFlatbedOnlySimulationMode() start");
    const std::string& driverName = SimulatedFeederDriverName();
    LogTrace("%s", driverName.c_str());
    // Works on the texts now in the record, reading and writing the whole set, so fields that the
    // simulation does not change keep their content. The device key is left alone.
    ScannerTexts texts = ReadTexts(*info);
    ApplyFlatbedOnlySimulation(driverName, &texts);
    WriteTexts(texts, info);
    LogTrace("ChangeInfoForFlatbedOnlySimulationMode() end");
}

void GetDeviceName(char* out) {
    if (out == nullptr) return;
    LogTrace("GetDeviceName() start");
    // Stays the result when no flatbed answers. The buffer needs room for kEscapeNameMaxBytes, as
    // the device writes into it directly.
    out[0] = '\0';
    {
        CStiDevices devices;
        StiDeviceWork work;
        // A missing library also counts as success here, but Count() is then 0 and Sti() is not
        // reached.
        if (SUCCEEDED(devices.Open(CoreModule()))) {
            for (DWORD i = 0; i < devices.Count(); ++i) {
                int kind = 0;
                if (FAILED(Classify(devices, i, false, &work, &kind)) || kind != kMakerFlatbed) continue;
                LogTrace("find flatbed scanner.");
                sti::IStiDevice* device = nullptr;
                HRESULT hr = devices.Sti()->CreateDevice(work.internalName, sti::STI_DEVICE_CREATE_BOTH, &device,
                                                         nullptr);
                // A flatbed that cannot be opened or locked is passed over and the search goes on.
                // With several that answer, the last name is returned.
                if (FAILED(hr) || device == nullptr) {
                    LogError("pSti->CreateDevice(pDevices[i].szDeviceInternalName, STI_DEVICE_CREATE_BOTH, "
                             "&pStiDevice, NULL) error 0x%x",
                             static_cast<unsigned>(hr));
                    continue;
                }
                hr = device->LockDevice(kStiLockMs);
                if (FAILED(hr)) {
                    LogError("pStiDevice->LockDevice(3000) error 0x%x", static_cast<unsigned>(hr));
                    // The lock was not obtained, so the device is only released and not unlocked.
                    device->Release();
                    continue;
                }
                DWORD used = 0;
                hr = device->Escape(sti::kEscapeDeviceName, nullptr, 0, out, sti::kEscapeNameMaxBytes, &used);
                // A failed escape is only logged: the buffer is still terminated, and the lock and
                // the device are given back on the same path as after a success.
                if (FAILED(hr)) LogError("pStiDevice->Escape() error 0x%x", static_cast<unsigned>(hr));
                // The device's answer fills up to 64 bytes and need not end in a terminator.
                out[sti::kEscapeNameMaxBytes - 1] = '\0';
                device->UnLockDevice();
                device->Release();
                LogTrace("%s", out);
            }
        }
    }
    LogTrace("GetDevideName() return %s", out);
}

}  // namespace orv::core
