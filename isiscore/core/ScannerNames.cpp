/*
 * Builds the name texts of a scanner record by finding, cutting and joining strings, with no state
 * of its own. DescribeHostScanner turns a device description into a base and the names that need
 * no connection; the caller passes that base on to DescribeConnection, which adds the two names
 * that end in the STI instance. The simulated variants fill the same texts from a driver name
 * alone. Each of these paths ends in ScannerTexts::Bound, so texts may be of any length while they
 * are being joined. The smaller functions supply the cutting and matching rules, and also serve
 * device classification and the search for a class key.
 */
#include "ScannerNames.h"

#include <cstring>
#include <initializer_list>

#include "ConfigText.h"

namespace orv::core {

namespace {

constexpr const char* kUpperMaker = "NORVI";
constexpr const char* kMaker = "Norvi";
constexpr size_t kMakerSkip = 6;  // "NORVI" or "Norvi" and the blank after it
constexpr const char* kOnSti = "on STI -";
constexpr const char* kTwain = "TWAIN";
constexpr const char* kImagingClass = "{6bdd1fc6-810f-11d0-bec7-08002be2092f}";
constexpr const char* kFixedFlatbedSuffix = "w/flatbed";

// The text that starts skip characters after the first match of part; empty
// when the text ends before that.
std::string TextAfter(const std::string& text, size_t at, size_t skip) {
    // The test keeps substr from throwing when the text ends at the match. In "ACME NORVI" the
    // name starts at 5, and 5 + 6 = 11 is past the size of 10, so the result is empty.
    return at + skip <= text.size() ? text.substr(at + skip) : std::string();
}

std::string Join(std::initializer_list<std::string> parts) {
    std::string out;
    bool first = true;
    for (const auto& part : parts) {
        // The blank goes between parts even when one is empty. An empty first part therefore gives
        // a leading blank and an empty last part a trailing one.
        if (!first) out += ' ';
        out += part;
        first = false;
    }
    return out;
}

}  // namespace

// Cutting a second time changes nothing, so callers may run this after each partial fill of the
// same texts.
void ScannerTexts::Bound() {
    for (std::string* text : {&fullName, &nameOnNone, &nameWithFlatbed, &name, &feederUsbName,
                              &twainNameWithFlatbed, &twainName})
        *text = CutToField(*text, kNameFieldBytes);
    feederScannerName = CutToField(feederScannerName, kShortNameFieldBytes);
    feederDriverName = CutToField(feederDriverName, kShortNameFieldBytes);
    flatbedStiName = CutToField(flatbedStiName, kStiNameFieldBytes);
}

void PutText(char* field, size_t size, const std::string& text) {
    if (field == nullptr || size == 0) return;
    // One byte is held back for the terminator: with size 8 and ten characters, n is 7 and the
    // zero lands in field[7].
    const size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

std::string CutToField(const std::string& text, size_t size) {
    // Size 0 is handled apart because size - 1 would wrap to the largest size_t and keep the whole
    // text.
    return size == 0 ? std::string() : text.substr(0, size - 1);
}

std::string RewriteMakerName(const std::string& description) {
    // The search is case-sensitive, so a description that already says "Norvi" comes back
    // unchanged. After a match the one character behind the name is dropped, whatever it is.
    const size_t at = description.find(kUpperMaker);
    if (at == std::string::npos) return description;
    return Join({kMaker, TextAfter(description, at, kMakerSkip)});
}

std::string DescriptionBase(const std::string& description) {
    size_t at = description.find(" USB");
    // " SCSI" counts only when there is no " USB" at all: "NORVI X SCSI USB" is cut to "NORVI X
    // SCSI".
    if (at == std::string::npos) at = description.find(" SCSI");
    return at == std::string::npos ? description : description.substr(0, at);
}

std::string ScannerNameOfBase(const std::string& base) {
    // Looks for the mixed-case spelling, which RewriteMakerName has put in place by the time
    // DescribeHostScanner gets here.
    const size_t at = base.find(kMaker);
    return at == std::string::npos ? base : TextAfter(base, at, kMakerSkip);
}

std::string DriverNameOfScannerName(const std::string& scannerName) {
    std::string out = scannerName;
    const size_t hyphen = out.find('-');
    if (hyphen != std::string::npos) out.erase(hyphen, 1);
    return out;
}

std::string DriverNameOfIsisDriver(const std::string& fileName) {
    // The last dot decides, so "my.driver.pxn" keeps "my.driver".
    const size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

bool InstanceOfInternalName(const std::string& internalName, std::string* instance) {
    const size_t slash = internalName.find('\\');
    if (slash == std::string::npos) return false;
    // Everything behind the first backslash is taken, further backslashes included: "a\b\c" gives
    // "b\c", where LastPathComponent gives "c". Without a backslash *instance is left as it was.
    if (instance) *instance = internalName.substr(slash + 1);
    return true;
}

std::string LastPathComponent(const std::string& path) {
    const size_t slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string PathFromImagingClass(const std::string& path) {
    const size_t length = std::strlen(kImagingClass);
    // The bound is written as a sum because path.size() - length would wrap for a path shorter
    // than the identifier.
    for (size_t i = 0; i + length <= path.size(); ++i) {
        if (EqualsNoCase(path.substr(i, length), kImagingClass)) return path.substr(i);
    }
    return path;
}

DeviceKind ClassifyDevice(const std::string& provider, const std::string& description, const std::string& flatbedMark) {
    // The provider is tested first, so another maker's device never counts as a flatbed, even if
    // its description carries the mark.
    if (!EqualsNoCase(provider, kMakerProvider)) return kOtherMakerDevice;
    if (ContainsNoCase(description, flatbedMark) || ContainsNoCase(description, kFlatbedMarkAlways))
        return kMakerFlatbed;
    return kMakerAdf;
}

bool IsTrueDeviceKey(const ClassKeyEntry& entry, const std::string& internalName, const std::string& localName,
                     const std::string& vendor) {
    const std::string component = LastPathComponent(internalName);
    // The key named like the internal name's own last component is ruled out; a different key
    // whose device id ends in that component is wanted. Whole components are compared, so "10002"
    // does not match "0002".
    return LastPathComponent(entry.deviceId) == component && entry.keyName != component &&
           entry.friendlyName == localName && entry.vendor == vendor;
}

void DescribeHostScanner(const std::string& description, const std::string* isisDriverName,
                         const std::string& suffix, ScannerTexts* texts, std::string* base) {
    const std::string rewritten = RewriteMakerName(description);
    *base = DescriptionBase(rewritten);
    texts->feederUsbName = rewritten;
    // Cut here already, not just in Bound, because the driver name below is derived from the
    // shortened scanner name.
    texts->feederScannerName = CutToField(ScannerNameOfBase(*base), kShortNameFieldBytes);
    texts->feederDriverName = isisDriverName ? DriverNameOfIsisDriver(*isisDriverName)
                                             : DriverNameOfScannerName(texts->feederScannerName);
    texts->name = *base;
    texts->nameWithFlatbed = Join({*base, suffix});
    texts->twainNameWithFlatbed = Join({*base, suffix, kTwain});
    texts->twainName = Join({*base, kTwain});
    texts->Bound();
}

void DescribeConnection(const std::string& base, const std::string& suffix, const std::string* instance,
                        ScannerTexts* texts) {
    // A null instance leaves both names ending in "on STI -", with no blank behind the hyphen.
    if (instance) {
        texts->nameOnNone = Join({base, kOnSti, *instance});
        texts->fullName = FullNameOnSti(base, suffix, *instance);
    } else {
        texts->nameOnNone = Join({base, kOnSti});
        texts->fullName = Join({base, suffix, kOnSti});
    }
    texts->Bound();
}

std::string FullNameOnSti(const std::string& base, const std::string& suffix, const std::string& instance) {
    return CutToField(Join({base, suffix, kOnSti, instance}), kNameFieldBytes);
}

std::string StiConnectionName(const std::string& instance) {
    return CutToField("STI - " + instance, kStiConnectionBytes);
}

ScannerTexts SimulatedScannerTexts(const std::string& driverName, const std::string& suffix) {
    // KS3482V becomes KS-3482V for the visible names, while feederDriverName keeps the text as it
    // was passed.
    const std::string h = InsertSeriesHyphen(driverName);
    const std::string base = Join({kMaker, h});
    ScannerTexts t;
    t.fullName = Join({base, suffix, "on None"});
    t.nameOnNone = Join({base, "on None"});
    t.nameWithFlatbed = Join({base, suffix});
    t.name = base;
    t.feederUsbName = Join({base, "USB"});
    t.twainNameWithFlatbed = Join({base, suffix, kTwain});
    t.twainName = Join({base, kTwain});
    t.feederScannerName = h;
    t.feederDriverName = driverName;
    t.flatbedStiName = "NORVI PLT-470";
    t.Bound();
    return t;
}

ScannerTexts SimulatedFlatbedScannerTexts(const std::string& driverName) {
    return SimulatedScannerTexts(driverName, kFixedFlatbedSuffix);
}

void ApplyFlatbedOnlySimulation(const std::string& driverName, ScannerTexts* texts) {
    // The name is used as given, without InsertSeriesHyphen, so the caller passes the hyphenated
    // form; the driver name then loses that hyphen.
    const std::string base = Join({kMaker, driverName});
    texts->fullName = Join({base, kFixedFlatbedSuffix, "on STI-37"});
    texts->nameOnNone = Join({base, "on STI-37"});
    // The empty last part makes this name end in a blank.
    texts->nameWithFlatbed = Join({base, kFixedFlatbedSuffix, ""});
    texts->name = base;
    texts->feederUsbName = Join({"NORVI", driverName, "USB"});
    texts->twainNameWithFlatbed = Join({base, kFixedFlatbedSuffix, kTwain});
    texts->twainName = Join({base, kTwain});
    texts->feederScannerName = driverName;
    texts->feederDriverName = DriverNameOfScannerName(driverName);
    texts->Bound();
}

}  // namespace orv::core
