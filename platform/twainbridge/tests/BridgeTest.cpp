// The bridge PLT470.ds.org copied as testdrv.ds.org beside this test, so that
// it drives the kit's test driver (testdrv.pxn, beside it too): a source of
// 64-pixel gradient pages, 40 lines each, two pages a batch, photometric 0
// (white is zero) by default. The test plays the data source manager.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ContainerBytes.h"
#include "DialogDriver.h"
#include "RoadFiles.h"
#include "TestDriver.h"
#include "orv/Twain.h"

namespace {

struct Notice {
    TW_UINT32 from;
    TW_UINT32 to;
    TW_UINT16 dat;
    TW_UINT16 msg;
};
std::vector<Notice> g_notices;

TW_UINT16 ORV_STDCALL ManagerEntry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32, TW_UINT16 dat, TW_UINT16 msg, void*) {
    g_notices.push_back(Notice{origin ? origin->Id : 0, dest ? dest->Id : 0, dat, msg});
    return TWRC_SUCCESS;
}

std::string TestFolder() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path);
    return s.substr(0, s.find_last_of('\\') + 1);
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The test driver's byte `at` of a page (its own formula), as a TWAIN
// transfer hands it over: inverted when the driver's photometric is 0.
uint8_t Gradient(uint32_t at, uint32_t rowBytes, int page, bool invert) {
    const uint8_t b = static_cast<uint8_t>((at % rowBytes) * 4 + page);
    return invert ? static_cast<uint8_t>(~b) : b;
}

class Bridge : public ::testing::Test {
protected:
    void SetUp() override {
        m_log = TestFolder() + "testdrv.calls.log";
        DeleteFileA(m_log.c_str());
        m_module = LoadLibraryA((TestFolder() + "testdrv.ds.org").c_str());
        ASSERT_NE(m_module, nullptr);
        m_entry = reinterpret_cast<DSENTRYPROC>(reinterpret_cast<void*>(GetProcAddress(m_module, "DS_Entry")));
        ASSERT_NE(m_entry, nullptr);
        EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(m_module, MAKEINTRESOURCEA(1))), reinterpret_cast<void*>(m_entry));
        g_notices.clear();
        m_app.Id = 7;
        std::strcpy(m_app.ProductName, "bridge test");
        TW_ENTRYPOINT entry{};
        entry.Size = sizeof entry;
        entry.DSM_Entry = TwAddr(reinterpret_cast<void*>(&ManagerEntry));
        ASSERT_EQ(Call(DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &entry), TWRC_SUCCESS);
    }
    void TearDown() override {
        if (m_module) FreeLibrary(m_module);
    }

    TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) { return m_entry(&m_app, dg, dat, msg, data); }
    TW_UINT16 Condition() {
        TW_STATUS status{};
        Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
        return status.ConditionCode;
    }
    void Open() {
        m_self.Id = 42;
        ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_self), TWRC_SUCCESS) << Condition();
    }
    TW_UINT16 Set(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 item) {
        HGLOBAL block = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
        auto* one = static_cast<TW_ONEVALUE*>(GlobalLock(block));
        one->ItemType = type;
        one->Item = item;
        GlobalUnlock(block);
        TW_CAPABILITY c{cap, TWON_ONEVALUE, TwAddr(block)};
        const TW_UINT16 rc = Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &c);
        GlobalFree(block);
        return rc;
    }
    // MSG_GETCURRENT's one value: its type and item.
    bool Current(TW_UINT16 cap, TW_UINT16* type, TW_UINT32* item) {
        TW_CAPABILITY c{cap, TWON_ONEVALUE, 0};
        if (Call(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &c) != TWRC_SUCCESS || c.ConType != TWON_ONEVALUE)
            return false;
        HGLOBAL block = reinterpret_cast<HGLOBAL>(TwPtr(c.hContainer));
        const auto* one = static_cast<const TW_ONEVALUE*>(GlobalLock(block));
        *type = one->ItemType;
        *item = one->Item;
        GlobalUnlock(block);
        GlobalFree(block);
        return true;
    }
    TW_UINT32 Fix(int whole) {
        TW_FIX32 f{static_cast<TW_INT16>(whole), 0};
        TW_UINT32 item;
        std::memcpy(&item, &f, 4);
        return item;
    }
    // MSG_ENABLEDS without the dialog; true when the source said XFERREADY.
    bool Enable() {
        TW_USERINTERFACE ui{FALSE, FALSE, 0};
        g_notices.clear();
        EXPECT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
        return g_notices.size() == 1 && g_notices[0].msg == MSG_XFERREADY;
    }
    TW_UINT16 EndTransfer(TW_UINT16* count) {
        TW_PENDINGXFERS pending{};
        const TW_UINT16 rc = Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
        *count = pending.Count;
        return rc;
    }
    // Back to state 3 from `state` (6: MSG_RESET, 5: MSG_DISABLEDS, then
    // MSG_CLOSEDS); true when every step succeeded.
    bool CloseFrom(int state) {
        bool ok = true;
        auto step = [&](TW_UINT16 dat, TW_UINT16 msg, void* data, const char* what) {
            const TW_UINT16 rc = Call(DG_CONTROL, dat, msg, data);
            EXPECT_EQ(rc, TWRC_SUCCESS) << what;
            ok = ok && rc == TWRC_SUCCESS;
        };
        TW_PENDINGXFERS pending{};
        TW_USERINTERFACE ui{};
        if (state >= 6) step(DAT_PENDINGXFERS, MSG_RESET, &pending, "MSG_RESET");
        if (state >= 5) step(DAT_USERINTERFACE, MSG_DISABLEDS, &ui, "MSG_DISABLEDS");
        step(DAT_IDENTITY, MSG_CLOSEDS, &m_self, "MSG_CLOSEDS");
        return ok;
    }
    std::vector<uint8_t> Memory(TW_UINT32 bytes, TW_UINT32 flags, std::vector<TW_IMAGEMEMXFER>* strips) {
        std::vector<uint8_t> all, buffer(bytes);
        HGLOBAL block = GlobalAlloc(GHND, bytes);
        for (int guard = 0; guard < 1000; ++guard) {
            TW_IMAGEMEMXFER strip{};
            strip.Memory = TW_MEMORY{flags, bytes, (flags & TWMF_HANDLE) ? TwAddr(block) : TwAddr(buffer.data())};
            const TW_UINT16 rc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
            if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) break;
            strips->push_back(strip);
            const uint8_t* at = (flags & TWMF_HANDLE) ? static_cast<const uint8_t*>(GlobalLock(block)) : buffer.data();
            all.insert(all.end(), at, at + strip.BytesWritten);
            if (flags & TWMF_HANDLE) GlobalUnlock(block);
            if (rc == TWRC_XFERDONE) break;
        }
        GlobalFree(block);
        return all;
    }

    HMODULE m_module = nullptr;
    DSENTRYPROC m_entry = nullptr;
    TW_IDENTITY m_app{};
    TW_IDENTITY m_self{};
    std::string m_log;
};

