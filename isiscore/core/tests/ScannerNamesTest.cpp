// The names of the combined device made from STI's device texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ScannerNames.h"

using namespace orv::core;

namespace {

// The first two fields are the input, the others the expected results. usbName is the description
// with only the maker's name rewritten, so it keeps the bus that base has lost.
struct HostCase {
    const char* description;
    const char* isisDriverName;  // null: the class key has none
    const char* usbName;
    const char* base;
    const char* scannerName;
    const char* driverName;
};

TEST(ScannerNames, HostScannerFromItsDescription) {
    const HostCase cases[] = {
        {"NORVI KS-3482V USB", nullptr, "Norvi KS-3482V USB", "Norvi KS-3482V", "KS-3482V", "KS3482V"},
        // Whatever stands before the maker's name goes.
        {"ACME NORVI KS-3482V USB", nullptr, "Norvi KS-3482V USB", "Norvi KS-3482V", "KS-3482V", "KS3482V"},
        {"NORVI KS-7356V SCSI", "KS7356V.pxn", "Norvi KS-7356V SCSI", "Norvi KS-7356V", "KS-7356V", "KS7356V"},
        // Only the extension goes from the driver file.
        {"NORVI KS-3482V USB", "my.driver.pxn", "Norvi KS-3482V USB", "Norvi KS-3482V", "KS-3482V", "my.driver"},
        {"NORVI KS-3482V USB", "KS3482V", "Norvi KS-3482V USB", "Norvi KS-3482V", "KS-3482V", "KS3482V"},
        // No maker's name, no bus: everything is the base; one hyphen goes.
        {"Scanner A-1-2", nullptr, "Scanner A-1-2", "Scanner A-1-2", "Scanner A-1-2", "Scanner A1-2"},
        // Nothing follows the maker's name: the text after it is empty.
        {"ACME NORVI", nullptr, "Norvi ", "Norvi ", "", ""},
        {"NORVI", nullptr, "Norvi ", "Norvi ", "", ""},
        {"Norvi", nullptr, "Norvi", "Norvi", "", ""},
        // " USB" is looked for before " SCSI".
        {"NORVI X SCSI USB", nullptr, "Norvi X SCSI USB", "Norvi X SCSI", "X SCSI", "X SCSI"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        // Fresh texts for each case, so a name that was not filled cannot pass with the value of
        // the case before.
        ScannerTexts texts;
        std::string base;
        const std::string isis = c.isisDriverName ? c.isisDriverName : "";
        // A null pointer, not an empty string, says that the class key has no driver name; only
        // then is the name derived from the scanner name.
        DescribeHostScanner(c.description, c.isisDriverName ? &isis : nullptr, "w/flatbed", &texts, &base);
        EXPECT_EQ(c.usbName, texts.feederUsbName);
        EXPECT_EQ(c.base, base);
        EXPECT_EQ(c.base, texts.name);
        EXPECT_EQ(c.scannerName, texts.feederScannerName);
        EXPECT_EQ(c.driverName, texts.feederDriverName);
        // Join adds its blank even after a base that already ends in one, so the base "Norvi "
        // gives two blanks before the suffix here as well.
        EXPECT_EQ(std::string(c.base) + " w/flatbed", texts.nameWithFlatbed);
        EXPECT_EQ(std::string(c.base) + " w/flatbed TWAIN", texts.twainNameWithFlatbed);
        EXPECT_EQ(std::string(c.base) + " TWAIN", texts.twainName);
    }
}

TEST(ScannerNames, ConnectionNamesWithAndWithoutInstance) {
    ScannerTexts texts;
    const std::string instance = "0001";
    DescribeConnection("Norvi KS-3482V", "w/flatbed", &instance, &texts);
    EXPECT_EQ("Norvi KS-3482V on STI - 0001", texts.nameOnNone);
    EXPECT_EQ("Norvi KS-3482V w/flatbed on STI - 0001", texts.fullName);
    // The same texts are filled again, so both names must lose the instance that the call above
    // put there.
    DescribeConnection("Norvi KS-3482V", "w/flatbed", nullptr, &texts);
    EXPECT_EQ("Norvi KS-3482V on STI -", texts.nameOnNone);
    EXPECT_EQ("Norvi KS-3482V w/flatbed on STI -", texts.fullName);
    // The flatbed check has no host scanner: both names begin with a blank.
    DescribeConnection("", "w/flatbed", &instance, &texts);
    EXPECT_EQ(" on STI - 0001", texts.nameOnNone);
    EXPECT_EQ(" w/flatbed on STI - 0001", texts.fullName);
    EXPECT_EQ("STI - 0001", StiConnectionName("0001"));

    std::string found;
    // Only the backslash matters to this function; the identifier in front of it is not checked.
    EXPECT_TRUE(InstanceOfInternalName("{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0001", &found));
    EXPECT_EQ("0001", found);
    EXPECT_TRUE(InstanceOfInternalName("a\\b\\c", &found));
    // The split is at the first backslash, so the rest keeps its own.
    EXPECT_EQ("b\\c", found);
    EXPECT_FALSE(InstanceOfInternalName("NoInstance", &found));
}

// Device texts of any length end up inside their fields.
TEST(ScannerNames, LongTextsAreCutToTheirFields) {
    // 200 characters overrun both the 128-byte and the 32-byte fields. The model has no hyphen, so
    // scanner and driver name must come out equal.
    const std::string model(200, 'K');
    const std::string description = "NORVI " + model + " USB";
    ScannerTexts texts;
    std::string base;
    DescribeHostScanner(description, nullptr, "w/flatbed", &texts, &base);
    EXPECT_EQ("Norvi " + model, base);  // the base itself is only an intermediate
    // "Norvi " and the model make 206 characters, so the cut at 127 falls inside the model and "
    // USB" is lost.
    EXPECT_EQ(("Norvi " + model).substr(0, 127), texts.feederUsbName);
    EXPECT_EQ(("Norvi " + model).substr(0, 127), texts.name);
    // The base alone fills the field, which leaves no room for the suffix or TWAIN in these three
    // names.
    EXPECT_EQ(127u, texts.nameWithFlatbed.size());
    EXPECT_EQ(127u, texts.twainNameWithFlatbed.size());
    EXPECT_EQ(127u, texts.twainName.size());
    EXPECT_EQ(model.substr(0, 31), texts.feederScannerName);
    EXPECT_EQ(model.substr(0, 31), texts.feederDriverName);

    const std::string longDriver(100, 'D');
    const std::string file = longDriver + ".pxn";
    DescribeHostScanner("NORVI KS-3482V USB", &file, "w/flatbed", &texts, &base);
    // A name taken from the driver file does not pass through the scanner name's early cut; Bound
    // is what limits it to 31 characters.
    EXPECT_EQ(longDriver.substr(0, 31), texts.feederDriverName);

    const std::string longSuffix(150, 'S');
    DescribeConnection("Norvi KS-3482V", longSuffix, nullptr, &texts);
    EXPECT_EQ(127u, texts.fullName.size());
    // "Norvi KS-3482V " takes 15 of the 127 characters, leaving 112 for the suffix; "on STI -" is
    // cut off entirely.
    EXPECT_EQ(std::string("Norvi KS-3482V ") + longSuffix.substr(0, 127 - 15), texts.fullName);
    EXPECT_EQ(127u, StiConnectionName(std::string(300, '9')).size());
}

TEST(ScannerNames, PutTextAlwaysTerminates) {
    char field[8];
    // Filled with a character other than zero, so a terminator found later must have been written
    // by PutText.
    std::memset(field, 'x', sizeof(field));
    PutText(field, sizeof(field), "0123456789");
    // Seven characters and the terminator fill the eight bytes.
    EXPECT_STREQ("0123456", field);
    PutText(field, sizeof(field), "ab");
    EXPECT_STREQ("ab", field);
    // "ab" and its terminator take bytes 0 to 2, so byte 3 still holds the '3' of the first text.
    EXPECT_EQ('3', field[3]);  // the rest of the field is not touched
    // With a size of 1 there is room for the terminator only.
    PutText(field, 1, "abc");
    EXPECT_EQ('\0', field[0]);
}

// mark is the configured flatbed text. It is tried along with the fixed mark "NORVI Flatbed", so a
// description can match either one.
struct KindCase {
    const char* provider;
    const char* description;
    const char* mark;
    DeviceKind kind;
};

TEST(ScannerNames, DeviceKinds) {
    // The provider must match as a whole, though in any case: "Norvi Electronics" without "Inc."
    // is another maker. With the mark XB-360 a PLT-470 counts as a feeder scanner, since its
    // description does not hold the fixed mark either.
    const KindCase cases[] = {
        {"Norvi Electronics Inc.", "NORVI KS-3482V USB", "PLT-470", kMakerAdf},
        {"NORVI ELECTRONICS INC.", "NORVI PLT-470 USB", "PLT-470", kMakerFlatbed},
        {"Norvi Electronics Inc.", "norvi plt-470 usb", "PLT-470", kMakerFlatbed},   // the mark ignores case
        {"Norvi Electronics Inc.", "Norvi flatbed unit", "PLT-470", kMakerFlatbed},  // and the fixed mark
        {"Norvi Electronics Inc.", "NORVI PLT-470 USB", "XB-360", kMakerAdf},       // another mark configured
        {"Acme Corp.", "NORVI PLT-470 USB", "PLT-470", kOtherMakerDevice},
        {"Norvi Electronics", "NORVI KS-3482V USB", "PLT-470", kOtherMakerDevice},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.provider) + " / " + c.description);
        EXPECT_EQ(c.kind, ClassifyDevice(c.provider, c.description, c.mark));
    }
}

