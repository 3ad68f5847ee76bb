/*
 * Cuts the host's byte stream into 10-byte command blocks and the data-out that follows some of
 * them, and carries each command out on the unit's connection. Bytes gather in pending_;
 * haveBlock_ and dataOut_ remember between calls how far the current command has come, so the
 * stream may arrive in pieces of whatever size. A command runs in one go once its data-out is
 * complete: block, data, answer, status. A breach closes the session for good, while a stalled
 * data-out is answered with a status and the session goes on.
 */
#include "NetSession.h"

#include <algorithm>

#include "BigEndian.h"
#include "CommandRecord.h"
#include "Sense.h"
#include "UnitCore.h"

namespace plt470sim {

namespace {
constexpr std::size_t kBlockBytes = 10;
constexpr std::uint8_t kImageType = 0x00;
constexpr std::size_t kRegisterBytes = 16;
}  // namespace

NetSession::NetSession(std::unique_ptr<RelayConnection> connection, int variant,
                       std::function<std::uint64_t()> windowBytes)
    : connection_(std::move(connection)), variant_(variant), windowBytes_(std::move(windowBytes))
{
}

// Runs before the command has put anything in its reply, so the host still gets the replies of
// earlier commands in the same feed.
void NetSession::breach(NetOutput& out, const std::string& why)
{
    out.close = true;
    out.breach = why;
    closed_ = true;
}

// One call may finish several commands; their replies are joined in order. After a breach further
// input is ignored and the output is empty.
NetOutput NetSession::feed(const std::uint8_t* data, std::size_t size)
{
    NetOutput out;
    if (closed_)
        return out;
    pending_.insert(pending_.end(), data, data + size);
    for (;;) {
        if (!haveBlock_) {
            if (pending_.size() < kBlockBytes)
                return out;
            std::copy_n(pending_.begin(), kBlockBytes, cdb_);
            pending_.erase(pending_.begin(), pending_.begin() + kBlockBytes);
            haveBlock_ = true;
            const CommandShape shape = commandShape(cdb_);
            // Only a data-out is waited for; with any other direction the count is 0 and the
            // command runs at once.
            dataOut_ = shape.direction == Direction::Out ? shape.length : 0;
        }
        if (pending_.size() < dataOut_)
            return out;
        NetOutput step = runCommand();
        out.reply.insert(out.reply.end(), step.reply.begin(), step.reply.end());
        out.scanStarted = out.scanStarted || step.scanStarted;
        // Taken from the step that started the scan, so a later command in the same call does not
        // reset the count to 0.
        if (step.scanStarted)
            out.scanBytes = step.scanBytes;
        if (step.close) {
            out.close = true;
            out.breach = step.breach;
            return out;
        }
        // Cleared after the command has run, so between calls a set flag means that data-out is
        // still owed, which is what awaitingData() answers.
        haveBlock_ = false;
    }
}

// Example: the block gives 32 bytes and 20 came. The 20 are dropped and the next byte received
// starts a new block.
NetOutput NetSession::dataStalled()
{
    NetOutput out;
    if (!awaitingData())
        return out;
    out.refusal = "data-out: the block gives " + std::to_string(dataOut_) + " bytes, " +
                  std::to_string(pending_.size()) + " came: dropped, 5/24";
    pending_.clear();
    dataOut_ = 0;
    haveBlock_ = false;
    ownSense_ = true;
    out.reply.push_back(kStatusCheckCondition);
    return out;
}

// REQUEST SENSE right after a refused data-out: the refusal is the unit's
// own, so is its sense (the command never reached the unit).
NetOutput NetSession::answerOwnSense()
{
    NetOutput out;
    Sense refused;
    refused.key = sense::kKeyIllegalRequest;
    refused.asc = sense::kAscInvalidField;
    out.reply = refused.encode();
    // Cut or zero-filled to the length this REQUEST SENSE block asks for, as the host reads
    // exactly that many bytes before the status.
    out.reply.resize(commandShape(cdb_).length, 0);
    out.reply.push_back(kStatusGood);
    return out;
}

NetOutput NetSession::runCommand()
{
    NetOutput out;
    // Taken and cleared by whichever command comes next, so a REQUEST SENSE after some other
    // command goes to the unit.
    const bool ownSense = ownSense_;
    ownSense_ = false;
    if (ownSense && cdb_[0] == op::kRequestSense)
        return answerOwnSense();
    const bool imageRead = cdb_[0] == op::kRead10 && cdb_[2] == kImageType;
    if (variant_ == 2 && imageRead) {
        breach(out, "image READ on the command connection");
        return out;
    }
    // Bytes 6 to 9 must equal the window's size exactly; without a callback the window counts as 0
    // bytes. The check comes before the first write, so a mismatched SCAN does not reach the unit.
    if (cdb_[0] == op::kScan) {
        const std::uint32_t announced = readBe32(cdb_ + 6);
        const std::uint64_t window = windowBytes_ ? windowBytes_() : 0;
        if (announced != window) {
            breach(out, "SCAN announces " + std::to_string(announced) + " bytes, the window holds " +
                            std::to_string(window));
            return out;
        }
    }
    const CommandShape shape = commandShape(cdb_);
    RelayAnswer answer = connection_->write(Bytes(cdb_, cdb_ + kBlockBytes));
    if (answer.status != 0) {
        breach(out, "the unit refused the command block");
        return out;
    }
    // The data goes as a second write once the block is accepted. It leaves pending_ here, so what
    // remains there starts the next block.
    if (dataOut_) {
        answer = connection_->write(Bytes(pending_.begin(), pending_.begin() + dataOut_));
        pending_.erase(pending_.begin(), pending_.begin() + dataOut_);
        dataOut_ = 0;
        if (answer.status != 0) {
            breach(out, "the unit refused the data");
            return out;
        }
    }
    if (shape.direction == Direction::In && shape.length) {
        // Exactly the length asked, padded when the unit gives less.
        Bytes data;
        // The unit may answer in several pieces. With 100 bytes asked, a piece of 60 and then an
        // empty one, the last 40 are zeros.
        while (data.size() < shape.length) {
            answer = connection_->read(std::uint32_t(shape.length - data.size()));
            if (answer.status != 0 || answer.payload.empty())
                break;
            data.insert(data.end(), answer.payload.begin(), answer.payload.end());
        }
        data.resize(shape.length, 0);
        out.reply.insert(out.reply.end(), data.begin(), data.end());
    }
    // The status is read even after short data; 0xFF stands for a status that did not come.
    answer = connection_->read(1);
    const std::uint8_t status = answer.status == 0 && !answer.payload.empty() ? answer.payload[0] : 0xFF;
    const bool scan = cdb_[0] == op::kScan;
    // The status is still read above and decides whether the scan started; it is just not sent on.
    if (!(variant_ == 2 && scan))
        out.reply.push_back(status);
    if (scan && status == kStatusGood) {
        out.scanStarted = true;
        out.scanBytes = readBe32(cdb_ + 6);
    }
    return out;
}

// Writes its own image READ, past runCommand() and its variant 2 check. The length goes big-endian
// into bytes 6 to 8 (0x012345 as 01 23 45), so it must fit 24 bits. A short answer is returned
// short, without padding.
Bytes NetSession::imagePiece(std::uint32_t bytes)
{
    std::uint8_t block[kBlockBytes] = {op::kRead10, 0, kImageType, 0, 0x0A, 0x0D};
    block[6] = std::uint8_t(bytes >> 16);
    block[7] = std::uint8_t(bytes >> 8);
    block[8] = std::uint8_t(bytes);
    Bytes data;
    if (connection_->write(Bytes(block, block + kBlockBytes)).status != 0)
        return data;
    while (data.size() < bytes) {
        RelayAnswer answer = connection_->read(std::uint32_t(bytes - data.size()));
        if (answer.status != 0 || answer.payload.empty())
            break;
        data.insert(data.end(), answer.payload.begin(), answer.payload.end());
    }
    connection_->read(1);  // the status byte stays with the unit
    return data;
}

// Takes all the bytes received so far, so it can be called again as more arrive. No bytes at all
// leaves the request incomplete.
RegisterRequest parseRegisterRequest(const Bytes& received, bool busy)
{
    RegisterRequest request;
    if (received.empty())
        return request;
    request.kind = received[0];
    switch (request.kind) {
    case 0:
        request.complete = true;
        request.reply.push_back(busy ? 1 : 0);
        break;
    case 1:
        // 17 bytes in all, the kind byte included.
        request.complete = received.size() >= 1 + kRegisterBytes;
        if (request.complete)
            request.reply.push_back(0);
        break;
    case 2:
        request.complete = true;
        break;
    default:
        // An unknown kind is complete but not valid, so the caller does not wait for more bytes.
        request.complete = true;
        request.valid = false;
        break;
    }
    return request;
}

}  // namespace plt470sim