TEST_F(Bridge, IdentityNamesTheDriverOfItsBaseNameAsATwain2Source) {
    TW_IDENTITY id{};
    id.Id = 9;
    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id), TWRC_SUCCESS);
    EXPECT_STREQ(id.ProductName, "testdrv");
    EXPECT_EQ(id.Id, 9u);
    EXPECT_TRUE(id.SupportedGroups & DF_DS2);
    EXPECT_TRUE(id.SupportedGroups & DG_IMAGE);
    Open();
    EXPECT_STREQ(m_self.ProductName, "testdrv");
    EXPECT_EQ(m_self.Id, 42u);
    // The runtime by bare name, then the driver.
    const std::string log = ReadText(m_log);
    const size_t twpix = log.find("LoadLibrary twpix32.dll loaded"), qd1 = log.find("LoadLibrary qd1.dll loaded"),
                 dflt = log.find("LoadLibrary pixdfltn.dll loaded"), open = log.find("ISIS open testdrv -> 0");
    EXPECT_LT(twpix, qd1) << log;
    EXPECT_LT(qd1, dflt) << log;
    EXPECT_LT(dflt, open) << log;
    EXPECT_NE(open, std::string::npos) << log;
}

// States 3 to 7 are kept strictly: a triplet out of its states is refused
// with TWCC_SEQERROR and leaves the state as it was.
TEST_F(Bridge, TripletsOutOfTheirStatesAreSequenceErrors) {
    TW_CAPABILITY cap{ICAP_PIXELTYPE, TWON_ONEVALUE, 0};
    TW_USERINTERFACE ui{FALSE, FALSE, 0};
    TW_IMAGEINFO info{};
    TW_UINT32 handle = 0;
    TW_PENDINGXFERS pending{};
    TW_IMAGELAYOUT layout{};
    struct Step {
        const char* what;
        int state;  // the state before the call: 3, 4 or 5
        TW_UINT32 dg;
        TW_UINT16 dat, msg;
        void* data;
    };
    const Step steps[] = {
        {"capability before open", 3, DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &cap},
        {"enable before open", 3, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui},
        {"close before open", 3, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_self},
        {"disable in 4", 4, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui},
        {"image information in 4", 4, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info},
        {"native transfer in 4", 4, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle},
        {"end of transfer in 4", 4, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending},
        {"second open", 4, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_self},
        {"capability set in 5", 5, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap},
        {"layout set in 5", 5, DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout},
        {"close in 5", 5, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_self},
        {"enable in 5", 5, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui},
        {"native transfer in 5", 5, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle},
    };
    int state = 3;
    for (const Step& s : steps) {
        if (s.state == 4 && state == 3) {
            Open();
            state = 4;
        }
        if (s.state == 5 && state == 4) {
            ASSERT_EQ(Set(CAP_XFERCOUNT, TWTY_INT16, 1), TWRC_SUCCESS);
            ASSERT_EQ(Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap), TWRC_FAILURE);  // no container
            ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
            // One page taken and ended: back in 5.
            ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
            GlobalFree(reinterpret_cast<HGLOBAL>(TwPtr(handle)));
            TW_UINT16 count = 1;
            ASSERT_EQ(EndTransfer(&count), TWRC_SUCCESS);
            ASSERT_EQ(count, 0);
            state = 5;
        }
        EXPECT_EQ(Call(s.dg, s.dat, s.msg, s.data), TWRC_FAILURE) << s.what;
        EXPECT_EQ(Condition(), TWCC_SEQERROR) << s.what;
    }
    EXPECT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    EXPECT_NE(ReadText(m_log).find("ISIS 0x606"), std::string::npos) << "MSG_DISABLEDS clears the scan-ahead";
    EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_self), TWRC_SUCCESS);
}

