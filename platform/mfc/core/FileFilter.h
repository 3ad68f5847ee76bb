// The file dialogs' filter text: description and pattern pairs separated by
// "|" and ended by "||" ("mcs file (*.mcs)|*.mcs||"), and the parts of a
// chosen path. Portable: the class library's CFileDialog uses it for both of
// its text builds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mfc::core {

template <typename CharT>
struct FilterPair {
    std::basic_string<CharT> description;
    std::basic_string<CharT> pattern;
};

// The pairs in order. The list ends at an empty description ("||") or at the
// text's end; a description without its pattern is dropped.
template <typename CharT>
std::vector<FilterPair<CharT>> ParseFileFilter(std::basic_string_view<CharT> filter) {
    std::vector<FilterPair<CharT>> pairs;
    std::vector<std::basic_string<CharT>> fields;
    size_t start = 0;
    while (start <= filter.size()) {
        const size_t bar = filter.find(CharT('|'), start);
        const size_t stop = bar == std::basic_string_view<CharT>::npos ? filter.size() : bar;
        fields.emplace_back(filter.substr(start, stop - start));
        if (bar == std::basic_string_view<CharT>::npos) break;
        start = bar + 1;
    }
    for (size_t i = 0; i + 1 < fields.size(); i += 2) {
        if (fields[i].empty()) break;
        pairs.push_back({fields[i], fields[i + 1]});
    }
    return pairs;
}

// The system's form of the list: each field ended by a NUL, the list by a
// second one. Empty for no pairs (the dialog then shows every file).
template <typename CharT>
std::basic_string<CharT> JoinFilterForSystem(const std::vector<FilterPair<CharT>>& pairs) {
    std::basic_string<CharT> joined;
    for (const auto& pair : pairs) {
        joined += pair.description;
        joined += CharT(0);
        joined += pair.pattern;
        joined += CharT(0);
    }
    if (!joined.empty()) joined += CharT(0);
    return joined;
}

template <typename CharT>
size_t LastSeparator(std::basic_string_view<CharT> path) {
    return path.find_last_of(std::basic_string_view<CharT>(std::basic_string<CharT>{CharT('\\'), CharT('/')}));
}

// "C:\\a\\b.mcs" → "b.mcs"
template <typename CharT>
std::basic_string<CharT> FileNameOf(std::basic_string_view<CharT> path) {
    const size_t separator = LastSeparator(path);
    return std::basic_string<CharT>(separator == path.npos ? path : path.substr(separator + 1));
}

// "C:\\a\\b.mcs" → "C:\\a"; "" without a separator.
template <typename CharT>
std::basic_string<CharT> FolderOf(std::basic_string_view<CharT> path) {
    const size_t separator = LastSeparator(path);
    return separator == path.npos ? std::basic_string<CharT>() : std::basic_string<CharT>(path.substr(0, separator));
}

// "b.mcs" → "mcs": what follows the name's last dot; "" for "b", and for a
// name that only begins with a dot (".profile").
template <typename CharT>
std::basic_string<CharT> FileExtOf(std::basic_string_view<CharT> path) {
    const std::basic_string<CharT> name = FileNameOf(path);
    const size_t dot = name.find_last_of(CharT('.'));
    return dot == name.npos || dot == 0 ? std::basic_string<CharT>() : name.substr(dot + 1);
}

// "b.mcs" → "b"
template <typename CharT>
std::basic_string<CharT> FileTitleOf(std::basic_string_view<CharT> path) {
    std::basic_string<CharT> name = FileNameOf(path);
    const size_t dot = name.find_last_of(CharT('.'));
    if (dot != name.npos && dot != 0) name.erase(dot);
    return name;
}

}  // namespace mfc::core
