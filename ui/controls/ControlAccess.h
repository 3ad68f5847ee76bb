// The tag calls of the setting controls, on the driver of their dialog's UI
// object. A read that fails, or finds no driver, is logged "error %d %s %d"
// and counts as 0 (or the empty text); writes without a driver are skipped.
#pragma once

#include <windows.h>

#include <string>

#include "orv/IsisCore.h"

namespace orv::ui {

class COrvUICtrl;

struct LongRead {
    int result;   // 0 or the ISIS error
    LONG value;   // 0 after a failure
    bool ok() const { return result == 0; }
};

struct RationalRead {
    int result;
    LONG numerator;
    LONG denominator;
};

LongRead ReadTagLong(COrvUICtrl* ui, WORD tag);
LONG TagLong(COrvUICtrl* ui, WORD tag);
std::string TagAscii(COrvUICtrl* ui, WORD tag);
// Starts from {1, 0}, which a failed read leaves.
RationalRead TagRational(COrvUICtrl* ui, WORD tag);

LongRead ReadChoiceCount(COrvUICtrl* ui, WORD tag);  // the low 16 bits of the count
int ChoiceCount(COrvUICtrl* ui, WORD tag);
// Index -1 answers the range's minimum, -2 its maximum.
LONG ChoiceLong(COrvUICtrl* ui, WORD tag, int index);
RationalRead ChoiceRational(COrvUICtrl* ui, WORD tag, int index);
// The text of page size choice `index`: "" when its length cannot be read, is
// negative or too long for a name (nothing is fetched then), or when the fetch fails.
std::string PageSizeChoiceName(COrvUICtrl* ui, int index);

int SetTagLong(COrvUICtrl* ui, WORD tag, LONG value);
int SetTagAscii(COrvUICtrl* ui, WORD tag, const char* text);
int SetTagRational(COrvUICtrl* ui, WORD tag, LONG numerator, LONG denominator);

bool HasDriver(COrvUICtrl* ui);
// The text to show: the driver's translation of "text~SECTION".
std::string Translate(COrvUICtrl* ui, const char* text);
// The stored show request (options, modal); all zero without a UI object.
const ORVUISHOWPARAM& ShowRequest(COrvUICtrl* ui);
// [PFS] "EnableSeparationSaving" of the UI's own PFS.ini.
bool IsSeparationSavingOn();

}  // namespace orv::ui
