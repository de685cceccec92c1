// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// --help and --version of the command-line tools: the usage on standard output, exit 0.
#include <QStringList>
#include <cstdio>
#include <optional>

namespace velmor {

inline std::optional<int> answerInformationRequest(const QStringList& args, const char* program,
                                                   const char* usage) {
    if (args.isEmpty()) return std::nullopt;
    if (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (args.first() == QLatin1String("--version")) {
        std::printf("%s %s\n", program, VELMOR_VERSION);
        return 0;
    }
    return std::nullopt;
}

} // namespace velmor
