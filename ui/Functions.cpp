/*
 * Wraps the driver's one general message call in typed helpers for tags, choice lists and
 * translated texts. The first parameter carries the tag, with an index or buffer size packed in
 * where needed, and the second a value or the address of one. Overloads that take the UI object
 * find its driver through DriverOf and then use the driver versions, so a null UI object ends as
 * kNoDriver in DrvSend. Reads log a failure, while the setters only return the driver's code.
 */
#include "Functions.h"

#include <vector>

#include "InfoLog.h"
#include "UICtrl.h"
#include "orv/IsisMessages.h"

namespace orv::ui {

namespace {

using namespace orv::isis;

constexpr const char* kUnit = "functions";
constexpr int kTranslateBytes = 1024;

void LogFailure(int rc, int line) { LogError("error %d %s %d", rc, kUnit, line); }

// The driver's parameters are 32-bit, so the address must fit in a LONG.
LONG Pointer(void* p) { return static_cast<LONG>(reinterpret_cast<INT_PTR>(p)); }

}  // namespace

// Handles a null driver here, so the helpers below need no check of their own.
int DrvSend(IOrvSDKDriverC2* driver, WORD msg, LONG p1, LONG p2) {
    return driver ? driver->DrvSend(msg, p1, p2) : kNoDriver;
}

// One 32-bit answer of a read; 0 (and a logged line) on failure.
static int ReadLong(IOrvSDKDriverC2* driver, WORD msg, LONG first, LONG* value, int line) {
    // The driver writes to a local, so whatever a failed call left there never reaches the caller.
    // `line` is the line of the calling helper, which lets the log tell which kind of read failed.
    LONG v = 0;
    const int rc = DrvSend(driver, msg, first, Pointer(&v));
    if (rc != 0) {
        LogFailure(rc, line);
        v = 0;
    }
    *value = v;
    return rc;
}

int ReadTagLong(IOrvSDKDriverC2* driver, WORD tag, LONG* value) {
    return ReadLong(driver, PIX_TAG_GET_LONG, tag, value, __LINE__);
}

// A failed read looks the same as a stored 0; callers that must tell them apart use ReadTagLong.
LONG GetTagLong(IOrvSDKDriverC2* driver, WORD tag) {
    LONG value = 0;
    ReadTagLong(driver, tag, &value);
    return value;
}

std::string GetTagAscii(IOrvSDKDriverC2* driver, WORD tag) {
    char buffer[kAsciiBufferBytes] = {};
    // The high word tells the driver the buffer size and the low word is the tag: 256 bytes and
    // tag 270 would give 0x0100010E. The shift is done unsigned so that a size of 32768 or more
    // cannot overflow a signed integer.
    const LONG first = static_cast<LONG>((static_cast<DWORD>(kAsciiBufferBytes) << 16) | tag);
    const int rc = DrvSend(driver, PIX_TAG_GET_ASCII, first, Pointer(buffer));
    if (rc != 0) {
        LogFailure(rc, __LINE__);
        return std::string();
    }
    // Ends the text even if the driver filled the whole buffer.
    buffer[kAsciiBufferBytes - 1] = '\0';
    return std::string(buffer);
}

// `start` is stored first and is what the caller sees after a failure, unless the driver wrote
// something before failing. Unlike ReadLong, nothing is reset to 0.
int GetTagRational(IOrvSDKDriverC2* driver, WORD tag, Rational* value, Rational start) {
    *value = start;
    const int rc = DrvSend(driver, PIX_TAG_GET_RATIONAL, tag, Pointer(value));
    if (rc != 0) LogFailure(rc, __LINE__);
    return rc;
}

int SetTagAscii(IOrvSDKDriverC2* driver, WORD tag, const char* text) {
    return DrvSend(driver, PIX_TAG_SET_ASCII, tag, Pointer(const_cast<char*>(text)));
}

int SetTagLong(IOrvSDKDriverC2* driver, WORD tag, LONG value) {
    return DrvSend(driver, PIX_TAG_SET_LONG, tag, value);
}

int SetTagRational(IOrvSDKDriverC2* driver, WORD tag, Rational value) {
    // The driver is given the address of this function's own copy, which is valid only until the
    // call returns.
    return DrvSend(driver, PIX_TAG_SET_RATIONAL, tag, Pointer(&value));
}

// Only the low 16 bits are the count, so an answer of 0x00010005 counts as 5. A failed read gives
// 0.
int ReadChoiceCount(IOrvSDKDriverC2* driver, WORD tag, int* count) {
    LONG n = 0;
    const int rc = ReadLong(driver, PIX_CHOICE_GET_COUNT, tag, &n, __LINE__);
    *count = static_cast<int>(n & 0xFFFF);
    return rc;
}

int GetChoiceCount(IOrvSDKDriverC2* driver, WORD tag) {
    int count = 0;
    ReadChoiceCount(driver, tag, &count);
    return count;
}

int ReadChoiceLong(IOrvSDKDriverC2* driver, WORD tag, int index, LONG* value) {
    return ReadLong(driver, PIX_CHOICE_GET_LONG, ChoiceArg(tag, index), value, __LINE__);
}

LONG GetChoiceLong(IOrvSDKDriverC2* driver, WORD tag, int index) {
    LONG value = 0;
    ReadChoiceLong(driver, tag, index, &value);
    return value;
}

// Does not set `value` beforehand, so the caller should initialize it if it means to look at it
// after a failure.
int GetChoiceRational(IOrvSDKDriverC2* driver, WORD tag, int index, Rational* value) {
    const int rc = DrvSend(driver, PIX_CHOICE_GET_RATIONAL, ChoiceArg(tag, index), Pointer(value));
    if (rc != 0) LogFailure(rc, __LINE__);
    return rc;
}

// Takes two calls, one for the length and one for the text. A failure of either, or a length out
// of range, gives an empty string, which also stands for an empty name.
std::string GetChoiceAscii(IOrvSDKDriverC2* driver, WORD tag, int index) {
    LONG length = 0;
    int rc = DrvSend(driver, PIX_CHOICE_GET_ASCII_LEN, ChoiceArg(tag, index), Pointer(&length));
    if (rc != 0) {
        LogFailure(rc, __LINE__);
        return std::string();
    }
    // PIX_CHOICE_GET_ASCII carries no size: the buffer holds the longest name
    // taken, whatever length was announced.
    if (length < 0 || length > kChoiceNameMax) {
        LogError("choice %d of tag %u: length %ld refused %s %d", index, tag, static_cast<long>(length), kUnit,
                 __LINE__);
        return std::string();
    }
    // One byte more than the longest accepted name leaves room for the terminator set below.
    std::vector<char> buffer(kChoiceNameMax + 1, '\0');
    rc = DrvSend(driver, PIX_CHOICE_GET_ASCII, ChoiceArg(tag, index), Pointer(buffer.data()));
    if (rc != 0) {
        LogFailure(rc, __LINE__);
        return std::string();
    }
    buffer[kChoiceNameMax] = '\0';
    return std::string(buffer.data());
}

std::string GetPageSizeChoiceName(IOrvSDKDriverC2* driver, int index) {
    return GetChoiceAscii(driver, TAG_PAGESIZE, index);
}

IOrvSDKDriverC2* DriverOf(COrvUICtrl* ui) { return ui ? ui->driver() : nullptr; }

LONG GetTagLong(COrvUICtrl* ui, WORD tag) { return GetTagLong(DriverOf(ui), tag); }
int ReadTagLong(COrvUICtrl* ui, WORD tag, LONG* value) { return ReadTagLong(DriverOf(ui), tag, value); }
std::string GetTagAscii(COrvUICtrl* ui, WORD tag) { return GetTagAscii(DriverOf(ui), tag); }
int SetTagAscii(COrvUICtrl* ui, WORD tag, const char* text) { return SetTagAscii(DriverOf(ui), tag, text); }
int SetTagLong(COrvUICtrl* ui, WORD tag, LONG value) { return SetTagLong(DriverOf(ui), tag, value); }

// Both outputs are written even when the read fails, which is why CAutoSizeOptionDlg::Run goes on
// to test the value after logging the error.
int ReadTagRational(COrvUICtrl* ui, WORD tag, LONG* numerator, LONG* denominator) {
    Rational value{};
    const int rc = GetTagRational(DriverOf(ui), tag, &value);
    *numerator = value.numerator;
    *denominator = value.denominator;
    return rc;
}

int SetTagRational(COrvUICtrl* ui, WORD tag, LONG numerator, LONG denominator) {
    return SetTagRational(DriverOf(ui), tag, Rational{numerator, denominator});
}

int GetChoiceCount(COrvUICtrl* ui, WORD tag) { return GetChoiceCount(DriverOf(ui), tag); }
int ReadChoiceCount(COrvUICtrl* ui, WORD tag, int* count) { return ReadChoiceCount(DriverOf(ui), tag, count); }
LONG GetChoiceLong(COrvUICtrl* ui, WORD tag, int index) { return GetChoiceLong(DriverOf(ui), tag, index); }
int ReadChoiceLong(COrvUICtrl* ui, WORD tag, int index, LONG* value) {
    return ReadChoiceLong(DriverOf(ui), tag, index, value);
}

int ReadChoiceRational(COrvUICtrl* ui, WORD tag, int index, LONG* numerator, LONG* denominator) {
    Rational value{};
    const int rc = GetChoiceRational(DriverOf(ui), tag, index, &value);
    *numerator = value.numerator;
    *denominator = value.denominator;
    return rc;
}

std::string GetPageSizeChoiceName(COrvUICtrl* ui, int index) { return GetPageSizeChoiceName(DriverOf(ui), index); }

// Null text gives an empty string; without the interface, or when it answers null, the text comes
// back untranslated.
std::string TranslateUIText(IOrvCommonInformation* information, const char* text) {
    if (!text) return std::string();
    if (!information) return text;
    std::vector<char> buffer(kTranslateBytes, '\0');
    // The interface gets a writable copy, cut to 1023 characters, because it may translate in
    // place.
    lstrcpynA(buffer.data(), text, kTranslateBytes);
    const char* translated = information->TranslateText(buffer.data(), kTranslateBytes);
    if (!translated) return text;
    buffer[kTranslateBytes - 1] = '\0';
    // The translation may lie in the buffer or elsewhere. Either way it is copied before the
    // buffer is freed.
    return std::string(translated == buffer.data() ? buffer.data() : translated);
}

std::string TranslateUIText(COrvUICtrl* ui, const char* text) {
    return TranslateUIText(ui ? ui->information() : nullptr, text);
}

// The text an item shows now is what gets looked up, so this is meant to run once per dialog; a
// second run would look up texts already translated. Ids without an item are skipped.
void TranslateItemTexts(HWND dialog, COrvUICtrl* ui, const int* ids, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        HWND item = GetDlgItem(dialog, ids[i]);
        if (!item) continue;
        char text[kTranslateBytes] = {};
        GetWindowTextA(item, text, kTranslateBytes);
        SetWindowTextA(item, TranslateUIText(ui, text).c_str());
    }
}

bool IsArabicLanguage(IOrvCommonInformation* information) {
    constexpr LONG kArabic = 1;
    // The low 10 bits of a Windows language id are the primary language, so regional variants
    // match as well: 0x0401 and 0x0801 both give 1, while 0x0409 gives 9.
    return information && (information->GetInformationLong(ORV_INFO_LANGUAGE_ID) & 0x3FF) == kArabic;
}

}  // namespace orv::ui
