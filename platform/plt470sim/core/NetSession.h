// The networked unit's command connection, in portable C++: the byte stream
// of the network transport (10-byte blocks, exact data phases, one status
// byte) parsed and carried out on a connection to the unit, strictly:
// a stream that breaks the protocol ends the connection.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Relay.h"

namespace plt470sim {

constexpr std::uint16_t kNetRegisterPort = 64003;
constexpr std::uint16_t kNetDataPort = 64001;
// A host that goes quiet this long inside a command's data-out sent fewer
// bytes than the block gives: the unit stops waiting for the rest.
constexpr unsigned kNetDataStallMs = 5000;

// What a session asks of its shell after a piece of the stream.
struct NetOutput {
    Bytes reply;                 // to the command connection
    bool scanStarted = false;    // connect back to the host's data port
    std::uint32_t scanBytes = 0; // the image bytes SCAN announced (variant 2 streams them)
    bool close = false;          // a breach: the connection ends
    std::string breach;          // why
    std::string refusal;         // a data-out refused: logged, the connection goes on
};

class NetSession {
public:
    // Variant 1: image READs on the command connection; variant 2: SCAN has
    // no status and the image goes over the data connection only.
    // `window` answers the bytes of the window the unit holds (lines x bytes per line).
    NetSession(std::unique_ptr<RelayConnection> connection, int variant, std::function<std::uint64_t()> windowBytes);

    NetOutput feed(const std::uint8_t* data, std::size_t size);
    // True while the host owes the data-out of the last command block.
    bool awaitingData() const { return haveBlock_ && !closed_; }
    // The host stopped short of the block's data-out (no byte for
    // kNetDataStallMs): the bytes that came are dropped and the command is
    // not carried out; CHECK CONDITION, and REQUEST SENSE answers 5/24.
    NetOutput dataStalled();
    // Variant 2: the next piece of image data for the data connection (image
    // READs on the unit's connection); empty when the unit had none.
    Bytes imagePiece(std::uint32_t bytes);

private:
    NetOutput runCommand();
    NetOutput answerOwnSense();
    void breach(NetOutput& out, const std::string& why);

    std::unique_ptr<RelayConnection> connection_;
    int variant_;
    std::function<std::uint64_t()> windowBytes_;
    Bytes pending_;
    std::uint8_t cdb_[10] = {};
    bool haveBlock_ = false;
    std::uint32_t dataOut_ = 0;
    bool closed_ = false;
    bool ownSense_ = false;  // the next REQUEST SENSE answers the refused data-out's 5/24
};

// The register port's one exchange: the first byte says what is asked (0
// probe, 1 register with 16 more bytes, 2 release). `complete` is false while
// more bytes are needed; `reply` holds the answer byte when there is one.
struct RegisterRequest {
    bool complete = false;
    bool valid = true;
    std::uint8_t kind = 0;
    Bytes reply;
};
RegisterRequest parseRegisterRequest(const Bytes& received, bool busy);

}  // namespace plt470sim
