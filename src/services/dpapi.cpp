#ifdef _WIN32

#include "dpapi.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <windows.h>

namespace velmor {

namespace {

using CryptFn = BOOL(WINAPI*)(Dpapi::DataBlob*, const wchar_t*, Dpapi::DataBlob*, void*, void*, DWORD,
                              Dpapi::DataBlob*);
using UncryptFn = BOOL(WINAPI*)(Dpapi::DataBlob*, wchar_t**, Dpapi::DataBlob*, void*, void*, DWORD,
                                Dpapi::DataBlob*);
using LocalFreeFn = HLOCAL(WINAPI*)(HLOCAL);

struct Functions {
    CryptFn protect = nullptr;
    UncryptFn unprotect = nullptr;
    LocalFreeFn localFree = nullptr;
};

// The libraries are opened, and the three functions looked up by name, once.
const Functions& functions() {
    static Functions f;
    static std::once_flag once;
    std::call_once(once, [] {
        HMODULE crypt32 = LoadLibraryW(L"crypt32.dll");
        HMODULE kernel32 = LoadLibraryW(L"kernel32.dll");
        if (crypt32) {
            f.protect = reinterpret_cast<CryptFn>(GetProcAddress(crypt32, "CryptProtectData"));
            f.unprotect = reinterpret_cast<UncryptFn>(GetProcAddress(crypt32, "CryptUnprotectData"));
        }
        if (kernel32) f.localFree = reinterpret_cast<LocalFreeFn>(GetProcAddress(kernel32, "LocalFree"));
    });
    return f;
}

constexpr DWORD uiForbidden = 1; // CRYPTPROTECT_UI_FORBIDDEN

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

std::optional<QByteArray> Dpapi::call(const QByteArray& data, bool protect) {
    const Functions& f = functions();
    if (!f.protect || !f.unprotect || !f.localFree)
        throw std::runtime_error("data protection is not available");
    Allocations a;
    a.in = static_cast<DataBlob*>(std::calloc(1, sizeof(DataBlob)));
    a.out = static_cast<DataBlob*>(std::calloc(1, sizeof(DataBlob)));
    a.buffer = static_cast<unsigned char*>(std::calloc(std::max<size_t>(size_t(data.size()), 1), 1));
    if (!a.in || !a.out || !a.buffer) throw std::bad_alloc();
    std::memcpy(a.buffer, data.constData(), size_t(data.size()));
    a.in->cbData = std::uint32_t(data.size());
    a.in->pbData = a.buffer;
    const BOOL ok = protect ? f.protect(a.in, nullptr, nullptr, nullptr, nullptr, uiForbidden, a.out)
                            : f.unprotect(a.in, nullptr, nullptr, nullptr, nullptr, uiForbidden, a.out);
    if (!ok || !a.out->pbData) return std::nullopt;
    QByteArray result(reinterpret_cast<const char*>(a.out->pbData), qsizetype(a.out->cbData));
    f.localFree(a.out->pbData);
    return result;
}

} // namespace velmor

#endif
