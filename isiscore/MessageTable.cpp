/*
 * Maps message numbers to the handlers that CISIS::HandleMessage runs. For each message the
 * dispatcher calls FindMessage, then either runs the entry's handler or, when the handler is null,
 * gives the message straight to the next callback. Whether the kit's default follows a handler is
 * decided at run time by the handler's passOn flag; the dispatcher does not read the KitDefault
 * column, so that column and the handler must be kept in step by hand. The table is constant and
 * shared by all callers, and the entry with id 0 must stay last.
 */
#include "MessageTable.h"

#include "CoreMessages.h"
#include "MessageHandlers.h"
#include "orv/IsisMessages.h"

namespace orv::core {

namespace {
using namespace orv::isis;
using K = KitDefault;
}  // namespace

// The order is the dispatch order.
const MessageEntry kMessageTable[] = {
    {PIX_DRV_GET_STRING, OnDrvGetString, K::AsHandlerDecides, "PIX_DRV_GET_STRING"},
    {PIX_DRV_SET_DIALOG, OnDrvSetDialog, K::Never, "PIX_DRV_SET_DIALOG"},
    {PIX_DRV_SET_MORE, OnDrvSetMore, K::Never, "PIX_DRV_SET_MORE"},
    {PIX_DRV_EXTENDED_DIALOG, OnDrvExtendedDialog, K::Never, "PIX_DRV_EXTENDED_DIALOG"},
    {PIX_DRV_ABOUT, OnDrvAbout, K::InsideHandler, "PIX_DRV_ABOUT"},
    {PIX_DRV_CONFIGURE, OnDrvConfigure, K::InsideHandler, "PIX_DRV_CONFIGURE"},
    {PIX_DRV_AREA_DIALOG, OnDrvAreaDialog, K::Never, "PIX_DRV_AREA_DIALOG"},
    {PIX_TAG_CREATE, nullptr, K::Instead, "PIX_TAG_CREATE"},
    {PIX_TAG_DELETE, nullptr, K::Instead, "PIX_TAG_DELETE"},
    {PIX_TAG_GET_LONG, OnTagMessage, K::AsHandlerDecides, "PIX_TAG_GET_LONG"},
    {PIX_TAG_GET_RATIONAL, OnTagMessage, K::AsHandlerDecides, "PIX_TAG_GET_RATIONAL"},
    {PIX_TAG_GET_ASCII, OnTagMessage, K::AsHandlerDecides, "PIX_TAG_GET_ASCII"},
    {PIX_TAG_GET_LENGTH, OnTagMessage, K::AsHandlerDecides, "PIX_TAG_GET_LENGTH"},
    {PIX_TAG_GET_FLAGS, OnTagMessage, K::AsHandlerDecides, "PIX_TAG_GET_FLAGS"},
    {PIX_TAG_GET_TYPE, OnTagMessage, K::AsHandlerDecides, "PIX_TAG_GET_TYPE"},
    {PIX_TAG_GET_TWAININFO, OnTagMessage, K::AsHandlerDecides, "PIX_TAG_GET_TWAININFO"},
    {PIX_TAG_SET_LONG, OnTagMessage, K::AsHandlerDecides, "PIX_TAG_SET_LONG"},
    {PIX_TAG_SET_RATIONAL, OnTagMessage, K::AsHandlerDecides, "PIX_TAG_SET_RATIONAL"},
    {PIX_TAG_SET_ASCII, OnTagMessage, K::AsHandlerDecides, "PIX_TAG_SET_ASCII"},
    {PIX_TAG_SET_LENGTH, OnTagMessage, K::AsHandlerDecides, "PIX_TAG_SET_LENGTH"},
    {PIX_TAG_GET_LONG_DEF, OnTagMessage, K::AsHandlerDecides, "PIX_TAG_GET_LONG_DEF"},
    {PIX_TAG_GET_RATIONAL_DEF, OnTagMessage, K::AsHandlerDecides, "PIX_TAG_GET_RATIONAL_DEF"},
    {PIX_TAG_GET_ASCII_DEF, OnTagMessage, K::AsHandlerDecides, "PIX_TAG_GET_ASCII_DEF"},
    {PIX_TAG_GET_LENGTH_DEF, OnTagMessage, K::AsHandlerDecides, "PIX_TAG_GET_LENGTH_DEF"},
    {PIX_TAG_SET_DEFAULT, OnTagMessage, K::AsHandlerDecides, "PIX_TAG_SET_DEFAULT"},
    {PIX_TAG_SAVE_VALUE, OnSaveFlushRestore, K::InsideHandler, "PIX_TAG_SAVE_VALUE"},
    {PIX_TAG_FLUSH_VALUE, OnSaveFlushRestore, K::InsideHandler, "PIX_TAG_FLUSH_VALUE"},
    {PIX_TAG_RESTORE_VALUE, OnSaveFlushRestore, K::InsideHandler, "PIX_TAG_RESTORE_VALUE"},
    {PIX_TAG_SAVE_FILE, AdminCanSave, K::InsideHandler, "PIX_TAG_SAVE_FILE"},
    {PIX_TAG_RESTORE_FILE, OnRestoreFile, K::InsideHandler, "PIX_TAG_RESTORE_FILE"},
    {PIX_TAG_SAVE_FILEEX, OnSaveFileEx, K::InsideHandler, "PIX_TAG_SAVE_FILEEX"},
    {PIX_TAG_RESTORE_FILEEX, OnRestoreFileEx, K::InsideHandler, "PIX_TAG_RESTORE_FILEEX"},
    {PIX_TAG_CHECK, nullptr, K::Instead, "PIX_TAG_CHECK"},
    {PIX_TAG_SET_AFFECTCOUNT, nullptr, K::Instead, "PIX_TAG_SET_AFFECTCOUNT"},
    {PIX_TAG_SET_AFFECT, nullptr, K::Instead, "PIX_TAG_SET_AFFECT"},
    {PIX_TAG_GET_AFFECTCOUNT, nullptr, K::Instead, "PIX_TAG_GET_AFFECTCOUNT"},
    {PIX_TAG_GET_AFFECT, nullptr, K::Instead, "PIX_TAG_GET_AFFECT"},
    {PIX_TAG_GET_LONG_MANY, nullptr, K::Instead, "PIX_TAG_GET_LONG_MANY"},
    {PIX_TAG_SET_LONG_MANY, nullptr, K::Instead, "PIX_TAG_SET_LONG_MANY"},
    {PIX_TAG_SET_SHORT_MANY, nullptr, K::Instead, "PIX_TAG_SET_SHORT_MANY"},
    {PIX_TAG_SET_BYTE_MANY, nullptr, K::Instead, "PIX_TAG_SET_BYTE_MANY"},
    {PIX_CHOICE_CREATE1, nullptr, K::Instead, "PIX_CHOICE_CREATE1"},
    {PIX_CHOICE_CREATE2, nullptr, K::Instead, "PIX_CHOICE_CREATE2"},
    {PIX_CHOICE_DELETE, nullptr, K::Instead, "PIX_CHOICE_DELETE"},
    {PIX_CHOICE_MAXID, nullptr, K::Instead, "PIX_CHOICE_MAXID"},
    {PIX_CHOICE_GET_COUNT, OnChoiceMessage, K::AsHandlerDecides, "PIX_CHOICE_GET_COUNT"},
    {PIX_CHOICE_GET_LONG, OnChoiceMessage, K::AsHandlerDecides, "PIX_CHOICE_GET_LONG"},
    {PIX_CHOICE_GET_RATIONAL, OnChoiceMessage, K::AsHandlerDecides, "PIX_CHOICE_GET_RATIONAL"},
    {PIX_CHOICE_GET_ASCII, OnChoiceMessage, K::AsHandlerDecides, "PIX_CHOICE_GET_ASCII"},
    {PIX_CHOICE_GET_ASCII_LEN, OnChoiceMessage, K::AsHandlerDecides, "PIX_CHOICE_GET_ASCII_LEN"},
    {PIX_CHOICE_GET_FLAGS, OnChoiceMessage, K::AsHandlerDecides, "PIX_CHOICE_GET_FLAGS"},
    {PIX_CHOICE_SET_LONG, nullptr, K::Instead, "PIX_CHOICE_SET_LONG"},
    {PIX_CHOICE_SET_RATIONAL, nullptr, K::Instead, "PIX_CHOICE_SET_RATIONAL"},
    {PIX_CHOICE_SET_ASCII, nullptr, K::Instead, "PIX_CHOICE_SET_ASCII"},
    {PIX_CHOICE_SET_NEXT, nullptr, K::Instead, "PIX_CHOICE_SET_NEXT"},
    {PIX_CHOICE_KIT_424, OnSwallowChoice, K::Never, "choice message 0x424"},
    {PIX_CHOICE_KIT_425, OnSwallowChoice, K::Never, "choice message 0x425"},
    {PIX_CHOICE_KIT_426, OnSwallowChoice, K::Never, "choice message 0x426"},
    {PIX_DRV_SENDGAMMA, OnFeederDeviceMessage, K::Never, "PIX_DRV_SENDGAMMA"},
    {PIX_DRV_READGAMMAFILE, OnFeederDeviceMessage, K::Never, "PIX_DRV_READGAMMAFILE"},
    {PIX_DRV_SENDPARAMS, OnFeederDeviceMessage, K::Never, "PIX_DRV_SENDPARAMS"},
    {PIX_DRV_NSTACK, nullptr, K::Instead, "PIX_DRV_NSTACK"},
    {PIX_DRV_SPAGE, nullptr, K::Instead, "PIX_DRV_SPAGE"},
    {0, nullptr, K::Instead, nullptr},
};

// Returns a pointer into the constant table, so the caller must not free it and may keep it. The
// search runs from the top, and with two entries for one number the first would win. An entry with
// a null handler is found like any other, so a caller must test both the returned pointer and its
// handler before calling, as HandleMessage does.
const MessageEntry* FindMessage(WORD msg) {
    // The id 0 is the only stop mark: without it the loop would read beyond the table, and an
    // entry added below it would never be reached. It also means that message 0 is never found.
    for (const MessageEntry* entry = kMessageTable; entry->id != 0; ++entry) {
        // Only the low 16 bits of the id are compared, because msg is a WORD. Ids must therefore
        // differ in those bits: 0x10310 would match message 0x310 here.
        if (static_cast<WORD>(entry->id) == msg) return entry;
    }
    // A message that is not listed is no error. HandleMessage passes it on with its arguments
    // unchanged, just as it does for an entry without a handler, so a new kit message needs an
    // entry only when the core is to handle it.
    return nullptr;
}

}  // namespace orv::core