// Capabilities reach the driver's tags: what is set comes back on the page.
TEST_F(Bridge, MappedCapabilitiesReachTheDriversTagsAndThePage) {
    Open();
    ASSERT_EQ(Set(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB), TWRC_SUCCESS);
    ASSERT_EQ(Set(ICAP_XRESOLUTION, TWTY_FIX32, Fix(200)), TWRC_SUCCESS);
    ASSERT_EQ(Set(ICAP_YRESOLUTION, TWTY_FIX32, Fix(200)), TWRC_SUCCESS);
    TW_UINT16 type = 0;
    TW_UINT32 item = 0;
    ASSERT_TRUE(Current(ICAP_BITDEPTH, &type, &item));
    EXPECT_EQ(type, TWTY_UINT16);
    EXPECT_EQ(item, 24u);
    ASSERT_TRUE(Current(ICAP_XRESOLUTION, &type, &item));
    EXPECT_EQ(type, TWTY_FIX32);
    EXPECT_EQ(item, Fix(200));
    ASSERT_TRUE(Current(ICAP_UNITS, &type, &item));
    EXPECT_EQ(item, TWUN_INCHES);
    // A frame 0.2 inch wide and 1 inch long at 200 dpi: 40 by 200 pixels (the
    // test driver's pages keep their own length).
    TW_IMAGELAYOUT layout{};
    layout.Frame = TW_FRAME{TwFix32(0), TwFix32(0), TwFix32(0.2), TwFix32(1)};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout), TWRC_SUCCESS);
    // Refused values and capabilities the driver has no tag for.
    EXPECT_EQ(Set(ICAP_PIXELTYPE, TWTY_UINT16, 9), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADVALUE);
    for (TW_UINT16 cap : {CAP_FEEDERENABLED, CAP_DUPLEXENABLED, ICAP_AUTOSIZE, CCAP_ORV_DETECTPAGESIZE, ICAP_BRIGHTNESS}) {
        EXPECT_EQ(Set(cap, TWTY_BOOL, 1), TWRC_FAILURE) << cap;
        EXPECT_EQ(Condition(), TWCC_CAPUNSUPPORTED) << cap;
    }
    ASSERT_TRUE(Enable());
    TW_IMAGEINFO info{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    EXPECT_EQ(info.ImageWidth, 40);
    EXPECT_EQ(info.ImageLength, kTestDefaultLines);
    EXPECT_EQ(info.SamplesPerPixel, 3);
    EXPECT_EQ(info.BitsPerPixel, 24);
    EXPECT_EQ(info.PixelType, TWPT_RGB);
    EXPECT_EQ(info.XResolution.Whole, 200);
    EXPECT_EQ(info.Compression, TWCP_NONE);
    EXPECT_NE(ReadText(m_log).find("frame in pixels 0,0 40x200"), std::string::npos) << ReadText(m_log);
    CloseFrom(6);
}

