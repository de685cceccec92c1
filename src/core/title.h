// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

namespace velmor {

// The display title of a movie or series: cleaned name, year and quality tag.
struct Title {
    QString name;
    std::optional<int> year;
    std::optional<QString> quality;

    static Title parse(const QString& text);
    bool operator==(const Title&) const = default;
};

} // namespace velmor
