// Texts of the settings dialogs that need no window: the translated dialog
// font and the user preference folder's name. Portable: no Windows
// header.
#pragma once

#include <cstdint>
#include <string>

namespace orv::ui {

struct DialogFont {
    std::string face;  // empty when the text holds no "/"
    int32_t points = 0;
};

// "Face/10": the face before the first "/", the size after it as the C runtime
// reads a decimal number; without a "/" the face is empty and the whole text is read as the size.
DialogFont ParseFontSpec(const std::string& text);

// The driver's name with flatbed as a folder name: every "w/flatbed" becomes
// "WithFlatbed"; when there is none, every "w/" becomes "With".
std::string PreferenceFolderName(const std::string& driverName);

// A text without its section suffix: what comes before the first "~"
// (the whole text when there is none).
std::string WithoutSection(const std::string& text);

}  // namespace orv::ui
