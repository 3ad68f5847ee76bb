// The call trace as it reaches the log through the logging library: the
// thread name, the trace level, the exact texts, containers read within their
// GlobalSize, no structure for a null argument, nothing for MSG_PROCESSEVENT.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <sstream>

#include "ContainerBytes.h"
#include "InfoLog.h"
#include "ProcessLog.h"
#include "TwainTrace.h"

using namespace orv::twain;

namespace {

// The texts of the lines written since the mark by the thread named "TWAIN" at
// the trace level, without the log's prefix.
std::vector<std::string> TraceTexts(orvtest::ProcessLog& log, size_t mark) {
    std::istringstream in(log.TextSince(mark));
    std::vector<std::string> texts;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t tag = line.find(" TWAIN L1 ");
        if (tag == std::string::npos) continue;
        const size_t text = line.find(": ", tag);
        if (text != std::string::npos) texts.push_back(line.substr(text + 2));
    }
    return texts;
}

HGLOBAL Block(const std::vector<uint8_t>& bytes) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

class TraceLog : public ::testing::Test {
protected:
    void SetUp() override {
        CloseTwainLog();
        OpenTwainLog(GetModuleHandleA(nullptr));
        // The log's file is asked only now: reopening the library may start a new file.
        m_log.emplace();
        m_mark = m_log->Size();
    }
    void TearDown() override { CloseTwainLog(); }

    std::vector<std::string> Texts() { return TraceTexts(*m_log, m_mark); }

    std::optional<orvtest::ProcessLog> m_log;
    size_t m_mark = 0;
    TW_IDENTITY m_origin{};
};

TEST_F(TraceLog, ACapabilityCallIsTracedBeforeAndAfter) {
    HGLOBAL container = Block(twaintest::OneValue(TWTY_UINT16, TWPT_RGB));
    TW_CAPABILITY cap{ICAP_PIXELTYPE, TWON_ONEVALUE, TwAddr(container)};
    TraceDsEntry(&m_origin, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap);
    TraceCallBefore(&m_origin, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap);
    TraceCallAfter(&m_origin, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap, TWRC_SUCCESS);
    char entry[200], operation[200], capability[200];
    snprintf(entry, sizeof entry, "DS_Entry [pOrigin = %08x] [DG = 1] [DAT = 1] [MSG = 1] [pData = %08X]",
             TwAddr(&m_origin), TwAddr(&cap));
    snprintf(operation, sizeof operation, "Operation: %#08x, DG_CONTROL / DAT_CAPABILITY / MSG_GET, %#08x",
             TwAddr(&m_origin), TwAddr(&cap));
    snprintf(capability, sizeof capability, "  Capability: ICAP_PIXELTYPE, ConType: TWON_ONEVALUE, hContainer: %#08x",
             TwAddr(container));
    EXPECT_EQ((std::vector<std::string>{entry, operation, capability, "  ItemType: TWTY_UINT16, Value: TWPT_RGB (2)",
                                        "  Return Code: TWRC_SUCCESS"}),
              Texts());
    GlobalFree(container);
}

// Fault: an application's NumItems was believed and the trace read past the
// container. Only the items inside the global block are printed.
TEST_F(TraceLog, AnApplicationsContainerIsReadWithinItsGlobalSize) {
    // NumItems 40000, three items in the block.
    HGLOBAL container = Block(twaintest::Array16(TWTY_UINT16, 40000, {0, 1, 2}));
    ASSERT_EQ(12u, GlobalSize(container));
    TW_CAPABILITY cap{ICAP_XFERMECH, TWON_ARRAY, TwAddr(container)};
    TraceCallAfter(&m_origin, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap, TWRC_FAILURE);
    const std::vector<std::string> texts = Texts();
    ASSERT_EQ(6u, texts.size());
    EXPECT_EQ("  ItemType: TWTY_UINT16, NumItems: 40000", texts[1]);
    EXPECT_EQ("  ItemList2: TWSX_MEMORY (2)", texts[4]);
    EXPECT_EQ("  Return Code: TWRC_FAILURE", texts[5]);
    // The block is left unlocked.
    EXPECT_EQ(0u, GlobalFlags(container) & GMEM_LOCKCOUNT);
    GlobalFree(container);
}

TEST_F(TraceLog, NullDataAndProcessEvent) {
    TraceCallBefore(&m_origin, DG_CONTROL, DAT_IDENTITY, MSG_GET, nullptr);
    TraceCallAfter(&m_origin, DG_CONTROL, DAT_IDENTITY, MSG_GET, nullptr, TWRC_FAILURE);
    TW_EVENT event{0, MSG_NULL};
    TraceDsEntry(&m_origin, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
    TraceCallBefore(&m_origin, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
    TraceCallAfter(&m_origin, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event, TWRC_NOTDSEVENT);
    const std::vector<std::string> texts = Texts();
    ASSERT_EQ(3u, texts.size());
    EXPECT_EQ(0u, texts[0].find("Operation: "));
    EXPECT_NE(std::string::npos, texts[0].find(" / DAT_IDENTITY / MSG_GET, 00000000"));
    EXPECT_EQ("  Return Code: TWRC_FAILURE", texts[1]);
    EXPECT_EQ(0u, texts[2].find("DS_Entry [pOrigin = "));  // MSG_PROCESSEVENT keeps only this line
    EXPECT_NE(std::string::npos, texts[2].find("[DAT = 2] [MSG = 1537]"));
}

TEST_F(TraceLog, WideTextsPassThroughTheAnsiCodePage) {
    twaintest::Bytes one;
    one.u16(TWTY_UNI512);
    const wchar_t text[] = L"Scan\u00e9";  // e-acute is in the ANSI code page
    for (wchar_t c : std::wstring(text)) one.u16(static_cast<uint16_t>(c));
    std::vector<uint8_t> bytes = one.get();
    bytes.resize(2 + 1024, 0);
    HGLOBAL container = Block(bytes);
    TW_CAPABILITY cap{CAP_AUTHOR, TWON_ONEVALUE, TwAddr(container)};
    TraceCallAfter(&m_origin, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap, TWRC_SUCCESS);
    const std::vector<std::string> texts = Texts();
    ASSERT_EQ(3u, texts.size());
    char ansi[16] = {};
    WideCharToMultiByte(CP_ACP, 0, text, -1, ansi, sizeof ansi, nullptr, nullptr);
    EXPECT_EQ(std::string("  ItemType: TWTY_UNI512, Value: L\"") + ansi + "\"", texts[1]);
    GlobalFree(container);
}

TEST_F(TraceLog, NothingIsWrittenWithoutTheLibrary) {
    CloseTwainLog();
    TW_STATUS status{TWCC_BUMMER, 0};
    TraceDsEntry(&m_origin, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    TraceCallAfter(&m_origin, DG_CONTROL, DAT_STATUS, MSG_GET, &status, TWRC_SUCCESS);
    EXPECT_TRUE(Texts().empty());
}

}  // namespace
