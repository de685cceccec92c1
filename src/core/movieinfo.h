// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

namespace velmor {

struct MovieInfo {
    std::optional<QString> plot;
    std::optional<QString> cast;
    std::optional<QString> director;
    std::optional<QString> genre;
    std::optional<QString> releaseDate; // the panel's text unchanged
    std::optional<qint64> duration;     // whole seconds, greater than 0
    std::optional<QString> backdrop;
    std::optional<QString> image;
};

} // namespace velmor
