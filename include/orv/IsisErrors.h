// ISIS error codes: negative 16-bit numbers returned as int.
#pragma once

namespace orv::isis {

constexpr int kOk = 0;
constexpr int kNotSupported = -4400;
constexpr int kNoPage = -4401;
constexpr int kDeviceNotAnswering = -4405;  // the flatbed unit's status 155
constexpr int kNoImageData = -4426;      // nothing to read (a simulated flatbed)
constexpr int kDoubleFeed = -4428;       // the feeder took two sheets at once; the sheet stays
constexpr int kPaperJam = -4429;         // a sheet stuck in the feeder mid-page; the sheet is used up
constexpr int kDeviceParameterError = -4431;
constexpr int kBadArgument = -4433;      // also: missing interface
constexpr int kOutOfMemory = -4500;
constexpr int kNoSuchTag = -4502;
constexpr int kDiskFull = -4509;
constexpr int kEmptyEntry = -4514;       // also: file not found, no core
constexpr int kEndOfZone = -4522;
constexpr int kLibraryLoadFailed = -4523;
constexpr int kCancelled = -4526;
constexpr int kNoDevice = -4536;
constexpr int kDeviceInUse = -4539;      // the exclusion mutex is held
constexpr int kDeviceLockFailed = -4630;
constexpr int kCalibrationFailed = -4802;
constexpr int kLockSwitchOn = -4803;     // the flatbed unit's transport lock
constexpr int kFeederNotConnected = -4804;

}  // namespace orv::isis
