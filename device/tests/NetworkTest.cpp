// The network transports against the networked unit on loopback TCP: the
// simulated unit answers in-process (no device file), so these programs hold
// the network ports, not the unit's device file.
#include "NetworkedUnit.h"  // Windows Sockets 2 before anything includes windows.h

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "DriverState.h"
#include "GenericScanner.h"
#include "ModelPersonality.h"
#include "ModelSwitch.h"
#include "OtherModelChecks.h"
#include "NetScanTransport.h"
#include "PageRenderer.h"
#include "RegistryGuard.h"
#include "ScanParameters.h"
#include "SimulatedUnit.h"
#include "TestPage.h"

using namespace kestrel;
using plt470sim::Bytes;
using plt470sim::CommandRecord;
namespace op = plt470sim::op;

namespace {

constexpr uint16_t kPort = 64100;
constexpr int kErrInvalidField = 117;

bool Has(const std::vector<std::string>& events, const std::string& what) {
    for (const auto& e : events)
        if (e.rfind(what, 0) == 0) return true;
    return false;
}

int Count(const std::vector<std::string>& events, const std::string& what) {
    int n = 0;
    for (const auto& e : events) n += e == what;
    return n;
}

// A peer of the test's own listening on 127.0.0.1:port; INVALID_SOCKET when it cannot.
SOCKET LoopbackListener(uint16_t port) {
    SOCKET listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (listener != INVALID_SOCKET && (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
                                       listen(listener, 1) != 0)) {
        closesocket(listener);
        listener = INVALID_SOCKET;
    }
    return listener;
}

class NetworkScan : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        m_net = std::make_unique<plt470sim::NetworkedUnit>(m_unit, kPort, Variant());
        ASSERT_TRUE(m_net->start()) << m_net->error();
    }
    void TearDown() override { m_net.reset(); }
    virtual int Variant() const { return GetParam(); }

    std::unique_ptr<CNetScanTransport> MakeTransport() {
        if (Variant() == 2) return std::make_unique<CNetScanTransport2>("127.0.0.1", kPort);
        return std::make_unique<CNetScanTransport>("127.0.0.1", kPort);
    }

    plt470sim::SimulatedUnit m_unit;
    std::unique_ptr<plt470sim::NetworkedUnit> m_net;
};

}  // namespace

TEST_P(NetworkScan, IdentifiesTheUnitReadsAPageAndRoundTripsTheNvm) {
    kestreltest::OneReaderScanner scanner(MakeTransport());
    m_unit.clearCommandLog();
    ASSERT_TRUE(scanner.InitializeScanner());
    EXPECT_TRUE(Has(m_net->events(), "probe"));
    const auto log = m_unit.commandLog();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(op::kTestUnitReady, log[0].opcode());
    EXPECT_EQ(Bytes(10, 0), Bytes(log[0].cdb.begin(), log[0].cdb.end()));
    EXPECT_EQ(op::kInquiry, log[1].opcode());
    orv::LldScannerAbility ability{};
    ASSERT_TRUE(scanner.GetScannerAbilityEx(&ability));
    EXPECT_STREQ("Network", reinterpret_cast<const char*>(ability.InterfaceName));

    orv::LldScanParameter p = kestreltest::Param(4, 24, 300, 600, 64);
    ASSERT_TRUE(scanner.SetScanParameter(&p));
    const uint32_t bpl = 600 * 3;
    Bytes page(size_t(64) * bpl);
    if (Variant() == 1) {
        ASSERT_TRUE(scanner.StartScan());
        for (uint32_t line = 0; line < 64; line += 32)
            ASSERT_TRUE(scanner.ReadScan(0, page.data() + size_t(line) * bpl, 32 * bpl)) << line;
    } else {
        // The second family reads the page itself: SCAN, then image READs
        // that the data connection answers.
        const uint32_t bytes = 64 * bpl;
        const uint8_t scan[10] = {0x1B, 0, 0, 0, 1, 0, uint8_t(bytes >> 24), uint8_t(bytes >> 16),
                                  uint8_t(bytes >> 8), uint8_t(bytes)};
        ASSERT_EQ(0, scanner.Transport()->Command(scan, 10));
        uint32_t length = bytes / 2, residual = 0;
        ASSERT_EQ(1, scanner.Transport()->Read10(0, &length, 0, page.data(), &residual));
        ASSERT_EQ(1, scanner.Transport()->Read10(0, &length, 0, page.data() + bytes / 2, &residual));
    }
    // SCAN announced the window's bytes.
    const auto scans = m_unit.commandLog(op::kScan);
    ASSERT_EQ(1u, scans.size());
    EXPECT_EQ(64u * bpl, uint32_t(scans[0].cdb[6]) << 24 | scans[0].cdb[7] << 16 | scans[0].cdb[8] << 8 | scans[0].cdb[9]);
    if (Variant() == 1) {
        EXPECT_TRUE(scanner.StopScan());
    } else {
        const uint8_t release[6] = {0x17, 0, 0, 0, 0, 0};
        EXPECT_EQ(0, scanner.Transport()->Command(release, 6));
    }
    EXPECT_TRUE(m_net->waitDataClosedByHost(5000)) << "RELEASE UNIT leaves the data connection open";
    const auto window = m_unit.window();
    ASSERT_TRUE(window.has_value());
    EXPECT_TRUE(page == plt470sim::renderLines(plt470sim::TestPage::instance(), *window, plt470sim::Side::Front, 0, 64));

    kestreltest::ExpectNvmRoundTrip(scanner, 5);

    const uint8_t table[100] = {};
    EXPECT_EQ(kErrInvalidField, scanner.Transport()->Send10(0x81, 0, sizeof(table), table));
    EXPECT_FALSE(Has(m_net->events(), "breach"));
}

