// The ISIS core double (copied as magpie.dll) and the record it shares with
// the test program. The record lives in a named section of the process, so
// it outlives the double: a test scripts it before the code under test loads
// the double and reads it after that code freed it again.
#pragma once

#include <windows.h>

#include <cstdint>

namespace twaintest {

struct MagpieState {
    LONG_PTR current;    // what GetCurrentCapability answers
    LONG_PTR parks[64];  // every SetCurrentCapability value, in order
    int parkCount;
    char twainName[128];  // copied whole into twain_name_with_flatbed
    HRESULT hr;           // GetScannerInformation's answer; a failure copies no name
    int infoCalls;
    uint32_t infoSize;       // the record's size as the last GetScannerInformation received it
    uint8_t simulationFlag;  // and its simulation flag
};

// This process's record, created zeroed by whichever side opens it first.
class MagpieRecord {
public:
    MagpieRecord();
    ~MagpieRecord();
    MagpieRecord(const MagpieRecord&) = delete;
    MagpieRecord& operator=(const MagpieRecord&) = delete;

    // Null only when the section could not be made.
    MagpieState* get() const { return m_view; }
    MagpieState& operator*() const { return *m_view; }
    MagpieState* operator->() const { return m_view; }
    // Back to zero: nothing parked, S_OK, an empty name, no calls.
    void Reset() const;

private:
    HANDLE m_mapping = nullptr;
    MagpieState* m_view = nullptr;
};

}  // namespace twaintest
