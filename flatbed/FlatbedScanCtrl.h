// The scan core of one batch: the pipeline that turns each flatbed page into
// a page iterator. Each operation answers 0 or an ISIS code.
#pragma once

#include "ImgIterator.h"

namespace glassbed {

class IFlatbedScanCtrl {
public:
    IFlatbedScanCtrl() = default;
    virtual ~IFlatbedScanCtrl() = default;
    IFlatbedScanCtrl(const IFlatbedScanCtrl&) = delete;
    IFlatbedScanCtrl& operator=(const IFlatbedScanCtrl&) = delete;

    virtual int batchscan_start() = 0;
    // The new page's iterator goes to the caller, who deletes it.
    virtual int scan_start(CImgIterator** out) = 0;
    virtual int scan_end() = 0;
    virtual int batchscan_end() = 0;
    // Ends the open page at once (a cancel, a page not read to its end, the
    // batch end): the unit stops reading and the page's threads are joined,
    // so that nothing of the page runs on. The scan information stays.
    virtual void stop_page() {}
};

}  // namespace glassbed
