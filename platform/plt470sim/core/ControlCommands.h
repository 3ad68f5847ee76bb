// The text commands of the unit's control pipe (plt470sim.exe), one per line,
// for the demo and for scripts:
//
//   status                       plugged, number, lamp, lock switch, commands logged
//   unplug | replug [n]          device file away / back (on number n)
//   foreign [n ...]              numbers on which another device answers
//   button n | release           press button n (latched) / let it go
//   lock on | lock off           transport lock switch
//   sense KEY ASC ASCQ [OP [TYPE [AFTER]]]   next matching command (after AFTER more pass): CHECK CONDITION
//   fault KIND [OP [TYPE]] [BY]  KIND: status, short-command, fail-command,
//                                short-data, fail-data, fail-status;
//                                silent (BY is AFTER): no answer to the data phase until clear-faults
//                                or unplug (data sent out is dropped)
//   power-on                     the next command gets UNIT ATTENTION, power on
//   clear-faults
//   delay MS                     before each image READ
//   document LINES               document length per side (0: whole window)
//   end-of-page read|segment     the end-of-page information counts that READ's bytes or the segment's
//   turn DEG                     the test page lies turned by DEG whole degrees (-45..45, clockwise
//                                on the image; 0: straight)
//   ambient LEVEL                the cover open in a lit room: the room's light on the glass, LEVEL
//                                raw sensor levels at its top-left corner (0..255; 0: the cover closed)
//   log | clear-log              the command log, one command per line
//   nvm                          NVM contents in hex
//   firmware                     the stored image ("stored REV LENGTH bytes crc HEX" or "stored
//                                none"), the revision INQUIRY reports ("running REV", the image
//                                stored at start) and the count of firmware writes ("writes N")
//   quit                         the unit stops
//
// Numbers are decimal, or hexadecimal with 0x.
#pragma once

#include <string>

namespace plt470sim {

class SimulatedUnit;

// Runs one command line; the reply text ends with "ok" or starts with "error:".
std::string runControlCommand(SimulatedUnit& unit, const std::string& line, bool& quit);

}  // namespace plt470sim
