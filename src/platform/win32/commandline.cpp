// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

#include <windows.h>

#include <shellapi.h>

namespace velmor::win32 {

std::string utf8FromUtf16(std::wstring_view text) {
    if (text.empty()) return {};
    const int length = int(text.size());
    const int needed =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return {};
    std::string out(std::size_t(needed), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, out.data(), needed, nullptr,
                            nullptr) != needed)
        return {};
    return out;
}

std::vector<std::string> commandLineArguments(const wchar_t* commandLine) {
    std::vector<std::string> out;
    // An empty line makes CommandLineToArgvW report the running program's own path.
    if (!commandLine || !*commandLine) return out;
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(commandLine, &count);
    if (!argv) return out;
    for (int i = 1; i < count; ++i) {
        std::wstring_view arg(argv[i]);
        if (arg.size() > maxArgumentChars) {
            arg = arg.substr(0, maxArgumentChars);
            // Cut before a pair, not through it (half a pair would make the whole argument invalid).
            if (arg.back() >= 0xD800 && arg.back() <= 0xDBFF) arg.remove_suffix(1);
        }
        out.push_back(utf8FromUtf16(arg));
    }
    LocalFree(argv);
    return out;
}

} // namespace velmor::win32
