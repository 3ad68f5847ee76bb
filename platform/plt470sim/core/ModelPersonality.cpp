#include "ModelPersonality.h"

#include "BigEndian.h"
#include "orv/ModelTable.h"

namespace plt470sim {

namespace {
constexpr unsigned kDeviceKind = 91;
constexpr unsigned kFeederBits = 62;
constexpr std::uint8_t kFeeder = 0x04;
constexpr unsigned kInterleaveBits = 94;
constexpr std::uint8_t kInterleave = 0x10;
constexpr std::uint8_t kSilentRearKind = 128;  // the rear page comes from the front page's pass
constexpr int kSecondTransportSet = 5;
constexpr unsigned kRampRecordBytes = 24;
// The second family's sensor at 1200 dpi: odd pixels four lines behind.
constexpr std::uint16_t kStaggerResolution = 1200;
constexpr std::uint8_t kStaggerLines = 4;
// The second family scans at these resolutions only (its driver resamples the rest).
constexpr std::uint16_t kSecondFamilyResolutions[] = {75, 100, 150, 200, 300, 600, 1200};

// Three ramps of 40 steps, flat for 10, from 200 down to 20; the second skipped.
std::vector<Bytes> defaultRampRecords()
{
    std::vector<Bytes> records;
    for (std::uint8_t skip : {0, 1, 0}) {
        Bytes r(kRampRecordBytes, 0);
        writeBe16(&r[0], 40);
        writeBe16(&r[2], 10);
        writeBe32(&r[4], 1);
        writeBe32(&r[8], 1);
        writeBe16(&r[12], 200);
        writeBe16(&r[14], 20);
        r[16] = skip;
        r[17] = 3;
        records.push_back(r);
    }
    return records;
}
// One channel over six lines from `start` on; the data is the caller's.
UnitConfig::SensorRaw sixLineRaw(std::uint16_t width, std::uint16_t start)
{
    UnitConfig::SensorRaw raw;
    raw.width = width;
    raw.channels = 1;
    raw.lines = 6;
    raw.start = start;
    raw.data.resize(std::size_t(raw.width) * raw.channels * raw.lines);
    return raw;
}

// 64 pixels from pixel 4 on: a ramp of levels.
UnitConfig::SensorRaw defaultSensorRaw()
{
    UnitConfig::SensorRaw raw = sixLineRaw(64, 4);
    for (std::size_t i = 0; i < raw.data.size(); ++i)
        raw.data[i] = std::uint8_t(0x80 + i % 61);
    return raw;
}

// The second family's PRNU data: 16 pixels of three colours from pixel 2 on,
// each sample's level rising along the line and differing per colour.
UnitConfig::SensorRaw familySensorRaw()
{
    UnitConfig::SensorRaw raw = sixLineRaw(16, 2);
    for (std::size_t i = 0; i < raw.data.size(); ++i)
        raw.data[i] = std::uint8_t(0x60 + (i % (3u * raw.width)) * 5 % 0x80);
    return raw;
}
}  // namespace

bool applyModel(UnitConfig& config, unsigned model)
{
    const orv::ModelEntry* entry = orv::FindModel(static_cast<int>(model));
    if (!entry)
        return false;
    config.model = model;
    config.secondSetFraming = entry->interfaceType == kSecondTransportSet;
    const orv::ModelClass kind = entry->kind;
    config.lineFormat = LineFormat();
    if (kind == orv::ModelClass::Model4 || kind == orv::ModelClass::Model5)
        config.lineFormat = {true, true, true};
    else if (kind == orv::ModelClass::Model9)
        config.lineFormat = {true, false, true};
    else if (kind == orv::ModelClass::Model10)
        config.lineFormat = {true, false, false};
    else if (orv::IsSecondFamily(kind))
        config.lineFormat = {false, false, false, kStaggerResolution, kStaggerLines};
    // The sheet-fed models of the first family have a feeder.
    if (kind == orv::ModelClass::Model5 || kind == orv::ModelClass::Model9 || kind == orv::ModelClass::Model10 ||
        kind == orv::ModelClass::Model17 || kind == orv::ModelClass::Model18)
        config.inquiry[kFeederBits] |= kFeeder;
    config.inquiry[kDeviceKind] = entry->kind == orv::ModelClass::Model5 ? kSilentRearKind : 0;
    // The units whose driver spools the rear page deliver the sides in turn.
    if (kind == orv::ModelClass::Model5 || kind == orv::ModelClass::Model10 || kind == orv::ModelClass::Model17)
        config.inquiry[kInterleaveBits] |= kInterleave;
    else
        config.inquiry[kInterleaveBits] &= std::uint8_t(~kInterleave);
    if (entry->kind == orv::ModelClass::Model1)
        config.rampRecords = defaultRampRecords();
    else
        config.rampRecords.clear();
    config.sensorRaw = UnitConfig::SensorRaw();
    if (kind == orv::ModelClass::Model18)
        config.sensorRaw = defaultSensorRaw();
    else if (orv::IsSecondFamily(kind))
        config.sensorRaw = familySensorRaw();
    return true;
}

void toModelLayout(const LineFormat& format, const ScanWindow& window, std::uint8_t* line)
{
    const std::uint32_t bytes = window.bytesPerLine;
    const bool oneBit = window.bitsPerPixel() == 1;
    if ((oneBit && window.composition == Composition::Lineart && format.invertLineart) ||
        (oneBit && window.composition == Composition::Halftone && format.invertHalftone)) {
        for (std::uint32_t i = 0; i < bytes; ++i)
            line[i] = static_cast<std::uint8_t>(~line[i]);
        return;
    }
    if (!format.channelPlanes || window.composition != Composition::Colour || window.bitDepth != 8)
        return;
    const std::uint32_t pixels = bytes / 3;
    const Bytes pixelOrder(line, line + bytes);
    for (std::uint32_t j = 0; j < pixels; ++j)
        for (std::uint32_t k = 0; k < 3; ++k)
            line[k * pixels + j] = pixelOrder[j * 3 + k];
}

bool flatbedResolutions(unsigned model)
{
    const orv::ModelEntry* entry = orv::FindModel(static_cast<int>(model));
    return !entry || entry->kind == orv::ModelClass::Flatbed;
}

bool modelResolution(unsigned model, std::uint16_t dpi)
{
    const orv::ModelEntry* entry = orv::FindModel(static_cast<int>(model));
    if (entry && orv::IsSecondFamily(entry->kind)) {
        for (std::uint16_t listed : kSecondFamilyResolutions)
            if (dpi == listed)
                return true;
        return false;
    }
    const std::uint16_t lowest = entry && entry->kind == orv::ModelClass::Model18 ? 75 : 50;
    return dpi >= lowest && dpi <= 1200;
}

UsbIdentity usbIdentity(unsigned model)
{
    const orv::ModelEntry* entry = orv::FindModel(static_cast<int>(model));
    if (!entry || entry->vendorId == 0)
        return {ORV_PLT470_VENDOR_ID, ORV_PLT470_PRODUCT_ID};
    return {entry->vendorId, entry->productId};
}

}  // namespace plt470sim
