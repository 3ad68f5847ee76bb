// The settings dialogs' access to the driver: every setting is an ISIS tag
// message through DrvSend of the UI object's driver interface. A missing
// driver counts as error -4433; failed reads are logged ("error %d %s %d",
// unit "functions") and read as 0 or the empty text, so no dialog stops.
#pragma once

#include <windows.h>

#include <string>

#include "orv/IsisTags.h"
#include "orv/OrvSDKDriver.h"

namespace orv::ui {

class COrvUICtrl;
using isis::Rational;

constexpr int kNoDriver = -4433;
// PIX_TAG_GET_ASCII announces this buffer in the first argument's high word.
constexpr int kAsciiBufferBytes = 514;
// Longest choice name fetched; a longer announced length gives the empty name.
constexpr int kChoiceNameMax = 1023;

// One DrvSend; -4433 without a driver. Nothing is logged.
int DrvSend(IOrvSDKDriverC2* driver, WORD msg, LONG p1, LONG p2);

// PIX_TAG_GET_LONG (784): the value, 0 on failure.
LONG GetTagLong(IOrvSDKDriverC2* driver, WORD tag);
// The same, telling the failure: the result, *value 0 on failure.
int ReadTagLong(IOrvSDKDriverC2* driver, WORD tag, LONG* value);
// PIX_TAG_GET_ASCII (786) into a zeroed 514-byte buffer: a terminated text of
// at most 513 bytes; the empty text on failure.
std::string GetTagAscii(IOrvSDKDriverC2* driver, WORD tag);
// PIX_TAG_GET_RATIONAL (785) starting from `start`; failures logged, the
// value then stays as the driver left it.
int GetTagRational(IOrvSDKDriverC2* driver, WORD tag, Rational* value, Rational start = {1, 0});

// Writes: the driver's result (-4433 without a driver), not logged.
int SetTagAscii(IOrvSDKDriverC2* driver, WORD tag, const char* text);
int SetTagLong(IOrvSDKDriverC2* driver, WORD tag, LONG value);
int SetTagRational(IOrvSDKDriverC2* driver, WORD tag, Rational value);

// PIX_CHOICE_GET_COUNT (1040): the count's low 16 bits, 0 on failure.
int GetChoiceCount(IOrvSDKDriverC2* driver, WORD tag);
int ReadChoiceCount(IOrvSDKDriverC2* driver, WORD tag, int* count);
// PIX_CHOICE_GET_LONG (1041): choice `index` (-1 the minimum, -2 the
// maximum), 0 on failure.
LONG GetChoiceLong(IOrvSDKDriverC2* driver, WORD tag, int index);
// The same, telling the failure.
int ReadChoiceLong(IOrvSDKDriverC2* driver, WORD tag, int index, LONG* value);
// PIX_CHOICE_GET_RATIONAL (1042); failures logged.
int GetChoiceRational(IOrvSDKDriverC2* driver, WORD tag, int index, Rational* value);
// A choice's text: PIX_CHOICE_GET_ASCII_LEN (1044), then PIX_CHOICE_GET_ASCII
// (1043). A failed, negative or over-long (above 1023) length gives the
// empty text without a fetch; so does a failed fetch.
std::string GetChoiceAscii(IOrvSDKDriverC2* driver, WORD tag, int index);
// The page size names (tag 1294) through the same routine.
std::string GetPageSizeChoiceName(IOrvSDKDriverC2* driver, int index);

// The first argument of the choice messages: index in the high word.
constexpr LONG ChoiceArg(WORD tag, int index) {
    return static_cast<LONG>((static_cast<DWORD>(index) << 16) | tag);
}

// The same through a UI object's driver (a null object: no driver).
LONG GetTagLong(COrvUICtrl* ui, WORD tag);
int ReadTagLong(COrvUICtrl* ui, WORD tag, LONG* value);
std::string GetTagAscii(COrvUICtrl* ui, WORD tag);
int SetTagAscii(COrvUICtrl* ui, WORD tag, const char* text);
int SetTagLong(COrvUICtrl* ui, WORD tag, LONG value);
// PIX_TAG_GET_RATIONAL starting from {1, 0}: the result; failures logged.
int ReadTagRational(COrvUICtrl* ui, WORD tag, LONG* numerator, LONG* denominator);
int SetTagRational(COrvUICtrl* ui, WORD tag, LONG numerator, LONG denominator);
int GetChoiceCount(COrvUICtrl* ui, WORD tag);
// The result; *count 0 on failure.
int ReadChoiceCount(COrvUICtrl* ui, WORD tag, int* count);
LONG GetChoiceLong(COrvUICtrl* ui, WORD tag, int index);
int ReadChoiceLong(COrvUICtrl* ui, WORD tag, int index, LONG* value);
int ReadChoiceRational(COrvUICtrl* ui, WORD tag, int index, LONG* numerator, LONG* denominator);
std::string GetPageSizeChoiceName(COrvUICtrl* ui, int index);

// A text to display: through IOrvCommonInformation::TranslateText in a
// zeroed 1024-byte buffer; unchanged without that interface.
std::string TranslateUIText(IOrvCommonInformation* information, const char* text);
std::string TranslateUIText(COrvUICtrl* ui, const char* text);

// The driver's language is Arabic (primary language 1 in the low 10 bits of
// information long 2): the dialogs take the right-to-left layout.
bool IsArabicLanguage(IOrvCommonInformation* information);

// Translates the texts of a dialog's items in the order given; absent items
// are left alone.
void TranslateItemTexts(HWND dialog, COrvUICtrl* ui, const int* ids, size_t count);

}  // namespace orv::ui
