// SPDX-License-Identifier: GPL-3.0-or-later
// The built Velmor.exe: its manifest, version information and icon read back from the file, and
// one real start (without an engine in this build it must end with exit code 1 and say why).
// Argument: the program's path.

#include "check.h"

#include <windows.h>

#include <string>
#include <vector>

using velmor::test::context;

namespace {

// Copies a resource's bytes into a string of exactly SizeofResource bytes, as resource data
// carries no closing zero to stop at. A resource that is not found or cannot be locked gives an
// empty string, which callers check for. Because it is a copy, the text stays valid after main
// frees the module.
std::string resourceText(HMODULE module, LPCWSTR name, LPCWSTR type) {
    HRSRC found = FindResourceW(module, name, type);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(module, found);
    const auto* data = static_cast<const char*>(LockResource(loaded));
    return data ? std::string(data, SizeofResource(module, found)) : std::string();
}

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

void manifest(HMODULE program) {
    const std::string text = resourceText(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)); // RT_MANIFEST
    CHECK(!text.empty());
    // These are exact text matches on the embedded manifest: a changed attribute order, quote
    // style or space fails them even if the meaning is the same.
    CHECK(contains(text, "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"));
    CHECK(contains(text, ">PerMonitorV2</dpiAwareness>"));
    CHECK(contains(text, "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"));
    CHECK(!contains(text, "requireAdministrator"));
    CHECK(!contains(text, "highestAvailable"));
}

std::wstring versionString(const std::vector<unsigned char>& info, const wchar_t* name) {
    void* value = nullptr;
    UINT length = 0;
    // 0409 is the language (US English) and 04B0 is hexadecimal for code page 1200, Unicode. A
    // string table stored under another pair is not found, and the caller then compares against
    // "<missing>".
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0) return L"<missing>";
    return std::wstring(static_cast<const wchar_t*>(value));
}

void version(const std::wstring& path) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    CHECK(size > 0);
    if (!size) return;
    std::vector<unsigned char> info(size);
    CHECK(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
    // VerQueryValueW points this into info's buffer, so it needs no freeing and must not outlive
    // info. It stays null when the query fails, hence the test before its fields are read.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    CHECK(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    if (!fixed) return;
    CHECK_EQ(fixed->dwSignature, 0xFEEF04BDul);
    CHECK_EQ(fixed->dwFileVersionMS, DWORD((1 << 16) | 0));
    CHECK_EQ(fixed->dwFileVersionLS, DWORD((6 << 16) | 11));
    CHECK_EQ(fixed->dwProductVersionMS, DWORD((1 << 16) | 0));
    CHECK_EQ(fixed->dwProductVersionLS, DWORD((6 << 16) | 11));
    CHECK_EQ(fixed->dwFileType, DWORD(VFT_APP));
    struct Row {
        const wchar_t* name;
        const wchar_t* expected;
    } const rows[] = {
        {L"FileDescription", L"Velmor"},      {L"ProductName", L"Velmor"},
        {L"OriginalFilename", L"Velmor.exe"}, {L"FileVersion", L"1.0.6.11"},
        {L"ProductVersion", L"1.0.6.11"},
    };
    for (const Row& row : rows) {
        // Narrows character by character, which is enough because the names in the table are
        // ASCII.
        context = std::string(row.name, row.name + wcslen(row.name));
        CHECK(versionString(info, row.name) == row.expected);
    }
    context.clear();
}

#pragma pack(push, 2)
// Two-byte packing makes an entry 14 bytes, as stored in the resource. With default alignment it
// would be padded to 16, and indexing would read from the wrong offset from the second entry on.
struct GroupIconEntry {
    BYTE width;
    BYTE height;
    BYTE colours;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytes;
    WORD id;
};
struct GroupIconHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
#pragma pack(pop)

void icon(HMODULE program) {
    const std::string group =
        resourceText(program, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(14)); // RT_GROUP_ICON
    CHECK(group.size() >= sizeof(GroupIconHeader));
    if (group.size() < sizeof(GroupIconHeader)) return;
    const auto* header = reinterpret_cast<const GroupIconHeader*>(group.data());
    CHECK_EQ(header->type, WORD(1));
    CHECK(group.size() >= sizeof(GroupIconHeader) + header->count * sizeof(GroupIconEntry));
    std::vector<int> widths;
    const auto* entries = reinterpret_cast<const GroupIconEntry*>(group.data() + sizeof(GroupIconHeader));
    for (WORD i = 0; i < header->count; ++i) {
        // The width field is a single byte, so 256 does not fit and is stored as 0.
        widths.push_back(entries[i].width ? entries[i].width : 256);
        CHECK_EQ(entries[i].bitCount, WORD(32));
    }
    // The vector comparison covers order as well as content: adding, dropping or reordering an
    // icon size means changing this list.
    CHECK(widths == (std::vector<int>{16, 24, 32, 48, 64, 256}));
    // The group only lists the images, so one is really loaded to show that its data can be used.
    // It is loaded without LR_SHARED and therefore has to be destroyed here.
    HICON small = static_cast<HICON>(LoadImageW(program, MAKEINTRESOURCEW(101), IMAGE_ICON, 32, 32, 0));
    CHECK(small != nullptr);
    if (small) DestroyIcon(small);
}

// Started as a user would from a prompt, with its standard error going to a pipe.
void start(const std::wstring& path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    CHECK(CreatePipe(&readEnd, &writeEnd, &inherit, 0));
    // Both ends were created inheritable; the child needs just the write end, so the read end is
    // taken out of inheritance.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    // Output and error share the pipe, so the final comparison also fails if the program prints
    // anything extra to standard output.
    startup.hStdError = writeEnd;
    // CreateProcessW may write into the command line, so it has to be a modifiable string and not
    // a literal.
    std::wstring commandLine = L"\"" + path + L"\" --data-dir \"C:\\Kullan\u0131c\u0131\"";
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    CHECK(started);
    // The parent's copy of the write end must go before reading starts. While it is open the pipe
    // never reports its end, and the loop below would wait forever.
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return;
    }
    std::string output;
    char buffer[512];
    DWORD got = 0;
    // Drained before waiting for the process: a child that filled the pipe would block on writing
    // and never exit. ReadFile fails once the last write handle is closed, which ends the loop.
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0)
        output.append(buffer, got);
    CloseHandle(readEnd);
    // If the minute runs out, the exit code reads as STILL_ACTIVE (259), so the check for 1 fails.
    WaitForSingleObject(process.hProcess, 60000);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    CHECK_EQ(exitCode, 1ul);
    // Standard error is a text stream: the C runtime writes the line end as CR LF.
    CHECK_EQ(output, std::string("Failed to create view controller.\r\n"));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return velmor::test::skip("usage: tst_win32_launcher PATH-OF-Velmor.exe");
    const std::string narrow = argv[1];
    const std::wstring path(narrow.begin(), narrow.end()); // the build folder's path is ASCII
    // Mapped as data, so the resources can be read without running any of the program's code.
    HMODULE program =
        LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    CHECK(program != nullptr);
    if (program) {
        manifest(program);
        icon(program);
        FreeLibrary(program);
    }
    // This and start work from the path, not the module, so they run even when the load above
    // failed.
    version(path);
    start(path);
    return velmor::test::finish("tst_win32_launcher");
}