TEST(ScannerNames, TrueKeyOfAWebCameraCase) {
    const std::string internal = "{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0002";
    // Matches on all four points: the device id ends in the component "0002", the key has the
    // different name "0007", and friendly name and vendor are the ones asked for.
    const ClassKeyEntry right{"0007", "USB\\VID_FFF0&PID_3482\\0002", "NORVI KS-3482V USB", "Norvi Electronics Inc."};
    EXPECT_TRUE(IsTrueDeviceKey(right, internal, "NORVI KS-3482V USB", "Norvi Electronics Inc."));
    // The cases below each change one thing against the matching call, so every refusal comes from
    // a single condition.
    ClassKeyEntry same = right;
    same.keyName = "0002";  // the key STI named is not its own answer
    EXPECT_FALSE(IsTrueDeviceKey(same, internal, "NORVI KS-3482V USB", "Norvi Electronics Inc."));
    ClassKeyEntry otherId = right;
    // Ends in the characters "0002", but its last component is "10002", so a mere suffix
    // comparison would wrongly accept it.
    otherId.deviceId = "USB\\VID_FFF0&PID_3482\\10002";
    EXPECT_FALSE(IsTrueDeviceKey(otherId, internal, "NORVI KS-3482V USB", "Norvi Electronics Inc."));
    // The local name must match in full; here just " USB" is missing.
    EXPECT_FALSE(IsTrueDeviceKey(right, internal, "NORVI KS-3482V", "Norvi Electronics Inc."));
    EXPECT_FALSE(IsTrueDeviceKey(right, internal, "NORVI KS-3482V USB", "Acme"));

    // The identifier is found whatever its case, and the result keeps the spelling of the path.
    EXPECT_EQ("{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0007",
              PathFromImagingClass("SYSTEM\\CurrentControlSet\\Control\\Class\\{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0007"));
    EXPECT_EQ("{6bdd1fc6-810f-11d0-bec7-08002be2092f}\\1", PathFromImagingClass("X\\{6bdd1fc6-810f-11d0-bec7-08002be2092f}\\1"));
    // A path without the identifier comes back whole, not empty.
    EXPECT_EQ("A\\B", PathFromImagingClass("A\\B"));
}

