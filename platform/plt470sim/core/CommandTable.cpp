// The unit's command set and its READ(10) / SEND(10) data type codes.
#include "CommandTable.h"

#include "CommandRecord.h"

namespace plt470sim {

namespace {
// Maps the first byte of a command block to the UnitCore member that answers it. READ(10) and
// SEND(10) have one row each; what they move depends on the data type code, which has its own two
// tables below.
const CommandEntry kCommands[] = {
    {op::kTestUnitReady, "TEST UNIT READY", &UnitCore::testUnitReady},
    {op::kRequestSense, "REQUEST SENSE", &UnitCore::requestSense},
    {op::kStatusRead, "STATUS READ", &UnitCore::statusRead},
    {op::kInquiry, "INQUIRY", &UnitCore::inquiryData},
    {op::kReserveUnit, "RESERVE UNIT", &UnitCore::reserveUnit},
    {op::kReleaseUnit, "RELEASE UNIT", &UnitCore::releaseUnit},
    {op::kScan, "SCAN", &UnitCore::scan},
    {op::kSetWindow, "SET WINDOW", &UnitCore::setWindow},
    {op::kRead10, "READ(10)", &UnitCore::read10},
    {op::kSend10, "SEND(10)", &UnitCore::send10},
    {op::kObjectPosition, "OBJECT POSITION", &UnitCore::objectPosition},
};

// The rows are not sorted by code, so a lookup has to scan them. Code 0x00 is a real entry, so
// zero cannot stand for an unknown type. 0x61 and 0x62 share readWhite; the choice of handler
// alone does not tell them apart.
const CommandEntry kReadTypes[] = {
    {0x00, "image", &UnitCore::readImage},
    {0x60, "calibration info", &UnitCore::readCalibrationInfo},
    {0x61, "white, one channel", &UnitCore::readWhite},
    {0x62, "white, three channels", &UnitCore::readWhite},
    {0x64, "accessory", &UnitCore::readAccessory},
    {0x66, "dark", &UnitCore::readDark},
    {0x69, "NVM", &UnitCore::readNvm},
    {0x6A, "flash info", &UnitCore::readFlashInfo},
    {0x6B, "flash data by mode", &UnitCore::readFlashPiece},
    {0x70, "flash geometry", &UnitCore::readFlashGeometry},
    {0x71, "flash data", &UnitCore::readFlashData},
    {0x80, "back image info", &UnitCore::readBackImageInfo},
    {0x99, "raw info", &UnitCore::readRawInfo},
    {0x9A, "PRNU raw line", &UnitCore::readPrnuLine},
    {0x9B, "background raster", &UnitCore::readBackgroundRaster},
    {0xA0, "lamp", &UnitCore::readLamp},
    {0xA1, "button", &UnitCore::readButton},
    {0x6C, "ramp record", &UnitCore::readRampRecord},
    {0x90, "firmware status", &UnitCore::readFirmwareStatus},
};

// Kept apart from the read types because codes repeat with another handler: 0x6C reads a ramp
// record but sends a ramp table, and 0xA0 is in both tables too.
const CommandEntry kSendTypes[] = {
    {0x81, "gamma", &UnitCore::sendGamma},
    {0x82, "shading", &UnitCore::sendShading},
    {0x85, "NVM", &UnitCore::sendNvm},
    {0x86, "firmware", &UnitCore::sendFirmware},
    {0x88, "offset", &UnitCore::sendOffset},
    {0x93, "setup", &UnitCore::sendSetup},
    {0xA0, "lamp", &UnitCore::sendLamp},
    {0xA2, "power-save time", &UnitCore::sendPowerSave},
    {0xA5, "power-off time", &UnitCore::sendPowerOff},
    {0xD0, "NVM address", &UnitCore::sendNvmAddress},
    {0x6C, "ramp table", &UnitCore::sendRampTable},
};

// N is deduced from the array, so a new row needs no count changed. The first match wins, so a
// second row with the same code would never be found. The returned pointer refers to a static
// table and stays valid while the program runs.
template <std::size_t N>
const CommandEntry* find(const CommandEntry (&table)[N], std::uint8_t code)
{
    for (const auto& entry : table)
        if (entry.code == code)
            return &entry;
    return nullptr;
}
}  // namespace

const CommandEntry* findCommand(std::uint8_t opcode)
{
    return find(kCommands, opcode);
}
const CommandEntry* findReadType(std::uint8_t dataType)
{
    return find(kReadTypes, dataType);
}
const CommandEntry* findSendType(std::uint8_t dataType)
{
    return find(kSendTypes, dataType);
}

}  // namespace plt470sim
