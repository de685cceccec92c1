// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

namespace velmor {

struct Episode {
    QString id;
    int season = 1;
    int episodeNum = 0;
    QString title;
    QString containerExtension = QStringLiteral("mp4");
    std::optional<QString> plot;
    std::optional<qint64> duration; // whole seconds, at least 1
    std::optional<QString> image;

    // "S" + season + "B" + episode number, each at least two digits: S01B05
    QString code() const;
    bool operator==(const Episode&) const = default;
};

} // namespace velmor
