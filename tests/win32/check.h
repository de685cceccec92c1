// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The few checks the Windows test programs need (they run under wine, without Qt). A program
// returns finish(): 0 when every check held, 1 otherwise; skip(reason) gives CTest's skip code.

#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>

namespace velmor::test {

// Inline, so every source file of one program adds to the same counter that finish() reads.
inline int failures = 0;
inline std::string context; // the table row being checked, printed with a failure

// Counts the failure and returns, so the checks after it still run. The temporary string built for
// the context lives until fprintf has returned, which keeps its c_str() valid.
inline void fail(const char* file, int line, const std::string& what) {
    ++failures;
    std::fprintf(stderr, "FAIL %s:%d%s%s: %s\n", file, line, context.empty() ? "" : " [",
                 context.empty() ? "" : (context + "]").c_str(), what.c_str());
}

// Text is tested first, then enums, since std::to_string takes no scoped enum; whatever remains
// must be a type std::to_string accepts.
template <typename T> std::string show(const T& value) {
    if constexpr (std::is_convertible_v<T, std::string_view>) {
        std::string out = "\"";
        // Unsigned, because a negative char would be widened with its sign and print as more than
        // two hex digits. The UTF-8 bytes of "é" come out as \xc3\xa9.
        for (unsigned char c : std::string_view(value)) {
            if (c >= 0x20 && c < 0x7f) {
                out += char(c);
            } else {
                // Room for the backslash, the x, two digits and the terminating null.
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02x", c);
                out += hex;
            }
        }
        return out + "\"";
    } else if constexpr (std::is_enum_v<T>) {
        return std::to_string(static_cast<long long>(value));
    } else {
        return std::to_string(value);
    }
}

inline int finish(const char* name) {
    if (failures)
        std::fprintf(stderr, "%s: %d check(s) failed\n", name, failures);
    else
        std::printf("%s: all checks passed\n", name);
    return failures ? 1 : 0;
}

inline int skip(const char* reason) {
    std::printf("skipped: %s\n", reason);
    return 77;
}

} // namespace velmor::test

// The do/while makes the macro a single statement, so it can stand before an else.
#define CHECK(cond)                                                                                          \
    do {                                                                                                     \
        if (!(cond)) ::velmor::test::fail(__FILE__, __LINE__, #cond);                                        \
    } while (0)

// Binding both arguments to references evaluates each just once, even though a failure uses them
// again for the message: a call that starts a process runs it one time. The const references also
// keep temporaries alive to the end of the block.
#define CHECK_EQ(actual, expected)                                                                           \
    do {                                                                                                     \
        const auto& a_ = (actual);                                                                           \
        const auto& e_ = (expected);                                                                         \
        if (!(a_ == e_))                                                                                     \
            ::velmor::test::fail(__FILE__, __LINE__,                                                         \
                                 std::string(#actual " is ") + ::velmor::test::show(a_) + ", expected " +    \
                                     ::velmor::test::show(e_));                                              \
    } while (0)