// A set value is read from the application's container within its block:
// a one value's item or an enumeration's current item; a range, an
// index or count past the items, a cut block and an unknown item type are
// refused with TWCC_BADVALUE and change nothing.
TEST_F(Bridge, SetValuesAreReadWithinTheirBlock) {
    using twaintest::Bytes;
    Open();
    const struct {
        const char* what;
        TW_UINT16 conType;
        std::vector<uint8_t> block;
        TW_UINT32 mech;  // ICAP_XFERMECH after the set; 0: refused
    } cases[] = {
        {"one value", TWON_ONEVALUE, twaintest::OneValue(TWTY_UINT16, TWSX_MEMORY), TWSX_MEMORY},
        {"enumeration's current item", TWON_ENUMERATION,
         twaintest::Enum16(TWTY_UINT16, 1, 2, {TWSX_NATIVE, TWSX_FILE, TWSX_MEMORY}), TWSX_FILE},
        {"enumeration index past its items", TWON_ENUMERATION,
         twaintest::Enum16(TWTY_UINT16, 3, 0, {TWSX_NATIVE, TWSX_FILE, TWSX_MEMORY}), 0},
        {"enumeration count past the block", TWON_ENUMERATION,
         Bytes().u16(TWTY_UINT16).u32(40).u32(1).u32(0).u16(TWSX_FILE).u16(TWSX_MEMORY).get(), 0},
        {"range", TWON_RANGE, Bytes().u16(TWTY_UINT16).u32(0).u32(2).u32(1).u32(0).u32(TWSX_FILE).get(), 0},
        {"array", TWON_ARRAY, twaintest::Array16(TWTY_UINT16, 1, {TWSX_FILE}), 0},
        {"one value cut", TWON_ONEVALUE, Bytes().u16(TWTY_UINT16).u8(TWSX_FILE).get(), 0},
        {"item type 15", TWON_ONEVALUE, twaintest::OneValue(15, TWSX_FILE), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Set(ICAP_XFERMECH, TWTY_UINT16, TWSX_NATIVE), TWRC_SUCCESS);
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, c.block.size());
        ASSERT_NE(block, nullptr);
        std::memcpy(GlobalLock(block), c.block.data(), c.block.size());
        GlobalUnlock(block);
        TW_CAPABILITY cap{ICAP_XFERMECH, c.conType, TwAddr(block)};
        EXPECT_EQ(Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap), c.mech ? TWRC_SUCCESS : TWRC_FAILURE);
        if (!c.mech) {
            EXPECT_EQ(Condition(), TWCC_BADVALUE);
        }
        GlobalFree(block);
        TW_UINT16 type = 0;
        TW_UINT32 item = 0;
        ASSERT_TRUE(Current(ICAP_XFERMECH, &type, &item));
        EXPECT_EQ(item, c.mech ? c.mech : TWSX_NATIVE);
    }
    CloseFrom(4);
}

// The same gray page by the three transfers: equal pixels, inverted from
// the driver's white-is-zero bytes to TWAIN's black-is-zero.
TEST_F(Bridge, NativeFileAndMemoryTransfersGiveThePagesPixels) {
    const uint32_t width = kTestDefaultWidth, lines = kTestDefaultLines;
    std::vector<uint8_t> expected(width * lines);
    for (uint32_t i = 0; i < expected.size(); ++i) expected[i] = Gradient(i, width, 1, true);
    const std::string folder = orvtest::TempFolder("twainbridge-test");
    struct Way {
        const char* name;
        TW_UINT16 mech, format;
    };
    for (const Way& way : {Way{"native", TWSX_NATIVE, 0}, Way{"tiff", TWSX_FILE, TWFF_TIFF},
                           Way{"bmp", TWSX_FILE, TWFF_BMP}, Way{"memory", TWSX_MEMORY, 0}}) {
        SCOPED_TRACE(way.name);
        Open();
        ASSERT_EQ(Set(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS);
        ASSERT_EQ(Set(ICAP_XFERMECH, TWTY_UINT16, way.mech), TWRC_SUCCESS);
        ASSERT_EQ(Set(CAP_XFERCOUNT, TWTY_INT16, 1), TWRC_SUCCESS);
        ASSERT_TRUE(Enable());
        std::vector<uint8_t> rows;
        if (way.mech == TWSX_NATIVE) {
            TW_UINT32 handle = 0;
            ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
            HGLOBAL block = reinterpret_cast<HGLOBAL>(TwPtr(handle));
            const auto* dib = static_cast<const uint8_t*>(GlobalLock(block));
            ASSERT_NE(dib, nullptr);
            ASSERT_GE(GlobalSize(block), 40u + 1024u + width * lines);
            EXPECT_EQ(dib[14], 8);                  // bits
            EXPECT_EQ(dib[40 + 4 * 255], 255);      // the last palette entry is white
            for (uint32_t y = 0; y < lines; ++y) {  // bottom-up
                const uint8_t* row = dib + 40 + 1024 + (lines - 1 - y) * width;
                rows.insert(rows.end(), row, row + width);
            }
            GlobalUnlock(block);
            GlobalFree(block);
        } else if (way.mech == TWSX_FILE) {
            TW_SETUPFILEXFER setup{};
            const std::string path = folder + "page." + way.name;
            DeleteFileA(path.c_str());
            std::strcpy(setup.FileName, path.c_str());
            setup.Format = way.format;
            ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
            ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
            if (way.format == TWFF_TIFF) {
                const orvtest::Tiff tiff = orvtest::ReadTiff(path);
                ASSERT_TRUE(tiff.ok);
                EXPECT_EQ(tiff.Field(256), width);
                EXPECT_EQ(tiff.Field(257), lines);
                EXPECT_EQ(tiff.Field(262), 1u);  // black is zero
                rows.assign(tiff.Strip(), tiff.Strip() + width * lines);
            } else {
                const std::vector<uint8_t> bmp = orvtest::ReadAll(path);
                ASSERT_EQ(bmp.size(), 14u + 40u + 1024u + width * lines);
                EXPECT_EQ(bmp[0], 'B');
                for (uint32_t y = 0; y < lines; ++y) {
                    const uint8_t* row = bmp.data() + 14 + 40 + 1024 + (lines - 1 - y) * width;
                    rows.insert(rows.end(), row, row + width);
                }
            }
            DeleteFileA(path.c_str());
        } else {
            TW_SETUPMEMXFER setup{};
            ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
            EXPECT_LE(setup.MinBufSize, setup.Preferred);
            std::vector<TW_IMAGEMEMXFER> strips;
            rows = Memory(width * 8 + 5, TWMF_APPOWNS | TWMF_POINTER, &strips);  // 8 whole rows a strip
            ASSERT_EQ(strips.size(), 5u);
            for (size_t i = 0; i < strips.size(); ++i) {
                EXPECT_EQ(strips[i].Rows, 8u);
                EXPECT_EQ(strips[i].YOffset, 8u * i);
                EXPECT_EQ(strips[i].BytesPerRow, width);
                EXPECT_EQ(strips[i].Columns, width);
            }
        }
        EXPECT_EQ(rows, expected);
        TW_UINT16 count = 1;
        ASSERT_EQ(EndTransfer(&count), TWRC_SUCCESS);
        EXPECT_EQ(count, 0);
        ASSERT_TRUE(CloseFrom(5));
    }
}

// Memory strips into a handle, a buffer too small for a row, and no buffer.
TEST_F(Bridge, MemoryStripsGoIntoHandlesWithinTheirSizeAndNeedARow) {
    Open();
    ASSERT_EQ(Set(ICAP_XFERMECH, TWTY_UINT16, TWSX_MEMORY), TWRC_SUCCESS);
    ASSERT_TRUE(Enable());  // bilevel: 8 bytes a row
    TW_IMAGEMEMXFER strip{};
    uint8_t small[4];
    strip.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, sizeof small, TwAddr(small)};
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADVALUE);
    strip.Memory = TW_MEMORY{TWMF_APPOWNS, 4096, TwAddr(small)};  // neither pointer nor handle
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip), TWRC_FAILURE);
    // A handle smaller than the length the application claims: its size holds.
    std::vector<TW_IMAGEMEMXFER> strips;
    const std::vector<uint8_t> page = Memory(100, TWMF_APPOWNS | TWMF_HANDLE, &strips);
    ASSERT_EQ(page.size(), 8u * kTestDefaultLines);
    for (uint32_t i = 0; i < page.size(); ++i) ASSERT_EQ(page[i], Gradient(i, 8, 1, true)) << i;
    EXPECT_EQ(strips[0].Rows, 12u);
    TW_UINT16 count = 1;
    EXPECT_EQ(EndTransfer(&count), TWRC_SUCCESS);
}

