// The pipeline's messages, stages and bounded queues.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "ImageFactory.h"
#include "MsgOrvQueue.h"
#include "OrvMsg.h"
#include "OrvProcess.h"
#include "ProcessLog.h"

using namespace glassbed;

namespace {

constexpr DWORD kWaitMs = 10000;  // for threads that must end
// This wait is expected to time out, so it costs its full length on every good run.
constexpr DWORD kStillWaitingMs = 300;

// A message that counts how many of its kind are alive.
class CountedMsg : public COrvMsg {
public:
    explicit CountedMsg(int32_t type) : COrvMsg(type) { ++alive; }
    ~CountedMsg() override { --alive; }
    // A plain int is enough because counted messages are made and deleted on the test's own thread
    // only.
    static int alive;
};
int CountedMsg::alive = 0;

// A stage that records which handler got each message, then does what the
// base does with it.
class RecordingStage : public COrvProcess {
public:
    using COrvProcess::COrvProcess;

    // The name is noted before the base handler runs. The base passes the message on through the
    // virtual ThroughQueue, which is recorded too, hence the expected pairs such as "OnBatchStart
    // ThroughQueue".
    void OnBatchStart(COrvMsg* m) override { note("OnBatchStart"), COrvProcess::OnBatchStart(m); }
    void OnImageStart(COrvMsg* m) override { note("OnImageStart"), COrvProcess::OnImageStart(m); }
    void OnImageData(COrvMsg* m) override { note("OnImageData"), COrvProcess::OnImageData(m); }
    void OnImageDataOutprocess(COrvMsg* m) override {
        note("OnImageDataOutprocess"), COrvProcess::OnImageDataOutprocess(m);
    }
    void OnImageDone(COrvMsg* m) override { note("OnImageDone"), COrvProcess::OnImageDone(m); }
    void OnInformationStart(COrvMsg* m) override { note("OnInformationStart"), COrvProcess::OnInformationStart(m); }
    void OnInformationDone(COrvMsg* m) override { note("OnInformationDone"), COrvProcess::OnInformationDone(m); }
    void OnBatchDone(COrvMsg* m) override { note("OnBatchDone"), COrvProcess::OnBatchDone(m); }
    void OnError(COrvMsg* m) override { note("OnError"), COrvProcess::OnError(m); }
    void OnPointer(COrvMsg* m) override { note("OnPointer"), COrvProcess::OnPointer(m); }
    void ThroughQueue(COrvMsg* m) override { note("ThroughQueue"), COrvProcess::ThroughQueue(m); }

    struct Flags {
        // The tables below fill these by position, so the order must not change.
        int error_seen, batch_done, image_done, error_code, outprocess;
        bool operator==(const Flags& o) const {
            return error_seen == o.error_seen && batch_done == o.batch_done && image_done == o.image_done &&
                   error_code == o.error_code && outprocess == o.outprocess;
        }
    };
    // Writes the base's members directly, so a case can start from any combination without
    // messages that would lead there.
    void set_flags(const Flags& f) {
        m_error_seen = static_cast<uint8_t>(f.error_seen);
        m_batch_done = static_cast<uint8_t>(f.batch_done);
        m_image_done = static_cast<uint8_t>(f.image_done);
        m_error_code = f.error_code;
        m_outprocess = static_cast<uint8_t>(f.outprocess);
    }
    Flags flags() const { return {error_seen(), batch_done(), image_done(), error_code(), outprocess()}; }

