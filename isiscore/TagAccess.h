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

LONG DeviceGetLong(const CTagTarget& device, WORD tag, WORD index, LONG fallback);
isis::Rational DeviceGetRational(const CTagTarget& device, WORD tag, isis::Rational fallback);
std::string DeviceGetAscii(const CTagTarget& device, WORD tag);
int DeviceSetLong(const CTagTarget& device, WORD tag, LONG value);
int DeviceSetAscii(const CTagTarget& device, WORD tag, const std::string& text);
int DeviceSetRational(const CTagTarget& device, WORD tag, isis::Rational value);
LONG DeviceGetLongDefault(const CTagTarget& device, WORD tag, LONG fallback);
isis::Rational DeviceGetRationalChoice(const CTagTarget& device, WORD tag, WORD index);
// The choice count; false (count 0) when the read fails.
bool DeviceGetChoiceCount(const CTagTarget& device, WORD tag, LONG* count);
// The default text (its length first); empty when a read fails or the
// length is not one a text tag holds.
std::string DeviceGetAsciiDefault(const CTagTarget& device, WORD tag);
LONG DeviceGetLargest(const CTagTarget& device, WORD tag);
LONG DeviceGetTagCount(const CTagTarget& device);
WORD DeviceGetType(const CTagTarget& device, WORD tag);
isis::Rational DeviceGetXResolutionDefault(const CTagTarget& device, isis::Rational fallback);
std::string DeviceGetPageSizeDefault(const CTagTarget& device);
std::string DeviceGetPageSizeChoice(const CTagTarget& device, WORD index);
// The most choices a host's list may report (far above any real list); a
// count outside 0 to this is a bad answer, never a loop bound.
constexpr LONG kMostChoices = 1024;
bool ChoiceCountHeld(LONG count);

// The same through the driver adapter (the kit's tag store).
LONG DriverGetLong(IOrvSDKDriverC* driver, WORD tag, WORD index);

// The flatbed's button bits: bit 0 start, bit 1 stop.
LONG GetButtonState(IOrvGlassbed* flatbed);

}  // namespace orv::core
