// SPDX-License-Identifier: GPL-3.0-or-later
// The process set-up of the launcher: command-line arguments and the COM apartment.
// Started with the arguments expectedArguments below (CMake passes them through wine).

#include "check.h"
#include "comapartment.h"
#include "commandline.h"

#include <windows.h>

#include <objbase.h>
#include <thread>
#include <vector>

using namespace velmor::win32;
using velmor::test::context;

namespace {

void checkArguments(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
    CHECK_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size() && i < expected.size(); ++i)
        CHECK_EQ(actual[i], expected[i]);
}

void splitting() {
    const std::wstring longArgument(40000, L'x');
    struct Row {
        const char* name;
        std::wstring line;
        std::vector<std::string> expected;
    } rows[] = {
        {"program only", L"\"C:\\Program Files\\Velmor\\Velmor.exe\"", {}},
        {"empty line", L"", {}},
        {"Turkish and quoted",
         L"\"C:\\Program Files\\Velmor\\Velmor.exe\" --data-dir \"C:\\Kullan\u0131c\u0131lar\\\u015eule "
         L"\u00d6z\"",
         {"--data-dir", "C:\\Kullan\xc4\xb1"
                        "c\xc4\xb1lar\\\xc5\x9eule \xc3\x96z"}},
        {"empty argument kept", L"Velmor.exe \"\" x", {"", "x"}},
        {"pair outside the BMP", L"Velmor.exe \U0001F4FA", {"\xf0\x9f\x93\xba"}},
        {"lone high surrogate", L"Velmor.exe a\xd800z b", {"", "b"}},
        {"lone low surrogate", L"Velmor.exe \xdc00 \u00e7", {"", "\xc3\xa7"}},
        {"quotes and backslashes", L"Velmor.exe a\\\\\"b c\" \\\"d", {"a\\b c", "\"d"}},
        {"longest argument",
         L"Velmor.exe " + longArgument + L" tail",
         {std::string(maxArgumentChars, 'x'), "tail"}},
    };
    for (const Row& row : rows) {
        context = row.name;
        checkArguments(commandLineArguments(row.line.c_str()), row.expected);
    }
    context.clear();
    CHECK(commandLineArguments(nullptr).empty());
}

// What the system hands this very process: the program path is not among the arguments, and the
// non-ASCII ones arrive as UTF-8.
void ownCommandLine() {
    const std::vector<std::string> expected = {"--data-dir",
                                               "C:\\Kullan\xc4\xb1"
                                               "c\xc4\xb1lar\\\xc5\x9fule",
                                               "\xc3\x87"
                                               "alma listesi \xc4\x9f\xc3\xbc\xc3\xb6",
                                               "\xe6\x97\xa5\xe6\x9c\xac"};
    context = "this process";
    checkArguments(commandLineArguments(GetCommandLineW()), expected);
    context.clear();
}

APTTYPE apartmentType() {
    APTTYPE type{};
    APTTYPEQUALIFIER qualifier{};
    return SUCCEEDED(CoGetApartmentType(&type, &qualifier)) ? type : APTTYPE(-1);
}

void apartment() {
    // A fresh thread, so this test owns the thread's COM state.
    std::thread([] {
        {
            const ComApartment com;
            CHECK(com.initialised());
            // The process's first single-threaded apartment is its main one.
            const APTTYPE type = apartmentType();
            CHECK(type == APTTYPE_STA || type == APTTYPE_MAINSTA);
        }
        // Uninitialised again: a multi-threaded apartment can now be entered on the same thread.
        CHECK_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        {
            const ComApartment com;
            CHECK(!com.initialised()); // the thread is already in another apartment kind
        }
        CHECK_EQ(apartmentType(), APTTYPE_MTA);
        CoUninitialize();
    }).join();
}

} // namespace

int main() {
    splitting();
    ownCommandLine();
    apartment();
    return velmor::test::finish("tst_win32_process");
}
