// The call trace's lines from small fixtures: one call's data argument as
// bytes, its container behind a fake global handle.
#include <gtest/gtest.h>

#include <map>

#include "ContainerBytes.h"
#include "TwainTraceFormat.h"

using namespace orv::twain;
using twaintest::Bytes;
using Lines = std::vector<std::string>;

namespace {

// The handle is used twice by Capability(): as the key its block is stored under and as the number
// written into the data argument. The two must stay equal, and the expected lines show it as
// 0x001000.
constexpr uint32_t kContainer = 0x1000;
constexpr uint32_t kOrigin = 0x00401000;
// Only a nonzero number to print and to tell a present argument from a null one. The bytes
// themselves travel in TraceCall::data, and no block is stored under this address.
constexpr uint32_t kData = 0x0012ff00;

// Global blocks by handle; counts locks so that every lock is seen released.
class FakeMemory : public TraceMemory {
public:
    // One map serves both Lock, by handle, and At, by address, so a test must keep the keys of its
    // handles and its addresses apart. The spans handed out point into these vectors, so a block
    // may not be replaced while one is in use.
    std::map<uint32_t, std::vector<uint8_t>> blocks;
    // Goes up only when Lock returns bytes. An Unlock after an empty Lock would leave it at -1, a
    // forgotten Unlock at 1, and After() rejects both.
    int locked = 0;

    // An unknown handle and an empty block both give an empty span and take no lock, so the caller
    // must not unlock after either.
    std::span<const uint8_t> Lock(uint32_t handle) override {
        auto it = blocks.find(handle);
        if (it == blocks.end() || it->second.empty()) return {};
        ++locked;
        return it->second;
    }
    void Unlock(uint32_t) override { --locked; }
    // Matches only the exact start of a stored block, not an address inside it. A block that is
    // too short gives nothing instead of a shortened span: 16 stored bytes answer a request for
    // 16, while one for 20 comes back empty.
    std::span<const uint8_t> At(uint32_t address, size_t size) override {
        auto it = blocks.find(address);
        if (it == blocks.end() || it->second.size() < size) return {};
        return {it->second.data(), size};
    }
};

// GoogleTest builds a new fixture object for each test, so every test starts with no blocks and no
// locks. Within one test the blocks stay until they are overwritten.
class TraceFormat : public ::testing::Test {
protected:
    // The lines after a call of dat/msg with `data` as its data argument.
    Lines After(uint16_t dat, uint16_t msg, const std::vector<uint8_t>& data, uint16_t rc = TWRC_SUCCESS,
                uint32_t group = DG_CONTROL) {
        TraceCall call;
        call.origin = kOrigin;
        call.group = group;
        call.dat = dat;
        call.msg = msg;
        // An empty vector stands for a null data argument: the address is 0, the size is 0, and
        // TraceDataSize is not asked.
        call.dataAddress = data.empty() ? 0 : kData;
        // For structures with a count, such as a palette, the size is worked out from the bytes
        // themselves. A fixture must therefore hold at least its count field before this call.
        const size_t size = data.empty() ? 0 : TraceDataSize(dat, data.data());
        // An EXPECT and not an ASSERT, because GoogleTest's ASSERT macros return without a value
        // and this method returns lines.
        EXPECT_LE(size, data.size()) << "the fixture is shorter than the trace reads";
        // The smaller size keeps the span inside the vector even when the expectation above has
        // failed and the test runs on.
        call.data = {data.data(), std::min(size, data.size())};
        Lines lines = TraceAfterLines(call, rc, memory);
        // Checked after every call, so each test that goes through After() also proves that locks
        // and unlocks balance, including the tests with cut or unusable containers.
        EXPECT_EQ(0, memory.locked);
        return lines;
    }
    Lines Capability(uint16_t cap, uint16_t conType, const std::vector<uint8_t>& container,
                     uint16_t msg = MSG_GET) {
        // Replaces the block of an earlier call in the same test, so loops over many containers
        // can share the one handle.
        memory.blocks[kContainer] = container;
        // Eight bytes without padding: capability, container type, then the 32-bit handle. The
        // container itself is reached only through that handle.
        return After(DAT_CAPABILITY, msg, Bytes().u16(cap).u16(conType).u32(kContainer).get());
    }

