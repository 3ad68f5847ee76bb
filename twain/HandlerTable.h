// The triplets the data source steps in for, as data: the first row whose
// group, data type and message all match names the handler.
#pragma once

#include "DsEntryCallback.h"

namespace orv::ds {

struct HandlerRow {
    TW_UINT32 group;  // 0 ends the table
    TW_UINT16 dat;
    TW_UINT16 msg;
    Handler handler;
};


extern const HandlerRow kHandlerTable[];

// Null when the triplet has no row.
Handler FindHandler(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg);

}  // namespace orv::ds
