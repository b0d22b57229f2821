#pragma once

#include <string>
#include <string_view>

// Blanks as the program itself reads names and values: spaces and tabs. (The INI reader keeps
// its own, wider rule, that of the classic profile functions.)
namespace quorvel {

inline bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

inline std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Empty, or nothing but blanks: no name the user meant to give.
inline bool IsBlankText(std::string_view text) {
    return TrimBlanks(text).empty();
}

// A settings or image value as the program reads it: what follows a ";" is a remark, so the value
// is the text before the first one, without blanks around it; a value without ";" stays as read.
inline std::string WithoutRemark(std::string_view value) {
    const std::size_t semicolon = value.find(';');
    if (semicolon == std::string_view::npos)
        return std::string(value);
    return std::string(TrimBlanks(value.substr(0, semicolon)));
}

} // namespace quorvel
