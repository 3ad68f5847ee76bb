// DrvSend of the call-back object: the ISIS tag, choice and dialog messages
// that the core performs inside the kit. One handler per group of messages;
// every message not listed is refused.
#include <cstring>
#include <memory>

#include "InfoLog.h"
#include "OrvSDKDriverC.h"
#include "SDKDriver.h"
#include "SourceName.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"

namespace orv::pxn {

using namespace isis;

namespace {
constexpr size_t kDriverStringBytes = 128;  // the buffer PIX_DRV_GET_STRING callers pass
constexpr int kGammaEntries = 256;          // bytes of a gamma table answer

template <typename T>
T* Out(LONG p2) {
    return reinterpret_cast<T*>(static_cast<intptr_t>(p2));
}

/* PIX_TAG_GET_* / PIX_TAG_SET_* / PIX_CHOICE_GET_*: the kit's tag store; an
   unknown tag (-4502) is an everyday answer and not logged. */
int TagAccess(SDK_DRIVERC* d, WORD msg, LONG p1, LONG p2) {
    try {
        return d->KitTagMessage(msg, p1, p2);
    } catch (int code) {
        if (code != kNoSuchTag) LogError("error %d %s %d", code, ORV_SOURCE_FILE, __LINE__);
        return code;
    }
}

/* PIX_TAG_GET_*_DEF, PIX_TAG_SET_DEFAULT, PIX_TAG_GET_TYPE, the value
   transaction and the settings files: every failure is logged. */
int TagStore(SDK_DRIVERC* d, WORD msg, LONG p1, LONG p2) {
    try {
        return d->KitTagMessage(msg, p1, p2);
    } catch (int code) {
        LogError("error %d %s %d", code, ORV_SOURCE_FILE, __LINE__);
        return code;
    }
}

/* PIX_DRV_GET_STRING */
int DriverString(SDK_DRIVERC* d, LONG p1, LONG p2) {
    char* buffer = Out<char>(p2);
    if (!buffer) return kBadArgument;
    if (!d->GetDriverString(p1, buffer, kDriverStringBytes)) {
        buffer[0] = '\0';
        return kOutOfMemory;
    }
    return kOk;
}

/* PIX_DRV_READGAMMAFILE */
int ReadGamma(SDK_DRIVERC* d, LONG p1, LONG p2) {
    kit::SDKTagBaseC* buffer = d->FindTagByName("GammaTableBuffer");
    kit::SDKTagBaseC* length = d->FindTagByName("GammaTableBufferLength");
    int rc = kOk;
    try {
        rc = d->ReadGammaFile(buffer, length, Out<const char>(p2));
    } catch (int code) {
        LogError("m_pDriver->ReadGammaFile throw %d error", code);
        return code;
    }
    if (rc != kOk) return rc;
    uint8_t* out = Out<uint8_t>(p1);
    if (!out) return kBadArgument;
    for (int i = 0; i < kGammaEntries; ++i) out[i] = static_cast<uint8_t>(buffer->GetLongValue(i));
    return kOk;
}

bool NeedsLoggedOut(WORD msg) {
    switch (msg) {
    case PIX_TAG_GET_LONG:
    case PIX_TAG_GET_RATIONAL:
    case PIX_TAG_GET_ASCII:
    case PIX_TAG_GET_LENGTH:
    case PIX_CHOICE_GET_COUNT:
    case PIX_CHOICE_GET_LONG:
    case PIX_CHOICE_GET_RATIONAL:
    case PIX_CHOICE_GET_ASCII:
    case PIX_CHOICE_GET_ASCII_LEN: return true;
    default: return false;
    }
}

bool NeedsSilentOut(WORD msg) {
    switch (msg) {
    case PIX_TAG_SET_ASCII:
    case PIX_TAG_SET_RATIONAL:
    case PIX_TAG_GET_LONG_DEF:
    case PIX_TAG_GET_RATIONAL_DEF:
    case PIX_TAG_GET_ASCII_DEF:
    case PIX_TAG_GET_LENGTH_DEF:
    case PIX_TAG_GET_TYPE: return true;
    default: return false;
    }
}
}  // namespace

int COrvSDKDriverC::DrvSend(WORD msg, LONG p1, LONG p2) {
    int rc = kOk;
    try {
        rc = DrvSendMessage(msg, p1, p2);
    } catch (...) {
        // Nothing thrown crosses into the core: a failed allocation in the kit.
        rc = kOutOfMemory;
    }
    if (rc != kOk)
        LogTrace("[ISISCoreToPxn] DrvSend(0x%x, 0x%x, 0x%x) error %d", msg, static_cast<unsigned>(p1),
                 static_cast<unsigned>(p2), rc);
    return rc;
}

int COrvSDKDriverC::DrvSendMessage(WORD msg, LONG p1, LONG p2) {
    SDK_DRIVERC* d = m_pDriver;
    int rc = kOk;
    if (!p2 && NeedsLoggedOut(msg)) {
        LogError("error %s %d", ORV_SOURCE_FILE, __LINE__);
        rc = kBadArgument;
    } else if (!p2 && NeedsSilentOut(msg)) {
        rc = kBadArgument;
    } else {
        switch (msg) {
        /* PIX_DRV_SET_DIALOG */
        case PIX_DRV_SET_DIALOG: rc = d->RunDialog("SETDIALOG", p1, p2); break;
        /* PIX_DRV_ABOUT: by p2 the About box, the certified box or the certified mark in window p1 */
        case PIX_DRV_ABOUT:
            if (p2 == 0 || p2 == 1) d->RunDialog("ABOUTDIALOG", p1, p2);
            else if (p2 == 2) d->RunDialog("CERTIFIEDDIALOG", p1, p2);
            else if (p2 == 3) PlaceCertifiedWindow(reinterpret_cast<HWND>(static_cast<intptr_t>(p1)));
            break;
        case PIX_DRV_CONFIGURE: d->RunDialog("CONFIGUREDIALOG", p1, p2); break;
        case PIX_DRV_SET_MORE: d->RunDialog("MOREDIALOG", p1, p2); break;
        case PIX_DRV_AREA_DIALOG: d->RunDialog("AREADIALOG", p1, p2); break;
        case PIX_DRV_GET_STRING: rc = DriverString(d, p1, p2); break;
        case PIX_TAG_GET_LONG:
        case PIX_TAG_GET_RATIONAL:
        case PIX_TAG_GET_ASCII:
        case PIX_TAG_GET_LENGTH:
        case PIX_TAG_SET_ASCII:
        case PIX_TAG_SET_LONG:
        case PIX_TAG_SET_RATIONAL:
        case PIX_TAG_SET_LENGTH:
        case PIX_CHOICE_GET_COUNT:
        case PIX_CHOICE_GET_LONG:
        case PIX_CHOICE_GET_RATIONAL:
        case PIX_CHOICE_GET_ASCII:
        case PIX_CHOICE_GET_ASCII_LEN: rc = TagAccess(d, msg, p1, p2); break;
        case PIX_TAG_GET_LONG_DEF:
        case PIX_TAG_GET_RATIONAL_DEF:
        case PIX_TAG_GET_ASCII_DEF:
        case PIX_TAG_GET_LENGTH_DEF:
        case PIX_TAG_SET_DEFAULT:
        /* PIX_TAG_GET_TYPE: the tag's 16-bit type, as the kit answers it */
        case PIX_TAG_GET_TYPE:
        case PIX_TAG_SAVE_VALUE:
        case PIX_TAG_FLUSH_VALUE:
        case PIX_TAG_RESTORE_VALUE:
        case PIX_TAG_SAVE_FILE:
        case PIX_TAG_RESTORE_FILE:
        case PIX_TAG_SAVE_FILEEX:
        case PIX_TAG_RESTORE_FILEEX: rc = TagStore(d, msg, p1, p2); break;
        case PIX_TAG_GET_FLAGS: rc = kBadArgument; break;
        case PIX_CHOICE_GET_FLAGS: break;  // answered without touching p2
        case PIX_DRV_READGAMMAFILE: rc = ReadGamma(d, p1, p2); break;
        case PXN_MSG_RESET_SIDE_LISTS: d->ResetSideLists(); break;
        default:
            LogError("Unknow iMessage error %s %d", ORV_SOURCE_FILE, __LINE__);
            rc = kBadArgument;
            break;
        }
    }
    return rc;
}

}  // namespace orv::pxn