// An application that frees the source mid-batch, without closing it, does
// not hang its process.
TEST_F(Bridge, FreedMidBatchWithoutClosingDoesNotHang) {
    Open();
    ASSERT_TRUE(Enable());
    TW_IMAGEINFO info{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    FreeLibrary(m_module);
    m_module = nullptr;
    EXPECT_NE(ReadText(m_log).find("freed while open"), std::string::npos);
}

// CAP_XFERCOUNT -1 takes both pages (count -1, then 0); 1 takes one.
TEST_F(Bridge, PendingCountIsMinusOneThenZero) {
    for (int xferCount : {-1, 1}) {
        SCOPED_TRACE(xferCount);
        Open();
        ASSERT_EQ(Set(CAP_XFERCOUNT, TWTY_INT16, static_cast<TW_UINT16>(xferCount)), TWRC_SUCCESS);
        ASSERT_TRUE(Enable());
        std::vector<int> counts;
        for (int page = 1; page <= 3; ++page) {
            TW_UINT32 handle = 0;
            ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
            HGLOBAL block = reinterpret_cast<HGLOBAL>(TwPtr(handle));
            const auto* dib = static_cast<const uint8_t*>(GlobalLock(block));
            // The top row's first bytes, bottom-up in the DIB: this page's gradient.
            EXPECT_EQ(dib[40 + 8 + (kTestDefaultLines - 1) * 8], Gradient(0, 8, page, true));
            GlobalUnlock(block);
            GlobalFree(block);
            TW_UINT16 count = 0;
            ASSERT_EQ(EndTransfer(&count), TWRC_SUCCESS);
            counts.push_back(static_cast<TW_INT16>(count));
            if (count == 0) break;
        }
        EXPECT_EQ(counts, xferCount == -1 ? (std::vector<int>{-1, 0}) : (std::vector<int>{0}));
        ASSERT_TRUE(CloseFrom(5));
    }
}

// MSG_ENDXFER in state 6 skips the page: it counts against CAP_XFERCOUNT,
// and the next transfer is the driver's next page, not the skipped one.
TEST_F(Bridge, EndOfTransferBeforeTheTransferSkipsThePage) {
    for (int xferCount : {1, -1}) {
        SCOPED_TRACE(xferCount);
        Open();
        ASSERT_EQ(Set(CAP_XFERCOUNT, TWTY_INT16, static_cast<TW_UINT16>(xferCount)), TWRC_SUCCESS);
        ASSERT_TRUE(Enable());
        TW_UINT16 count = 7;
        ASSERT_EQ(EndTransfer(&count), TWRC_SUCCESS);
        if (xferCount == 1) {
            EXPECT_EQ(count, 0) << "the one page allowed was skipped";
            ASSERT_TRUE(CloseFrom(5));
            continue;
        }
        EXPECT_EQ(static_cast<TW_INT16>(count), -1);
        TW_UINT32 handle = 0;
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
        HGLOBAL block = reinterpret_cast<HGLOBAL>(TwPtr(handle));
        const auto* dib = static_cast<const uint8_t*>(GlobalLock(block));
        EXPECT_EQ(dib[40 + 8 + (kTestDefaultLines - 1) * 8], Gradient(0, 8, 2, true)) << "the second page";
        GlobalUnlock(block);
        GlobalFree(block);
        ASSERT_EQ(EndTransfer(&count), TWRC_SUCCESS);
        EXPECT_EQ(count, 0);
        ASSERT_TRUE(CloseFrom(5));
    }
}

// A capability container as the source answered it.
struct Answer {
    TW_UINT16 rc = TWRC_FAILURE;
    TW_UINT16 conType = 0, itemType = 0;
    std::vector<TW_UINT32> items;  // each item's first 4 bytes (a FIX32 as Whole, Frac)
    TW_UINT32 current = 0, fallback = 0;  // an enumeration's indexes
};

// Every message of a capability tells the same story: MSG_GET gives what the
// driver allows with the current and default items, MSG_GETDEFAULT the
// driver's default, MSG_RESET goes back to it (as MSG_QUERYSUPPORT offers)
// and answers it. The test driver's choices: resolutions 100, 200 and 300
// (default 200), 1 or 8 bits (default 1), 1 or 3 samples (default 1),
// compression 1, 3 or 7 (default 1).
TEST_F(Bridge, NegotiationAgreesWithTheDriversChoicesAndDefaults) {
    auto ask = [this](TW_UINT16 id, TW_UINT16 msg) {
        Answer a;
        TW_CAPABILITY c{id, TWON_DONTCARE16, 0};
        a.rc = Call(DG_CONTROL, DAT_CAPABILITY, msg, &c);
        if (a.rc != TWRC_SUCCESS || !c.hContainer) return a;
        a.conType = c.ConType;
        HGLOBAL block = reinterpret_cast<HGLOBAL>(TwPtr(c.hContainer));
        const auto* at = static_cast<const uint8_t*>(GlobalLock(block));
        std::memcpy(&a.itemType, at, 2);
        auto item = [&](size_t offset) {
            TW_UINT32 v = 0;
            std::memcpy(&v, at + offset, a.itemType == TWTY_UINT16 || a.itemType == TWTY_BOOL ? 2 : 4);
            return v;
        };
        const size_t step = a.itemType == TWTY_UINT16 || a.itemType == TWTY_BOOL ? 2 : 4;
        if (c.ConType == TWON_ONEVALUE) {
            a.items.push_back(item(2));
        } else if (c.ConType == TWON_ENUMERATION) {
            TW_UINT32 n = 0;
            std::memcpy(&n, at + 2, 4);
            std::memcpy(&a.current, at + 6, 4);
            std::memcpy(&a.fallback, at + 10, 4);
            for (TW_UINT32 i = 0; i < n; ++i) a.items.push_back(item(14 + i * step));
        }
        GlobalUnlock(block);
        GlobalFree(block);
        return a;
    };
    Open();
    ASSERT_EQ(Set(ICAP_XRESOLUTION, TWTY_FIX32, Fix(300)), TWRC_SUCCESS);
    ASSERT_EQ(Set(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB), TWRC_SUCCESS);
    ASSERT_EQ(Set(ICAP_COMPRESSION, TWTY_UINT16, TWCP_JPEG), TWRC_SUCCESS);

    const struct {
        TW_UINT16 cap;
        std::vector<TW_UINT32> allowed;
        TW_UINT32 current, fallback;  // indexes into allowed
    } lists[] = {
        {ICAP_XRESOLUTION, {Fix(100), Fix(200), Fix(300)}, 2, 1},
        {ICAP_PIXELTYPE, {TWPT_BW, TWPT_GRAY, TWPT_RGB}, 2, 0},
        {ICAP_COMPRESSION, {TWCP_NONE, TWCP_JPEG}, 1, 0},
        {ICAP_XFERMECH, {TWSX_NATIVE, TWSX_FILE, TWSX_MEMORY}, 0, 0},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.cap);
        const Answer all = ask(l.cap, MSG_GET);
        ASSERT_EQ(all.rc, TWRC_SUCCESS);
        EXPECT_EQ(all.conType, TWON_ENUMERATION);
        EXPECT_EQ(all.items, l.allowed);
        EXPECT_EQ(all.current, l.current);
        EXPECT_EQ(all.fallback, l.fallback);
        const Answer fallback = ask(l.cap, MSG_GETDEFAULT);
        ASSERT_EQ(fallback.items.size(), 1u);
        EXPECT_EQ(fallback.items[0], l.allowed[l.fallback]);
        const Answer support = ask(l.cap, MSG_QUERYSUPPORT);
        ASSERT_EQ(support.items.size(), 1u);
        EXPECT_EQ(support.items[0] & (TWQC_GET | TWQC_GETDEFAULT | TWQC_RESET),
                  TWQC_GET | TWQC_GETDEFAULT | TWQC_RESET);
        const Answer reset = ask(l.cap, MSG_RESET);
        ASSERT_EQ(reset.rc, TWRC_SUCCESS) << Condition();
        ASSERT_EQ(reset.items.size(), 1u);
        EXPECT_EQ(reset.items[0], l.allowed[l.fallback]);
        const Answer now = ask(l.cap, MSG_GETCURRENT);
        ASSERT_EQ(now.items.size(), 1u);
        EXPECT_EQ(now.items[0], l.allowed[l.fallback]);
    }
    // The pixel type's reset took the bits back too.
    const Answer depth = ask(ICAP_BITDEPTH, MSG_GETCURRENT);
    ASSERT_EQ(depth.items.size(), 1u);
    EXPECT_EQ(depth.items[0], 1u);
    // The one read-only capability offers only reads, and refuses a reset.
    const Answer support = ask(CAP_SUPPORTEDCAPS, MSG_QUERYSUPPORT);
    ASSERT_EQ(support.items.size(), 1u);
    EXPECT_EQ(support.items[0] & (TWQC_SET | TWQC_RESET), 0u);
    EXPECT_EQ(ask(CAP_SUPPORTEDCAPS, MSG_RESET).rc, TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_CAPBADOPERATION);
    CloseFrom(4);
}

