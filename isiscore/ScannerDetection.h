// Finding the host scanner and the flatbed through STI and the imaging class
// keys, and the two exports that describe them in an ORVSCANNERINFO.
#pragma once

#include <windows.h>

#include "orv/ScannerInfo.h"

namespace orv::core {

// One device of STI's list while it is classified: the device information with
// each text in a buffer of its own.
struct StiDeviceWork {
    static constexpr int kTextChars = 256;
    DWORD size = 0;
    DWORD type = 0;
    wchar_t internalName[128] = {};
    DWORD capabilities = 0;
    DWORD hardwareConfiguration = 0;
    wchar_t vendor[kTextChars] = {};
    wchar_t description[kTextChars] = {};
    wchar_t port[kTextChars] = {};
    wchar_t propProvider[kTextChars] = {};
    wchar_t localName[kTextChars] = {};
};

// The bodies of the exports GetScannerInformation and GetFlatbedScannerInformation.
HRESULT GetScannerInformationRecord(ORVSCANNERINFO* info);
HRESULT GetFlatbedScannerInformationRecord(ORVSCANNERINFO* info);

// CheckScannerConnection, both passes, is declared with the scanner
// information (ScannerInformation.h).
// Every flatbed of the maker, whatever its description; the last one wins.
HRESULT CheckFlatbedScannerConnection(HINSTANCE instance, ORVSCANNERINFO* info);
// *kind: 0 another maker's device, 1 the maker's ADF, 2 the maker's flatbed.
HRESULT IsOrvScanner(const StiDeviceWork* work, int* kind);
// A device whose class key describes another device (a web camera took its
// key): its internal name becomes the sibling key that describes it.
int GetTrueDeviceIDWhenWebCameraProble(StiDeviceWork* work);
// The texts of the flatbed-only simulation (setscan.ini "Simulation" 3).
void ChangeInfoForFlatbedOnlySimulationMode(ORVSCANNERINFO* info);
// The flatbed's own name through the STI escape 0x8003 (out: 64 bytes).
void GetDeviceName(char* out);

}  // namespace orv::core