namespace {
// A scanner whose reading thread finds no memory as soon as it starts.
class ReaderWithoutMemory final : public CGenericScanner {
public:
    using CGenericScanner::CGenericScanner;

protected:
    void ReadingThread() override { throw std::bad_alloc(); }
};
}  // namespace

// The reading thread fails for want of memory: the thread ends, not the
// application; the scan still stops and the scanner still answers.
TEST_P(NetworkScan, AReadingThreadWithoutMemoryEndsItselfNotTheApplication) {
    if (Variant() != 1) GTEST_SKIP() << "the second family reads without the thread";
    ReaderWithoutMemory scanner(MakeTransport());
    ASSERT_TRUE(scanner.InitializeScanner());
    orv::LldScannerAbility ability{};
    ASSERT_TRUE(scanner.GetScannerAbilityEx(&ability));
    orv::LldScanParameter p = kestreltest::Param(4, 24, 300, 600, 64);
    ASSERT_TRUE(scanner.SetScanParameter(&p));
    ASSERT_TRUE(scanner.StartScan());
    EXPECT_TRUE(scanner.StopScan());
    orv::NvmData nvm{};
    EXPECT_TRUE(scanner.ReadNVMData(&nvm)) << "the scanner still answers";
}

TEST_P(NetworkScan, ASecondInitializeReplacesTheCommandConnection) {
    CGenericScanner scanner(MakeTransport());
    ASSERT_TRUE(scanner.InitializeScanner());
    ASSERT_TRUE(scanner.InitializeScanner());
    EXPECT_EQ(2, Count(m_net->events(), "command connection"));
    orv::NvmData nvm{};
    EXPECT_TRUE(scanner.ReadNVMData(&nvm));
}

TEST_P(NetworkScan, BusyGives2001WithoutACommandConnection) {
    m_net->setBusy(true);
    auto transport = MakeTransport();
    CNetScanTransport* net = transport.get();
    try {
        net->Connect();
        FAIL() << "a busy scanner was connected";
    } catch (const DriverError& e) {
        EXPECT_EQ(2001, e.number);
    }
    EXPECT_EQ(2001, net->GetStatus()->GetDetailCode());
    EXPECT_FALSE(net->Connected());
    CGenericScanner scanner(std::move(transport));
    EXPECT_FALSE(scanner.InitializeScanner());
    EXPECT_EQ(0, Count(m_net->events(), "command connection"));
}