// Holds the process's free address space and the heap's large free blocks,
// so that an allocation of a few hundred kilobytes fails until it is
// destroyed (small ones, which the system's own calls need, still succeed).
class MemoryHog {
public:
    MemoryHog() {
        m_reserved.reserve(1 << 14);
        m_blocks.reserve(1 << 12);
        for (SIZE_T size = SIZE_T{1} << 30; size >= 65536; size /= 2) {
            while (m_reserved.size() < m_reserved.capacity()) {
                void* p = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
                if (!p) break;
                m_reserved.push_back(p);
            }
        }
        for (size_t size = size_t{1} << 24; size >= kLargeBlock; size /= 2) {
            while (m_blocks.size() < m_blocks.capacity()) {
                void* p = std::malloc(size);
                if (!p) break;
                m_blocks.push_back(p);
            }
        }
    }
    ~MemoryHog() {
        for (void* p : m_blocks) std::free(p);
        for (void* p : m_reserved) VirtualFree(p, 0, MEM_RELEASE);
    }
    static constexpr size_t kLargeBlock = 128 * 1024;

private:
    std::vector<void*> m_reserved, m_blocks;
};

// No exception leaves DS_Entry: a page that finds no memory for its BMP
// file fails with TWCC_LOWMEMORY and stays for another try.
TEST_F(Bridge, OutOfMemoryIsAConditionCodeNotAnException) {
    Open();
    ASSERT_EQ(Set(ICAP_XFERMECH, TWTY_UINT16, TWSX_FILE), TWRC_SUCCESS);
    ASSERT_EQ(Set(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB), TWRC_SUCCESS);
    ASSERT_EQ(Set(ICAP_XRESOLUTION, TWTY_FIX32, Fix(300)), TWRC_SUCCESS);
    TW_IMAGELAYOUT layout{};  // the test driver's widest page: 4096 pixels
    layout.Frame = TW_FRAME{TwFix32(0), TwFix32(0), TwFix32(4096 / 300.0), TwFix32(1)};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout), TWRC_SUCCESS);
    ASSERT_TRUE(Enable());
    TW_IMAGEINFO info{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);  // the page in hand
    ASSERT_EQ(info.ImageWidth, 4096);
    const size_t pixelBytes = 4096u * 3u * kTestDefaultLines;
    ASSERT_GT(pixelBytes, 2 * MemoryHog::kLargeBlock) << "the BMP needs a block the hog leaves none of";
    const std::string path = orvtest::TempFolder("twainbridge-test") + "hog.bmp";
    DeleteFileA(path.c_str());
    TW_SETUPFILEXFER setup{};
    std::strcpy(setup.FileName, path.c_str());
    setup.Format = TWFF_BMP;
    ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
    TW_UINT16 rc = TWRC_SUCCESS;
    {
        MemoryHog hog;
        rc = Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr);
    }
    EXPECT_EQ(rc, TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_LOWMEMORY);
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE) << "the page stayed";
    EXPECT_EQ(orvtest::ReadAll(path).size(), 14u + 40u + pixelBytes);
    DeleteFileA(path.c_str());
    TW_UINT16 count = 0;
    EXPECT_EQ(EndTransfer(&count), TWRC_SUCCESS);
    CloseFrom(count ? 6 : 5);
}

