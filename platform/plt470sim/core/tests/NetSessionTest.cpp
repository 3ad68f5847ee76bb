// The networked unit's command connection in its portable core: the data-out
// a block announces must come whole.
#include <gtest/gtest.h>

#include "NetSession.h"
#include "SimulatedUnit.h"

using namespace plt470sim;

namespace {
struct Session {
    SimulatedUnit unit;
    std::unique_ptr<NetSession> net;
    Session()
    {
        std::unique_ptr<RelayConnection> connection;
        EXPECT_EQ(unit.open(unit.deviceNumber(), connection), 0u);
        net = std::make_unique<NetSession>(std::move(connection), 1, [] { return std::uint64_t(0); });
    }
    NetOutput feed(const Bytes& bytes) { return net->feed(bytes.data(), bytes.size()); }
};

// SEND gamma table, qualifier 0, 256 bytes.
const Bytes kSendGamma = {0x2A, 0, 0x81, 0, 0, 0, 0, 1, 0, 0};
const Bytes kRequestSense = {0x03, 0, 0, 0, 0x16, 0, 0, 0, 0, 0};
}  // namespace

TEST(NetSession, ADataOutThatStopsShortIsDroppedAndRequestSenseAnswers5_24)
{
    Session s;
    const Bytes before = s.unit.gammaTable(0);
    EXPECT_FALSE(s.net->awaitingData());
    EXPECT_TRUE(s.feed(kSendGamma).reply.empty());
    EXPECT_TRUE(s.feed(Bytes(200, 0x11)).reply.empty());
    EXPECT_TRUE(s.net->awaitingData());

    const NetOutput stalled = s.net->dataStalled();
    EXPECT_EQ(stalled.reply, Bytes{0x02});
    EXPECT_FALSE(stalled.close);
    EXPECT_NE(stalled.refusal.find("256"), std::string::npos) << stalled.refusal;
    EXPECT_NE(stalled.refusal.find("200"), std::string::npos) << stalled.refusal;
    EXPECT_FALSE(s.net->awaitingData());
    EXPECT_TRUE(s.unit.commandLog().empty()) << "the short table reached the unit";
    EXPECT_EQ(s.unit.gammaTable(0), before);

    // 22 bytes of fixed-format sense, key 5, 24/00, then a good status.
    Bytes sense(22, 0);
    sense[0] = 0x70;
    sense[2] = 0x05;
    sense[7] = 14;
    sense[12] = 0x24;
    sense.push_back(0x00);
    EXPECT_EQ(s.feed(kRequestSense).reply, sense);

    // The stream is in step: a whole table is taken.
    Bytes table(256);
    for (unsigned i = 0; i < 256; ++i) table[i] = std::uint8_t(i ^ 0x5A);
    Bytes whole = kSendGamma;
    whole.insert(whole.end(), table.begin(), table.end());
    EXPECT_EQ(s.feed(whole).reply, Bytes{0x00});
    EXPECT_EQ(s.unit.gammaTable(0), table);
}

TEST(NetSession, OnlyTheNextCommandMayAskForTheRefusalsSense)
{
    Session s;
    s.feed(kSendGamma);
    s.net->dataStalled();
    // TEST UNIT READY first: the refusal's sense is gone, the unit's own answers.
    EXPECT_EQ(s.feed(Bytes(10, 0)).reply, Bytes{0x00});
    const Bytes reply = s.feed(kRequestSense).reply;
    ASSERT_EQ(reply.size(), 23u);
    EXPECT_EQ(reply[2], 0x00);
    EXPECT_EQ(reply[12], 0x00);
    // Nothing owed, nothing stalls.
    EXPECT_TRUE(s.net->dataStalled().reply.empty());
}
