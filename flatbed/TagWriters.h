// The tags of one flatbed page as the kit's scan queue receives them: the
// forward tags that describe the image before its data, and after the data
// the barcode groups and the last-page-side flag.
#pragma once

#include <unknwn.h>

#include "orv/OrvAlmanac.h"
#include "orv/OrvBarcodeResult.h"
#include "orv/OrvImage.h"
#include "orv/OrvInformationStore.h"
#include "orv/OrvSDKDriver.h"

namespace glassbed {

// Compression, resolutions, position, size, samples and photometric tags of
// `image`; PutBuffer results are not looked at. Answers 0.
int WriteForwardTags(IUnknown* driver, orv::IOrvAlmanac* scanInformation, orv::IOrvImage* image);

// One group of seven tags closed by BARDATAREADY for each barcode, positions
// and sizes at the current window's resolution. PutBuffer results are ignored.
void PutBarcodeTags(orv::IOrvSDKDriverC* driver, orv::IOrvAlmanac* scanInformation, orv::IOrvBarcodeResult* barcodes);

// The barcode result at key 6 of `store` (store error, or -4433 without the
// interface), with *out holding one reference on 0.
int GetBarcodeResult(orv::IOrvInformationStore* store, orv::IOrvBarcodeResult** out);

// Writes TAG_LASTPAGE_SIDE 0 and answers PutBuffer's result.
int PutLastPageSide(orv::IOrvSDKDriverC* driver);

// With barcode reading on, the barcode groups from the store's result (its
// error ends the writer before the flag), then TAG_LASTPAGE_SIDE 0.
int WriteBackwardTags(orv::IOrvAlmanac* scanInformation, IUnknown* driver, orv::IOrvInformationStore* store);

}  // namespace glassbed