TEST_P(NetworkScan, AnOddStatusByteGives123WithDetail2999AndAResetGives2003) {
    CGenericScanner scanner(MakeTransport());
    ASSERT_TRUE(scanner.InitializeScanner());
    plt470sim::Fault fault;
    fault.kind = plt470sim::FaultKind::StatusByte;
    fault.opcode = op::kTestUnitReady;
    fault.statusByte = 0x08;
    m_unit.injectFault(fault);
    const uint8_t tur[6] = {};
    EXPECT_EQ(123, scanner.Transport()->Command(tur, 6));
    EXPECT_EQ(2999, scanner.Transport()->GetStatus()->GetDetailCode());
    // REQUEST SENSE after a check condition: the sense decoded.
    m_unit.injectSense(5, 0x24, 0, op::kTestUnitReady);
    EXPECT_EQ(kErrInvalidField, scanner.Transport()->Command(tur, 6));
    // A breach of the protocol (SCAN announcing other bytes than the window
    // holds; an image READ on the second variant's command connection): the
    // unit closes the command connection and the host sees a reset.
    orv::LldScannerAbility ability{};
    ASSERT_TRUE(scanner.GetScannerAbilityEx(&ability));
    orv::LldScanParameter p = kestreltest::Param(2, 8, 300, 200, 10);
    ASSERT_TRUE(scanner.SetScanParameter(&p));
    auto* net = static_cast<CNetScanTransport*>(scanner.Transport());
    if (Variant() == 1) {
        const uint8_t scan[10] = {0x1B, 0, 0, 0, 1, 0, 0, 0, 0, 9};
        EXPECT_EQ(2003, net->Command(scan, 10));
    } else {
        // The second variant takes no image READ on the command connection.
        const uint8_t read[10] = {0x28, 0, 0, 0, 0x0A, 0x0D, 0, 0, 0x10, 0};
        uint8_t data[16];
        EXPECT_EQ(2003, net->CNetScanTransport::CommandIn(read, 10, data, 16, nullptr));
    }
    EXPECT_EQ(2003, scanner.Transport()->GetStatus()->GetDetailCode());
    EXPECT_TRUE(Has(m_net->events(), "breach"));
}

TEST_P(NetworkScan, ADataOutShorterThanItsBlockIsDroppedWith5_24AndTheStreamStaysInStep) {
    // The unit gives up on the rest after 2 s of quiet here (5 s as shipped):
    // the host's block and table go out back to back, so no slow host is refused.
    m_net->setDataStall(2000);
    CGenericScanner scanner(MakeTransport());
    ASSERT_TRUE(scanner.InitializeScanner());
    const Bytes before = m_unit.gammaTable(0);
    // SEND gamma table, qualifier 0: the block gives 256 bytes, the host sends 200.
    const uint8_t send[10] = {0x2A, 0, 0x81, 0, 0, 0, 0, 1, 0, 0};
    uint8_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = uint8_t(255 - i);
    m_unit.clearCommandLog();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(kErrInvalidField, scanner.Transport()->CommandOut(send, 10, table, 200));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(40)) << "the unit waited for the rest";
    EXPECT_TRUE(Has(m_net->events(), "refused: data-out"));
    EXPECT_TRUE(m_unit.commandLog(0x2A).empty()) << "the short table reached the unit";
    EXPECT_EQ(before, m_unit.gammaTable(0));
    // The next commands are read as the host meant them.
    EXPECT_EQ(0, scanner.Transport()->CommandOut(send, 10, table, 256));
    EXPECT_EQ(Bytes(table, table + 256), m_unit.gammaTable(0));
    orv::NvmData nvm{};
    EXPECT_TRUE(scanner.ReadNVMData(&nvm));
    EXPECT_FALSE(Has(m_net->events(), "breach"));
}

INSTANTIATE_TEST_SUITE_P(Variants, NetworkScan, ::testing::Values(1, 2));

