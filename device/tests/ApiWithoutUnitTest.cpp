// The driver API as loaded from the installed image, with no unit attached.
#include <gtest/gtest.h>

#include "KestrelLibrary.h"

using namespace kestreltest;

namespace {

// Loads the installed driver library with no unit attached and pins its export table and the
// failure values a caller sees. Each test makes its own KestrelLibrary, because the library keeps
// its last error for as long as it stays loaded. One test walks the table of ordinals and names;
// the others follow the last error through failing calls and a fresh load, and block the mutex
// that loading depends on.
struct Export {
    int ordinal;
    const char* name;
};

// Every export at its ordinal.
const Export kExports[] = {
    {1, "InitializeDriver"}, {2, "InitializeScanner"}, {3, "ResetScanner"}, {4, "GetScannerAbility"},
    {5, "GetScannerAbilityEx"}, {6, "SetScanParameter"}, {7, "GetADFStatus"}, {8, "StartScan"},
    {9, "ReadScan"}, {10, "StopScan"}, {11, "GetPinStatus"}, {12, "SetGammaTable"}, {13, "DoCalibration"},
    {14, "SetSpeedMode"}, {15, "TerminateDriver"}, {16, "ReadFlashRAMData"}, {17, "ReadFlashRAMInfo"},
    {18, "WriteFlashRAMData"}, {19, "ReadNVMData"}, {20, "GetBackImageInfo"}, {21, "ReadScanEx"},
    {22, "GetColorMatrix"}, {23, "GetBackImage"}, {24, "GetLCD_String"}, {25, "SetLCD_String"},
    {26, "GetPaperSize"}, {34, "GetScannerStatus"}, {35, "WriteNVMData"}, {36, "DetectOtherAccessories"},
    {37, "SetColorMatrix"}, {40, "LampOn"}, {41, "LampOff"}, {47, "FlatbedTransLightSwitch"},
    {48, "GetScannerStatusEx"}, {49, "SetPowerSaveTime"}, {50, "SetPowerOffTime"}, {51, "SendAsicRegister"},
    {54, "ResetPushButton"}, {55, "ReadPushButton"}, {56, "CheckPushButton"}, {57, "InitialButton"},
    {58, "TuneScanLength"}, {59, "SwitchStrip"}, {60, "GetEOPStatus"}, {61, "SetPrintPortMode"},
    {62, "SendRawDataControl"}, {63, "InitializeNVM"}, {64, "TestNVM"}, {65, "ShadingCalibration"},
    {66, "GetLightStatus"}, {67, "TruncateScanLength"}, {68, "GetEOPStatusEx"}, {69, "SlowDownScanSpeed"},
    {70, "SetGamma16BitTable"}, {71, "GetRawDataInfo"}, {72, "DoHousekeeping"}, {73, "SendEdgeData"},
    {75, "SetMemberOfStructure"}, {76, "ReadLcdInformation"}, {77, "ReadAppList"}, {78, "SendAppList"},
    {79, "SendApplistAndCheckSum"}, {80, "SendApplistKey"}, {83, "DetectFirmwareStatus"}, {84, "DoCancel"},
    {85, "DownLoadFirmware"}, {87, "SpeedUpScanSpeed"}, {88, "SetControlPanelParm"},
    {89, "GetControlPanelParm"}, {90, "WriteAsicRegister"}, {91, "ReadAsicRegister"}, {95, "DoPaperFeed"},
    {96, "SetConvolution"}, {97, "ReadCaliFormat"}, {98, "ReadPRNURaw"}, {99, "SaveFirmDebug"},
    {100, "SetPosition"}, {110, "SendRegisterInfoStatus"}, {111, "SendPrintableArea"},
    {120, "SetSimulatePushButton"}, {122, "SendButtonID"}, {123, "GetLCDText"}, {125, "GetBackgroundRaster"},
};

}  // namespace

TEST(ApiWithoutUnit, EveryExportLiesAtItsOrdinal) {
    KestrelLibrary kestrel;
    ASSERT_TRUE(kestrel.loaded()) << GetLastError();
    for (const Export& e : kExports) {
        FARPROC byName = GetProcAddress(kestrel.module(), e.name);
        // Checked on its own because two failed lookups would both give null and pass the
        // comparison that follows.
        EXPECT_NE(nullptr, byName) << e.name;
        // MAKEINTRESOURCEA passes the number in place of a name pointer, which is how
        // GetProcAddress is asked for an ordinal.
        EXPECT_EQ(byName, GetProcAddress(kestrel.module(), MAKEINTRESOURCEA(e.ordinal))) << e.name;
    }
    // 27 lies in the gap between 26 and 34 in the table.
    EXPECT_EQ(nullptr, GetProcAddress(kestrel.module(), MAKEINTRESOURCEA(27)));  // unassigned
}

TEST(ApiWithoutUnit, NoDeviceFailsInitializeDriverWith129AndTheErrorSticks) {
    KestrelLibrary kestrel;
    ASSERT_TRUE(kestrel.loaded());
    EXPECT_EQ(0, kestrel.InitializeDriver());
    // No scanner object came into being, so the number comes from the library's last error. It
    // fits a byte, so both status forms give 129.
    EXPECT_EQ(129, kestrel.StatusEx());
    EXPECT_EQ(129, kestrel.StatusByte());
    EXPECT_EQ(129, kestrel.StatusEx());  // reading does not clear it
    EXPECT_EQ("", kestrel.DevicePath());
    // Without a scanner object every other export fails without effect.
    EXPECT_EQ(0, kestrel.LampOn());
    EXPECT_EQ(0, kestrel.StartScan());
    uint8_t buffer[16];
    EXPECT_EQ(0, kestrel.ReadScan(0, buffer, sizeof(buffer)));
    EXPECT_EQ(0, kestrel.StopScan());
    // Terminating succeeds even though initialisation failed.
    EXPECT_EQ(1, kestrel.TerminateDriver());
}

TEST(ApiWithoutUnit, AFreshLoadStartsWithoutError) {
    {
        // The inner scope ends this load before the next begins. Were the library still loaded,
        // Windows would hand back the same module with its 129 still in place.
        KestrelLibrary first;
        first.InitializeDriver();
    }
    KestrelLibrary kestrel;
    ASSERT_TRUE(kestrel.loaded());
    // No scanner object and no last error: the status exports have nothing to ask.
    EXPECT_EQ(-2, kestrel.StatusEx());
}

TEST(ApiWithoutUnit, LoadingFailsWhenTheApiMutexCannotBeMade) {
    // Another kind of object under the mutex's name: neither created nor opened.
    HANDLE squatter = CreateEventA(nullptr, TRUE, FALSE, "PreventSynchronism");
    // Events and mutexes share one namespace, so while this handle is open the name cannot become
    // a mutex. Without the event the test would prove nothing.
    ASSERT_NE(nullptr, squatter);
    {
        KestrelLibrary kestrel;
        EXPECT_FALSE(kestrel.loaded());
    }
    // Closing the last handle frees the name, so this must come before the second load, which
    // shows that the earlier failure leaves nothing behind.
    CloseHandle(squatter);
    KestrelLibrary kestrel;
    EXPECT_TRUE(kestrel.loaded());
}
