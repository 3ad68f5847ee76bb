// The presets after MSG_OPENDS, in their order, with the redirection's install
// between the two preset groups; refused presets stop nothing.
#include <gtest/gtest.h>

#include "OpenPresets.h"
#include "TestPlaces.h"

using namespace orv::twain;

namespace {

// Records each set and the install, in order; answers every set with `answer`.
class RecordingTarget : public IPresetTarget {
public:
    explicit RecordingTarget(TW_UINT16 answer = TWRC_SUCCESS) : m_answer(answer) {}
    // Turns a call into one comparable string: capability 0x0103 with item type 4 and raw value 1
    // becomes "0x0103 4=0x1". The width of 6 counts the 0x prefix, hence the leading zero.
    TW_UINT16 SetCapabilityOneValue(TW_UINT16 cap, const TwainValue& value) override {
        char text[64];
        snprintf(text, sizeof text, "%#06x %u=%#x", cap, value.itemType(), value.raw());
        calls.push_back(text);
        return m_answer;
    }
    // The install goes into the same list as the sets, so one comparison checks its place among
    // them.
    void InstallRedirection() override { calls.push_back("install"); }
    std::vector<std::string> calls;

private:
    TW_UINT16 m_answer;
};

// The lists are compared element by element, so the order of the presets is part of what is
// tested.
const std::vector<std::string> kFile = {"0x0103 4=0x1", "0x0101 4=0x2", "0x0100 4=0x6", "0x110c 4=0x4"};
// 200.0 as TW_FIX32: whole 200 (0xc8), fraction 0.
const std::vector<std::string> kResolution = {"0x1118 7=0xc8", "0x1119 7=0xc8", "0x8000 2=0x1"};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The first key puts the file group before the install, the second puts the file and resolution
// groups after it. A "0" acts like a missing key and "7" like "1"; with both keys on, the file
// group is sent twice.
TEST(OpenPresets, ByTheTwoKeysInOrder) {
    const struct {
        const char* quave;
        const char* zov;
        std::vector<std::string> calls;
    } cases[] = {
        {nullptr, nullptr, {"install"}},
        {"0", "0", {"install"}},
        {"1", nullptr, Join({kFile, {"install"}})},
        {nullptr, "1", Join({{"install"}, kFile, kResolution})},
        {"7", "1", Join({kFile, {"install"}, kFile, kResolution})},
    };
    for (const auto& c : cases) {
        // A new folder for each row: its destructor deletes PFS.ini, so no key carries over into
        // the next row.
        twaintest::SourceFolder folder("T38P");
        if (c.quave) folder.SetPfs("SMP_FromCN_projectQUAVEapp", c.quave);
        if (c.zov) folder.SetPfs("ZOVrequest20170811", c.zov);
        RecordingTarget target;
        EXPECT_EQ(TWRC_SUCCESS, ApplyOpenPresets(folder.places(), target));
        EXPECT_EQ(c.calls, target.calls) << (c.quave ? c.quave : "-") << " " << (c.zov ? c.zov : "-");
    }
}

TEST(OpenPresets, RefusedPresetsStopNothing) {
    twaintest::SourceFolder folder("T38P");
    folder.SetPfs("ZOVrequest20170811", "1");
    // Every set is answered with a failure, yet the full list must still be sent and the overall
    // result must stay a success.
    RecordingTarget target(TWRC_FAILURE);
    EXPECT_EQ(TWRC_SUCCESS, ApplyOpenPresets(folder.places(), target));
    EXPECT_EQ(Join({{"install"}, kFile, kResolution}), target.calls);
}

TEST(OpenPresets, AnotherBaseNameReadsItsOwnFolder) {
    twaintest::SourceFolder mine("T38P");
    // Both folders lie under the same install folder and differ only in the base name, so a key
    // read from the wrong one would add presets to the list.
    twaintest::SourceFolder other("T38Q");
    other.SetPfs("ZOVrequest20170811", "1");
    RecordingTarget target;
    ApplyOpenPresets(mine.places(), target);
    EXPECT_EQ(std::vector<std::string>{"install"}, target.calls);
}

}  // namespace
