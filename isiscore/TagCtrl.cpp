/*
 * Gives a tag object its default behaviour: messages go to the feeder, and the driver module's
 * copy is brought into line with the feeder's answer. A read fetches from the feeder, compares the
 * result with the driver module's tag store and writes there on a difference; a write goes to the
 * feeder and then to the default handling behind `next`. The type in m_type decides whether a read
 * mirrors and how CopyFeederValue copies, so Init, which asks the feeder for that type, has to run
 * before either where the constructor's type does not fit.
 */
#include "TagCtrl.h"

#include <cstring>
#include <string>

#include "InfoLog.h"
#include "MessageDispatch.h"
#include "SDKDriverC.h"
#include "TagAccess.h"
#include "core/PageSizes.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"

namespace orv::core {

namespace {

using namespace orv::isis;

// Includes the terminating zero, so at most 513 characters of the driver module's text take part
// in the comparison in GetAscii.
constexpr WORD kAsciiBufferChars = 514;

}  // namespace

void LogTagResult(int result, const char* file, int line) {
    if (result != 0) LogHandlerResult(result, file, line);
}

void CTagCtrl::TraceTag() { LogTrace("0x%x", static_cast<unsigned>(m_tag)); }

IOrvHopper* CTagCtrl::Feeder() const { return m_owner ? m_owner->GetFeeder() : nullptr; }

IOrvSDKDriverC* CTagCtrl::Driver() const {
    CSDKDriverC* adapter = m_owner ? m_owner->GetDriver() : nullptr;
    return adapter ? adapter->AsDriver() : nullptr;
}

int CTagCtrl::SendFeeder(WORD msg, LONG p1, LONG p2) const {
    IOrvHopper* feeder = Feeder();
    return feeder ? feeder->DrvSend(msg, p1, p2) : kBadArgument;
}

int CTagCtrl::SendDriver(WORD msg, LONG p1, LONG p2) const {
    IOrvSDKDriverC* driver = Driver();
    return driver ? driver->DrvSend(msg, p1, p2) : kBadArgument;
}

LONG CTagCtrl::DocumentPlace() const { return DeviceGetLong(DriverTarget(), TAG_DOCUMENT_PLACE, 0, 0); }

bool CTagCtrl::FlatbedConnected() const { return m_owner && m_owner->IsFlatbedConnected(); }

// The feeder's report replaces the type given to the constructor. A failed read makes the tag a
// LONG one, and the answer is 0 either way.
int CTagCtrl::Init() {
    m_type = DeviceGetType(CTagTarget::Feeder(Feeder()), Tag());
    return 0;
}

// A feeder read that fails does not stop the copy: the driver module then receives the fallback, 0
// for a LONG or 0/1 for a rational. A missing driver adapter skips the write, and the answer stays
// 0.
int CTagCtrl::CopyFeederValue() {
    if (Tag() == TAG_USER38) return 0;
    const CTagTarget feeder = CTagTarget::Feeder(Feeder());
    IOrvSDKDriverC* driver = Driver();
    switch (m_type) {
        case kTagTypeAscii: {
            const std::string text = DeviceGetAscii(feeder, Tag());
            // The message carries the address of the local string, so the text is valid during
            // this call and gone once the case ends.
            if (driver) driver->DrvSend(PIX_TAG_SET_ASCII, Tag(), static_cast<LONG>(reinterpret_cast<LONG_PTR>(text.c_str())));
            break;
        }
        case kTagTypeLong: {
            const LONG value = DeviceGetLong(feeder, Tag(), 0, 0);
            if (driver) driver->DrvSend(PIX_TAG_SET_LONG, Tag(), value);
            break;
        }
        case kTagTypeRational: {
            Rational value = DeviceGetRational(feeder, Tag(), Rational{0, 1});
            if (driver) driver->DrvSend(PIX_TAG_SET_RATIONAL, Tag(), static_cast<LONG>(reinterpret_cast<LONG_PTR>(&value)));
            break;
        }
        default:
            break;
    }
    return 0;
}

// The feeder is the master of a forwarded value; the driver module's tag
// store follows what the feeder last reported.
int CTagCtrl::GetLong(ORV_TAG_ARGS) {
    *passOn = 0;
    // p2 is dereferenced below for LONG tags alone, so the room is checked for them; for other
    // types the feeder judges p2.
    if (m_type == kTagTypeLong && p2 == 0) return kBadArgument;
    int result = SendFeeder(msg, p1, p2);
    LogTagResult(result, kTagCtrlFile, __LINE__);
    // Without the feeder's answer p2 holds whatever the caller left there:
    // nothing to mirror, and the caller hears that it got no value.
    if (result != 0) return result;
    if (m_type != kTagTypeLong) return 0;
    const LONG feederValue = *reinterpret_cast<LONG*>(p2);
    LONG kitValue = 0;
    // An unreadable driver value counts as 0: a feeder value of 5 is then written, while a feeder
    // value of 0 causes no write.
    if (SendDriver(PIX_TAG_GET_LONG, p1, static_cast<LONG>(reinterpret_cast<LONG_PTR>(&kitValue))) != 0) kitValue = 0;
    if (kitValue != feederValue) {
        // A failed mirror write is logged but not returned, because the caller already has the
        // feeder's value in p2.
        int written = SendDriver(PIX_TAG_SET_LONG, p1, feederValue);
        LogTagResult(written, kTagCtrlFile, __LINE__);
    }
    return 0;
}

int CTagCtrl::GetRational(ORV_TAG_ARGS) {
    *passOn = 0;
    if (p2 == 0) return kBadArgument;
    int result = SendFeeder(msg, p1, p2);
    LogTagResult(result, kTagCtrlFile, __LINE__);
    // A tag of another type gets the feeder's answer unmirrored, since p2 may not hold a Rational.
    if (m_type != kTagTypeRational || result != 0) return result;
    Rational feederValue = *reinterpret_cast<Rational*>(p2);
    Rational kitValue{0, 1};
    if (SendDriver(PIX_TAG_GET_RATIONAL, p1, static_cast<LONG>(reinterpret_cast<LONG_PTR>(&kitValue))) != 0) {
        kitValue = Rational{0, 1};
    }
    if (RationalsEqual(feederValue.numerator, feederValue.denominator, kitValue.numerator, kitValue.denominator)) {
        return result;
    }
    int written = SendDriver(PIX_TAG_SET_RATIONAL, p1, static_cast<LONG>(reinterpret_cast<LONG_PTR>(&feederValue)));
    LogTagResult(written, kTagCtrlFile, __LINE__);
    // Unlike GetLong, a failed mirror write becomes the answer here, although p2 already holds the
    // feeder's value.
    return written;
}

int CTagCtrl::GetAscii(ORV_TAG_ARGS) {
    *passOn = 0;
    if (p2 == 0) return kBadArgument;
    int result = SendFeeder(msg, p1, p2);
    LogTagResult(result, kTagCtrlFile, __LINE__);
    if (m_type != kTagTypeAscii || result != 0) return result;
    // The caller's buffer holds as many bytes as it announced in p1's high
    // word (514 unannounced, as the kit copies): a text not ended within them
    // is not read past them, and not mirrored.
    const size_t room = IndexOf(p1) != 0 ? IndexOf(p1) : kAsciiBufferChars;
    const char* feederText = reinterpret_cast<const char*>(p2);
    if (memchr(feederText, '\0', room) == nullptr) {
        LogTagResult(kBadArgument, kTagCtrlFile, __LINE__);
        return kBadArgument;
    }
    char kitText[kAsciiBufferChars] = {};
    // The size of the local buffer travels in the high word beside the tag, independent of the
    // room the caller announced for its own buffer.
    if (SendDriver(PIX_TAG_GET_ASCII, MakeTagArg(Tag(), kAsciiBufferChars),
                   static_cast<LONG>(reinterpret_cast<LONG_PTR>(kitText))) != 0) {
        kitText[0] = '\0';
    }
    // Ends the text even if the answer filled all 514 places, which keeps strcmp inside the
    // buffer.
    kitText[kAsciiBufferChars - 1] = '\0';
    if (strcmp(feederText, kitText) == 0) return result;
    int written = SendDriver(PIX_TAG_SET_ASCII, p1, p2);
    LogTagResult(written, kTagCtrlFile, __LINE__);
    return written;
}

int CTagCtrl::FeederAnswers(ORV_TAG_ARGS) {
    (void)next;
    *passOn = 0;
    return SendFeeder(msg, p1, p2);
}

int CTagCtrl::SetFeederFirst(ORV_TAG_ARGS) {
    *passOn = 0;
    const int result = SendFeeder(msg, p1, p2);
    LogTagResult(result, kTagCtrlFile, __LINE__);
    if (result != 0) return result;
    // A missing `next` shows up in the log as a bad argument, but the caller still hears 0,
    // because the feeder has taken the value.
    LogTagResult(next ? next->HandleMessage(msg, p1, p2) : kBadArgument, kTagCtrlFile, __LINE__);
    return 0;
}

// A refusal by the feeder does not hold back the default handling, in contrast to SetFeederFirst.
// With clearPassOn false, as for save, flush, restore and default, the flag stays as the caller
// set it.
int CTagCtrl::FeederThenDefault(ORV_TAG_ARGS, bool clearPassOn) {
    if (clearPassOn) *passOn = 0;
    int result = SendFeeder(msg, p1, p2);
    LogTagResult(result, kTagCtrlFile, __LINE__);
    result = next ? next->HandleMessage(msg, p1, p2) : kBadArgument;
    LogTagResult(result, kTagCtrlFile, __LINE__);
    return 0;
}

}  // namespace orv::core
