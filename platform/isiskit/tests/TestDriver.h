// A small driver module built on the kit, for the kit's, the runtime's and
// isisscan's tests: a few standard tags, a tag with a stepped range, a tag
// disabled by another, a tag indexed by the window, and a scanner that
// produces gray gradient pages.
#pragma once

#include <cstdint>

// Private tags of the test driver.
constexpr uint16_t kTagTestPages = 6001;      // pages in the feeder (default 2)
constexpr uint16_t kTagTestFailPage = 6002;   // ScanPageStart of this page (1-based) fails
constexpr uint16_t kTagTestFailCode = 6006;   // ... with this code (default -4431)
constexpr uint16_t kTagTestLength = 6003;     // lines per page (default 40)
constexpr uint16_t kTagTestPiece = 6004;      // bytes per ScanReadData (default 1000)
constexpr uint16_t kTagTestSetting = 6005;    // a saved text setting
constexpr uint16_t kTagTestNoSensor = 6007;   // 1: ScanPageLoaded always answers no (as a flatbed does)
constexpr uint16_t kTagTestStallBefore = 6008;  // ScanReadData stalls before this piece (1-based) until the batch is cleared
constexpr uint16_t kTagTestScanWait = 6009;   // the kit's bound of the application's waits, ms (0: the kit's own)

// With compression 7 a page is this byte stream (start and end markers of a
// JPEG stream around a few bytes).
constexpr uint8_t kTestJpegStream[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 'T', 'D', 0xFF, 0xD9};

constexpr int32_t kTestDefaultWidth = 64;     // pixels: ImageWidth's default
constexpr int32_t kTestDefaultLines = 40;

// Exports of testdrv.pxn besides PixMain: the calls the kit made, one name a
// line ("ScanBatchStart", ...; "ScanPageStart window 1" with the Window tag's
// value), and a reset of that record.
using TestDriverLogFn = const char*(__stdcall*)();
using TestDriverResetFn = void(__stdcall*)();
// From now on every start hook hands this fault to the engine (0: none).
using TestDriverStartFaultFn = void(__stdcall*)(int code);
// Shows the named template of the newest driver (UNBOUNDDIALOG: controls that
// name tags the driver lacks), as a dialog message would, with the tags named
// in `lacking` (by name, comma-separated; null: none) out of the driver's
// list while it shows; the dialog's answer.
using TestDriverShowDialogFn = int(__stdcall*)(const char* name, const char* lacking);
