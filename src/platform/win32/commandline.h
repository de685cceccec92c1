// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmor::win32 {

// Longest argument read from the command line, in UTF-16 code units.
inline constexpr std::size_t maxArgumentChars = 32767;

// UTF-16 to UTF-8; text that is not valid UTF-16 (a lone surrogate) gives an empty string.
std::string utf8FromUtf16(std::wstring_view text);

// The program's command line split as Windows splits it, the program path dropped, each argument
// cut at maxArgumentChars (one less where that would split a surrogate pair) and converted to UTF-8.
std::vector<std::string> commandLineArguments(const wchar_t* commandLine);

} // namespace velmor::win32