TEST(NetworkTransport, NoUnitGives250AndSocketsMoveFourMebibytesInOrder) {
    CNetScanTransport lonely("127.0.0.1", kPort);
    try {
        lonely.Connect();
        FAIL();
    } catch (const DriverError& e) {
        EXPECT_EQ(250, e.number);
    }

    // A peer of our own: 4 MiB each way, every byte once and in order.
    WSADATA data;
    ASSERT_EQ(0, WSAStartup(MAKEWORD(2, 2), &data));
    const SOCKET listener = LoopbackListener(kPort + 1);
    ASSERT_NE(INVALID_SOCKET, listener);
    constexpr uint32_t kBytes = 4u << 20;
    std::vector<uint8_t> pattern(kBytes);
    for (uint32_t i = 0; i < kBytes; ++i) pattern[i] = uint8_t(i * 7 + (i >> 16));
    std::vector<uint8_t> received;
    std::thread peer([&] {
        SOCKET s = accept(listener, nullptr, nullptr);
        std::vector<char> piece(65536);
        while (received.size() < kBytes) {
            const int n = recv(s, piece.data(), int(piece.size()), 0);
            if (n <= 0) break;
            received.insert(received.end(), piece.begin(), piece.begin() + n);
        }
        for (size_t sent = 0; sent < kBytes;) {
            const int n = send(s, reinterpret_cast<const char*>(pattern.data() + sent), int(kBytes - sent), 0);
            if (n <= 0) break;
            sent += size_t(n);
        }
        closesocket(s);
    });
    const uintptr_t s = lonely.OpenSocket(kPort + 1);
    ASSERT_NE(0u, s);
    EXPECT_EQ(1, lonely.SendSocket(s, pattern.data(), kBytes));
    std::vector<uint8_t> back(kBytes);
    EXPECT_EQ(1, lonely.ReceiveSocket(s, back.data(), kBytes));
    // The peer has closed: the next receive sees the reset-or-end code.
    uint8_t more = 0;
    EXPECT_EQ(2003, lonely.ReceiveSocket(s, &more, 1));
    EXPECT_EQ(0, lonely.CloseSocket(s));
    peer.join();
    closesocket(listener);
    WSACleanup();
    EXPECT_TRUE(received == pattern);
    EXPECT_TRUE(back == pattern);
}

namespace {
// A transport whose sends and receives give up after a short time without progress.
class QuickSocketTransport : public CNetScanTransport {
public:
    using CNetScanTransport::CNetScanTransport;
    static constexpr DWORD kQuickMs = 2000;
    DWORD SocketWaitMs() const override { return kQuickMs; }
};
}  // namespace

// A peer that takes the connection but nothing sent on it, as a scanner that
// stops taking a firmware image (one SEND carries the whole image): a send of
// 64 MiB fails with the time-out's code (10060 mapped to 232) while the peer
// still holds the connection, long before the peer lets it go.
TEST(NetworkTransport, ASendThePeerStopsTakingEndsOnItsBound) {
    QuickSocketTransport transport("127.0.0.1", kPort);
    WSADATA data;
    ASSERT_EQ(0, WSAStartup(MAKEWORD(2, 2), &data));
    const SOCKET listener = LoopbackListener(kPort + 2);
    ASSERT_NE(INVALID_SOCKET, listener);
    constexpr auto kPeerHolds = std::chrono::seconds(90);  // far past the transport's bound
    std::mutex lock;
    std::condition_variable told;
    bool letGo = false;
    std::atomic<bool> peerClosed{false};
    std::thread peer([&] {
        SOCKET s = accept(listener, nullptr, nullptr);
        std::unique_lock<std::mutex> hold(lock);
        told.wait_for(hold, kPeerHolds, [&] { return letGo; });
        peerClosed = true;
        closesocket(s);
    });
    const uintptr_t s = transport.OpenSocket(kPort + 2);
    ASSERT_NE(0u, s);
    std::vector<uint8_t> image(64u << 20, 0x5A);
    const int answer = transport.SendSocket(s, image.data(), static_cast<uint32_t>(image.size()));
    const bool whileHeld = !peerClosed;
    {
        std::lock_guard<std::mutex> hold(lock);
        letGo = true;
    }
    told.notify_all();
    peer.join();
    transport.CloseSocket(s);
    closesocket(listener);
    WSACleanup();
    EXPECT_TRUE(whileHeld) << "the send ended only when the peer let the connection go";
    EXPECT_EQ(232, answer);
    EXPECT_EQ(10060, transport.LastSocketError());
}

