// The networked unit's command connection: the byte stream of the network
// transport, cut into pieces anywhere.
//
// Input: the variant, a cut pattern, then the stream. Properties: the unit
// answers the stream the same whether it arrives whole or in pieces (replies,
// scans and breaches alike); after a breach nothing more is answered; a
// stream that ends inside a data-out is refused with CHECK CONDITION; the
// register port completes a request exactly when its bytes are there.
#include <memory>

#include "FuzzInput.h"
#include "NetSession.h"
#include "SimulatedUnit.h"

namespace {

struct Run {
    plt470sim::Bytes reply;
    bool breach = false;
    unsigned scans = 0;
};

Run Feed(int variant, const std::vector<uint8_t>& stream, const std::vector<uint8_t>& cuts) {
    plt470sim::SimulatedUnit unit;
    std::unique_ptr<plt470sim::RelayConnection> connection;
    Run run;
    if (unit.open(unit.deviceNumber(), connection) != 0) return run;
    plt470sim::NetSession session(std::move(connection), variant, [&unit]() -> std::uint64_t {
        const auto window = unit.window();
        return window ? std::uint64_t(window->bytesPerLine) * window->lineCount : 0;
    });
    size_t at = 0, cut = 0;
    while (at < stream.size()) {
        size_t piece = cuts.empty() ? stream.size() : 1 + cuts[cut++ % cuts.size()] % 64;
        if (piece > stream.size() - at) piece = stream.size() - at;
        const plt470sim::NetOutput out = session.feed(stream.data() + at, piece);
        at += piece;
        FUZZ_CHECK(!run.breach || (out.reply.empty() && !out.scanStarted));
        run.reply.insert(run.reply.end(), out.reply.begin(), out.reply.end());
        run.scans += out.scanStarted;
        run.breach = run.breach || out.close;
    }
    // A host that stops inside a data-out: the command is refused, never run.
    if (session.awaitingData()) {
        const plt470sim::NetOutput out = session.dataStalled();
        FUZZ_CHECK(out.reply == plt470sim::Bytes{0x02} && !out.close && !session.awaitingData());
        run.reply.insert(run.reply.end(), out.reply.begin(), out.reply.end());
    }
    return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::FuzzInput in(data, size);
    const int variant = in.Bit() ? 2 : 1;
    const std::vector<uint8_t> cuts = in.Bytes(in.U8() % 8 + 1);
    std::vector<uint8_t> stream = in.Rest();
    if (stream.size() > 4096) stream.resize(4096);
    // Large data phases would only wait for bytes that never come; keep the
    // announced lengths of SEND and SET WINDOW small.
    for (size_t i = 0; i + 10 <= stream.size(); i += 10)
        if (stream[i] == 0x2A || stream[i] == 0x24) stream[i + 6] = 0;
    const Run whole = Feed(variant, stream, {});
    const Run pieces = Feed(variant, stream, cuts);
    FUZZ_CHECK(whole.reply == pieces.reply);
    FUZZ_CHECK(whole.breach == pieces.breach);
    FUZZ_CHECK(whole.scans == pieces.scans);

    const plt470sim::RegisterRequest request = plt470sim::parseRegisterRequest(stream, variant == 2);
    if (stream.empty()) {
        FUZZ_CHECK(!request.complete);
    } else if (stream[0] == 1) {
        FUZZ_CHECK(request.complete == (stream.size() >= 17));
    } else {
        FUZZ_CHECK(request.complete);
        FUZZ_CHECK(request.valid == (stream[0] <= 2));
        FUZZ_CHECK(request.reply.size() == (stream[0] == 0 ? 1u : 0u));
    }
    return 0;
}
