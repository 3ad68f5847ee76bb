// ISIS tag numbers and tag value types used by the drivers of this system.
// Image tags use TIFF numbering.
#pragma once

#include <cstdint>

namespace orv::isis {

// Value type of a tag: the 16-bit answer of PIX_TAG_GET_TYPE.
enum TagType : uint16_t {
    kTagTypeAscii = 2,
    kTagTypeLong = 4,
    kTagTypeRational = 5,
};

// A rational tag value as PIX_TAG_GET_RATIONAL / PIX_TAG_SET_RATIONAL pass it.
struct Rational {
    int32_t numerator;
    int32_t denominator;

    // A 64-bit numerator over a 32-bit denominator reduced by their 64-bit
    // greatest common divisor, as the area dialog and its preview make
    // edges and centimetres (common/core/Rational.cpp).
    static Rational ReduceWide(int64_t numerator, int32_t denominator);
};
static_assert(sizeof(Rational) == 8, "Rational must be 8 bytes");

enum Tag : uint16_t {
    TAG_ALL = 0,  // with PIX_TAG_GET_LENGTH: the number of tags; GET_LONG by index: the tag numbers

    // TIFF image tags
    TAG_IMAGEWIDTH = 256,
    TAG_IMAGELENGTH = 257,
    TAG_BITSPERSAMPLE = 258,
    TAG_COMPRESSION = 259,
    TAG_PHOTOMETRICINTERPRETATION = 262,
    TAG_FILLORDER = 266,
    TAG_SCANORIENTATION = 275,
    TAG_DATAORIENTATION = 276,
    TAG_SAMPLESPERPIXEL = 277,
    TAG_XRESOLUTION = 282,
    TAG_YRESOLUTION = 283,
    TAG_PLANARCONFIGURATION = 284,
    TAG_XPOSITION = 286,
    TAG_YPOSITION = 287,
    TAG_GROUP3OPTIONS = 292,
    TAG_RESUNIT = 296,
    TAG_COLORMAP = 320,

    // ISIS scanner tags
    TAG_DITHER = 1280,
    TAG_CONTRAST = 1281,
    TAG_BRIGHTNESS = 1282,
    TAG_FEEDER = 1283,
    TAG_MAXPAGES = 1284,
    TAG_MAXTIME = 1285,
    TAG_BUFSIZE = 1287,
    TAG_BELL = 1288,
    TAG_SCANNERID = 1290,
    TAG_PLATENLENGTH = 1291,
    TAG_KFACTOR = 1292,
    TAG_SCANAHEAD = 1293,
    TAG_PAGESIZE = 1294,
    TAG_GAMMA = 1295,
    TAG_MORESETTINGS = 1298,
    TAG_YIELDPROC = 1299,
    TAG_SCANTYPE = 1300,
    TAG_SCANAHEAD_PAGES = 1301,
    TAG_DETECTPAGESIZE = 1403,
    TAG_SCANAHEAD_MAXPAGES = 1404,
    TAG_DROPOUT = 1410,
    TAG_DETECTJOBSEP = 1447,
    TAG_JOBSEPDETECTED = 1448,
    TAG_CONFIGURATIONS = 1536,
    TAG_CONFIG_1 = 1537,
    TAG_CONFIG_2 = 1538,  // default page size
    TAG_EXTENDED_DIALOG = 1680,
    TAG_PREVIEW_CALLBACK = 1681,
    TAG_WINDOW = 1690,
    TAG_MANUAL_TIMEOUT = 1702,
    TAG_WINDOW_COUNT_BACK = 1707,
    TAG_WINDOW_COUNT_FRONT = 1708,
    TAG_SUBWINDOW = 1709,
    TAG_SUBWINDOW_COUNT = 1711,
    TAG_BARDATA_TYPE = 1730,
    TAG_BARDATA_XPOSITION = 1731,
    TAG_BARDATA_YPOSITION = 1732,
    TAG_BARDATA_WIDTH = 1733,
    TAG_BARDATA_LENGTH = 1734,
    TAG_BARDATA_TEXT = 1735,
    TAG_BARDATA_ORIENTATION = 1736,
    TAG_LASTPAGE_SIDE = 1791,
    TAG_USER1 = 1793,
    TAG_USER23 = 1818,          // panel button bits: bit 0 start, bit 1 stop
    TAG_COLOR_ENHANCE = 1823,
    TAG_SCANNED_PAGE_COUNT = 1829,
    TAG_FEED_COUNT = 1830,
    TAG_USER38 = 1837,
    TAG_RECOGNIZED_ANGLE = 1841,
    TAG_TOTAL_COUNTER = 1847,
    TAG_TEXT_ENHANCE_MODE = 1848,
    TAG_TEXT_ENHANCE_BRIGHTNESS = 1850,
    TAG_DROPOUT_RGB = 1892,
    TAG_DROPOUT_RANGE = 1893,
    TAG_TEXT_ENHANCE_CONTRAST = 1902,
    TAG_FEEDER_AUTOMATIC_OPTION = 1925,
    TAG_DETECTED_IMAGE_XOFFSET = 1926,
    TAG_USER134 = 1934,
    TAG_FIRMWARE_TEXT = 1941,
    TAG_COVER_OPENED_SCAN = 1958,
    TAG_AUTO_RESOLUTION = 1964,
    TAG_POWER_OFF_TIME = 1985,
    TAG_FLATBED_SCANNERID = 1989,
    TAG_INTERNAL_MANUALFEED = 2140,  // panel mode
    TAG_PANEL_CANCEL_CALLBACK = 2176,
    TAG_DOCUMENT_PLACE = 2177,       // 1 flatbed, 2 feeder, other automatic
    TAG_COLOR_REDUCT_METHOD = 4159,
    TAG_FILTER_DESKEW = 4176,
    TAG_FILTER_MOIRE = 4189,
    TAG_MANUALFEED = 4193,
    TAG_TEXT_ENHANCE = 4880,
    TAG_LASTPAGE_ENDORSER = 5086,
    TAG_MARGIN = 5316,
    TAG_NOPAGE_TIMEOUT = 5361,
    TAG_TWAIN_SCANMODE = 5363,
    TAG_MODELIMIT = 5371,
    TAG_PREVIEW_RESOLUTION = 5373,
    TAG_USE_OLD_AFFECTS = 5374,
    TAG_PREVIEW_MODE = 5411,
    TAG_SCAN_BITSPERPIXEL = 5412,
    TAG_DISABLE_TIMER = 5632,
    TAG_DETECTPAGETYPE = 5792,
    TAG_FEEDER_SELECT = 5832,
    TAG_SERIAL_NUMBER = 5927,
    TAG_MANUFACTURER = 5980,
    TAG_SCANNER_MODEL = 5981,
};

// TIFF values the image tags carry.
constexpr int32_t kCompressionNone = 1;
constexpr int32_t kCompressionJpeg = 7;
constexpr int32_t kCompressionOldJpeg = 6;  // what the flatbed side sends for its JPEG pages
constexpr int32_t kPhotometricWhiteIsZero = 0;
constexpr int32_t kPhotometricBlackIsZero = 1;
constexpr int32_t kPhotometricRgb = 2;

}  // namespace orv::isis