namespace {
class NetworkMends : public NetworkScan {
protected:
    int Variant() const override { return 1; }
    // A SCAN that announces `bytes`: the transport's answer.
    static int ScanOf(CGenericScanner& scanner, uint32_t bytes) {
        const uint8_t scan[10] = {0x1B, 0, 0, 0, 1, 0, 0, 0, uint8_t(bytes >> 8), uint8_t(bytes)};
        return scanner.Transport()->Command(scan, 10);
    }
};
}  // namespace

TEST_F(NetworkMends, AStrangerOnTheDataPortIsRefusedAndTheScannerAccepted) {
    m_net->holdConnectBack();
    CGenericScanner scanner(MakeTransport());
    kestreltest::ExpectReadyToScan(scanner, kestreltest::Param(2, 8, 300, 200, 10));
    if (HasFatalFailure()) return;
    std::atomic<bool> refused{false};
    // The scanner listens only while its SCAN waits for the unit's connection:
    // the stranger knocks until it gets in, and the unit connects back only
    // once the stranger is through (a fixed head start lost that race on two
    // loaded cores; a fixed delay of the unit cost its seconds every run).
    std::thread stranger([&] {
        struct Release {
            plt470sim::NetworkedUnit& net;
            ~Release() { net.releaseConnectBack(); }
        } release{*m_net};
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in from{};
            from.sin_family = AF_INET;
            from.sin_addr.s_addr = htonl(0x7F000003);  // 127.0.0.3
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(kNetDataPort);
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const bool in = bind(s, reinterpret_cast<sockaddr*>(&from), sizeof(from)) == 0 &&
                            connect(s, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == 0;
            if (in) {
                // Bounded: a scanner that took the stranger's connection keeps it open.
                const DWORD bound = 10000;
                setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&bound), sizeof(bound));
                char byte;
                const int n = recv(s, &byte, 1, 0);
                refused = n == 0 || (n < 0 && WSAGetLastError() != WSAETIMEDOUT);
            }
            closesocket(s);
            if (in) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    EXPECT_EQ(0, ScanOf(scanner, 200 * 10));
    stranger.join();
    EXPECT_TRUE(refused) << "the stranger's connection was taken";
    // The scanner has taken the unit's connection; the unit notes it after.
    EXPECT_TRUE(m_net->waitForEvent("data connection", 10000));
}

// While the SCAN listens for the scanner, no other local socket can bind the
// data port beside the listener (Windows lets a second SO_REUSEADDR socket
// share the port, and one of them gets the scanner's connection).
namespace {
// Reads the listener's exclusive-use option while the SCAN waits: Wine keeps
// Linux's rule (no second socket binds a listening port), so the rival's bind
// fails there either way and only the option shows the port is held alone.
class ListenerProbe : public CNetScanTransport {
public:
    using CNetScanTransport::CNetScanTransport;
    int exclusive = -1;

protected:
    DWORD WaitForScanner(HANDLE connected, DWORD waitMs) override {
        BOOL on = FALSE;
        int length = sizeof(on);
        exclusive = getsockopt(m_listenSocket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<char*>(&on),
                               &length) == 0 && on;
        return CNetScanTransport::WaitForScanner(connected, waitMs);
    }
};
}  // namespace

TEST_F(NetworkMends, NoOtherSocketCanBindTheDataPortBesideTheListener) {
    m_net->holdConnectBack();
    auto probe = std::make_unique<ListenerProbe>("127.0.0.1", kPort);
    ListenerProbe* listener = probe.get();
    CGenericScanner scanner(std::move(probe));
    kestreltest::ExpectReadyToScan(scanner, kestreltest::Param(2, 8, 300, 200, 10));
    if (HasFatalFailure()) return;
    std::atomic<int> listening{0}, shared{-1};
    std::thread rival([&] {
        struct Release {
            plt470sim::NetworkedUnit& net;
            ~Release() { net.releaseConnectBack(); }
        } release{*m_net};
        sockaddr_in port{};
        port.sin_family = AF_INET;
        port.sin_port = htons(kNetDataPort);
        port.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The listener is up once a knock from another address is taken (and refused).
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!listening && std::chrono::steady_clock::now() < until) {
            SOCKET knock = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in from{};
            from.sin_family = AF_INET;
            from.sin_addr.s_addr = htonl(0x7F000003);  // 127.0.0.3
            listening = bind(knock, reinterpret_cast<sockaddr*>(&from), sizeof(from)) == 0 &&
                        connect(knock, reinterpret_cast<sockaddr*>(&port), sizeof(port)) == 0;
            closesocket(knock);
            if (!listening) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!listening) return;
        SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
        const BOOL reuse = TRUE;
        setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&reuse), sizeof(reuse));
        shared = bind(s, reinterpret_cast<sockaddr*>(&port), sizeof(port)) == 0 ? 1 : 0;
        closesocket(s);
    });
    EXPECT_EQ(0, ScanOf(scanner, 200 * 10));
    rival.join();
    ASSERT_EQ(1, listening.load());
    EXPECT_EQ(0, shared.load()) << "another socket bound the scanner's data port";
    EXPECT_EQ(1, listener->exclusive) << "the data port is not held for exclusive use";
}

