// The application's cancel lent to the page's processing: while a page (or
// a band) is in sparrow or in the steps, the page's store holds a live flag
// (INFO_CANCEL) that reads the kit's cancel and stop requests, so that a tool
// that keeps the page (sparrow, pipit, siskin, tumbler) is ended at the
// cancel instead of holding the image-processing thread.
#pragma once

#include <unknwn.h>

#include "orv/OrvInformationStore.h"

namespace glassbed {

class CCancelLoan {
public:
    // Sets the flag into `store` (either may be null: then nothing is lent).
    CCancelLoan(orv::IOrvInformationStore* store, IUnknown* driver);
    // Takes the flag back: the store outlives the call, the driver may not.
    ~CCancelLoan();
    CCancelLoan(const CCancelLoan&) = delete;
    CCancelLoan& operator=(const CCancelLoan&) = delete;

private:
    orv::IOrvInformationStore* m_store = nullptr;
};

}  // namespace glassbed
