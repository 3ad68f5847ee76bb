// The unit itself: its state and its answer to each command block. Not
// thread-safe; SimulatedUnit serialises every call.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "ImageStream.h"
#include "ScanWindow.h"
#include "SecondFamily.h"
#include "Sense.h"
#include "UnitConfig.h"

namespace plt470sim {

enum class Direction { None, In, Out };

// What a command block asks of the data phase.
struct CommandShape {
    Direction direction = Direction::None;
    std::uint32_t length = 0;
};
// `secondSet`: the second transport set's framing of image READs.
CommandShape commandShape(const std::uint8_t* cdb, bool secondSet = false);

struct CommandResult {
    Bytes dataIn;  // exactly the length the command block asks for
    std::uint8_t status = kStatusGood;
    Sense sense;
};

// One command while it runs.
struct Command {
    const std::uint8_t* cdb;
    const Bytes& dataOut;
    Bytes& dataIn;   // preset to the asked length, zero-filled
    bool failed = false;
    Sense sense;

    void fail(std::uint8_t key, std::uint8_t asc, std::uint8_t ascq = 0, std::uint32_t information = 0)
    {
        failed = true;
        sense = Sense{key, asc, ascq, information};
    }
};

class UnitCore {
public:
    // Throws UnitStateError (UnitState.h) when the state folder cannot serve.
    explicit UnitCore(UnitConfig config);

    CommandResult execute(const std::uint8_t* cdb, const Bytes& dataOut);
    // A command refused from outside (an injected condition): CHECK
    // CONDITION with this sense, the data phase zero-filled.
    CommandResult refuse(const std::uint8_t* cdb, const Sense& sense);

    UnitConfig& config() { return config_; }
    const UnitConfig& config() const { return config_; }

    void pressButton(std::uint8_t number);
    void releaseButton();
    void setLockSwitch(bool on) { lockSwitch_ = on; }
    bool lockSwitch() const { return lockSwitch_; }
    void raiseAttention() { attentionPending_ = true; }

    const Bytes& nvm() const { return nvm_; }
    // The second family's flash and calibration state; null for other models.
    const FamilyFlash* familyFlash() const { return familyFlash_.get(); }
    // The second family's state; null when the unit acts as another model.
    const SecondFamily* secondFamily() const { return family_.get(); }
    // After a change of the configuration: the second family's states (panel
    // and NVM; flash and calibration) start anew when the model or their
    // setup changed.
    void syncSecondFamily();
    // The flash as last written: the pieces of one mode when pieces came
    // last, else the stored firmware image (empty: none).
    const Bytes& firmware() const { return piecesMode_ >= 0 ? pieces_ : firmware_; }
    // The last whole image stored (SEND 0x86 qualifier 2), which the state keeps.
    const Bytes& storedFirmware() const { return firmware_; }
    unsigned firmwareWrites() const { return firmwareWrites_; }
    Bytes gammaTable(unsigned qualifier) const;
    Bytes shading(unsigned qualifier) const;
    std::uint8_t lampState() const;
    const std::optional<ScanWindow>& window() const { return window_; }
    bool reserved() const { return reserved_; }
    bool scanning() const { return stream_ != nullptr; }
    std::uint16_t powerSaveTime() const { return powerSave_; }
    std::uint16_t powerOffTime() const { return powerOff_; }
    const PageSource& page() const;

    // The command and data type tables (CommandTable.cpp) name these.
    using Handler = void (UnitCore::*)(Command&);

    // one function per command
    void testUnitReady(Command& command);
    void requestSense(Command& command);
    void statusRead(Command& command);
    void inquiryData(Command& command);
    void reserveUnit(Command& command);
    void releaseUnit(Command& command);
    void scan(Command& command);
    void setWindow(Command& command);
    void read10(Command& command);
    void send10(Command& command);
    void objectPosition(Command& command);

    // READ(10) data types
    void readImage(Command& command);
    void readCalibrationInfo(Command& command);
    void readWhite(Command& command);
    void readDark(Command& command);
    void readAccessory(Command& command);
    void readNvm(Command& command);
    void readFlashInfo(Command& command);
    void readFlashGeometry(Command& command);
    void readFlashData(Command& command);
    void readFlashPiece(Command& command);
    void readBackImageInfo(Command& command);
    void readRawInfo(Command& command);
    void readPrnuLine(Command& command);
    void readBackgroundRaster(Command& command);
    void readLamp(Command& command);
    void readButton(Command& command);
    void readRampRecord(Command& command);
    void readFirmwareStatus(Command& command);

    // SEND(10) data types
    void sendGamma(Command& command);
    void sendShading(Command& command);
    void sendNvm(Command& command);
    void sendNvmAddress(Command& command);
    void sendFirmware(Command& command);
    void sendOffset(Command& command);
    void sendSetup(Command& command);
    void sendLamp(Command& command);
    void sendPowerSave(Command& command);
    void sendPowerOff(Command& command);
    void sendRampTable(Command& command);

private:
    // The second family's flash, firmware and calibration commands
    // (FamilyFlash.cpp); false when the command is not one of them.
    bool familyCommand(Command& command);
    // Saves the state after a change (state folder, NVM file) and then takes
    // it; on a failed save the command fails with 4/44 and nothing changes.
    bool persist(Command& command, const Bytes& nvm, const Bytes& firmware, std::uint32_t firmwareWrites);
    void loadState();
    // The gamma tables and shading sent so far, as the next scan applies them.
    Tone currentTone() const;
    void finishScan();
    Bytes flashData() const;

    UnitConfig config_;
    Bytes nvm_;
    std::uint16_t nvmAddress_ = 0;
    Sense pendingSense_;
    bool attentionPending_ = false;
    bool lockSwitch_ = false;
    mutable std::uint8_t lamp_ = 1;  // warming turns to ready when read after the warm-up
    std::chrono::steady_clock::time_point warmEnd_{};
    bool reserved_ = false;
    std::optional<ScanWindow> window_;
    std::unique_ptr<ImageStream> stream_;
    std::map<unsigned, Bytes> gamma_;
    std::map<unsigned, Bytes> shading_;
    // White shading gains of the calibration sent last (qualifiers 0-2).
    std::map<unsigned, Bytes> whiteGains_;
    Bytes offset88_;
    Bytes setup93_;
    Bytes firmware_;       // the stored, checked image
    Bytes pieces_;         // pieces of one mode (other qualifiers), kept while the unit runs
    int piecesMode_ = -1;  // -1: no pieces since the last whole image
    std::uint32_t firmwareWrites_ = 0;
    std::size_t rampNext_ = 0;
    std::map<unsigned, std::uint32_t> flashCursor_;
    std::uint16_t powerSave_ = 0;
    std::uint16_t powerOff_ = 0;
    std::array<std::uint8_t, 2> button_{};  // byte 0 bit 7 pressed, byte 1 number
    std::unique_ptr<SecondFamily> family_;
    unsigned familyModel_ = 0;
    SecondFamilySetup familySetup_;
    std::unique_ptr<FamilyFlash> familyFlash_;
    FamilyFlashSetup familyFlashSetup_;
};

}  // namespace plt470sim