    std::string handled;

private:
    int note(const char* name) {
        if (!handled.empty()) handled += " ";
        handled += name;
        return 0;
    }
};

// Throws from its batch start after passing it on, as the block-mode
// image-processing set-up does; without its set-up every later handler
// would report its own failure (-4433) below.
class ThrowingStage : public COrvProcess {
public:
    ThrowingStage(CMsgOrvQueue* in, CMsgOrvQueue* out, bool isisCode) : COrvProcess(in, out), m_isisCode(isisCode) {}
    void OnBatchStart(COrvMsg* m) override {
        // Passed on before the throw, so the stage below has seen the batch start when the error
        // or the batch end arrives.
        ThroughQueue(m);
        if (m_isisCode) throw -4523;
        throw std::runtime_error("set-up failed");
    }
    void OnImageStart(COrvMsg* m) override {
        ThroughQueue(m);
        push_error(-4433);
    }
    void OnImageData(COrvMsg* m) override {
        // A handler that does not pass its message on owns it and has to delete it.
        delete m;
        push_error(-4433);
    }

private:
    bool m_isisCode;
};

// Types of what a queue holds, taken out (and deleted) front first; an error shows its code.
std::vector<std::string> Drain(CMsgOrvQueue& queue) {
    // Asking empty() first keeps pop() from waiting for a message that will not come. A null entry
    // must not be in the queue, since each message is asked for its type.
    std::vector<std::string> types;
    while (!queue.empty()) {
        COrvMsg* m = queue.pop();
        std::string text = std::to_string(m->get_type());
        if (m->get_type() == kMsgError) text += "(" + std::to_string(static_cast<COrvErrorMsg*>(m)->get_code()) + ")";
        types.push_back(text);
        delete m;
    }
    return types;
}

// An 8 x 2 gray image with one reference.
orv::CImg* SmallImage() {
    orv::ImageInfo info;
    info.width = 8;
    info.length = 2;
    info.bpp = 8;
    return orv::create_image(info);
}

COrvMsg* MessageOf(int32_t type) {
    switch (type) {
    // An error has to be the real class, because its code is read through a cast that trusts the
    // type number. The other types travel as bare messages without a payload.
    case kMsgError: return new COrvErrorMsg(-4431);
    default: return new COrvMsg(type);
    }
}

class Pipeline : public ::testing::Test {
protected:
    void SetUp() override {
        // A queue must have its semaphores before it is used; a stage on a queue without them gets
        // no message.
        ASSERT_TRUE(m_a.create_semaphores());
        ASSERT_TRUE(m_b.create_semaphores());
        CountedMsg::alive = 0;
    }
    // The switch is global, so it is turned off here even when a failed ASSERT left the test
    // early.
    void TearDown() override { SetMessageAllocationFailing(false); }