    FakeMemory memory;
};

TEST_F(TraceFormat, OneValueOfAPixelTypeNamesItsConstant) {
    // The item type says only that 2 is an unsigned number. The name TWPT_RGB comes from the
    // capability, which selects the table of value names.
    EXPECT_EQ((Lines{"  Capability: ICAP_PIXELTYPE, ConType: TWON_ONEVALUE, hContainer: 0x001000",
                     "  ItemType: TWTY_UINT16, Value: TWPT_RGB (2)", "  Return Code: TWRC_SUCCESS"}),
              Capability(ICAP_PIXELTYPE, TWON_ONEVALUE, twaintest::OneValue(TWTY_UINT16, 2)));
}

// The raw 32 bits are cut to the item type before printing: 0xFFFB as INT16 is 65531 - 65536 = -5,
// and 0x80 as INT8 is -128. In a FIX32 the low half is the whole part and the high half counts
// 65536ths, so 0x800000C8 is 200 + 32768/65536 = 200.500. Names are looked up after the sign is
// applied, which is how 0xFFFF finds TWJQ_HIGH at -1; a value without a name, such as 77 for the
// units, stays a plain number.
TEST_F(TraceFormat, ValuesPrintByItemType) {
    const struct {
        uint16_t cap;
        std::vector<uint8_t> container;
        std::string line;
    } cases[] = {
        {CAP_FEEDERENABLED, twaintest::OneValue(TWTY_BOOL, 1), "  ItemType: TWTY_BOOL, Value: TRUE"},
        {CAP_DUPLEXENABLED, twaintest::OneValue(TWTY_BOOL, 0), "  ItemType: TWTY_BOOL, Value: FALSE"},
        {ICAP_BRIGHTNESS, twaintest::OneValue(TWTY_INT16, 0xFFFB), "  ItemType: TWTY_INT16, Value: -5"},
        {ICAP_BRIGHTNESS, twaintest::OneValue(TWTY_INT8, 0x80), "  ItemType: TWTY_INT8, Value: -128"},
        {CAP_XFERCOUNT, twaintest::OneValue(TWTY_INT32, 0xFFFFFFFF), "  ItemType: TWTY_INT32, Value: -1"},
        {ICAP_THRESHOLD, twaintest::OneValue(TWTY_UINT32, 4000000000u), "  ItemType: TWTY_UINT32, Value: 4000000000"},
        {ICAP_XRESOLUTION, twaintest::OneValue(TWTY_FIX32, 0x800000C8), "  ItemType: TWTY_FIX32, Value: 200.500"},
        {ICAP_UNITS, twaintest::OneValue(TWTY_UINT16, 0), "  ItemType: TWTY_UINT16, Value: TWUN_INCHES (0)"},
        {ICAP_UNITS, twaintest::OneValue(TWTY_UINT16, 77), "  ItemType: TWTY_UINT16, Value: 77"},
        {ICAP_JPEGQUALITY, twaintest::OneValue(TWTY_INT16, 0xFFFF), "  ItemType: TWTY_INT16, Value: TWJQ_HIGH (-1)"},
        {CAP_AUTHOR, Bytes().u16(TWTY_STR128).text("Norvi", 130).get(), "  ItemType: TWTY_STR128, Value: \"Norvi\""},
        // An unterminated text stops at its field's end.
        {CAP_CAPTION, Bytes().u16(TWTY_STR32).text(std::string(40, 'x'), 40).get(),
         "  ItemType: TWTY_STR32, Value: \"" + std::string(34, 'x') + "\""},
        {CAP_AUTHOR, Bytes().u16(TWTY_UNI512).u16('a').u16('b').raw(std::vector<uint8_t>(1020, 0).data(), 1020).get(),
         "  ItemType: TWTY_UNI512, Value: L\"ab\""},
        {ICAP_FRAMES, Bytes().u16(TWTY_FRAME).fix32(0, 0).fix32(1, 0x4000).fix32(8, 0x8000).fix32(11, 0).get(),
         "  ItemType: TWTY_FRAME, Value: (0.000, 1.250)-(8.500, 11.000)"},
        // An item type without a layout prints its 32 bits and a hexadecimal type.
        {ICAP_PIXELTYPE, twaintest::OneValue(TWTY_HANDLE, 1234), "  ItemType: 0x0f, Value: 1234"},
        // A text that the block does not hold is not read.
        {CAP_AUTHOR, Bytes().u16(TWTY_STR255).text("cut", 10).get(), "  ItemType: TWTY_STR255, Value: ?"},
    };
    for (const auto& c : cases) {
        Lines lines = Capability(c.cap, TWON_ONEVALUE, c.container);
        // The three lines are capability, value and return code. The ASSERT stops the test before
        // lines[1] is read from a shorter list, and the row's expected text tells which case it
        // was.
        ASSERT_EQ(3u, lines.size()) << c.line;
        EXPECT_EQ(c.line, lines[1]);
    }
}

TEST_F(TraceFormat, QuerySupportPrintsFlags) {
    // 0x0B is 1 + 2 + 8, so the bit 4 for TWQC_GETDEFAULT is missing from the names. The message
    // makes the difference here: the same item type under MSG_GET prints as a signed number.
    Lines lines = Capability(CAP_DUPLEXENABLED, TWON_ONEVALUE, twaintest::OneValue(TWTY_INT32, 0x0B), MSG_QUERYSUPPORT);
    EXPECT_EQ("  ItemType: TWTY_INT32, Value: TWQC_GET | TWQC_SET | TWQC_GETCURRENT", lines[1]);
}

// In a list, an item prints its name with the decimal value: 0x1121 is 4385 and 0x80F9 is 33017.
// The id 0x7777 has no name and shows only 30583, although the capability line of a call writes
// such an id in hexadecimal.
TEST_F(TraceFormat, RangeArrayAndEnumeration) {
    // The block holds minimum, maximum, step, default and current value in this order, each as a
    // FIX32 after the 16-bit item type. The last pair, 200 and 0x8000, gives 200.500.
    EXPECT_EQ((Lines{"  Capability: ICAP_XRESOLUTION, ConType: TWON_RANGE, hContainer: 0x001000",
                     "  ItemType: TWTY_FIX32", "  MinValue: 50.000, MaxValue: 600.000, StepSize: 1.000",
                     "  DefaultValue: 300.000, CurrentValue: 200.500", "  Return Code: TWRC_SUCCESS"}),
              Capability(ICAP_XRESOLUTION, TWON_RANGE,
                         Bytes().u16(TWTY_FIX32).fix32(50, 0).fix32(600, 0).fix32(1, 0).fix32(300, 0).fix32(200, 0x8000).get()));

    // The helper takes the current index before the default index, here 2 and 0. The items stay in
    // block order, and neither index moves or marks one of them.
    EXPECT_EQ((Lines{"  Capability: ICAP_XFERMECH, ConType: TWON_ENUMERATION, hContainer: 0x001000",
                     "  ItemType: TWTY_UINT16, NumItems: 3, CurrentIndex: 2, DefaultIndex: 0",
                     "  ItemList0: TWSX_NATIVE (0)", "  ItemList1: TWSX_FILE (1)", "  ItemList2: TWSX_MEMORY (2)",
                     "  Return Code: TWRC_SUCCESS"}),
              Capability(ICAP_XFERMECH, TWON_ENUMERATION, twaintest::Enum16(TWTY_UINT16, 2, 0, {0, 1, 2})));

    // The supported capabilities print as capability names, custom ones too.
    EXPECT_EQ((Lines{"  Capability: CAP_SUPPORTEDCAPS, ConType: TWON_ARRAY, hContainer: 0x001000",
                     "  ItemType: TWTY_UINT16, NumItems: 4", "  ItemList0: ICAP_ROTATION (4385)",
                     "  ItemList1: CCAP_ORV_ORIENTATION (33017)", "  ItemList2: CAP_CUSTOMBASE (32768)",
                     "  ItemList3: 30583", "  Return Code: TWRC_SUCCESS"}),
              Capability(CAP_SUPPORTEDCAPS, TWON_ARRAY, twaintest::Array16(TWTY_UINT16, 4, {0x1121, 0x80F9, 0x8000, 0x7777})));
}

TEST_F(TraceFormat, CustomAndUnknownCapabilitiesAndContainers) {
    const struct {
        uint16_t cap;
        uint16_t conType;
        const char* line;
    } cases[] = {
        {0x80F9, TWON_ONEVALUE, "  Capability: CCAP_ORV_ORIENTATION, ConType: TWON_ONEVALUE, hContainer: 0x001000"},
        {0x8000, TWON_ONEVALUE, "  Capability: CAP_CUSTOMBASE, ConType: TWON_ONEVALUE, hContainer: 0x001000"},
        {0x8062, TWON_ONEVALUE, "  Capability: CCAP_ORV_DOCUMENT_PLACE, ConType: TWON_ONEVALUE, hContainer: 0x001000"},
        {0x7777, 9, "  Capability: 0x7777, ConType: 0x09, hContainer: 0x001000"},
    };
    for (const auto& c : cases) {
        // Every row gets the same well-formed one-value block, so the row with container type 9
        // shows that the type decides how a block is read, not its contents.
        Lines lines = Capability(c.cap, c.conType, twaintest::OneValue(TWTY_INT32, 1));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(c.line, lines[0]);
        // A one-value adds its value line between the capability and the return code. Container
        // type 9 has no known layout, so nothing is printed from its block.
        EXPECT_EQ(c.conType == TWON_ONEVALUE ? 3u : 2u, lines.size()) << c.line;
    }
}

// Fault: the trace walked an application's container by its NumItems and read
// past the block. Only the items inside the block are printed now.
TEST_F(TraceFormat, ContainersAreReadWithinTheirBlock) {
    // The array header takes 2 + 4 bytes and the three items another 6, so 6 / 2 = 3 items can be
    // printed. NumItems still shows the claimed 100000, which lets a reader of the trace see the
    // mismatch.
    Lines lines = Capability(ICAP_XFERMECH, TWON_ARRAY, twaintest::Array16(TWTY_UINT16, 100000, {0, 1, 2}));
    EXPECT_EQ((Lines{"  Capability: ICAP_XFERMECH, ConType: TWON_ARRAY, hContainer: 0x001000",
                     "  ItemType: TWTY_UINT16, NumItems: 100000", "  ItemList0: TWSX_NATIVE (0)",
                     "  ItemList1: TWSX_FILE (1)", "  ItemList2: TWSX_MEMORY (2)", "  Return Code: TWRC_SUCCESS"}),
              lines);

    // An enumeration whose header is cut prints no list at all.
    lines = Capability(ICAP_XFERMECH, TWON_ENUMERATION, Bytes().u16(TWTY_UINT16).u32(2).u16(0).get());
    // The fixture has 8 bytes where the header needs 2 + 4 + 4 + 4 = 14. Not even the item type is
    // printed, although its two bytes are present; only the capability and the return code remain.
    EXPECT_EQ(2u, lines.size());
    // So does a container of an item type without a layout, and a range cut short.
    lines = Capability(ICAP_XFERMECH, TWON_ARRAY, twaintest::Array16(200, 2, {0, 0}));
    // Item type 200 is 0xc8. The header of an array does not depend on the item type and is still
    // printed, but without an item size there is no way to step through the items.
    EXPECT_EQ((Lines{"  Capability: ICAP_XFERMECH, ConType: TWON_ARRAY, hContainer: 0x001000",
                     "  ItemType: 0xc8, NumItems: 2", "  Return Code: TWRC_SUCCESS"}),
              lines);
    lines = Capability(ICAP_XRESOLUTION, TWON_RANGE, Bytes().u16(TWTY_FIX32).fix32(1, 0).get());
    // A FIX32 range needs 2 + 5 * 4 = 22 bytes and this block has 6. It is dropped as a whole
    // instead of printing the minimum alone.
    EXPECT_EQ(2u, lines.size());
}

TEST_F(TraceFormat, NoContainerOrAnUnusableHandleGivesTheCapabilityLineOnly) {
    // A zero handle prints as eight zeros without a prefix, while others get 0x and at least six
    // digits, the same result as printf's %#08x. The other 32-bit hexadecimal fields in these
    // tests follow that form.
    EXPECT_EQ((Lines{"  Capability: ICAP_XFERMECH, ConType: TWON_ONEVALUE, hContainer: 00000000",
                     "  Return Code: TWRC_FAILURE"}),
              After(DAT_CAPABILITY, MSG_GET, Bytes().u16(ICAP_XFERMECH).u16(TWON_ONEVALUE).u32(0).get(), TWRC_FAILURE));
    // The call reports success and the handle is not zero, but no block is stored for it. Lock
    // returns an empty span, and the handle is still printed.
    EXPECT_EQ((Lines{"  Capability: ICAP_XFERMECH, ConType: TWON_ONEVALUE, hContainer: 0x00dead",
                     "  Return Code: TWRC_SUCCESS"}),
              After(DAT_CAPABILITY, MSG_GET, Bytes().u16(ICAP_XFERMECH).u16(TWON_ONEVALUE).u32(0xdead).get()));
}

// Fault: a null data argument was dereferenced. Only the return code is printed.
TEST_F(TraceFormat, NullDataPrintsOnlyTheReturnCode) {
    // The list mixes structures of fixed size with the palette and the extended image information,
    // whose size depends on a count that cannot be read from a null argument.
    for (uint16_t dat : {DAT_CAPABILITY, DAT_IDENTITY, DAT_IMAGEINFO, DAT_IMAGEMEMXFER, DAT_PALETTE8, DAT_EXTIMAGEINFO,
                         DAT_USERINTERFACE}) {
        EXPECT_EQ((Lines{"  Return Code: TWRC_FAILURE"}), After(dat, MSG_GET, {}, TWRC_FAILURE)) << dat;
    }
    // After() skips TraceDataSize for an empty fixture, so its own handling of null needs these
    // direct calls.
    EXPECT_EQ(0u, TraceDataSize(DAT_PALETTE8, nullptr));
    EXPECT_EQ(0u, TraceDataSize(DAT_EXTIMAGEINFO, nullptr));
}

TEST_F(TraceFormat, IdentityLines) {
    // The fields follow the structure's order: id, version with language, country and text,
    // protocol, groups, then the three names. The trace prints them in another order, with the
    // version after the names, so the expected lines do not run parallel to the fixture.
    Bytes id;
    id.u32(0x12).u16(1).u16(2).u16(TWLG_USA).u16(TWCY_USA).text("1.2 build 7", 34);
    id.u16(2).u16(1).u32(DG_CONTROL | DG_IMAGE | DF_DS2);
    id.text("Norvi Electronics", 34).text("PLT470", 34).text(std::string(34, 'N'), 34);  // name fills its field
    // DF_DS2 has no name among the groups, so its bit is left over after the two known ones and is
    // appended as 0x40000000. ProductName fills all 34 bytes without a terminator and must stop at
    // the end of its field.
    EXPECT_EQ((Lines{"  Id: 0x000012, ProtocolMajor: 2, ProtocolMinor: 1, SupportedGroups: DG_CONTROL | DG_IMAGE | 0x40000000",
                     "  Manufacturer: \"Norvi Electronics\"", "  ProductFamily: \"PLT470\"",
                     "  ProductName: \"" + std::string(34, 'N') + "\"",
                     "  Version: 1.2, Language: TWLG_ENGLISH_USA, Country: TWCY_USA, \"1.2 build 7\"",
                     "  Return Code: TWRC_SUCCESS"}),
              After(DAT_IDENTITY, MSG_GET, id.get()));

    Bytes unknown = id;
    // The path is a 256-byte field directly after the complete identity, which is why the identity
    // bytes can be reused as they are.
    unknown.text("C:\\Windows\\twain_32\\Norvi\\PLT470.ds", 256);
    Lines lines = After(DAT_TWUNKIDENTITY, MSG_GET, unknown.get());
    // Five identity lines, the path and the return code. The path therefore has index 5.
    ASSERT_EQ(7u, lines.size());
    EXPECT_EQ("  dsPath: C:\\Windows\\twain_32\\Norvi\\PLT470.ds", lines[5]);
}

TEST_F(TraceFormat, TransferStructures) {
    // The fixtures are packed without padding, so a 32-bit field may directly follow a 16-bit one,
    // as in the memory transfer. BitsPerSample has eight slots, three given here and five in the
    // 10 zero bytes, and SamplesPerPixel limits the output to 8-8-8. A pending count of 0xFFFF is
    // signed and prints as -1. DAT_XFERGROUP shows that a type may add no line at all.
    const struct {
        uint16_t dat;
        std::vector<uint8_t> data;
        Lines lines;
    } cases[] = {
        {DAT_PENDINGXFERS, Bytes().u16(0xFFFF).u32(0).get(), {"  Count: -1, EOJ: 0"}},
        {DAT_SETUPMEMXFER, Bytes().u32(64).u32(65536).u32(32768).get(),
         {"  MinBufSize: 64, MaxBufSize: 65536, Preferred:32768"}},
        {DAT_SETUPFILEXFER, Bytes().text("C:\\scan\\page.tif", 256).u16(TWFF_TIFF).u16(0).get(),
         {"  FileName: C:\\scan\\page.tif", "  Format: TWFF_TIFF  VRefNum: 0"}},
        {DAT_IMAGEINFO,
         Bytes().fix32(200, 0).fix32(200, 0x8000).u32(1700).u32(237).u16(3).u16(8).u16(8).u16(8).raw("\0\0\0\0\0\0\0\0\0\0", 10)
             .u16(24).u16(0).u16(TWPT_RGB).u16(TWCP_NONE).get(),
         {"  XResolution: 200.000, YResolution:200.500, ImageWidth: 1700, ImageLength: 237",
          "  SamplesPerPixel: 3, BitsPerSample: 8-8-8"}},
        {DAT_IMAGEMEMXFER, Bytes().u16(0).u32(5100).u32(1700).u32(100).u32(0).u32(100).u32(510000).u32(0x11)
             .u32(524288).u32(0x00340000).get(),
         {"  Flags: 0x11, MemoryLength: 524288, TheMem: 0x340000", "  Compression: 0, BytesPerRow: 5100, Columns: 1700, Rows: 100",
          "  XOffset: 0, YOffset: 100, BytesWritten: 510000"}},
        {DAT_IMAGENATIVEXFER, Bytes().u32(0x2a0004).get(), {"  hDIB: 0x2a0004"}},
        {DAT_IMAGELAYOUT, Bytes().fix32(0, 0).fix32(0, 0).fix32(8, 0x8000).fix32(11, 0).u32(1).u32(2).u32(3).get(),
         {"  Frame: (0.000, 0.000)-(8.500, 11.000), DocumentNumber: 1, PageNumber: 2, FrameNumber: 3"}},
        {DAT_USERINTERFACE, Bytes().u16(1).u16(0).u32(0x10092).get(),
         {"  ShowUI: TRUE, ModalUI: FALSE, hParent: 0x010092", "->ShowUI: TRUE, ModalUI: FALSE, hParent: 0x010092"}},
        {DAT_STATUS, Bytes().u16(TWCC_SEQERROR).u16(0).get(), {"  Condition Code: TWCC_SEQERROR"}},
        {DAT_PARENT, Bytes().u32(0x10092).get(), {"  Handle: 0x010092"}},
        {DAT_CUSTOMDSDATA, Bytes().u32(12).u32(0x5000).get(), {"  InfoLength: 12"}},
        {DAT_JPEGCOMPRESSION, Bytes().u16(TWPT_RGB).u32(0x10001).u16(3).u16(0).raw(std::vector<uint8_t>(112, 0).data(), 112).get(),
         {"  ColorSpace: 2, SubSampling:0x010001, NumComponents: 3, RestartFrequency: 0"}},
        {DAT_GRAYRESPONSE, Bytes().u8(0).u8(10).u8(20).u8(30).get(),
         {"  Response[0]: Index: 0, Channel1: 10, Channel2: 20, Channel3: 30"}},
        {DAT_AUDIOINFO, Bytes().text("beep", 256).u32(0).get(), {"  Name: beep"}},
        {DAT_ORV_CUSTOM1, Bytes().u32(0x120).u32(1).u32(0xFFFFFFFF).u32(0).get(),
         {"  iMessage: 0x120, lParam1: 0x000001, lParam2: 0xffffffff", "  lRetval: 00000000"}},
        {DAT_ORV_CUSTOM2, Bytes().u32(0xFFFFEE5C).get(), {"  lPixelError: 0xffffee5c"}},
        {DAT_XFERGROUP, Bytes().u32(DG_IMAGE).get(), {}},  // no structure printed
    };
    for (const auto& c : cases) {
        Lines want = c.lines;
        // The return code closes every trace, so the rows list only the lines of their structure
        // and it is added here.
        want.push_back("  Return Code: TWRC_XFERDONE");
        // All rows run under DG_IMAGE, also control data such as DAT_STATUS, so the expected lines
        // follow from the data type and not from the group.
        EXPECT_EQ(want, After(c.dat, MSG_GET, c.data, TWRC_XFERDONE, DG_IMAGE)) << c.dat;
    }
}

TEST_F(TraceFormat, EventReadsTheApplicationsMessage) {
    // The first field of the event is the address of the window message, here a separate 16-byte
    // block with window, message, wParam and lParam.
    memory.blocks[0x5000] = Bytes().u32(0x10092).u32(0x0111).u32(7).u32(0x20).get();
    EXPECT_EQ((Lines{"  hwnd: 0x010092, message: WM_COMMAND, wParam: 0x000007, lParam: 0x000020",
                     "  TWMessage: MSG_XFERREADY", "  Return Code: TWRC_DSEVENT"}),
              After(DAT_EVENT, MSG_GET, Bytes().u32(0x5000).u16(MSG_XFERREADY).get(), TWRC_DSEVENT));
    // With a null message address the first line is left out, while the TWAIN message, which lies
    // in the event itself, is still printed.
    EXPECT_EQ((Lines{"  TWMessage: MSG_NULL", "  Return Code: TWRC_NOTDSEVENT"}),
              After(DAT_EVENT, MSG_GET, Bytes().u32(0).u16(MSG_NULL).get(), TWRC_NOTDSEVENT));
}

// Fault: NumColors was believed up to any count. At most 256 colours are read.
TEST_F(TraceFormat, PaletteColoursAreBounded) {
    Bytes palette;
    palette.u16(300).u16(1);
    // Each colour takes four bytes: an index and three channels. All 256 are supplied because
    // After() expects the fixture to be as long as TraceDataSize says.
    for (int i = 0; i < 256; ++i) palette.u8(static_cast<uint8_t>(i)).u8(static_cast<uint8_t>(i)).u8(1).u8(2);
    // 4 + 256 * 4 = 1028 bytes, where the claimed 300 colours would ask for 1204.
    EXPECT_EQ(4u + 256u * 4u, TraceDataSize(DAT_PALETTE8, palette.get().data()));
    Lines lines = After(DAT_PALETTE8, MSG_GET, palette.get());
    ASSERT_EQ(1u + 256u + 1u, lines.size());
    EXPECT_EQ("  NumColors: 300, PaletteType: TWPA_GRAY", lines[0]);
    // Colour i stands at line i + 1, after the header. The index byte is not printed, so 255, 255,
    // 1, 2 becomes [255,1,2].
    EXPECT_EQ("  Color[255]=[255,1,2]", lines[256]);

    Bytes two;
    two.u16(2).u16(0).u8(0).u8(1).u8(2).u8(3).u8(1).u8(4).u8(5).u8(6);
    EXPECT_EQ((Lines{"  NumColors: 2, PaletteType: TWPA_RGB", "  Color[0]=[1,2,3]", "  Color[1]=[4,5,6]",
                     "  Return Code: TWRC_SUCCESS"}),
              After(DAT_PALETTE8, MSG_GET, two.get()));
}

// Fault: NumInfos was believed up to any count. At most kMaxTraceInfos entries
// are read, and items behind a handle only within its block.
TEST_F(TraceFormat, ExtendedImageInformation) {
    // Only the four bytes of the count are passed, so the size has to come from the count alone,
    // without looking at any entry.
    EXPECT_EQ(4u + kMaxTraceInfos * 12u, TraceDataSize(DAT_EXTIMAGEINFO, Bytes().u32(0xFFFFFFFF).get().data()));

    memory.blocks[0x6000] = Bytes().text("4711", 256).get();
    // Eight bytes hold 8 / 4 = 2 values, so the entry that claims nine prints Item[0] and Item[1]
    // and then stops.
    memory.blocks[0x7000] = Bytes().u32(0).u32(1).get();  // two TWTY_UINT32, more claimed
    Bytes info;
    info.u32(4);
    // Each entry is 12 bytes: id, item type, count, condition code and a 32-bit item. A single
    // 32-bit value fits in the item itself, while texts and longer lists put a handle there.
    info.u16(0x1203).u16(TWTY_UINT32).u16(1).u16(TWRC_SUCCESS).u32(4);            // bar code type in place
    info.u16(0x1202).u16(TWTY_STR255).u16(1).u16(TWRC_SUCCESS).u32(0x6000);       // text behind a handle
    info.u16(0x1200).u16(TWTY_UINT32).u16(9).u16(TWRC_SUCCESS).u32(0x7000);       // count beyond the block
    // NumItems is 1, but the condition code is not success, so the entry prints its header and no
    // item.
    info.u16(0x1300).u16(TWTY_UINT32).u16(1).u16(TWRC_INFONOTSUPPORTED).u32(0);   // unknown id, not supported
    EXPECT_EQ((Lines{"  NumInfos: 4",
                     "  0) InfoID: TWEI_BARCODETYPE, ItemType: TWTY_UINT32, NumItems: 1, CondCode: TWRC_SUCCESS",
                     "    Item[0]=TWBT_CODE128 (4)",
                     "  1) InfoID: TWEI_BARCODETEXT, ItemType: TWTY_STR255, NumItems: 1, CondCode: TWRC_SUCCESS",
                     "    Item[0]=\"4711\"",
                     "  2) InfoID: TWEI_BARCODEX, ItemType: TWTY_UINT32, NumItems: 9, CondCode: TWRC_SUCCESS",
                     "    Item[0]=0", "    Item[1]=1",
                     "  3) InfoID: 0x1300, ItemType: TWTY_UINT32, NumItems: 1, CondCode: TWRC_INFONOTSUPPORTED",
                     "  Return Code: TWRC_SUCCESS"}),
              After(DAT_EXTIMAGEINFO, MSG_GET, info.get(), TWRC_SUCCESS, DG_IMAGE));
}

TEST_F(TraceFormat, CieColorPrintsBothStagesAndThePoints) {
    // Everything starts at zero and only a few fields far apart are set, so a wrong offset shows
    // up as 0.000 at one of the lines checked below.
    std::vector<uint8_t> cie(sizeof(TW_CIECOLOR), 0);
    TW_CIECOLOR c{};
    c.ColorSpace = TWPT_CIEXYZ;
    c.VersionNumber = 1;
    // 0x3333 is 13107, and 13107 / 65536 is just under 0.2, so the value prints rounded as 2.200.
    c.StageLMN.Decode[2].Gamma = TW_FIX32{2, 0x3333};
    c.BlackInk.Z = TW_FIX32{0, 0x8000};
    std::memcpy(cie.data(), &c, sizeof c);
    Lines lines = After(DAT_CIECOLOR, MSG_GET, cie);
    // One header, two stages of 1 + 3 * 4 + 3 = 16 lines, four points, one sample and the return
    // code make 39 lines. The indexes below depend on this layout.
    ASSERT_EQ(1u + 2u * (1u + 3u * 4u + 3u) + 4u + 1u + 1u, lines.size());
    EXPECT_EQ("  ColorSpace: 8, LowEndian: 0, DeviceDependent: 0, VersionNumber: 1", lines[0]);
    EXPECT_EQ("  StageABC:", lines[1]);
    EXPECT_EQ("  StageLMN:", lines[17]);
    // The stage title is at 17 and each of the three decode entries takes four lines, so the last
    // line of the third is 17 + 3 * 4 = 29.
    EXPECT_EQ("      Gamma: 2.200, SampleCount: 0.000", lines[17 + 12]);
    EXPECT_EQ("  BlackInk: X: 0.000, Y: 0.000, Z: 0.500", lines[36]);
    EXPECT_EQ("  Samples[0]: 0.000", lines[37]);
}

TEST(TraceLines, EntryAndOperationLines) {
    // The entry line writes addresses as eight capital hexadecimal digits without a prefix and the
    // codes as bare numbers. The operation line below uses names and lower-case digits for the
    // same kind of call.
    EXPECT_EQ("DS_Entry [pOrigin = 00401000] [DG = 1] [DAT = 1] [MSG = 1] [pData = 0012FF00]",
              DsEntryLine(kOrigin, DG_CONTROL, DAT_CAPABILITY, MSG_GET, kData));
    TraceCall call;
    call.origin = kOrigin;
    call.group = DG_IMAGE;
    call.dat = DAT_IMAGEMEMXFER;
    call.msg = MSG_GET;
    call.dataAddress = kData;
    EXPECT_EQ("Operation: 0x401000, DG_IMAGE / DAT_IMAGEMEMXFER / MSG_GET, 0x12ff00", TraceBeforeLine(call));
    // The origin is kept from the first call. Codes without a name fall back to hexadecimal
    // without padding to four digits, so 0x0902 becomes 0x902.
    call.group = DG_CONTROL;
    call.dat = 0x8002;
    call.msg = 0x0902;
    call.dataAddress = 0;
    EXPECT_EQ("Operation: 0x401000, DG_CONTROL / 0x8002 / 0x902, 00000000", TraceBeforeLine(call));
}

TEST(TraceLines, OnlyProcessEventGoesUntraced) {
    // Group, data type and message must all match for a call to go untraced. The three calls after
    // it each change just one of them and are traced again.
    EXPECT_FALSE(IsTraced(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT));
    EXPECT_TRUE(IsTraced(DG_CONTROL, DAT_EVENT, MSG_GET));
    EXPECT_TRUE(IsTraced(DG_IMAGE, DAT_EVENT, MSG_PROCESSEVENT));
    EXPECT_TRUE(IsTraced(DG_CONTROL, DAT_USERINTERFACE, MSG_PROCESSEVENT));
}

}  // namespace