TEST(ScannerNames, SimulatedDescriptions) {
    // The driver name goes in without a hyphen: the visible names gain one, feederDriverName does
    // not.
    const ScannerTexts s = SimulatedScannerTexts("KS3482V", "with glass");
    EXPECT_EQ("Norvi KS-3482V with glass on None", s.fullName);
    EXPECT_EQ("Norvi KS-3482V on None", s.nameOnNone);
    EXPECT_EQ("Norvi KS-3482V with glass", s.nameWithFlatbed);
    EXPECT_EQ("Norvi KS-3482V", s.name);
    EXPECT_EQ("Norvi KS-3482V USB", s.feederUsbName);
    EXPECT_EQ("Norvi KS-3482V with glass TWAIN", s.twainNameWithFlatbed);
    EXPECT_EQ("Norvi KS-3482V TWAIN", s.twainName);
    EXPECT_EQ("KS-3482V", s.feederScannerName);
    EXPECT_EQ("KS3482V", s.feederDriverName);
    EXPECT_EQ("NORVI PLT-470", s.flatbedStiName);

    const ScannerTexts f = SimulatedFlatbedScannerTexts("KS3482V");
    EXPECT_EQ("Norvi KS-3482V w/flatbed on None", f.fullName);
    EXPECT_EQ("Norvi KS-3482V w/flatbed TWAIN", f.twainNameWithFlatbed);

    ScannerTexts only;
    // Set beforehand because ApplyFlatbedOnlySimulation works on texts that are already filled and
    // does not assign this one.
    only.flatbedStiName = "NORVI PLT-470 USB";
    ApplyFlatbedOnlySimulation("KS-3482V", &only);
    EXPECT_EQ("Norvi KS-3482V w/flatbed on STI-37", only.fullName);
    EXPECT_EQ("Norvi KS-3482V on STI-37", only.nameOnNone);
    // The blank at the end comes from the empty last part given to Join.
    EXPECT_EQ("Norvi KS-3482V w/flatbed ", only.nameWithFlatbed);
    EXPECT_EQ("Norvi KS-3482V", only.name);
    // The only name here with the maker in capitals, as in a raw device description.
    EXPECT_EQ("NORVI KS-3482V USB", only.feederUsbName);
    EXPECT_EQ("Norvi KS-3482V w/flatbed TWAIN", only.twainNameWithFlatbed);
    EXPECT_EQ("Norvi KS-3482V TWAIN", only.twainName);
    EXPECT_EQ("KS-3482V", only.feederScannerName);
    // This simulation goes the other way round: it is given the hyphenated name and derives the
    // driver name by removing the hyphen.
    EXPECT_EQ("KS3482V", only.feederDriverName);
    EXPECT_EQ("NORVI PLT-470 USB", only.flatbedStiName);  // stays
}

}  // namespace
