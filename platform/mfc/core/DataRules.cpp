/*
 * Inclusive bound checks for a text's length and for an integer, with the prompt strings that
 * state such limits.
 */
#include "DataRules.h"

namespace mfc::core {

// The sign is tested first: cast to size_t, -1 would become a huge limit that lets through any
// real length.
bool WithinMaxChars(size_t length, int maxChars) { return maxChars >= 0 && length <= size_t(maxChars); }

bool WithinRange(int value, int minimum, int maximum) { return value >= minimum && value <= maximum; }

std::string WholeNumberPrompt() { return "Enter a whole number."; }

std::string MaxCharsPrompt(int maxChars) {
    if (maxChars == 1) return "Enter at most 1 character.";
    return "Enter at most " + std::to_string(maxChars) + " characters.";
}

std::string MinMaxIntPrompt(int minimum, int maximum) {
    return "Enter a whole number from " + std::to_string(minimum) + " to " + std::to_string(maximum) + ".";
}

}  // namespace mfc::core
