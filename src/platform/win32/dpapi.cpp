// SPDX-License-Identifier: GPL-3.0-or-later
#include "dpapi.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <stdexcept>

namespace velmor::win32 {

namespace {

using CryptFn = BOOL(WINAPI*)(Dpapi::DataBlob*, const wchar_t*, Dpapi::DataBlob*, void*, void*, DWORD,
                              Dpapi::DataBlob*);
using UncryptFn = BOOL(WINAPI*)(Dpapi::DataBlob*, wchar_t**, Dpapi::DataBlob*, void*, void*, DWORD,
                                Dpapi::DataBlob*);
using LocalFreeFn = HLOCAL(WINAPI*)(HLOCAL);

// Each pointer stays null when its library or function was not found; Dpapi::call() goes on only
// with all three.
struct Functions {
    CryptFn protect = nullptr;
    UncryptFn unprotect = nullptr;
    LocalFreeFn localFree = nullptr;
};

template <typename Fn> Fn lookUp(HMODULE library, const char* name) {
    return library ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name))) : nullptr;
}

// The libraries are opened, and the three functions looked up by name, once.
const Functions& functions() {
    static Functions f;
    static std::once_flag once;
    // Threads arriving during the first call wait until the three pointers are set. The libraries
    // are not freed, so the pointers stay valid afterwards.
    std::call_once(once, [] {
        HMODULE crypt32 = LoadLibraryW(L"crypt32.dll");
        HMODULE kernel32 = LoadLibraryW(L"kernel32.dll");
        f.protect = lookUp<CryptFn>(crypt32, "CryptProtectData");
        f.unprotect = lookUp<UncryptFn>(crypt32, "CryptUnprotectData");
        f.localFree = lookUp<LocalFreeFn>(kernel32, "LocalFree");
    });
    return f;
}

// Makes the system fail the call instead of showing a prompt.
constexpr DWORD uiForbidden = 1; // CRYPTPROTECT_UI_FORBIDDEN

// Frees the blocks on every way out of call(), the bad_alloc throw included; free() ignores those
// still null. The result's memory comes from Windows and is not held here, as it needs LocalFree.
struct Allocations {
    Dpapi::DataBlob* in = nullptr;
    Dpapi::DataBlob* out = nullptr;
    unsigned char* buffer = nullptr;
    ~Allocations() {
        std::free(in);
        std::free(out);
        std::free(buffer);
    }
};

} // namespace

std::optional<Bytes> Dpapi::call(std::span<const unsigned char> data, bool protect) {
    const Functions& f = functions();
    if (!f.protect || !f.unprotect || !f.localFree)
        throw std::runtime_error("data protection is not available");
    // The system's count is 32 bits wide.
    if (data.size() > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    Allocations a;
    a.in = static_cast<DataBlob*>(std::calloc(1, sizeof(DataBlob)));
    a.out = static_cast<DataBlob*>(std::calloc(1, sizeof(DataBlob)));
    // At least one byte, because calloc may return null for a size of zero and that would count as
    // out of memory below. Empty input still goes in with a count of 0.
    a.buffer = static_cast<unsigned char*>(std::calloc(std::max<std::size_t>(data.size(), 1), 1));
    if (!a.in || !a.out || !a.buffer) throw std::bad_alloc();
    if (!data.empty()) std::memcpy(a.buffer, data.data(), data.size());
    a.in->cbData = std::uint32_t(data.size());
    a.in->pbData = a.buffer;
    const BOOL ok = protect ? f.protect(a.in, nullptr, nullptr, nullptr, nullptr, uiForbidden, a.out)
                            : f.unprotect(a.in, nullptr, nullptr, nullptr, nullptr, uiForbidden, a.out);
    // Success without a result pointer counts as a refusal too.
    if (!ok || !a.out->pbData) return std::nullopt;
    Bytes result(a.out->pbData, a.out->pbData + a.out->cbData);
    // The bytes have been copied into result by now, so the system's block can go.
    f.localFree(a.out->pbData);
    return result;
}

} // namespace velmor::win32
