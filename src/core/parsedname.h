// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

namespace velmor {

// Carries the parts of a parsed name; an unset prefix or quality differs from an empty one.
struct ParsedName {
    QString name;
    std::optional<QString> prefix;
    std::optional<QString> quality;
    bool operator==(const ParsedName&) const = default;
};

} // namespace velmor
