// One segment of the scan buffer: the reading thread fills it with whole lines
// from the unit, the caller's ReadScan takes them out. The descriptors form a ring.
#pragma once

#include <windows.h>

#include <cstdint>

namespace kestrel {

struct ScanSegment {
    uint16_t index = 0;
    volatile LONG filled = 0;  // 1: the consumer owns it; 0: the reading thread does
    uint8_t* data = nullptr;
    ScanSegment* previous = nullptr;
    ScanSegment* next = nullptr;
    uint16_t linesPerSegment = 0;
    uint32_t segmentBytes = 0;
    // Set when the page ended inside this segment.
    uint16_t validLines = 0;
    uint32_t validBytes = 0;
    uint8_t* endOfData = nullptr;
    uint16_t missingLines = 0;
    uint32_t missingBytes = 0;
    volatile LONG result = 1;   // 1, or the error number of the READ that filled it
    volatile LONG pageEnd = 0;  // 1: this segment ends the page
    int32_t rear = 0;           // 1: rear-side data of a two-sided scan
    uint32_t bytes = 0;         // bytes the READ asked for

    void ClearPageEnd() {
        validLines = 0;
        validBytes = 0;
        endOfData = nullptr;
        missingLines = 0;
        missingBytes = 0;
        pageEnd = 0;
    }
};

inline void CloseHandleIfOpen(HANDLE& handle) {
    if (handle) CloseHandle(handle);
    handle = nullptr;
}

}  // namespace kestrel
