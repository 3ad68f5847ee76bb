// Tag access functions: one ISIS message to a device (the feeder, the
// flatbed wrapper) or to the kit through the driver adapter. Each answers
// its default when the target is missing or the call fails, and logs the
// failure.
#pragma once

#include <string>

#include "orv/IsisCore.h"
#include "orv/IsisTags.h"

namespace orv::core {

// Whatever answers DrvSend: a device or the driver adapter.
class CTagTarget {
public:
    static CTagTarget Feeder(IOrvHopper* feeder);
    static CTagTarget Flatbed(IOrvGlassbed* flatbed);
    static CTagTarget Driver(IOrvSDKDriverC* driver);

    // -4433 without a target.
    int Send(WORD msg, LONG p1, LONG p2) const;
    bool Present() const { return m_feeder || m_flatbed || m_driver; }

private:
    IOrvHopper* m_feeder = nullptr;
    IOrvGlassbed* m_flatbed = nullptr;
    IOrvSDKDriverC* m_driver = nullptr;
};

// A target that answers success without writing leaves the preset: the
// default, or the value named.
LONG DeviceGetLong(const CTagTarget& device, WORD tag, WORD index, LONG fallback);
isis::Rational DeviceGetRational(const CTagTarget& device, WORD tag, isis::Rational fallback);
std::string DeviceGetAscii(const CTagTarget& device, WORD tag);
// The device's result; -4433 without a device.
int DeviceSetLong(const CTagTarget& device, WORD tag, LONG value);
int DeviceSetAscii(const CTagTarget& device, WORD tag, const std::string& text);
int DeviceSetRational(const CTagTarget& device, WORD tag, isis::Rational value);
// The tag's largest choice (choice index 0xFFFE); 0.
LONG DeviceGetLargest(const CTagTarget& device, WORD tag);
// The number of the device's tags; 0.
LONG DeviceGetTagCount(const CTagTarget& device);
// The tag's type (low 16 bits); 4 (LONG).
WORD DeviceGetType(const CTagTarget& device, WORD tag);
// The default of TAG_SCANAHEAD (1293); 0.
LONG DeviceGetScanAheadDefault(const CTagTarget& device);
isis::Rational DeviceGetXResolutionDefault(const CTagTarget& device, isis::Rational fallback);
// The default page size name (its length first); empty when a read fails or
// the length is not one a text tag holds.
std::string DeviceGetPageSizeDefault(const CTagTarget& device);
// The number of X resolution choices (low 16 bits); 0.
WORD DeviceGetXResolutionCount(const CTagTarget& device);
// X resolution choice `index`; 1/0 when it cannot be read.
isis::Rational DeviceGetXResolutionChoice(const CTagTarget& device, WORD index);
std::string DeviceGetPageSizeChoice(const CTagTarget& device, WORD index);
// The choice count of any tag; false (count 0) when the read fails.
bool DeviceGetChoiceCount(const CTagTarget& device, WORD tag, LONG* count);
// The most choices a host's list may report (far above any real list); a
// count outside 0 to this is a bad answer, never a loop bound.
constexpr LONG kMostChoices = 1024;
bool ChoiceCountHeld(LONG count);

// The same through the driver adapter (the kit's tag store).
LONG DriverGetLong(IOrvSDKDriverC* driver, WORD tag, WORD index);
isis::Rational DriverGetRational(IOrvSDKDriverC* driver, WORD tag, WORD index, isis::Rational fallback);
std::string DriverGetAscii(IOrvSDKDriverC* driver, WORD tag);
LONG DriverGetLargest(IOrvSDKDriverC* driver, WORD tag);

// The flatbed's button bits: bit 0 start, bit 1 stop.
LONG GetButtonState(IOrvGlassbed* flatbed);

}  // namespace orv::core
