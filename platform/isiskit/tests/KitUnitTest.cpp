// The kit's parts that need no runtime: the scan queue and the choice objects.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <memory>
#include <thread>

#include "SDKChoice.h"
#include "SDKDriverBaseC.h"
#include "SDKMsg.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"

using namespace orv;
using namespace orv::kit;

// The kit's PixMain needs a factory; these tests never call it.
SDKDriverBaseC* NewSDKDriver() { return nullptr; }

namespace {
SDKMsgC* Data(uint32_t bytes) {
    std::vector<uint8_t> buf(bytes, 0x5A);
    return SDKMsgDataC::Create(buf.data(), bytes);
}
}  // namespace

TEST(ScanQueue, DataBeyondTheByteLimitWaitsUntilTheReaderTakesSome) {
    SDKMaxByteQueueC queue(1000);
    ASSERT_EQ(queue.PutBuffer(Data(600)), 0);
    ASSERT_EQ(queue.PutBuffer(new SDKMsgTagLongC(256, 64)), 0);  // tags never wait
    std::atomic<bool> put{false};
    std::thread writer([&] {
        EXPECT_EQ(queue.PutBuffer(Data(600)), 0);
        put = true;
    });
    Sleep(300);
    EXPECT_FALSE(put.load()) << "1200 queued bytes would pass the 1000-byte limit";
    EXPECT_EQ(queue.QueuedBytes(), 600u);
    SDKMsgC* first = queue.GetBuffer(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Type(), kMsgData);
    first->Destroy();
    writer.join();
    EXPECT_TRUE(put.load());
    EXPECT_EQ(queue.Count(), 2u);
    EXPECT_EQ(queue.QueuedBytes(), 600u);
}

TEST(ScanQueue, APieceLargerThanTheLimitFitsAnEmptyQueue) {
    SDKMaxByteQueueC queue(100);
    EXPECT_EQ(queue.PutBuffer(Data(5000)), 0);
    EXPECT_EQ(queue.QueuedBytes(), 5000u);
}

TEST(ScanQueue, AbortReleasesAWaitingWriterWithCancelled) {
    SDKMaxByteQueueC queue(100);
    ASSERT_EQ(queue.PutBuffer(Data(100)), 0);
    int result = 1;
    std::thread writer([&] { result = queue.PutBuffer(Data(10)); });
    Sleep(100);
    queue.Abort(true);
    writer.join();
    EXPECT_EQ(result, isis::kCancelled);
    EXPECT_EQ(queue.GetBuffer(0), nullptr) << "an aborted queue hands out nothing";
}

TEST(ScanQueue, KeepsOrderAndReportsEmpty) {
    SDKMaxByteQueueC queue;
    EXPECT_TRUE(queue.IsEmpty());
    queue.PutBuffer(new SDKMsgTagLongC(258, 8));
    queue.PutBuffer(new SDKMsgEndorserDataStartC());
    queue.PutBuffer(Data(3));
    EXPECT_FALSE(queue.IsEmpty());
    EXPECT_EQ(queue.PeekType(0), kMsgTagLong);
    // The ISIS core walks the list read-only by the shared layout.
    int kinds[3] = {};
    int n = 0;
    for (SDKMsgC* m = queue.m_pHead; m; m = m->m_pNext) kinds[n++] = m->Type();
    EXPECT_EQ(n, 3);
    EXPECT_EQ(kinds[1], kMsgEndorserDataStart);
    EXPECT_EQ(kinds[2], kMsgData);
    queue.Clear();
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(queue.PeekType(0), -1);
}

TEST(DataMessage, CloneSharesTheBytes) {
    const char text[] = "page bytes";
    SDKMsgDataC* msg = SDKMsgDataC::Create(text, sizeof text);
    SDKMsgC* copy = msg->Clone();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->Type(), kMsgData);
    auto* data = static_cast<SDKMsgDataC*>(copy);
    EXPECT_EQ(data->m_dwCount, sizeof text);
    EXPECT_STREQ(reinterpret_cast<const char*>(data->Bytes()), text);
    EXPECT_STREQ(reinterpret_cast<const char*>(msg->Bytes()), text);
    msg->Destroy();
    EXPECT_STREQ(reinterpret_cast<const char*>(data->Bytes()), text) << "the clone outlives the original";
    copy->Destroy();
}

TEST(Choices, RangeLimitsAndStepBySelector) {
    SDKChoiceRangeC range(10, 200, 10, 100);
    int32_t v = 0;
    struct Case {
        uint16_t index;
        int32_t expected;
    } cases[] = {{isis::kChoiceLow, 10}, {isis::kChoiceHigh, 200}, {isis::kChoiceStep, 10}, {0, 10}, {3, 40}, {19, 200}};
    for (const auto& c : cases) {
        ASSERT_TRUE(range.GetLong(c.index, &v)) << c.index;
        EXPECT_EQ(v, c.expected) << c.index;
    }
    EXPECT_FALSE(range.GetLong(20, &v));
    EXPECT_EQ(range.Count(), 20);
}

TEST(Choices, NormalisationClampsSnapsAndFallsBack) {
    SDKChoiceRangeC range(10, 200, 10, 100);
    EXPECT_EQ(range.NormaliseLong(3), 10);
    EXPECT_EQ(range.NormaliseLong(999), 200);
    EXPECT_EQ(range.NormaliseLong(44), 40);
    EXPECT_EQ(range.NormaliseLong(45), 50);
    SDKChoiceListLongC list({1, 8}, 1);
    EXPECT_EQ(list.NormaliseLong(8), 8);
    EXPECT_EQ(list.NormaliseLong(4), 1);
    int32_t v = 0;
    ASSERT_TRUE(list.GetLong(isis::kChoiceHigh, &v));
    EXPECT_EQ(v, 8);
    SDKChoiceListAsciiC texts({{"Letter", 0, 0}, {"A4", 1, 0}}, 1);
    EXPECT_EQ(texts.NormaliseAscii("a4"), "A4");
    EXPECT_EQ(texts.NormaliseAscii("Tabloid"), "A4");
}

TEST(Choices, RationalRangeStepsInFractions) {
    SDKChoiceRangeC range(isis::Rational{1, 2}, isis::Rational{3, 1}, isis::Rational{1, 2}, isis::Rational{1, 1});
    EXPECT_EQ(range.Count(), 6);
    isis::Rational r{};
    ASSERT_TRUE(range.GetRational(3, &r));
    EXPECT_EQ(r.numerator, 2);
    EXPECT_EQ(r.denominator, 1);
    EXPECT_EQ(ReduceRational(3000000, 2000000).numerator, 3);
    EXPECT_EQ(ReduceRational(600, 0).denominator, 1);
}