// JPEG data: JFIF files hold the driver's stream; a TIFF of it is refused.
TEST_F(Bridge, JpegPagesGoToJfifFilesOnly) {
    Open();
    ASSERT_EQ(Set(ICAP_COMPRESSION, TWTY_UINT16, TWCP_JPEG), TWRC_SUCCESS);
    ASSERT_EQ(Set(ICAP_XFERMECH, TWTY_UINT16, TWSX_FILE), TWRC_SUCCESS);
    ASSERT_EQ(Set(CAP_XFERCOUNT, TWTY_INT16, 1), TWRC_SUCCESS);
    ASSERT_TRUE(Enable());
    TW_IMAGEINFO info{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    EXPECT_EQ(info.Compression, TWCP_JPEG);
    const std::string path = orvtest::TempFolder("twainbridge-test") + "page.jpg";
    TW_SETUPFILEXFER setup{};
    std::strcpy(setup.FileName, path.c_str());
    setup.Format = TWFF_TIFF;
    ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADVALUE);
    setup.Format = TWFF_JFIF;
    ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
    EXPECT_EQ(orvtest::ReadAll(path), std::vector<uint8_t>(std::begin(kTestJpegStream), std::end(kTestJpegStream)));
    DeleteFileA(path.c_str());
    TW_UINT16 count = 1;
    EXPECT_EQ(EndTransfer(&count), TWRC_SUCCESS);
    CloseFrom(5);
}

