// Answers one box of the watched process by hand, for tests that want its text
// or a particular button (BoxAnswerer answers every box of this process).
#pragma once

#include <string>

#include "DialogDriver.h"

namespace herontest {

// Waits for the box titled `title`, keeps its text, optionally captures it,
// and presses its button `id` (0: the first); "" when no box came.
std::string AnswerBox(orvtest::DialogDriver& d, const char* title, int id = 0, const char* screenshot = nullptr);

}  // namespace herontest
