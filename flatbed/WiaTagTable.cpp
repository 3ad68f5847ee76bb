/*
 * Holds the lookup table that maps a tag request to the kind of value that answers it. A row is
 * identified by message, tag and index, and names a WiaTagValue instead of a number, because the
 * numbers depend on the scan record. The table is constant data and keeps no state.
 */
#include "WiaTagTable.h"

#include "orv/IsisMessages.h"
#include "orv/IsisTags.h"

namespace glassbed {

namespace isis = orv::isis;

// The width and length choice rows answer index 0xFFFE alone; a request for another index of these
// two finds no row.
const WiaTagRow kWiaTagTable[] = {
    {isis::PIX_TAG_GET_LONG, isis::TAG_IMAGEWIDTH, kAnyIndex, WiaTagValue::Width},
    {isis::PIX_TAG_GET_LONG, isis::TAG_IMAGELENGTH, kAnyIndex, WiaTagValue::Length},
    {isis::PIX_TAG_GET_LONG, isis::TAG_BITSPERSAMPLE, kAnyIndex, WiaTagValue::BitsPerSample},
    {isis::PIX_TAG_GET_LONG, isis::TAG_SAMPLESPERPIXEL, kAnyIndex, WiaTagValue::SamplesPerPixel},
    {isis::PIX_TAG_GET_LONG, isis::TAG_XPOSITION, kAnyIndex, WiaTagValue::XPosition},
    {isis::PIX_TAG_GET_LONG, isis::TAG_YPOSITION, kAnyIndex, WiaTagValue::YPosition},
    {isis::PIX_TAG_GET_LONG, isis::TAG_CONTRAST, kAnyIndex, WiaTagValue::Contrast},
    {isis::PIX_TAG_GET_LONG, isis::TAG_BRIGHTNESS, kAnyIndex, WiaTagValue::Brightness},
    {isis::PIX_TAG_GET_LONG, isis::TAG_WINDOW_COUNT_FRONT, kAnyIndex, WiaTagValue::One},
    {isis::PIX_TAG_GET_RATIONAL, isis::TAG_XRESOLUTION, kAnyIndex, WiaTagValue::XResolution},
    {isis::PIX_TAG_GET_RATIONAL, isis::TAG_YRESOLUTION, kAnyIndex, WiaTagValue::YResolution},
    {isis::PIX_TAG_GET_ASCII, isis::TAG_DITHER, kAnyIndex, WiaTagValue::DitherNone},
    {isis::PIX_CHOICE_GET_LONG, isis::TAG_IMAGEWIDTH, 0xFFFE, WiaTagValue::WidthLimit},
    {isis::PIX_CHOICE_GET_LONG, isis::TAG_IMAGELENGTH, 0xFFFE, WiaTagValue::LengthLimit},
    {isis::PIX_CHOICE_GET_LONG, isis::TAG_WINDOW_COUNT_FRONT, kAnyIndex, WiaTagValue::One},
};

// Counted from the array, so a row can be added without touching this line.
const size_t kWiaTagTableRows = sizeof(kWiaTagTable) / sizeof(kWiaTagTable[0]);

}  // namespace glassbed