// A native transfer hands JPEG data over decoded into the DIB (the road
// scans a real JPEG page). The kit's stream holds no image: the transfer
// fails with TWCC_OPERATIONERROR and the page, read from the driver once,
// stays in state 6 for another try; MSG_ENDXFER goes on to the next page.
TEST_F(Bridge, NativeTransferOfJpegDataThatDoesNotDecodeFailsAndKeepsThePage) {
    Open();
    ASSERT_EQ(Set(ICAP_COMPRESSION, TWTY_UINT16, TWCP_JPEG), TWRC_SUCCESS);
    ASSERT_TRUE(Enable());  // native transfer, two pages
    TW_IMAGEINFO info{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    EXPECT_EQ(info.Compression, TWCP_NONE) << "a native transfer's DIB is not compressed";
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        TW_UINT32 handle = 0;
        EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_FAILURE);
        EXPECT_EQ(Condition(), TWCC_OPERATIONERROR);
        EXPECT_EQ(handle, 0u);
        EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << "still in state 6";
    }
    const std::string log = ReadText(m_log);
    const size_t read = log.find("ISIS page read -> 0, 10 bytes");
    EXPECT_NE(read, std::string::npos) << log;
    EXPECT_EQ(log.find("ISIS page read", read + 1), std::string::npos) << "the page is read once: " << log;
    const size_t decoded = log.find("JPEG page of 10 bytes decoded -> ");
    ASSERT_NE(decoded, std::string::npos) << log;
    EXPECT_NE(log.compare(decoded + 33, 4, "rows"), 0) << "the library's reason: " << log;
    TW_UINT16 count = 0;
    ASSERT_EQ(EndTransfer(&count), TWRC_SUCCESS);
    EXPECT_EQ(static_cast<TW_INT16>(count), -1);
    CloseFrom(6);
}

// ShowUI: the driver's settings dialog (0x120) first; OK goes on to the
// page, Cancel asks the application to close the source.
TEST_F(Bridge, ShowUiRunsTheDriversDialogFirst) {
    for (int button : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(button == IDOK ? "OK" : "Cancel");
        Open();
        g_notices.clear();
        TW_USERINTERFACE ui{TRUE, TRUE, 0};
        TW_UINT16 rc = TWRC_FAILURE;
        orvtest::DialogDriver driver;
        driver.Drive([&] { rc = Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui); },
                     [&](orvtest::DialogDriver& d) {
                         HWND dialog = d.WaitWindow("Scanner Settings");
                         if (!dialog) return;
                         d.Click(dialog, button);
                         d.WaitGone(dialog);
                     });
        EXPECT_EQ(rc, TWRC_SUCCESS);
        ASSERT_EQ(g_notices.size(), 1u);
        EXPECT_EQ(g_notices[0].msg, button == IDOK ? MSG_XFERREADY : MSG_CLOSEDSREQ);
        EXPECT_EQ(g_notices[0].dat, DAT_NULL);
        EXPECT_EQ(g_notices[0].from, 42u);  // the source's own identity ...
        EXPECT_EQ(g_notices[0].to, 7u);     // ... to the application
        const std::string log = ReadText(m_log);
        EXPECT_LT(log.find("ISIS 0x120"), log.find(button == IDOK ? "to the manager: MSG 0x0101" : "to the manager: MSG 0x0102"));
        ASSERT_TRUE(CloseFrom(button == IDOK ? 6 : 5));
        DeleteFileA(m_log.c_str());
    }
}

}  // namespace