    CMsgOrvQueue m_a, m_b;
};

// Starting from set flags shows what a message clears, and starting from zeros what it sets. A
// batch start clears batch_done, the error code and outprocess but leaves error_seen and
// image_done. An image start clears error_seen, image_done and outprocess but keeps the code 5. A
// batch end sets batch_done and clears the code and outprocess.
TEST_F(Pipeline, DispatchSetsTheFlagsAndPicksTheHandler) {
    using Flags = RecordingStage::Flags;
    struct Case {
        int32_t type;
        Flags before;
        const char* handled;
        Flags after;
    } cases[] = {
        {1, {1, 1, 1, 5, 1}, "OnBatchStart ThroughQueue", {1, 0, 1, 0, 0}},
        {2, {1, 1, 1, 5, 1}, "OnImageStart ThroughQueue", {0, 1, 0, 5, 0}},
        {3, {0, 0, 0, 0, 0}, "OnImageData ThroughQueue", {0, 0, 0, 0, 0}},
        {4, {0, 0, 0, 0, 0}, "OnImageDataOutprocess ThroughQueue", {0, 0, 0, 0, 1}},
        {5, {0, 0, 0, 0, 0}, "OnImageDone ThroughQueue", {0, 0, 1, 0, 0}},
        {6, {0, 0, 0, 0, 0}, "OnInformationStart ThroughQueue", {0, 0, 0, 0, 0}},
        {8, {0, 0, 0, 0, 0}, "OnInformationDone ThroughQueue", {0, 0, 0, 0, 0}},
        {10, {0, 0, 0, 5, 1}, "OnBatchDone ThroughQueue", {0, 1, 0, 0, 0}},
        {11, {0, 0, 0, 0, 0}, "OnError ThroughQueue", {1, 0, 0, -4431, 0}},
        {15, {0, 0, 0, 0, 0}, "OnPointer ThroughQueue", {0, 0, 0, 0, 0}},
        {7, {1, 1, 1, 5, 1}, "ThroughQueue", {1, 1, 1, 5, 1}},
        {9, {0, 0, 0, 0, 0}, "ThroughQueue", {0, 0, 0, 0, 0}},
        {12, {0, 0, 0, 0, 0}, "ThroughQueue", {0, 0, 0, 0, 0}},
        {13, {0, 0, 0, 0, 0}, "ThroughQueue", {0, 0, 0, 0, 0}},
        {14, {0, 0, 0, 0, 0}, "ThroughQueue", {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        RecordingStage stage(&m_a, &m_b);
        stage.set_flags(c.before);
        ASSERT_TRUE(m_a.push(MessageOf(c.type)));
        EXPECT_EQ(c.type, stage.step()) << c.type;
        EXPECT_EQ(c.handled, stage.handled) << c.type;
        EXPECT_TRUE(c.after == stage.flags()) << c.type;
        // Draining also leaves m_b empty for the next case.
        EXPECT_EQ(std::vector<std::string>{std::to_string(c.type) + (c.type == 11 ? "(-4431)" : "")}, Drain(m_b))
            << c.type << " is passed on";
    }
}

TEST_F(Pipeline, UnassignedTypesPassAMiddleStageAndTheLastStageDeletesThem) {
    COrvProcess middle(&m_a, &m_b);
    // Without an output queue there is nobody to hand a message to, so this stage is the one that
    // must delete it.
    COrvProcess last(&m_b, nullptr);
    for (int32_t type : {7, 13}) {
        CountedMsg* sent = new CountedMsg(type);
        ASSERT_TRUE(m_a.push(sent));
        EXPECT_EQ(type, middle.step());
        ASSERT_FALSE(m_b.empty());
        EXPECT_EQ(type, last.step());
        EXPECT_EQ(0, CountedMsg::alive) << type << " deleted by the last stage";
    }
    // The middle stage hands on the same message.
    CountedMsg* sent = new CountedMsg(7);
    ASSERT_TRUE(m_a.push(sent));
    middle.step();
    COrvMsg* passed = m_b.pop();
    EXPECT_EQ(sent, passed);
    // Whoever pops a message owns it.
    delete passed;
}

TEST_F(Pipeline, RunEndsAfterTheBatchEndAndStepAnswers10ForANullEntry) {
    RecordingStage stage(&m_a, &m_b);
    for (int32_t type : {1, 2, 3, 5, 10, 1}) ASSERT_TRUE(m_a.push(new COrvMsg(type)));
    stage.run();
    EXPECT_EQ((std::vector<std::string>{"1", "2", "3", "5", "10"}), Drain(m_b));
    EXPECT_FALSE(m_a.empty()) << "the next page's batch start waits";
    // If this run took the waiting batch start, batch_done would be cleared and the stage would
    // then wait for ever on an empty queue.
    stage.run();
    EXPECT_FALSE(m_a.empty()) << "a stage whose batch is done does not run";

    RecordingStage other(&m_b, nullptr);
    ASSERT_TRUE(m_b.push(nullptr));
    // step() otherwise returns the message's type, and 10 is that of a batch end, so a missing
    // message looks like the end of the page.
    EXPECT_EQ(10, other.step());
    CMsgOrvQueue withoutSemaphores;
    COrvProcess unready(&withoutSemaphores, nullptr);
    EXPECT_EQ(10, unready.step());
    delete m_a.pop();
}

struct Pusher {
    CMsgOrvQueue* queue;
    volatile LONG pushed;
};

DWORD WINAPI PushEleven(void* p) {
    auto* pusher = static_cast<Pusher*>(p);
    for (int i = 0; i < 11; ++i) {
        pusher->queue->push(new COrvErrorMsg(i));
        // Counted only after push() has returned, so a push that is still waiting does not show in
        // the number.
        InterlockedIncrement(&pusher->pushed);
    }
    return 0;
}

TEST_F(Pipeline, AnEleventhPushWaitsForAPop) {
    // The thread works on this local, so the test must see the thread end before it returns.
    Pusher pusher{&m_a, 0};
    HANDLE thread = CreateThread(nullptr, 0, PushEleven, &pusher, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    const DWORD start = GetTickCount();
    while (pusher.pushed < 10 && GetTickCount() - start < kWaitMs) Sleep(10);
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(thread, kStillWaitingMs));
    EXPECT_EQ(10, pusher.pushed);

    // One pop frees one place, which is all the waiting eleventh push needs. Code 0 leaves first,
    // and codes 1 to 10 remain.
    COrvMsg* first = m_a.pop();
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, kWaitMs));
    CloseHandle(thread);
    EXPECT_EQ(11, pusher.pushed);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(0, static_cast<COrvErrorMsg*>(first)->get_code());
    delete first;
    std::vector<std::string> rest = Drain(m_a);
    ASSERT_EQ(10u, rest.size());
    EXPECT_EQ("11(1)", rest.front()) << "first in, first out";
    EXPECT_EQ("11(10)", rest.back());
}

TEST_F(Pipeline, AQueueDeletesWhatItStillHolds) {
    {
        CMsgOrvQueue queue;
        ASSERT_TRUE(queue.create_semaphores());
        queue.push(new CountedMsg(3));
        queue.push(new CountedMsg(5));
        EXPECT_EQ(2, CountedMsg::alive);
        // Creating the semaphores again deletes the two messages still held, so the count drops to
        // 0 here. The message pushed afterwards is left for the destructor.
        ASSERT_TRUE(queue.create_semaphores()) << "a new page's semaphores";
        EXPECT_EQ(0, CountedMsg::alive) << "left from the page before";
        queue.push(new CountedMsg(3));
    }
    EXPECT_EQ(0, CountedMsg::alive);
}

TEST_F(Pipeline, AThrownIsisCodeGivesAnErrorAndABatchEndBelow) {
    struct Case {
        bool isisCode;
        std::vector<std::string> below;
    } cases[] = {
        // What reaches the stage below: the real code once, then one batch end.
        {true, {"1", "11(-4523)", "10"}},
        {false, {"1", "10"}},
    };
    for (const Case& c : cases) {
        ThrowingStage stage(&m_a, &m_b, c.isisCode);
        // The throw comes at the first message, so the other six are still in the queue and must
        // be removed without reaching the handlers.
        for (int32_t type : {1, 2, 3, 5, 6, 8, 10}) ASSERT_TRUE(m_a.push(new COrvMsg(type)));
        // Only a thrown int becomes an error message below. Any other exception gives just the
        // batch end, which the stage below needs in either case to finish its loop.
        stage.run_guarded();
        EXPECT_TRUE(m_a.empty()) << "the page above is drained";
        EXPECT_EQ(c.below, Drain(m_b)) << c.isisCode;
    }
}

TEST_F(Pipeline, PopUntilBatchDoneWithoutInputReturnsAtOnce) {
    orvtest::ProcessLog log;
    const size_t mark = log.Size();
    COrvProcess first(nullptr, &m_b);
    first.pop_until_batch_done();
    const std::string text = log.TextSince(mark);
    EXPECT_NE(std::string::npos, text.find("COrvProcess::pop_until_batch_done() start"));
    // The start line without the end line shows that the call returned early. With no input queue
    // there is nothing to pop, and nothing may be pushed below either.
    EXPECT_EQ(std::string::npos, text.find("COrvProcess::pop_until_batch_done() end"));
    EXPECT_TRUE(m_b.empty());
}

DWORD WINAPI RunStage(void* stage) {
    static_cast<COrvProcess*>(stage)->run();
    return 0;
}

TEST_F(Pipeline, WithoutMemoryThePageStillEndsBelow) {
    COrvProcess scan(nullptr, &m_a);
    ASSERT_TRUE(scan.is_ready());
    orv::CImg* image = SmallImage();
    ASSERT_NE(nullptr, image);
    // One reference is for push_img to take over; the other stays with the test so that the count
    // can be checked afterwards.
    image->AddRef();

    // The stage was built while memory was available. The batch start, the image start and the
    // image are lost from here on, but the error and the batch end must still arrive. A stage
    // built while allocation fails cannot promise that, and the end of this test expects it not to
    // be ready.
    SetMessageAllocationFailing(true);
    scan.push_batch_start();
    scan.push_image_start();
    scan.push_img(image);  // dropped, and its reference given back
    scan.push_error(-4500);
    scan.push_batch_end();
    SetMessageAllocationFailing(false);
    EXPECT_EQ(0u, image->Release()) << "the failed push released the image";

    // The stage below sees the error and the page's end, and its loop ends.
    RecordingStage below(&m_a, &m_b);
    // The loop runs on its own thread so that a missing batch end shows as a timeout here instead
    // of hanging the whole test run.
    HANDLE thread = CreateThread(nullptr, 0, RunStage, &below, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, kWaitMs));
    CloseHandle(thread);
    EXPECT_EQ("OnError ThroughQueue OnBatchDone ThroughQueue", below.handled);
    EXPECT_EQ((std::vector<std::string>{"11(-4500)", "10"}), Drain(m_b));

