/*
 * Picks the wrapper's own handler for a TWAIN call by a linear search of one constant table, so
 * taking over another triplet needs a new row and no change to the search.
 */
#include "HandlerTable.h"

#include "Capability.h"
#include "Identity.h"
#include "Scan.h"

namespace orv::ds {

// The search stops at group 0, so a new row goes above the last one and needs a nonzero group.
const HandlerRow kHandlerTable[] = {
    {DG_CONTROL, DAT_CAPABILITY, MSG_SET, CapabilityOnSet},
    {DG_CONTROL, DAT_CAPABILITY, MSG_GET, CapabilityOnGet},
    {DG_CONTROL, DAT_CAPABILITY, MSG_RESET, CapabilityOnReset},
    {DG_CONTROL, DAT_CAPABILITY, MSG_QUERYSUPPORT, CapabilityOnQuerySupport},
    {DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, CapabilityOnGetCurrent},
    {DG_CONTROL, DAT_CAPABILITY, MSG_GETDEFAULT, CapabilityOnGetDefault},
    {DG_CONTROL, DAT_CAPABILITY, MSG_SETCONSTRAINT, CapabilityOnSetConstraint},
    {DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, IdentityOnOpenDS},
    {DG_CONTROL, DAT_IDENTITY, MSG_GET, IdentityOnGet},
    {DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, ScanOnEnableDS},
    {DG_IMAGE, DAT_IMAGEINFO, MSG_GET, ScanOnGetImageInfo},
    {DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, ScanOnSetupMemXferGet},
    {DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, ScanOnImageMemXferGet},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, ScanOnEndXfer},
    {DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, ScanOnDisableDS},
    {0, 0, 0, nullptr},
};

Handler FindHandler(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg) {
    for (const HandlerRow* row = kHandlerTable; row->group != 0; ++row) {
        if (row->group == group && row->dat == dat && row->msg == msg) return row->handler;
    }
    // DG_CONTROL / DAT_IDENTITY / MSG_CLOSEDS ends here: two rows match its group and data type,
    // none its message.
    return nullptr;
}

}  // namespace orv::ds
