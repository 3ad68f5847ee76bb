// sparrow's scan information proxy over a real pipe, with a scripted client
// at the other end on a thread of this program: the request each getter
// makes, the answers it passes on, negative results, and the string buffers.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AlmanacProxy.h"
#include "PipeProtocol.h"
#include "orv/OrvImage.h"

using namespace orv;
using namespace orv::toolpipe;

namespace {

// Stands in as the log function that CPipeStream asks for and drops the text.
void Quiet(const char*, ...) {}

constexpr int32_t kFailingKey = 66;  // answered with a negative result

// The client end: answers every request until the pipe closes and keeps them.
class ScriptedClient {
public:
    // The pipe is created before the thread starts, so it already exists when SetUp tries to open
    // it.
    explicit ScriptedClient(DWORD id) : m_server(Quiet) {
        EXPECT_EQ(0, m_server.create(id, false));
        m_thread = std::thread([this] { serve(); });
    }
    ~ScriptedClient() {
        // Returns only after serve() has ended, which needs the other end closed; joining while
        // the test still holds its pipe open would wait forever.
        m_thread.join();
    }
    // Filled on the client's thread without a lock. A request is stored before its answer is
    // written, so a test may look here once the getter has returned, and may change `text` between
    // calls.
    std::vector<PipeRequest> requests;
    std::string text = "first";

private:
    void serve() {
        if (m_server.connect() != 0) return;
        for (;;) {
            PipeRequest r;
            if (m_server.read(&r, sizeof r) != 0) return;
            requests.push_back(r);
            const int32_t result = r.key == kFailingKey ? int32_t(E_FAIL) : 0;
            if (r.type == kRequestString) {
                uint8_t answer[kStringAnswerBytes];
                // The whole answer is filled first, so whatever follows the copied text is 'a' and
                // not zero.
                std::memset(answer, 'a', sizeof answer);  // no terminator of its own
                std::memcpy(answer, text.data(), std::min(text.size(), sizeof answer));
                m_server.write(answer, sizeof answer);
            } else {
                // Packs the request into the answer so that a mixed-up field shows: type 3, side
                // 1, flag 1, key 0 gives 3110, and type 13, side 1, flag 0, key 17 gives 13107.
                WriteInt(m_server, 1000 * r.type + 100 * r.side + 10 * r.flag + r.key % 10);
            }
            // The result follows the value even when it is negative. The failing key therefore
            // still sends 13106 for get_value(1, 66), which the proxy has to read and then ignore.
            WriteInt(m_server, result);
        }
    }
    CPipeStream m_server;
    std::thread m_thread;
};

class AlmanacProxy : public ::testing::Test {
protected:
    // A pipe name of its own per test: this program's id and a counter.
    static DWORD NextId() {
        // Static, so the number goes on across tests: process id 100 gives 1601, then 1602. The
        // factor 16 leaves room between the ranges of programs running side by side.
        static DWORD id = GetCurrentProcessId() * 16;
        return ++id;
    }
    void SetUp() override {
        id = NextId();
        client = std::make_unique<ScriptedClient>(id);
        pipe = new CPipeStream(Quiet);
        // Tries up to 50 times with 20 ms between, about one second, before the assertion gives
        // up.
        for (int i = 0; i < 50 && pipe->open(id) != 0; ++i) Sleep(20);
        ASSERT_TRUE(pipe->is_open());
        // The proxy is handed the address of the fixture's pointer, not the stream itself.
        proxy = new CAlmanacBetweenClientAndSparrow(&pipe);
    }
    void TearDown() override {
        // Zero proves that this was the last reference, so a test must release every interface it
        // obtained.
        EXPECT_EQ(0u, proxy->Release());
        delete pipe;  // the client's thread sees the pipe close
        pipe = nullptr;
        // Must come after the delete above, because the client's destructor joins a thread that
        // ends only when its read fails.
        client.reset();
    }
    DWORD id = 0;
    std::unique_ptr<ScriptedClient> client;
    CPipeStream* pipe = nullptr;
    CAlmanacBetweenClientAndSparrow* proxy = nullptr;
};

TEST_F(AlmanacProxy, EachGetterSendsItsRequestAndReturnsTheAnswer) {
    struct Case {
        const char* what;
        int32_t (*call)(IOrvAlmanac*);
        // The expected request as type, side, flag and key. The second argument of get_left and of
        // get_length travels in the flag field.
        PipeRequest sent;
    } cases[] = {
        {"get_unit", [](IOrvAlmanac* a) { return a->get_unit(); }, {12, 0, 0, 0}},
        {"get_left(1, TRUE)", [](IOrvAlmanac* a) { return a->get_left(1, TRUE); }, {3, 1, 1, 0}},
        {"get_left(1, FALSE)", [](IOrvAlmanac* a) { return a->get_left(1, FALSE); }, {3, 1, 0, 0}},
        {"get_length(0, 2)", [](IOrvAlmanac* a) { return a->get_length(0, 2); }, {6, 0, 2, 0}},
        {"get_xres(1)", [](IOrvAlmanac* a) { return a->get_xres(1); }, {1, 1, 0, 0}},
        {"get_contrast(0)", [](IOrvAlmanac* a) { return a->get_contrast(0); }, {11, 0, 0, 0}},
        {"get_value(1, 17)", [](IOrvAlmanac* a) { return a->get_value(1, 17); }, {13, 1, 0, 17}},
    };
    for (const Case& c : cases) {
        const size_t before = client->requests.size();
        const int32_t value = c.call(proxy);
        // Asserted rather than expected, since back() below needs a request to be there; it also
        // catches a getter that sends more than one.
        ASSERT_EQ(before + 1, client->requests.size()) << c.what;
        const PipeRequest& r = client->requests.back();
        EXPECT_EQ(c.sent.type, r.type) << c.what;
        EXPECT_EQ(c.sent.side, r.side) << c.what;
        EXPECT_EQ(c.sent.flag, r.flag) << c.what;
        EXPECT_EQ(c.sent.key, r.key) << c.what;
        EXPECT_EQ(1000 * c.sent.type + 100 * c.sent.side + 10 * c.sent.flag + c.sent.key % 10, value) << c.what;
    }
    EXPECT_EQ(0, proxy->get_value(1, kFailingKey)) << "a negative result gives 0, whatever the value";
    EXPECT_EQ(nullptr, proxy->get_string(1, kFailingKey));
    // Counted again here because the two failing calls above sent requests too.
    const size_t before = client->requests.size();
    EXPECT_EQ(0, proxy->Init(nullptr));
    EXPECT_EQ(0, proxy->Uninit());
    proxy->select_window(2);
    EXPECT_EQ(before, client->requests.size()) << "Init, Uninit and select_window send nothing";
}

TEST_F(AlmanacProxy, StringsKeepABufferPerKeyWithATerminatorAfterIt) {
    client->text = "";
    const uint8_t* one = proxy->get_string(1, 1);
    ASSERT_NE(nullptr, one);
    // The answer itself holds no zero byte, so strlen stops at 256 only if the proxy has put a
    // terminator after it.
    EXPECT_EQ(256u, strlen(reinterpret_cast<const char*>(one))) << "256 characters and still a terminator";
    client->text = "second";
    const uint8_t* two = proxy->get_string(1, 2);
    ASSERT_NE(nullptr, two);
    EXPECT_NE(one, two);
    client->text = "again";
    // Side 0 instead of 1 with the same key: the buffer is chosen by key alone, so `one` now shows
    // the new text.
    const uint8_t* again = proxy->get_string(0, 1);
    EXPECT_EQ(one, again) << "the same key keeps its buffer";
    // Compares just the five characters, as the client's filler follows them.
    EXPECT_EQ(0, std::memcmp(again, "again", 5));
    // Checked after key 1 was written again, to show that this left key 2's buffer alone.
    EXPECT_EQ(0, std::memcmp(two, "second", 6));
    const PipeRequest& r = client->requests.back();
    EXPECT_EQ(14, r.type);
    EXPECT_EQ(0, r.side);
    EXPECT_EQ(1, r.key);
}

TEST_F(AlmanacProxy, AnswersItsOwnInterfaceOnly) {
    IOrvAlmanac* same = nullptr;
    ASSERT_EQ(S_OK, proxy->QueryInterface(IID_IOrvAlmanac, reinterpret_cast<void**>(&same)));
    EXPECT_EQ(static_cast<IOrvAlmanac*>(proxy), same);
    // Gives back the reference from QueryInterface; otherwise the count checked in TearDown would
    // not reach 0.
    same->Release();
    IUnknown* unknown = nullptr;
    ASSERT_EQ(S_OK, proxy->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)));
    unknown->Release();
    // Starts as a non-null value so that the check below proves the refusal itself set it to null.
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, proxy->QueryInterface(IID_IOrvImage, &other));
    EXPECT_EQ(nullptr, other);
    EXPECT_EQ(E_POINTER, proxy->QueryInterface(IID_IOrvAlmanac, nullptr));
}

}  // namespace