    SetMessageAllocationFailing(true);
    COrvProcess madeWithoutMemory(nullptr, &m_a);
    SetMessageAllocationFailing(false);
    EXPECT_FALSE(madeWithoutMemory.is_ready());
}

TEST_F(Pipeline, PushesTakeOverTheirReferences) {
    COrvProcess scan(nullptr, &m_a);
    orv::CImg* image = SmallImage();
    ASSERT_NE(nullptr, image);
    image->AddRef();
    scan.push_img(image);
    scan.push_ptr(kPointerBackImage, image);
    // Adding a reference and releasing it again reads the count without changing it.
    image->AddRef();
    EXPECT_EQ(2u, image->Release()) << "the two messages hold the two references";
    COrvMsg* m = m_a.pop();
    ASSERT_EQ(kMsgImage, m->get_type());
    EXPECT_EQ(image, static_cast<COrvImgMsg*>(m)->get_image());
    delete m;
    m = m_a.pop();
    ASSERT_EQ(kMsgPointer, m->get_type());
    EXPECT_EQ(kPointerBackImage, static_cast<COrvTagPtrMsg*>(m)->get_kind());
    // Taking the pointer moves the reference from the message to the caller. Deleting the message
    // then leaves it alone, and the Release below is the last one.
    IUnknown* taken = static_cast<COrvTagPtrMsg*>(m)->take_pointer();
    delete m;
    EXPECT_EQ(0u, taken->Release()) << "a taken payload is not released with its message";
}

}  // namespace
