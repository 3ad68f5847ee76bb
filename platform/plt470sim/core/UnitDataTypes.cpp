// READ(10) and SEND(10) data type codes of the unit: one function each.
#include <algorithm>

#include "BigEndian.h"
#include "FirmwareImage.h"
#include "PageRenderer.h"
#include "TestPage.h"
#include "UnitCore.h"

namespace plt470sim {

namespace {
constexpr std::uint32_t kFlashCapacity = firmware::kCapacity;  // bytes of flash memory
constexpr std::uint16_t kFlashPixels = 2592;           // READ 0x70 bytes 0-1
constexpr std::uint8_t kFlashPlanes = 2;               // READ 0x70 byte 2
constexpr std::uint32_t kFlashPieceMax = 0x8000;       // per READ 0x6B / SEND 0x86 piece
constexpr std::uint16_t kRawStart = 100;               // valid area of the raw line
constexpr std::uint16_t kRawEnd = 5300;
constexpr std::uint8_t kWhiteLevel = 0xD0;             // calibration white, plus ripple
constexpr std::uint8_t kDarkLevel = 0x06;
constexpr std::uint8_t kPrnuLevel = 0xB4;
constexpr std::uint8_t kNvmQualifierWhole = 0;
constexpr std::uint8_t kNvmQualifierPair = 2;
constexpr std::uint8_t kFirmwareWhole = 2;
constexpr std::uint32_t kUnityGain = 0x4000;          // shading gain 1.0
constexpr unsigned kWhiteRipple = 32;                  // the sensor's white varies over this many levels
constexpr unsigned kWhiteRippleStep = 7;

// The white level sensor sample `sample` reads (one-channel: the pixel; three
// channels: pixel x 3 + channel).
std::uint32_t sensorWhite(std::uint32_t sample)
{
    return kWhiteLevel + (sample * kWhiteRippleStep) % kWhiteRipple;
}

std::uint32_t qualifierOf(const Command& command)
{
    return readBe16(command.cdb + 4);
}

void fillPattern(Bytes& data, std::uint8_t base, unsigned step, unsigned spread)
{
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = std::uint8_t(base + (i * step) % spread);
}

bool requireLength(Command& command, std::size_t length)
{
    if (command.dataOut.size() == length)
        return true;
    command.fail(sense::kKeyIllegalRequest, sense::kAscInvalidField);
    return false;
}
}  // namespace

/* READ 0x00: image data of the running scan */
void UnitCore::readImage(Command& command)
{
    if (!stream_) {
        command.fail(sense::kKeyIllegalRequest, sense::kAscSequenceError);
        return;
    }
    ImageStream::Chunk chunk = stream_->read(std::uint32_t(command.dataIn.size()));
    command.dataIn = std::move(chunk.data);
    if (chunk.endOfPage)
        command.fail(config_.endOfPageSenseKey, sense::kAscEndOfPage, sense::kAscqEndOfPage, chunk.information);
}

/* READ 0x60: calibration information */
void UnitCore::readCalibrationInfo(Command& command)
{
    std::copy_n(config_.calibrationInfo.begin(), std::min(config_.calibrationInfo.size(), command.dataIn.size()),
                command.dataIn.begin());
}

/* READ 0x61 / 0x62: white calibration lines, one byte per sample */
void UnitCore::readWhite(Command& command)
{
    for (std::size_t i = 0; i < command.dataIn.size(); ++i)
        command.dataIn[i] = std::uint8_t(sensorWhite(std::uint32_t(i)));
}

Tone UnitCore::currentTone() const
{
    Tone tone;
    for (unsigned q = 0; q < 3; ++q)
        tone.gamma[q] = gammaTable(q);
    // The gains the unit's sensor needs: the white target over each sample's
    // white, as its calibration data show them, between 1.0 and 0xFFFF.
    std::uint32_t pixels = readBe16(&config_.calibrationInfo[0]);
    tone.shadingColour = whiteGains_.count(0) || whiteGains_.count(1);
    for (unsigned c = 0; c < 3; ++c) {
        auto sent = whiteGains_.find(tone.shadingColour ? c : 2);
        if (sent == whiteGains_.end())
            continue;
        std::uint32_t target = readBe16(&config_.calibrationInfo[9 + 2 * (tone.shadingColour ? c : 0)]);
        for (std::uint32_t s = 0; s < pixels && 2 * s + 1 < sent->second.size(); ++s) {
            std::uint32_t white = sensorWhite(tone.shadingColour ? 3 * s + c : s);
            std::uint32_t needed = std::min<std::uint32_t>(0xFFFF, std::max(kUnityGain, kUnityGain * target / white));
            tone.sentGain[c].push_back(readBe16(&sent->second[2 * s]));
            tone.neededGain[c].push_back(needed);
        }
    }
    if (window_ && glassWindow(*window_, config_.model))
        tone.ambientLight = config_.ambientLight;
    return tone;
}

/* READ 0x66: dark calibration lines */
void UnitCore::readDark(Command& command)
{
    fillPattern(command.dataIn, kDarkLevel, 3, 5);
}

/* READ 0x64: accessory status */
void UnitCore::readAccessory(Command& command)
{
    if (command.dataIn.size() >= 2) {
        command.dataIn[0] = config_.accessoryPresent ? 1 : 0;
        command.dataIn[1] = config_.accessorySecondState ? 1 : 0;
    }
}

/* READ 0x69: NVM */
void UnitCore::readNvm(Command& command)
{
    std::copy_n(nvm_.begin(), std::min(nvm_.size(), command.dataIn.size()), command.dataIn.begin());
}

Bytes UnitCore::flashData() const
{
    Bytes data(std::size_t(kFlashPixels) * kFlashPlanes * 3);
    fillPattern(data, 0x40, 13, 128);
    return data;
}

/* READ 0x6A: flash information */
void UnitCore::readFlashInfo(Command& command)
{
    Bytes info(40, 0);
    writeBe32(&info[2], kFlashCapacity);
    writeBe32(&info[6], std::uint32_t(firmware().size()));
    writeBe32(&info[10], std::uint32_t(flashData().size()));
    writeBe32(&info[14], firmwareWrites_);
    std::copy_n(info.begin(), std::min(info.size(), command.dataIn.size()), command.dataIn.begin());
    flashCursor_.clear();
}

/* READ 0x70: flash data geometry (size = byte 2 × 3 × bytes 0-1) */
void UnitCore::readFlashGeometry(Command& command)
{
    const auto& raw = config_.sensorRaw;
    if (raw.width != 0 && command.dataIn.size() >= 4) {
        writeBe16(&command.dataIn[0], raw.width);
        command.dataIn[2] = raw.channels;
        command.dataIn[3] = raw.lines;
        return;
    }
    if (command.dataIn.size() >= 3) {
        writeBe16(&command.dataIn[0], kFlashPixels);
        command.dataIn[2] = kFlashPlanes;
    }
}

/* READ 0x71: flash data */
void UnitCore::readFlashData(Command& command)
{
    const auto& raw = config_.sensorRaw;
    Bytes data = raw.width != 0 ? raw.data : flashData();
    std::copy_n(data.begin(), std::min(data.size(), command.dataIn.size()), command.dataIn.begin());
}

/* READ 0x6B: flash contents by mode (qualifier), in pieces */
void UnitCore::readFlashPiece(Command& command)
{
    if (command.dataIn.size() > kFlashPieceMax) {
        command.fail(sense::kKeyIllegalRequest, sense::kAscInvalidField);
        return;
    }
    unsigned mode = command.cdb[3];
    Bytes source = firmware().empty() ? flashData() : firmware();
    std::uint32_t& cursor = flashCursor_[mode];
    for (auto& byte : command.dataIn)
        byte = cursor < source.size() ? source[cursor++] : 0xFF;  // erased flash beyond the image
}

/* READ 0x80: back image information */
void UnitCore::readBackImageInfo(Command& command)
{
    if (!window_ || command.dataIn.size() < 12)
        return;
    writeBe32(&command.dataIn[0], window_->bytesPerLine);
    writeBe32(&command.dataIn[4], window_->linesPerSide());
    writeBe32(&command.dataIn[8], std::uint32_t(window_->bytesPerSide()));
}

/* READ 0x99: raw data information */
void UnitCore::readRawInfo(Command& command)
{
    if (command.dataIn.size() < 10)
        return;
    writeBe16(&command.dataIn[0], config_.rawLinePixels);
    writeBe16(&command.dataIn[4], kRawStart);
    writeBe16(&command.dataIn[8], kRawEnd);
}

/* READ 0x9A: one raw (PRNU) line */
void UnitCore::readPrnuLine(Command& command)
{
    fillPattern(command.dataIn, kPrnuLevel, 1, 50);
}

/* READ 0x9B: background raster: the lid as the sensor sees it */
void UnitCore::readBackgroundRaster(Command& command)
{
    Rgb lid = page().at(Side::Front, -1, -1);
    bool colour = window_ && window_->composition == Composition::Colour;
    std::uint8_t mono = monoValue(lid, window_ ? window_->channel : MonoChannel::Luma);
    // Models that deliver colour in channel planes give the raster in planes too.
    const std::size_t plane = config_.lineFormat.channelPlanes ? command.dataIn.size() / 3 : 0;
    for (std::size_t i = 0; i < command.dataIn.size(); ++i) {
        const std::uint8_t rgb[3] = {lid.r, lid.g, lid.b};
        command.dataIn[i] = colour ? rgb[plane ? std::min<std::size_t>(i / plane, 2) : i % 3] : mono;
    }
}

/* READ 0xA0: lamp status */
void UnitCore::readLamp(Command& command)
{
    if (!command.dataIn.empty())
        command.dataIn[0] = lampState();
}

/* READ 0xA1: button status */
void UnitCore::readButton(Command& command)
{
    if (command.dataIn.size() >= 2) {
        command.dataIn[0] = button_[0];
        command.dataIn[1] = button_[1];
    }
    if (config_.buttonLatchUntilRead)
        button_ = {};
}

/* SEND 0x81: gamma table of channel qualifier + 1: 256 bytes, or 256 big-endian words */
void UnitCore::sendGamma(Command& command)
{
    unsigned qualifier = qualifierOf(command);
    if (qualifier > 2 || (command.dataOut.size() != 256 && command.dataOut.size() != 512)) {
        command.fail(sense::kKeyIllegalRequest, sense::kAscInvalidField);
        return;
    }
    gamma_[qualifier] = command.dataOut;
}

/* SEND 0x82: shading data */
void UnitCore::sendShading(Command& command)
{
    unsigned qualifier = qualifierOf(command);
    if (!(qualifier <= 5 || qualifier == 17 || qualifier == 18)) {
        command.fail(sense::kKeyIllegalRequest, sense::kAscInvalidField);
        return;
    }
    shading_[qualifier] = command.dataOut;
    // A calibration sends its dark tables first: the white gains of an earlier one go.
    if (qualifier == 3 || qualifier == 5)
        whiteGains_.clear();
    if (qualifier <= 2)
        whiteGains_[qualifier] = command.dataOut;
}

/* SEND 0x85: NVM, whole (qualifier 0) or two 16-bit values at the address (2) */
void UnitCore::sendNvm(Command& command)
{
    unsigned qualifier = qualifierOf(command);
    Bytes nvm = nvm_;
    if (qualifier == kNvmQualifierWhole && requireLength(command, kNvmLength)) {
        nvm = command.dataOut;
    } else if (qualifier == kNvmQualifierPair && requireLength(command, 4)) {
        if (nvmAddress_ + 4u > kNvmLength) {
            command.fail(sense::kKeyIllegalRequest, sense::kAscInvalidParameter);
            return;
        }
        std::copy_n(command.dataOut.begin(), 4, nvm.begin() + nvmAddress_);
    } else {
        if (!command.failed)
            command.fail(sense::kKeyIllegalRequest, sense::kAscInvalidField);
        return;
    }
    persist(command, nvm, firmware_, firmwareWrites_);
}

/* SEND 0xD0: NVM address of the next two-value write */
void UnitCore::sendNvmAddress(Command& command)
{
    if (!requireLength(command, 2))
        return;
    std::uint32_t address = readBe16(command.dataOut.data());
    if (address + 4 > kNvmLength) {
        command.fail(sense::kKeyIllegalRequest, sense::kAscInvalidParameter);
        return;
    }
    nvmAddress_ = std::uint16_t(address);
}

/* SEND 0x86: firmware, whole image (qualifier 2) or pieces by mode */
void UnitCore::sendFirmware(Command& command)
{
    unsigned qualifier = qualifierOf(command);
    if (command.dataOut.empty() || (qualifier != kFirmwareWhole && command.dataOut.size() > kFlashPieceMax)) {
        command.fail(sense::kKeyIllegalRequest, sense::kAscInvalidField);
        return;
    }
    if (qualifier == kFirmwareWhole) {
        // Only a whole, checked image that fits the flash replaces the one
        // the unit runs; anything else leaves it as it was.
        if (!checkFirmwareImage(command.dataOut, kFlashCapacity)) {
            command.fail(sense::kKeyIllegalRequest, sense::kAscInvalidParameter);
            return;
        }
        if (!persist(command, nvm_, command.dataOut, firmwareWrites_ + 1))
            return;
        pieces_.clear();
        piecesMode_ = -1;
    } else {
        if (!persist(command, nvm_, firmware_, firmwareWrites_ + 1))
            return;
        // Pieces of one mode follow each other; another mode starts anew.
        if (piecesMode_ != int(qualifier))
            pieces_.clear();
        piecesMode_ = int(qualifier);
        pieces_.insert(pieces_.end(), command.dataOut.begin(), command.dataOut.end());
    }
    flashCursor_.clear();
}

/* SEND 0x88: offset adjustment (10 bytes) */
void UnitCore::sendOffset(Command& command)
{
    if (requireLength(command, 10))
        offset88_ = command.dataOut;
}

/* SEND 0x93: shading or raw-data setup (16 bytes) */
void UnitCore::sendSetup(Command& command)
{
    if (requireLength(command, 16))
        setup93_ = command.dataOut;
}

/* SEND 0xA0: lamp on (1) or off (0) */
void UnitCore::sendLamp(Command& command)
{
    if (!requireLength(command, 1))
        return;
    if (command.dataOut[0] == 0) {
        lamp_ = 0;
    } else if (lampState() == 0 && config_.lampWarmupMs > 0) {
        lamp_ = 2;
        warmEnd_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(config_.lampWarmupMs);
    } else if (lamp_ == 0) {
        lamp_ = 1;
    }
}

/* SEND 0xA2: power-save time */
void UnitCore::sendPowerSave(Command& command)
{
    if (requireLength(command, 2))
        powerSave_ = std::uint16_t(readBe16(command.dataOut.data()));
}

/* SEND 0xA5: power-off time, kept in NVM as well */
void UnitCore::sendPowerOff(Command& command)
{
    if (!requireLength(command, 2))
        return;
    Bytes nvm = nvm_;
    writeBe16(&nvm[nvm::kPowerOffTime], readBe16(command.dataOut.data()));
    persist(command, nvm, firmware_, firmwareWrites_);
}

}  // namespace plt470sim
