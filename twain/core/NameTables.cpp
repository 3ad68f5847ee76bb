// The call trace's smaller name tables: triplet parts, codes, types, and the
// named values of the capabilities and extended image information items.
#include <iterator>

#include "TwainNames.h"

#include "orv/Twain.h"

// Turns numbers from TWAIN calls into the names of their constants. Fixed functions hand out the
// tables tied to one kind of number, while CapabilityValueNames and ExtImageInfoValueNames choose
// by capability or item id and give an empty table where no names are known. The arrays are
// constant and live for the whole process, so no order of calls is needed. ROW takes the value
// from the constant and the text from its spelling, as # keeps the argument unexpanded; wrapped in
// another macro, it could get the argument already expanded and lose the name.
#define ROW(name) {name, #name}

namespace orv::twain {

namespace {

// The extended image information items whose values have names.
constexpr uint16_t kInfoBarcodeType = 0x1203;
// Has to equal the TWEI_PATCHCODE row in kExtImageInfos, or the item would be named while its
// value is looked up in a wrong table or none.
constexpr uint16_t kInfoPatchCode = 0x1212;
// The id of the TWEI_BARCODEROTATION row.
constexpr uint16_t kInfoBarcodeRotation = 0x121B;
// The id of the TWEI_DESKEWSTATUS row.
constexpr uint16_t kInfoDeskewStatus = 0x122B;

// The data types of protocol 1.9 and DAT_ENTRYPOINT, which a 2.x source receives.
constexpr NameRow kDataTypes[] = {
    ROW(DAT_NULL), ROW(DAT_CUSTOMBASE), ROW(DAT_CAPABILITY), ROW(DAT_EVENT), ROW(DAT_IDENTITY), ROW(DAT_PARENT),
    ROW(DAT_PENDINGXFERS), ROW(DAT_SETUPMEMXFER), ROW(DAT_SETUPFILEXFER), ROW(DAT_STATUS), ROW(DAT_USERINTERFACE),
    ROW(DAT_XFERGROUP), ROW(DAT_TWUNKIDENTITY), ROW(DAT_CUSTOMDSDATA), ROW(DAT_DEVICEEVENT), ROW(DAT_FILESYSTEM),
    ROW(DAT_PASSTHRU), ROW(DAT_IMAGEINFO), ROW(DAT_IMAGELAYOUT), ROW(DAT_IMAGEMEMXFER), ROW(DAT_IMAGENATIVEXFER),
    ROW(DAT_IMAGEFILEXFER), ROW(DAT_CIECOLOR), ROW(DAT_GRAYRESPONSE), ROW(DAT_RGBRESPONSE), ROW(DAT_JPEGCOMPRESSION),
    ROW(DAT_PALETTE8), ROW(DAT_EXTIMAGEINFO), ROW(DAT_AUDIOFILEXFER), ROW(DAT_AUDIOINFO), ROW(DAT_AUDIONATIVEXFER),
    ROW(DAT_ICCPROFILE), ROW(DAT_IMAGEMEMFILEXFER), ROW(DAT_ENTRYPOINT),
};

// The messages of protocol 1.9 and MSG_SETCONSTRAINT, which the wrapper handles.
constexpr NameRow kMessages[] = {
    ROW(MSG_NULL), ROW(MSG_CUSTOMBASE), ROW(MSG_GET), ROW(MSG_GETCURRENT), ROW(MSG_GETDEFAULT), ROW(MSG_GETFIRST),
    ROW(MSG_GETNEXT), ROW(MSG_SET), ROW(MSG_RESET), ROW(MSG_QUERYSUPPORT), ROW(MSG_SETCONSTRAINT),
    ROW(MSG_XFERREADY), ROW(MSG_CLOSEDSREQ), ROW(MSG_CLOSEDSOK), ROW(MSG_DEVICEEVENT), ROW(MSG_CHECKSTATUS),
    ROW(MSG_OPENDSM), ROW(MSG_CLOSEDSM), ROW(MSG_OPENDS), ROW(MSG_CLOSEDS), ROW(MSG_USERSELECT), ROW(MSG_DISABLEDS),
    ROW(MSG_ENABLEDS), ROW(MSG_ENABLEDSUIONLY), ROW(MSG_PROCESSEVENT), ROW(MSG_ENDXFER), ROW(MSG_STOPFEEDER),
    ROW(MSG_CHANGEDIRECTORY), ROW(MSG_CREATEDIRECTORY), ROW(MSG_DELETE), ROW(MSG_FORMATMEDIA), ROW(MSG_GETCLOSE),
    ROW(MSG_GETFIRSTFILE), ROW(MSG_GETINFO), ROW(MSG_GETNEXTFILE), ROW(MSG_RENAME), ROW(MSG_COPY),
    ROW(MSG_AUTOMATICCAPTUREDIRECTORY), ROW(MSG_PASSTHRU),
};

// Return codes and condition codes overlap, 1 being both TWRC_FAILURE and TWCC_BUMMER, so the
// caller has to know which kind it holds and pick the table by it. TWRC_CUSTOMBASE, 0x8000, stands
// before TWRC_SUCCESS, 0: the rows are not in value order.
constexpr NameRow kReturnCodes[] = {
    ROW(TWRC_CUSTOMBASE), ROW(TWRC_SUCCESS), ROW(TWRC_FAILURE), ROW(TWRC_CHECKSTATUS), ROW(TWRC_CANCEL),
    ROW(TWRC_DSEVENT), ROW(TWRC_NOTDSEVENT), ROW(TWRC_XFERDONE), ROW(TWRC_ENDOFLIST), ROW(TWRC_INFONOTSUPPORTED),
    ROW(TWRC_DATANOTAVAILABLE),
};

// The reason behind a TWRC_FAILURE, which an application fetches with DAT_STATUS. The standard
// values jump from TWCC_BADCAP, 6, to TWCC_BADPROTOCOL, 9, so a code is no index into the rows.
constexpr NameRow kConditionCodes[] = {
    ROW(TWCC_CUSTOMBASE), ROW(TWCC_SUCCESS), ROW(TWCC_BUMMER), ROW(TWCC_LOWMEMORY), ROW(TWCC_NODS),
    ROW(TWCC_MAXCONNECTIONS), ROW(TWCC_OPERATIONERROR), ROW(TWCC_BADCAP), ROW(TWCC_BADPROTOCOL), ROW(TWCC_BADVALUE),
    ROW(TWCC_SEQERROR), ROW(TWCC_BADDEST), ROW(TWCC_CAPUNSUPPORTED), ROW(TWCC_CAPBADOPERATION), ROW(TWCC_CAPSEQERROR),
    ROW(TWCC_DENIED), ROW(TWCC_FILEEXISTS), ROW(TWCC_FILENOTFOUND), ROW(TWCC_NOTEMPTY), ROW(TWCC_PAPERJAM),
    ROW(TWCC_PAPERDOUBLEFEED), ROW(TWCC_FILEWRITEERROR), ROW(TWCC_CHECKDEVICEONLINE), ROW(TWCC_INTERLOCK),
    ROW(TWCC_DAMAGEDCORNER),
};

// The types of a capability's items. TWTY_HANDLE of protocol 2.x has no row.
constexpr NameRow kItemTypes[] = {
    ROW(TWTY_INT8), ROW(TWTY_INT16), ROW(TWTY_INT32), ROW(TWTY_UINT8), ROW(TWTY_UINT16), ROW(TWTY_UINT32),
    ROW(TWTY_BOOL), ROW(TWTY_FIX32), ROW(TWTY_FRAME), ROW(TWTY_STR32), ROW(TWTY_STR64), ROW(TWTY_STR128),
    ROW(TWTY_STR255), ROW(TWTY_STR1024), ROW(TWTY_UNI512),
};

// The container constants run from 3 to 6, not from 0, so a position in the table is not a value.
constexpr NameRow kContainerTypes[] = {ROW(TWON_ARRAY), ROW(TWON_ENUMERATION), ROW(TWON_ONEVALUE), ROW(TWON_RANGE)};

// Palette and pixel type numbers differ for the same colour model: RGB is 0 as TWPA_RGB but 2 as
// TWPT_RGB.
constexpr NameRow kPaletteTypes[] = {ROW(TWPA_RGB), ROW(TWPA_GRAY), ROW(TWPA_CMY)};

constexpr NameRow kDirections[] = {ROW(TWDR_GET), ROW(TWDR_SET)};

// Serves both FileFormatNames and ICAP_IMAGEFILEFORMAT, so a format added here gets its name in
// both.
constexpr NameRow kFileFormats[] = {
    ROW(TWFF_TIFF), ROW(TWFF_PICT), ROW(TWFF_BMP), ROW(TWFF_XBM), ROW(TWFF_JFIF), ROW(TWFF_FPX),
    ROW(TWFF_TIFFMULTI), ROW(TWFF_PNG), ROW(TWFF_SPIFF), ROW(TWFF_EXIF), ROW(TWFF_PDF), ROW(TWFF_JP2),
    ROW(TWFF_JPX), ROW(TWFF_DEJAVU), ROW(TWFF_PDFA), ROW(TWFF_PDFA2),
};

// TWPT_INFRARED is 16 while TWPT_SCRGB is 11; the numbers between them have no row.
constexpr NameRow kPixelTypes[] = {
    ROW(TWPT_BW), ROW(TWPT_GRAY), ROW(TWPT_RGB), ROW(TWPT_PALETTE), ROW(TWPT_CMY), ROW(TWPT_CMYK), ROW(TWPT_YUV),
    ROW(TWPT_YUVK), ROW(TWPT_CIEXYZ), ROW(TWPT_LAB), ROW(TWPT_SRGB), ROW(TWPT_SCRGB), ROW(TWPT_INFRARED),
};

constexpr NameRow kCompressions[] = {
    ROW(TWCP_NONE), ROW(TWCP_PACKBITS), ROW(TWCP_GROUP31D), ROW(TWCP_GROUP31DEOL), ROW(TWCP_GROUP32D),
    ROW(TWCP_GROUP4), ROW(TWCP_JPEG), ROW(TWCP_LZW), ROW(TWCP_JBIG), ROW(TWCP_PNG), ROW(TWCP_RLE4),
    ROW(TWCP_RLE8), ROW(TWCP_BITFIELDS), ROW(TWCP_ZIP), ROW(TWCP_JPEG2000),
};

// The unit decides how other values read: a resolution of 300 is per inch under TWUN_INCHES and
// per centimeter under TWUN_CENTIMETERS.
constexpr NameRow kUnits[] = {
    ROW(TWUN_INCHES), ROW(TWUN_CENTIMETERS), ROW(TWUN_PICAS), ROW(TWUN_POINTS), ROW(TWUN_TWIPS),
    ROW(TWUN_PIXELS), ROW(TWUN_MILLIMETERS),
};

// TWSX_MEMORY is the strip transfer by DAT_IMAGEMEMXFER. Number 3, between TWSX_MEMORY, 2, and
// TWSX_MEMFILE, 4, has no row.
constexpr NameRow kXferMechs[] = {ROW(TWSX_NATIVE), ROW(TWSX_FILE), ROW(TWSX_MEMORY), ROW(TWSX_MEMFILE)};

constexpr NameRow kDuplex[] = {ROW(TWDX_NONE), ROW(TWDX_1PASSDUPLEX), ROW(TWDX_2PASSDUPLEX)};

constexpr NameRow kBitOrders[] = {ROW(TWBO_LSBFIRST), ROW(TWBO_MSBFIRST)};
// Chocolate means that pixel value 0 is the darkest, vanilla that it is the lightest.
constexpr NameRow kPixelFlavors[] = {ROW(TWPF_CHOCOLATE), ROW(TWPF_VANILLA)};
// Chunky keeps a pixel's colours together, RGBRGB; planar stores one whole colour plane after
// another, RRGGBB.
constexpr NameRow kPlanarChunky[] = {ROW(TWPC_CHUNKY), ROW(TWPC_PLANAR)};

// Value names without a constant in orv/Twain.h: rows written out.
constexpr NameRow kJobControls[] = {
    {0, "TWJC_NONE"}, {1, "TWJC_JSIC"}, {2, "TWJC_JSIS"}, {3, "TWJC_JSXC"}, {4, "TWJC_JSXS"},
};

constexpr NameRow kAlarms[] = {
    {0, "TWAL_ALARM"}, {1, "TWAL_FEEDERERROR"}, {2, "TWAL_FEEDERWARNING"}, {3, "TWAL_BARCODE"},
    {4, "TWAL_DOUBLEFEED"}, {5, "TWAL_JAM"}, {6, "TWAL_PATCHCODE"}, {7, "TWAL_POWER"}, {8, "TWAL_SKEW"},
};

constexpr NameRow kClearBuffers[] = {{0, "TWCB_AUTO"}, {1, "TWCB_CLEAR"}, {2, "TWCB_NOCLEAR"}};

constexpr NameRow kPowerSupplies[] = {{0, "TWPS_EXTERNAL"}, {1, "TWPS_BATTERY"}};

// Reached through DeviceEventNames and through CAP_DEVICEEVENT. TWDE_CUSTOMEVENTS is the base of
// the custom range, so a custom event such as 0x8001 has no row.
constexpr NameRow kDeviceEvents[] = {
    {0, "TWDE_CHECKAUTOMATICCAPTURE"}, {1, "TWDE_CHECKBATTERY"}, {2, "TWDE_CHECKDEVICEONLINE"},
    {3, "TWDE_CHECKFLASH"}, {4, "TWDE_CHECKPOWERSUPPLY"}, {5, "TWDE_CHECKRESOLUTION"}, {6, "TWDE_DEVICEADDED"},
    {7, "TWDE_DEVICEOFFLINE"}, {8, "TWDE_DEVICEREADY"}, {9, "TWDE_DEVICEREMOVED"}, {10, "TWDE_IMAGECAPTURED"},
    {11, "TWDE_IMAGEDELETED"}, {12, "TWDE_PAPERDOUBLEFEED"}, {13, "TWDE_PAPERJAM"}, {14, "TWDE_LAMPFAILURE"},
    {15, "TWDE_POWERSAVE"}, {16, "TWDE_POWERSAVENOTIFY"}, {0x8000, "TWDE_CUSTOMEVENTS"},
};

// The number is a sum: 4 for an endorser, 2 for the bottom side, 1 for after. So 6 = 4 + 2 is
// TWPR_ENDORSERBOTTOMBEFORE.
constexpr NameRow kPrinters[] = {
    {0, "TWPR_IMPRINTERTOPBEFORE"}, {1, "TWPR_IMPRINTERTOPAFTER"}, {2, "TWPR_IMPRINTERBOTTOMBEFORE"},
    {3, "TWPR_IMPRINTERBOTTOMAFTER"}, {4, "TWPR_ENDORSERTOPBEFORE"}, {5, "TWPR_ENDORSERTOPAFTER"},
    {6, "TWPR_ENDORSERBOTTOMBEFORE"}, {7, "TWPR_ENDORSERBOTTOMAFTER"},
};

constexpr NameRow kPrinterModes[] = {{0, "TWPM_SINGLESTRING"}, {1, "TWPM_MULTISTRING"}, {2, "TWPM_COMPOUNDSTRING"}};

constexpr NameRow kFeederAlignments[] = {{0, "TWFA_NONE"}, {1, "TWFA_LEFT"}, {2, "TWFA_CENTER"}, {3, "TWFA_RIGHT"}};

constexpr NameRow kFeederOrders[] = {{0, "TWFO_FIRSTPAGEFIRST"}, {1, "TWFO_LASTPAGEFIRST"}};

// TWFT_NONE is 3, so a value of 0 means a red filter and not the lack of one.
constexpr NameRow kFilters[] = {
    {0, "TWFT_RED"}, {1, "TWFT_GREEN"}, {2, "TWFT_BLUE"}, {3, "TWFT_NONE"}, {4, "TWFT_WHITE"},
    {5, "TWFT_CYAN"}, {6, "TWFT_MAGENTA"}, {7, "TWFT_YELLOW"}, {8, "TWFT_BLACK"},
};

// Shares the numbers 0 to 4 with kFilters and parts from it at 5, TWLS_UV here and TWFT_CYAN
// there, so one table cannot serve both.
constexpr NameRow kLightSources[] = {
    {0, "TWLS_RED"}, {1, "TWLS_GREEN"}, {2, "TWLS_BLUE"}, {3, "TWLS_NONE"}, {4, "TWLS_WHITE"}, {5, "TWLS_UV"},
    {6, "TWLS_IR"},
};

// Up to 3 the value times 90 is the angle, so 3 is 270; from 4 on the values are automatic modes
// and not angles.
constexpr NameRow kOrientations[] = {
    {0, "TWOR_ROT0"}, {1, "TWOR_ROT90"}, {2, "TWOR_ROT180"}, {3, "TWOR_ROT270"}, {4, "TWOR_AUTO"},
    {5, "TWOR_AUTOTEXT"}, {6, "TWOR_AUTOPICTURE"},
};

constexpr NameRow kLightPaths[] = {{0, "TWLP_REFLECTIVE"}, {1, "TWLP_TRANSMISSIVE"}};

// Number 8 has no row, so from TWSS_USLEDGER on a row's index is one less than its value: 9 stands
// at index 8. A size has to be found by its value, not by position.
constexpr NameRow kSupportedSizes[] = {
    {0, "TWSS_NONE"}, {1, "TWSS_A4"}, {2, "TWSS_JISB5"}, {3, "TWSS_USLETTER"}, {4, "TWSS_USLEGAL"},
    {5, "TWSS_A5"}, {6, "TWSS_ISOB4"}, {7, "TWSS_ISOB6"}, {9, "TWSS_USLEDGER"}, {10, "TWSS_USEXECUTIVE"},
    {11, "TWSS_A3"}, {12, "TWSS_ISOB3"}, {13, "TWSS_A6"}, {14, "TWSS_C4"}, {15, "TWSS_C5"}, {16, "TWSS_C6"},
    {17, "TWSS_4A0"}, {18, "TWSS_2A0"}, {19, "TWSS_A0"}, {20, "TWSS_A1"}, {21, "TWSS_A2"}, {22, "TWSS_A7"},
    {23, "TWSS_A8"}, {24, "TWSS_A9"}, {25, "TWSS_A10"}, {26, "TWSS_ISOB0"}, {27, "TWSS_ISOB1"},
    {28, "TWSS_ISOB2"}, {29, "TWSS_ISOB5"}, {30, "TWSS_ISOB7"}, {31, "TWSS_ISOB8"}, {32, "TWSS_ISOB9"},
    {33, "TWSS_ISOB10"}, {34, "TWSS_JISB0"}, {35, "TWSS_JISB1"}, {36, "TWSS_JISB2"}, {37, "TWSS_JISB3"},
    {38, "TWSS_JISB4"}, {39, "TWSS_JISB6"}, {40, "TWSS_JISB7"}, {41, "TWSS_JISB8"}, {42, "TWSS_JISB9"},
    {43, "TWSS_JISB10"}, {44, "TWSS_C0"}, {45, "TWSS_C1"}, {46, "TWSS_C2"}, {47, "TWSS_C3"}, {48, "TWSS_C7"},
    {49, "TWSS_C8"}, {50, "TWSS_C9"}, {51, "TWSS_C10"}, {52, "TWSS_USSTATEMENT"}, {53, "TWSS_BUSINESSCARD"},
    {54, "TWSS_MAXSIZE"},
};

constexpr NameRow kBitDepthReductions[] = {
    {0, "TWBR_THRESHOLD"}, {1, "TWBR_HALFTONE"}, {2, "TWBR_CUSTHALFTONE"}, {3, "TWBR_DIFFUSION"},
    {4, "TWBR_DYNAMICTHRESHOLD"},
};

constexpr NameRow kFlipRotations[] = {{0, "TWFR_BOOK"}, {1, "TWFR_FANFOLD"}};

// Shared by three lookups: the supported types, the search priorities, whose entries are barcode
// types again, and the type of a barcode found on a page.
constexpr NameRow kBarcodeTypes[] = {
    {0, "TWBT_3OF9"}, {1, "TWBT_2OF5INTERLEAVED"}, {2, "TWBT_2OF5NONINTERLEAVED"}, {3, "TWBT_CODE93"},
    {4, "TWBT_CODE128"}, {5, "TWBT_UCC128"}, {6, "TWBT_CODABAR"}, {7, "TWBT_UPCA"}, {8, "TWBT_UPCE"},
    {9, "TWBT_EAN8"}, {10, "TWBT_EAN13"}, {11, "TWBT_POSTNET"}, {12, "TWBT_PDF417"}, {13, "TWBT_2OF5INDUSTRIAL"},
    {14, "TWBT_2OF5MATRIX"}, {15, "TWBT_2OF5DATALOGIC"}, {16, "TWBT_2OF5IATA"}, {17, "TWBT_3OF9FULLASCII"},
    {18, "TWBT_CODABARWITHSTARTSTOP"}, {19, "TWBT_MAXICODE"}, {20, "TWBT_QRCODE"},
};

// The combined modes give the order: TWBD_HORZVERT searches horizontally first, TWBD_VERTHORZ
// vertically first.
constexpr NameRow kBarcodeSearchModes[] = {{0, "TWBD_HORZ"}, {1, "TWBD_VERT"}, {2, "TWBD_HORZVERT"}, {3, "TWBD_VERTHORZ"}};

constexpr NameRow kFlashUsed[] = {{0, "TWFL_NONE"}, {1, "TWFL_OFF"}, {2, "TWFL_ON"}, {3, "TWFL_AUTO"}, {4, "TWFL_REDEYE"}};

constexpr NameRow kImageFilters[] = {
    {0, "TWIF_NONE"}, {1, "TWIF_AUTO"}, {4, "TWIF_LOWPASS"}, {8, "TWIF_BANDPASS"}, {16, "TWIF_HIGHPASS"},
};

constexpr NameRow kNoiseFilters[] = {{0, "TWNF_NONE"}, {1, "TWNF_AUTO"}, {2, "TWNF_LONEPIXEL"}, {3, "TWNF_MAJORITYRULE"}};

constexpr NameRow kOverscans[] = {{0, "TWOV_NONE"}, {1, "TWOV_AUTO"}, {2, "TWOV_TOPBOTTOM"}, {3, "TWOV_LEFTRIGHT"}, {4, "TWOV_ALL"}};

// The named qualities are negative, and the numeric levels from 0 to 100 have no row. The value
// has to arrive signed: 0xFFFC read as unsigned is 65532 and not -4. The value field of NameRow
// has to hold both -4 and the 0x8000 of kDeviceEvents, so 16 bits are too few.
constexpr NameRow kJpegQualities[] = {{-4, "TWJQ_UNKNOWN"}, {-3, "TWJQ_LOW"}, {-2, "TWJQ_MEDIUM"}, {-1, "TWJQ_HIGH"}};

// Number 2 has no row; TWAF_AU is 3.
constexpr NameRow kAudioFileFormats[] = {{0, "TWAF_WAV"}, {1, "TWAF_AIFF"}, {3, "TWAF_AU"}, {4, "TWAF_SND"}};

// The value is not the patch number: 0 is patch 1, 3 is patch 4 and 4 is patch 6, with no row for
// a patch 5.
constexpr NameRow kPatchCodes[] = {
    {0, "TWPCH_PATCH1"}, {1, "TWPCH_PATCH2"}, {2, "TWPCH_PATCH3"}, {3, "TWPCH_PATCH4"}, {4, "TWPCH_PATCH6"},
    {5, "TWPCH_PATCHT"},
};

// Runs like kOrientations up to 3, but 4 is TWBCOR_ROTX here and TWOR_AUTO there.
constexpr NameRow kBarcodeRotations[] = {
    {0, "TWBCOR_ROT0"}, {1, "TWBCOR_ROT90"}, {2, "TWBCOR_ROT180"}, {3, "TWBCOR_ROT270"}, {4, "TWBCOR_ROTX"},
};

// A nonzero status need not be a failure: 1 is TWDSK_REPORTONLY and 3 is TWDSK_DISABLED.
constexpr NameRow kDeskewStatuses[] = {{0, "TWDSK_SUCCESS"}, {1, "TWDSK_REPORTONLY"}, {2, "TWDSK_FAIL"}, {3, "TWDSK_DISABLED"}};

constexpr NameRow kFileTypes[] = {
    {0, "TWFY_CAMERA"}, {1, "TWFY_CAMERATOP"}, {2, "TWFY_CAMERABOTTOM"}, {3, "TWFY_CAMERAPREVIEW"},
    {4, "TWFY_DOMAIN"}, {5, "TWFY_HOST"}, {6, "TWFY_DIRECTORY"}, {7, "TWFY_IMAGE"}, {8, "TWFY_UNKNOWN"},
};

// The extended image information ids of protocol 1.9: 0x1200 to 0x1236 and
// 0x1238 to 0x123F.
constexpr NameRow kExtImageInfos[] = {
    {0x1200, "TWEI_BARCODEX"}, {0x1201, "TWEI_BARCODEY"}, {0x1202, "TWEI_BARCODETEXT"},
    {0x1203, "TWEI_BARCODETYPE"}, {0x1204, "TWEI_DESHADETOP"}, {0x1205, "TWEI_DESHADELEFT"},
    {0x1206, "TWEI_DESHADEHEIGHT"}, {0x1207, "TWEI_DESHADEWIDTH"}, {0x1208, "TWEI_DESHADESIZE"},
    {0x1209, "TWEI_SPECKLESREMOVED"}, {0x120A, "TWEI_HORZLINEXCOORD"}, {0x120B, "TWEI_HORZLINEYCOORD"},
    {0x120C, "TWEI_HORZLINELENGTH"}, {0x120D, "TWEI_HORZLINETHICKNESS"}, {0x120E, "TWEI_VERTLINEXCOORD"},
    {0x120F, "TWEI_VERTLINEYCOORD"}, {0x1210, "TWEI_VERTLINELENGTH"}, {0x1211, "TWEI_VERTLINETHICKNESS"},
    {0x1212, "TWEI_PATCHCODE"}, {0x1213, "TWEI_ENDORSEDTEXT"}, {0x1214, "TWEI_FORMCONFIDENCE"},
    {0x1215, "TWEI_FORMTEMPLATEMATCH"}, {0x1216, "TWEI_FORMTEMPLATEPAGEMATCH"}, {0x1217, "TWEI_FORMHORZDOCOFFSET"},
    {0x1218, "TWEI_FORMVERTDOCOFFSET"}, {0x1219, "TWEI_BARCODECOUNT"}, {0x121A, "TWEI_BARCODECONFIDENCE"},
    {0x121B, "TWEI_BARCODEROTATION"}, {0x121C, "TWEI_BARCODETEXTLENGTH"}, {0x121D, "TWEI_DESHADECOUNT"},
    {0x121E, "TWEI_DESHADEBLACKCOUNTOLD"}, {0x121F, "TWEI_DESHADEBLACKCOUNTNEW"}, {0x1220, "TWEI_DESHADEBLACKRLMIN"},
    {0x1221, "TWEI_DESHADEBLACKRLMAX"}, {0x1222, "TWEI_DESHADEWHITECOUNTOLD"}, {0x1223, "TWEI_DESHADEWHITECOUNTNEW"},
    {0x1224, "TWEI_DESHADEWHITERLMIN"}, {0x1225, "TWEI_DESHADEWHITERLAVE"}, {0x1226, "TWEI_DESHADEWHITERLMAX"},
    {0x1227, "TWEI_BLACKSPECKLESREMOVED"}, {0x1228, "TWEI_WHITESPECKLESREMOVED"}, {0x1229, "TWEI_HORZLINECOUNT"},
    {0x122A, "TWEI_VERTLINECOUNT"}, {0x122B, "TWEI_DESKEWSTATUS"}, {0x122C, "TWEI_SKEWORIGINALANGLE"},
    {0x122D, "TWEI_SKEWFINALANGLE"}, {0x122E, "TWEI_SKEWCONFIDENCE"}, {0x122F, "TWEI_SKEWWINDOWX1"},
    {0x1230, "TWEI_SKEWWINDOWY1"}, {0x1231, "TWEI_SKEWWINDOWX2"}, {0x1232, "TWEI_SKEWWINDOWY2"},
    {0x1233, "TWEI_SKEWWINDOWX3"}, {0x1234, "TWEI_SKEWWINDOWY3"}, {0x1235, "TWEI_SKEWWINDOWX4"},
    {0x1236, "TWEI_SKEWWINDOWY4"}, {0x1238, "TWEI_BOOKNAME"}, {0x1239, "TWEI_CHAPTERNUMBER"},
    {0x123A, "TWEI_DOCUMENTNUMBER"}, {0x123B, "TWEI_PAGENUMBER"}, {0x123C, "TWEI_CAMERA"},
    {0x123D, "TWEI_FRAMENUMBER"}, {0x123E, "TWEI_FRAME"}, {0x123F, "TWEI_PIXELFLAVOR"},
};

}  // namespace

// The array converts to a NameTable in the return statement with no count passed, so a row can be
// added above without a change in these functions.
NameTable DataTypeNames() { return kDataTypes; }
NameTable MessageNames() { return kMessages; }
NameTable ReturnCodeNames() { return kReturnCodes; }
NameTable ConditionCodeNames() { return kConditionCodes; }
NameTable ItemTypeNames() { return kItemTypes; }
NameTable ContainerTypeNames() { return kContainerTypes; }
// Names the items themselves; ExtImageInfoValueNames names what some of them contain.
NameTable ExtImageInfoNames() { return kExtImageInfos; }
NameTable PaletteTypeNames() { return kPaletteTypes; }
NameTable DeviceEventNames() { return kDeviceEvents; }
NameTable FileTypeNames() { return kFileTypes; }
NameTable DirectionNames() { return kDirections; }
NameTable FileFormatNames() { return kFileFormats; }

// The capability has to pick the table because one number means different things: 2 is TWPT_RGB
// for ICAP_PIXELTYPE and TWUN_PICAS for ICAP_UNITS.
NameTable CapabilityValueNames(uint16_t cap) {
    switch (cap) {
    case ICAP_COMPRESSION: return kCompressions;
    case ICAP_PIXELTYPE: return kPixelTypes;
    case ICAP_UNITS: return kUnits;
    case ICAP_XFERMECH: return kXferMechs;
    // The values of this capability are capability ids themselves, so they get the names of the
    // capabilities.
    case CAP_SUPPORTEDCAPS: return CapabilityNames();
    case CAP_DUPLEX: return kDuplex;
    case CAP_JOBCONTROL: return kJobControls;
    case CAP_ALARMS: return kAlarms;
    case CAP_CLEARBUFFERS: return kClearBuffers;
    case CAP_POWERSUPPLY: return kPowerSupplies;
    case CAP_DEVICEEVENT: return kDeviceEvents;
    case CAP_PRINTER: return kPrinters;
    case CAP_PRINTERMODE: return kPrinterModes;
    case CAP_FEEDERALIGNMENT: return kFeederAlignments;
    case CAP_FEEDERORDER: return kFeederOrders;
    case ICAP_FILTER: return kFilters;
    case ICAP_IMAGEFILEFORMAT: return kFileFormats;
    case ICAP_LIGHTSOURCE: return kLightSources;
    case ICAP_ORIENTATION: return kOrientations;
    case ICAP_BITORDER: return kBitOrders;
    case ICAP_LIGHTPATH: return kLightPaths;
    case ICAP_PIXELFLAVOR: return kPixelFlavors;
    case ICAP_PLANARCHUNKY: return kPlanarChunky;
    case ICAP_SUPPORTEDSIZES: return kSupportedSizes;
    case ICAP_BITDEPTHREDUCTION: return kBitDepthReductions;
    case ICAP_FLIPROTATION: return kFlipRotations;
    case ICAP_SUPPORTEDBARCODETYPES:
    case ICAP_BARCODESEARCHPRIORITIES: return kBarcodeTypes;
    case ICAP_BARCODESEARCHMODE: return kBarcodeSearchModes;
    case ICAP_FLASHUSED2: return kFlashUsed;
    case ICAP_IMAGEFILTER: return kImageFilters;
    case ICAP_NOISEFILTER: return kNoiseFilters;
    case ICAP_OVERSCAN: return kOverscans;
    case ICAP_JPEGQUALITY: return kJpegQualities;
    case ACAP_AUDIOFILEFORMAT: return kAudioFileFormats;
    // Capabilities with plain numbers, such as ICAP_XRESOLUTION, end here and get an empty table.
    default: return {};
    }
}

// Takes an item id as listed in kExtImageInfos; four of them have named values. For 0x1212 it
// gives the patch codes, where value 4 is TWPCH_PATCH6.
NameTable ExtImageInfoValueNames(uint16_t infoId) {
    switch (infoId) {
    case kInfoBarcodeType: return kBarcodeTypes;
    case kInfoPatchCode: return kPatchCodes;
    case kInfoBarcodeRotation: return kBarcodeRotations;
    case kInfoDeskewStatus: return kDeskewStatuses;
    // Items without named values, such as the coordinate TWEI_BARCODEX, 0x1200, get an empty
    // table.
    default: return {};
    }
}

}  // namespace orv::twain