// The SCAN's wait for the scanner's connection back, through the real
// listener and wait, on a short bound: the transport still asks for its own.
namespace {
constexpr DWORD kShortWaitMs = 3000;

template <class Transport>
class ShortWaitTransport : public Transport {
public:
    using Transport::Transport;
    DWORD asked = 0;  // the bound the last SCAN asked for

protected:
    DWORD WaitForScanner(HANDLE connected, DWORD waitMs) override {
        asked = waitMs;
        return Transport::WaitForScanner(connected, waitMs < kShortWaitMs ? waitMs : kShortWaitMs);
    }
};
}  // namespace

TEST_P(NetworkScan, AScanWithoutAConnectionBackEndsOnItsTimeOutWith250AndTheNextScanBinds) {
    // The designed bounds: 60 s for the first variant, 180 s for the second.
    const DWORD designedMs = Variant() == 1 ? 60000 : 180000;
    std::unique_ptr<CNetScanTransport> transport;
    const DWORD* asked = nullptr;
    if (Variant() == 2) {
        auto t = std::make_unique<ShortWaitTransport<CNetScanTransport2>>("127.0.0.1", kPort);
        asked = &t->asked;
        transport = std::move(t);
    } else {
        auto t = std::make_unique<ShortWaitTransport<CNetScanTransport>>("127.0.0.1", kPort);
        asked = &t->asked;
        transport = std::move(t);
    }
    CGenericScanner scanner(std::move(transport));
    kestreltest::ExpectReadyToScan(scanner, kestreltest::Param(2, 8, 300, 200, 10));
    if (HasFatalFailure()) return;
    const uint8_t scan[10] = {0x1B, 0, 0, 0, 1, 0, 0, 0, uint8_t(2000 >> 8), uint8_t(2000 & 0xFF)};
    m_net->setConnectBack(false);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(250, scanner.Transport()->Command(scan, 10));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kShortWaitMs - 1000))
        << "the wait ended before its bound";
    EXPECT_EQ(designedMs, *asked);
    EXPECT_FALSE(Has(m_net->events(), "data connection")) << "the unit was to stay silent";
    // The scanner stays usable: the next SCAN listens on the data port again
    // and takes the unit's connection.
    m_net->setConnectBack(true);
    EXPECT_EQ(0, scanner.Transport()->Command(scan, 10));
    EXPECT_EQ(designedMs, *asked);
}

