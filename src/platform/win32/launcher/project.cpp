// SPDX-License-Identifier: GPL-3.0-or-later
#include "project.h"

#include <windows.h>

#include <string>

namespace velmor::win32 {

Project Project::besideProgram() {
    // Long paths: grow the buffer until the whole name fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0) {
            path.clear();
            break;
        }
        // A full buffer means a cut name: 300 characters fill the first 260, so the size doubles
        // to 520 and the second try fits.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::filesystem::path program = std::filesystem::path(path).parent_path();
    return {program, program / L"data"};
}

} // namespace velmor::win32
