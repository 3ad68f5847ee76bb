// The simulated host scanner's own settings: one registry key per module base
// name (KS3482V, KS7356V, KS6247V), read at each batch start. What the feeder
// holds and which faults it shows on which sheet is set there by tests and the
// demo; the sheets left are written back, and a fault that fired is cleared.
#pragma once

#include <set>
#include <string>

namespace hostdriver {

// HKCU "Software\ISIS Simulated Host\<base name>"; DWORD values unless noted.
constexpr const char* kSettingsRoot = "Software\\ISIS Simulated Host";
constexpr const char* kValueSheets = "Sheets";                  // sheets in the hopper
constexpr const char* kValueJamSheet = "JamSheet";              // sheet (from 1) that jams mid-page
constexpr const char* kValueDoubleFeedSheet = "DoubleFeedSheet";  // sheet whose feed takes two
constexpr const char* kValueJobSeparators = "JobSeparatorSheets";  // text: "2,4"
constexpr const char* kValueBarcodes = "BarcodeSheets";          // text: "1,3"
constexpr const char* kValueButtons = "Buttons";                // tag 1818: bit 0 start, bit 1 stop
constexpr const char* kValueName = "NameOnNone";                // text: the dialog title's device name, over its STI device's
constexpr const char* kValueTags = "Tags";  // text: "277=3;258=8": tag values the driver starts with

struct HostSettings {
    int sheets = 0;
    int jamSheet = 0;
    int doubleFeedSheet = 0;
    std::set<int> jobSeparators;
    std::set<int> barcodes;
    std::string name;  // empty: the STI device's name (HostDeviceName.h)
    // Lines about values that could not be taken (left at their defaults).
    std::string problems;
};

class HostSettingsKey {
public:
    explicit HostSettingsKey(std::string baseName) : m_base(std::move(baseName)) {}
    HostSettings Read() const;
    int ReadButtons() const;
    // The tag values the driver starts with (kValueTags); empty when none.
    std::string ReadTags() const;
    void WriteSheets(int sheets) const;
    // A fault fires once: its value is removed.
    void ClearFault(const char* value) const;
    std::string KeyPath() const { return std::string(kSettingsRoot) + "\\" + m_base; }

private:
    std::string m_base;
};

}  // namespace hostdriver
