#include "SenseTable.h"

namespace kestrel {

const SenseKeyRow kSenseKeyRows[] = {
    {0x0, 0, 0, false},        // NO SENSE
    {0x1, 123, 2999, false},   // RECOVERED ERROR
    {0x2, 162, 2001, true},    // NOT READY
    {0x3, 103, 2013, false},   // MEDIUM ERROR
    {0x4, 115, 2008, false},   // HARDWARE ERROR
    {0x5, 116, 2005, false},   // ILLEGAL REQUEST
    {0x6, 0, 0, false},        // UNIT ATTENTION
    {0x8, 162, 2001, true},    // BLANK CHECK
    {0xB, 159, 2010, true},    // ABORTED COMMAND
};
const size_t kSenseKeyRowCount = sizeof(kSenseKeyRows) / sizeof(kSenseKeyRows[0]);
const SenseKeyRow kUnlistedSenseKey = {0xFF, 123, 2999, false};

const SenseCodeRow kSenseCodeRows[] = {
    {0x00, 0x00, 123, 2999},
    {0x00, 0x06, 163, 2023},
    {0x15, 0x01, 114, 2999},
    {0x15, 0x02, 188, 3001},
    {0x15, 0x03, 189, 3002},
    {0x15, 0x04, 179, 179},  // the transport lock switch is on
    {0x1A, 0x00, 151, 2005},
    {0x20, 0x00, 116, 2005},
    {0x24, 0x00, 117, 2005},
    {0x25, 0x00, 118, 2005},
    {0x26, 0x00, 119, 2005},
    {0x26, 0x01, 118, 2005},
    {0x26, 0x02, 119, 2005},
    {0x29, 0x00, 0, 0},  // power on: not an error
    {0x2C, 0x00, 120, 2005},
    {0x2F, 0x00, 130, 2018},
    {0x3D, 0x00, 121, 2999},
    {0x43, 0x00, 121, 2999},
    {0x44, 0x00, 109, 2999},
    {0x44, 0x01, 190, kFromSenseKey},
    {0x44, 0x02, 191, 3003},
    {0x44, 0x03, kFromSenseKey, 3004},
    {0x47, 0x00, 174, 2999},
    {0x49, 0x00, 121, 2999},
    {0x60, 0x00, 178, 2007},
    {0x60, 0x01, 192, 3005},
    {0x60, 0x02, 193, 3006},
    {0x62, 0x00, 115, 2021},
    {0x80, 0x01, 103, 2013},
    {0x80, 0x02, 104, 2014},
    {0x80, 0x03, 105, 2015},
    {0x80, 0x04, 184, 2022},  // end of page; the information field counts the image bytes
    {0x80, 0x05, 187, 3101},
    {0x80, 0x06, 108, 2017},
    {0x80, 0x07, kFromSenseKey, 3007},
    {0xA0, 0x01, 115, 115},
};
const size_t kSenseCodeRowCount = sizeof(kSenseCodeRows) / sizeof(kSenseCodeRows[0]);

}  // namespace kestrel
