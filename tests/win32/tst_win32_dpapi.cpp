// SPDX-License-Identifier: GPL-3.0-or-later
// DPAPI under the current user: values come back as they went in, and protected bytes that were
// changed, cut or never protected give nothing.

#include "check.h"
#include "dpapi.h"

#include <string_view>

using namespace velmor::win32;
using velmor::test::context;

namespace {

Bytes bytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

void roundTrip() {
    Bytes large(200000);
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<unsigned char>(i * 131 + i / 7);
    struct Row {
        const char* name;
        Bytes plain;
    } rows[] = {
        {"empty", {}},
        {"one byte", bytes("a")},
        {"token", bytes("eyJhbGciOiJIUzI1NiJ9.dGVzdA.c2lnbmF0dXJl")},
        {"Turkish text", bytes("\xc5\x9eifre \xc4\x9f\xc3\xbc\xc5\x9f\xc4\xb1\xc3\xb6\xc3\xa7")},
        {"zero bytes inside", Bytes{0, 1, 0, 2, 0}},
        {"200 kB", large},
    };
    for (const Row& row : rows) {
        context = row.name;
        const auto sealed = Dpapi::protect(row.plain);
        CHECK(sealed.has_value());
        if (!sealed) continue;
        CHECK(sealed->size() > row.plain.size());
        CHECK(*sealed != row.plain);
        const auto opened = Dpapi::unprotect(*sealed);
        CHECK(opened.has_value());
        if (opened) CHECK(*opened == row.plain);
    }
    context.clear();
}

void tampered() {
    const Bytes plain = bytes("device-key-7f3a");
    const auto sealed = Dpapi::protect(plain);
    CHECK(sealed.has_value());
    if (!sealed) return;
    struct Row {
        const char* name;
        Bytes value;
    } rows[] = {
        // A protected value ends with the encrypted bytes, the signature's length and the signature
        // (20 bytes under wine); the header before them names algorithms that wine does not check.
        {"signature byte flipped",
         [&] {
             Bytes b = *sealed;
             b.back() ^= 0x01;
             return b;
         }()},
        {"encrypted byte flipped",
         [&] {
             Bytes b = *sealed;
             b[b.size() - 25] ^= 0x80;
             return b;
         }()},
        {"first byte flipped",
         [&] {
             Bytes b = *sealed;
             b.front() ^= 0x01;
             return b;
         }()},
        {"cut short", Bytes(sealed->begin(), sealed->end() - 4)},
        {"never protected", plain},
        {"empty", {}},
    };
    for (const Row& row : rows) {
        context = row.name;
        CHECK(!Dpapi::unprotect(row.value).has_value());
    }
    context.clear();
    // The original still opens: nothing above changed it.
    const auto opened = Dpapi::unprotect(*sealed);
    CHECK(opened && *opened == plain);
}

} // namespace

int main() {
    roundTrip();
    tampered();
    return velmor::test::finish("tst_win32_dpapi");
}