// The listening worker kept from running past what the stop used to wait for
// (5 s): the stop waits for it, so the transport it works in is not freed
// under it. The worker is held as it takes the unit's connection (in
// SocketWaitMs, which it asks for the data connection's bound); the SCAN's
// wait then gives up as one does whose worker was starved. The held worker
// notes whether the transport's memory went meanwhile (its deletion is kept
// back, so that an early free shows in the note, not as a crash).
namespace {
constexpr DWORD kHoldPastStopMs = 10000;

struct HeldListener {
    HANDLE held = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE freed = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE noted = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> freedWhileHeld{false};
    void* memory = nullptr;  // the transport's, freed at the end
    ~HeldListener() {
        SetEvent(release);
        WaitForSingleObject(noted, 60000);
        for (HANDLE h : {held, release, freed, noted}) CloseHandle(h);
        ::operator delete(memory);
    }
};
HeldListener* g_listener = nullptr;

class HeldListenerTransport final : public CNetScanTransport {
public:
    using CNetScanTransport::CNetScanTransport;
    static void operator delete(void* memory) {
        g_listener->memory = memory;
        SetEvent(g_listener->freed);
    }

protected:
    DWORD SocketWaitMs() const override {
        if (GetCurrentThreadId() == m_workerId) {
            SetEvent(g_listener->held);
            WaitForSingleObject(g_listener->release, 60000);
            // From here on this object is not touched: it may be gone.
            g_listener->freedWhileHeld = WaitForSingleObject(g_listener->freed, 0) == WAIT_OBJECT_0;
            SetEvent(g_listener->noted);
        }
        return CNetScanTransport::SocketWaitMs();
    }
    DWORD WaitForScanner(HANDLE, DWORD) override {
        WaitForSingleObject(g_listener->held, 60000);
        return WAIT_TIMEOUT;
    }
};
}  // namespace

TEST_F(NetworkMends, TheStopWaitsForAListenerKeptFromRunningAndNothingIsFreedUnderIt) {
    HeldListener listener;
    g_listener = &listener;
    auto scanner = std::make_unique<CGenericScanner>(std::make_unique<HeldListenerTransport>("127.0.0.1", kPort));
    kestreltest::ExpectReadyToScan(*scanner, kestreltest::Param(2, 8, 300, 200, 10));
    if (HasFatalFailure()) return;
    std::atomic<bool> stopReturned{false}, stopReturnedWhileHeld{false};
    // Lets the worker go once the transport is gone, or once it has been held
    // for twice the old wait.
    std::thread releaser([&] {
        if (WaitForSingleObject(listener.held, 60000) != WAIT_OBJECT_0) return;
        WaitForSingleObject(listener.freed, kHoldPastStopMs);
        stopReturnedWhileHeld = stopReturned.load();
        SetEvent(listener.release);
    });
    EXPECT_EQ(250, ScanOf(*scanner, 200 * 10)) << "the worker did not hand over the connection in time";
    stopReturned = true;
    scanner.reset();
    releaser.join();
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(listener.held, 0)) << "the unit's connection never reached the worker";
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(listener.noted, 60000));
    EXPECT_FALSE(stopReturnedWhileHeld) << "the stop gave up on the worker";
    EXPECT_FALSE(listener.freedWhileHeld) << "the transport was freed under its worker";
    g_listener = nullptr;
}

// A fault on the listening worker (no memory) ends the worker, not the
// application: the SCAN's wait ends on its bound (shortened here) with 250,
// and the next SCAN takes the unit's connection.
namespace {
class ListenerWithoutMemory final : public CNetScanTransport {
public:
    using CNetScanTransport::CNetScanTransport;
    mutable std::atomic<bool> failOnce{true};

protected:
    DWORD SocketWaitMs() const override {
        if (GetCurrentThreadId() == m_workerId && failOnce.exchange(false)) throw std::bad_alloc();
        return CNetScanTransport::SocketWaitMs();
    }
    DWORD WaitForScanner(HANDLE connected, DWORD waitMs) override {
        return CNetScanTransport::WaitForScanner(connected, waitMs < kShortWaitMs ? waitMs : kShortWaitMs);
    }
};
}  // namespace

