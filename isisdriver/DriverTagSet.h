// The driver's 103 tag objects, in the order in which they are made and
// registered in the kit's tag list (that order is the order of the tag
// numbers the kit reports). Their rows are in DriverTagSet.cpp.
#pragma once

#include "CoreChoiceTags.h"
#include "DriverTag.h"
#include "StockTags.h"

namespace orv::pxn {

using StdLongTag = CDriverTagC<kit::SDKStdTagLongC>;
using StdRatTag = CDriverTagC<kit::SDKStdTagRatC>;
using StdAsciiTag = CDriverTagC<kit::SDKStdTagAsciiC>;
using NamedLongTag = CDriverTagC<kit::SDKStdNamedLongC>;
using AreaInchTag = CDriverTagC<kit::SDKStdAreaInchC>;
using RescanTag = CDriverTagC<kit::SDKStdRescanC>;
using LongTag = CDriverTagC<kit::SDKTagLongC>;
using AsciiTag = CDriverTagC<kit::SDKTagAsciiC>;

// Choice texts by value (before translation).
const char* DocumentPlaceText(int32_t value);
// Like its two neighbours this takes the plain value of a choice, not a tag number or a position
// in a choice list.
const char* UnitsText(int32_t value);
const char* FeederAutomaticOptionText(int32_t value);

// C++ constructs members in the order of their declaration, whatever an initializer list says, so
// this layout alone fixes the tag numbers. Inserting a tag before Units, the 30th, would move
// XPositionInch from 31 to 32 and shift every tag behind it. Members are destroyed in the reverse
// order.
class CDriverTagSet {
public:
    explicit CDriverTagSet(SDK_DRIVERC* driver);
    // The registered tags are the member objects themselves, so a copy would be a second set of
    // tags beside the registered one.
    CDriverTagSet(const CDriverTagSet&) = delete;
    CDriverTagSet& operator=(const CDriverTagSet&) = delete;

    // Drops the kept choice lists of the seven tags that follow the side.
    void ResetSideLists();

    // Positions 1 to 10
    CDocumentPlaceTag DocumentPlace;
    StdAsciiTag Configurations;
    // InitSTI clears the full name kept here before it opens a device and asks for the choices
    // again afterwards, so the name follows the device named last.
    CConfig1Tag Config_1;
    StdAsciiTag ScannerID;
    RescanTag Rescan;
    CDefaultPageSizeTag DefaultPageSize;
    CFeederTag Feeder;
    CScanTypeTag ScanType;
    StdLongTag TwainScanMode;
    StdLongTag ManualTimeout;
    // 11 to 20
    StdLongTag NopageTimeout;
    StdLongTag MaxPages;
    CScanAheadTag ScanAhead;
    StdLongTag ScanAheadMaxPages;
    StdLongTag ScanAheadPages;
    StdLongTag Window;
    StdLongTag SubWindow;
    StdLongTag SubWindowCount;
    StdLongTag WindowCountFront;
    StdLongTag WindowCountBack;
    // 21 to 30
    CPageSizeTag PageSize;
    CXResolutionTag XResolution;
    StdRatTag YResolution;
    StdLongTag ScanOrientation;
    StdLongTag DataOrientation;
    NamedLongTag PageOrientation;
    NamedLongTag FeedOrientation;
    NamedLongTag TotalOrientation;
    NamedLongTag SnapCoords;
    // Last of the first thirty; the inch tags that follow are objects of their own kit type,
    // separate from XPosition to ImageLength at 35 to 38.
    StdLongTag Units;
    // 31 to 40
    AreaInchTag XPositionInch;
    AreaInchTag YPositionInch;
    AreaInchTag ImageWidthInch;
    AreaInchTag ImageLengthInch;
    StdLongTag XPosition;
    StdLongTag YPosition;
    StdLongTag ImageWidth;
    StdLongTag ImageLength;
    NamedLongTag Mode;
    StdLongTag SamplesPerPixel;
    // 41 to 50
    StdLongTag BitsPerSample;
    StdLongTag PhotoMetric;
    StdLongTag ScanBitsPerPixel;
    StdLongTag ModeLimit;
    StdLongTag Compression;
    StdLongTag Group3Options;
    StdLongTag KFactor;
    StdLongTag PlanarConfiguration;
    StdLongTag FillOrder;
    StdAsciiTag Dither;
    // 51 to 60
    StdLongTag ColorReductMethod;
    StdLongTag ColorMap;
    NamedLongTag BrightnessAuto;
    NamedLongTag BrightnessManual;
    StdLongTag Brightness;
    NamedLongTag ContrastAuto;
    NamedLongTag ContrastManual;
    StdLongTag Contrast;
    StdRatTag PreviewResolution;
    StdLongTag PreviewMode;
    // 61 to 70
    LongTag PreviewSpeed;
    // From position 61 on the plain tags wrap SDKTagLongC and SDKTagAsciiC; the sixty before them
    // use the SDKStd templates or a class of their own.
    LongTag PreviewCallback;
    LongTag MoreSettings;
    LongTag ExtendedDialog;
    LongTag YieldProc;
    LongTag UseOldAffects;
    LongTag Bufsize;
    LongTag MaxTime;
    LongTag Bell;
    LongTag InteralManualFeed;
    // 71 to 80
    LongTag FeederAutomaticOption;
    CPageSizeUITag PageSizeUI;
    LongTag DisableTimer;
    LongTag DetectJobSep;
    // PIX_DRV_READGAMMAFILE finds this tag and the next one by name, lets ReadGammaFile work on
    // both and then copies values 0 to 255 from here, one byte each, to the caller.
    LongTag GammaTableBuffer;
    LongTag GammaTableBufferLength;
    AsciiTag Manufacturer;
    AsciiTag ScannerModel;
    LongTag DropOut;
    LongTag ColorEnhance;
    // 81 to 90
    LongTag DropOutRGB;
    LongTag DropOutRange;
    LongTag TextEnhance;
    LongTag TextEnhanceMode;
    LongTag TextEnhanceBrightness;
    LongTag TextEnhanceContrast;
    LongTag DetectPageType;
    CPlatenLengthTag PlatenLength;
    LongTag CoverOpenedScan;
    CFlatbedScannerIDTag FlatbedScannerID;
    // 91 to 100
    LongTag JobSepDetected;
    LongTag LastPageSide;
    AsciiTag LastPageEndorser;
    LongTag BarDataType;
    LongTag BarDataXPosition;
    LongTag BarDataYPosition;
    LongTag BarDataWidth;
    LongTag BarDataLength;
    AsciiTag BarDataText;
    LongTag DetectedImagePositionXOffset;
    // 101 to 103
    LongTag RecognizedAngle;
    LongTag ScannedPageCount;
    // Position 103, the last. A tag added after this one leaves the numbers of all the others
    // unchanged.
    LongTag FeedCount;
};

}  // namespace orv::pxn
