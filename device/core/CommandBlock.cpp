/*
 * Lays out the unit's commands in zeroed ten-byte blocks, so a byte that a builder does not set
 * goes out as zero. A refused length leaves the block zeroed, and opcode 0 is TEST UNIT READY, so
 * the result must be checked before the block is sent.
 */
#include "CommandBlock.h"

#include "ByteOrder.h"

namespace kestrel {

CommandBlock10 SixByteCommand(uint8_t opcode, uint8_t byte4) {
    CommandBlock10 block{};
    block[0] = opcode;
    block[4] = byte4;
    return block;
}

CommandBlock10 SetWindowBlock(uint32_t length) {
    CommandBlock10 block{};
    block[0] = kOpSetWindow;
    StoreBe24(&block[6], length);
    return block;
}

CommandBlock10 ObjectPositionBlock(uint8_t code) {
    CommandBlock10 block{};
    block[0] = kOpObjectPosition;
    block[1] = code;
    return block;
}

CommandBlock10 StatusReadBlock(uint8_t item, uint8_t length) {
    CommandBlock10 block{};
    block[0] = kOpStatusRead;
    block[3] = item;
    block[4] = length;
    return block;
}

CommandBlock10 ScanBlock(uint8_t control, uint32_t totalBytes) {
    CommandBlock10 block{};
    block[0] = kOpScan;
    block[4] = 1;
    block[5] = control;
    StoreBe32(&block[6], totalBytes);
    return block;
}

bool BuildRead10(uint8_t dataType, uint8_t qualifier, uint32_t length, CommandBlock10& block) {
    block = {};
    if (length > kMaxTransferLength) return false;
    block[0] = kOpRead10;
    block[2] = dataType;
    block[3] = qualifier;
    block[4] = kRead10Byte4;
    block[5] = kRead10Byte5;
    // The length fills bytes 6 to 8 and byte 9 stays zero: 0x1234 goes in as 00 12 34 00.
    StoreBe24(&block[6], length);
    return true;
}

bool BuildSend10(uint8_t dataType, uint16_t qualifier, uint32_t length, CommandBlock10& block) {
    block = {};
    if (length > kMaxTransferLength) return false;
    block[0] = kOpSend10;
    block[2] = dataType;
    StoreBe16(&block[4], qualifier);
    StoreBe24(&block[6], length);
    return true;
}

bool BuildRead10Second(uint8_t dataType, uint8_t byte3, uint32_t length, CommandBlock10& block) {
    if (dataType != 0) return BuildRead10(dataType, byte3, length, block);
    block = {};
    block[0] = kOpRead10;
    block[3] = byte3;
    block[4] = kRead10Byte4;
    block[5] = kRead10Byte5;
    // Here the same 0x1234 goes in as 00 00 12 34, one byte further on, so the two forms cannot
    // stand in for each other. No length is refused.
    StoreBe32(&block[6], length);
    return true;
}

bool BuildRead10Ex(uint8_t dataType, uint16_t qualifier, uint32_t length, CommandBlock10& block) {
    block = {};
    if (length > kMaxTransferLength) return false;
    block[0] = kOpRead10;
    block[2] = dataType;
    // Qualifier 0x1234 goes in as 34 12, the reverse of BuildSend10.
    block[4] = static_cast<uint8_t>(qualifier);
    block[5] = static_cast<uint8_t>(qualifier >> 8);
    StoreBe24(&block[6], length);
    return true;
}

bool BuildSend10Ex(uint8_t dataType, uint8_t byte3, uint16_t qualifier, uint32_t length, CommandBlock10& block) {
    if (!BuildSend10(dataType, qualifier, length, block)) return false;
    // Set last, because BuildSend10 clears the whole block.
    block[3] = byte3;
    return true;
}

CommandBlock10 PadCommandBlock(const uint8_t* cdb, uint32_t length) {
    CommandBlock10 block{};
    // Bytes past the tenth are dropped; a 6-byte command leaves bytes 6 to 9 zero.
    for (uint32_t i = 0; i < length && i < block.size(); ++i) block[i] = cdb[i];
    return block;
}

}  // namespace kestrel