TEST_F(NetworkMends, AListenerWithoutMemoryEndsItselfNotTheApplication) {
    CGenericScanner scanner(std::make_unique<ListenerWithoutMemory>("127.0.0.1", kPort));
    kestreltest::ExpectReadyToScan(scanner, kestreltest::Param(2, 8, 300, 200, 10));
    if (HasFatalFailure()) return;
    EXPECT_EQ(250, ScanOf(scanner, 200 * 10));
    EXPECT_EQ(0, ScanOf(scanner, 200 * 10)) << "the next SCAN takes the unit's connection";
}

// Interface type 5 as the driver meets it: the registry's NETWORKSCAN 1 with
// HOSTADDRESS and PORT under the batch settings key makes the second set's
// network transport, and a second-family model (7) identifies the networked
// unit and scans a page over the data connection, byte for byte the unit's.
namespace {
class NetworkFamily : public NetworkScan {
protected:
    int Variant() const override { return 2; }
};

void SetBatchValue(const char* name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Holmvard\\TWAIN", 0, nullptr, 0,
                                             KEY_SET_VALUE, nullptr, &key, nullptr));
    EXPECT_EQ(ERROR_SUCCESS, RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size));
    RegCloseKey(key);
}
}  // namespace

TEST_F(NetworkFamily, InterfaceTypeFiveWithNetworkScanReachesTheUnitAndModelSevenScansAPage) {
    const char* batchKey = "Software\\Holmvard\\TWAIN";
    orvtest::RegistryValueGuard network(batchKey, "NETWORKSCAN"), host(batchKey, "HOSTADDRESS"),
        port(batchKey, "PORT");
    const DWORD one = 1, portNumber = kPort;
    SetBatchValue("NETWORKSCAN", REG_DWORD, &one, sizeof(one));
    SetBatchValue("HOSTADDRESS", REG_SZ, "127.0.0.1", 10);
    SetBatchValue("PORT", REG_DWORD, &portNumber, sizeof(portNumber));
    if (HasFatalFailure()) return;
    m_unit.configure([](plt470sim::UnitConfig& c) {
        c = plt470sim::UnitConfig();
        EXPECT_TRUE(plt470sim::applyModel(c, 7));
    });

    CGenericScanner* made = nullptr;
    ASSERT_EQ(0, CreateScannerObject(7, made));
    std::unique_ptr<CGenericScanner> scanner(made);
    ASSERT_NE(nullptr, dynamic_cast<CNetScanTransport2*>(scanner->Transport()));
    ASSERT_TRUE(scanner->InitializeScanner());
    EXPECT_TRUE(Has(m_net->events(), "probe"));
    orv::LldScannerAbility ability{};
    ASSERT_TRUE(scanner->GetScannerAbilityEx(&ability));
    EXPECT_STREQ("Network", reinterpret_cast<const char*>(ability.InterfaceName));

    constexpr uint32_t kPixels = 96, kLines = 40;
    orv::LldScanParameter p = kestreltest::Param(4, 24, 300, kPixels, kLines);
    ASSERT_TRUE(scanner->SetScanParameter(&p));
    ASSERT_TRUE(scanner->StartScan());
    const uint32_t bpl = kPixels * 3;
    Bytes page(size_t(kLines) * bpl, 0xEE);
    for (uint32_t line = 0; line < kLines; line += 8)
        ASSERT_TRUE(scanner->ReadScan(0, page.data() + size_t(line) * bpl, 8 * bpl)) << line;
    EXPECT_TRUE(scanner->StopScan());
    EXPECT_TRUE(Has(m_net->events(), "data connection"));
    const auto window = m_unit.window();
    ASSERT_TRUE(window.has_value());
    const Bytes expected =
        plt470sim::renderLines(plt470sim::TestPage::instance(), *window, plt470sim::Side::Front, 0, kLines);
    ASSERT_EQ(expected.size(), page.size());
    const auto differs = std::mismatch(page.begin(), page.end(), expected.begin());
    EXPECT_TRUE(differs.first == page.end()) << "at byte " << (differs.first - page.begin());
}
