/*
 * Cuts and rewrites short strings by plain text search; each function works on its arguments alone
 * and keeps no state.
 */
#include "UiText.h"

#include "DecimalText.h"

namespace orv::ui {

namespace {

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text, so a replacement that itself holds `from` is
    // not replaced again. `from` must not be empty, as it would match without end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

DialogFont ParseFontSpec(const std::string& text) {
    DialogFont font;
    const size_t slash = text.find('/');
    if (slash == std::string::npos) {
        font.points = text::ParseInt32(text.c_str());
        return font;
    }
    font.face = text.substr(0, slash);
    font.points = text::ParseInt32(text.c_str() + slash + 1);
    return font;
}

std::string PreferenceFolderName(const std::string& driverName) {
    if (driverName.find("w/flatbed") != std::string::npos) return ReplaceAll(driverName, "w/flatbed", "WithFlatbed");
    return ReplaceAll(driverName, "w/", "With");
}

std::string WithoutSection(const std::string& text) { return text.substr(0, text.find('~')); }

}  // namespace orv::ui
