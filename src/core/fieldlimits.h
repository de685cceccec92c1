// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>
#include <algorithm>
#include <string_view>

// How long a single field of a provider's answer may be. Real providers stay far below these; a
// longer field is an attack or a fault, and keeping it would make memory and every screen pay for
// it. Text lengths count UTF-16 units (characters, for all but the rarest scripts); the README lists
// them.
namespace velmor::fieldlimits {

// Channel, movie, series, episode and category names, category ids, group titles and guide
// programme titles: cut here.
constexpr qsizetype name = 2048;
// Descriptions (plot, cast, genre, director, guide programme descriptions): cut here.
constexpr qsizetype text = 64 * 1024;
// Programme guides, whatever their form (the panel's short guide, an XMLTV file): titles are cut as
// names, descriptions as descriptions, before anything larger than the cut text is made.
constexpr qsizetype guideTitle = name;
constexpr qsizetype guideDescription = text;
// Image addresses (logos, posters, covers, backdrops), in bytes: a longer one is dropped, as a cut
// address leads nowhere.
constexpr qsizetype address = 16 * 1024;

// Whether decoding these bytes may give more than `units` UTF-16 units (a UTF-8 character of
// 1 to 3 bytes is one unit, one of 4 bytes two, a malformed byte at most one).
constexpr bool mayExceed(qsizetype bytes, qsizetype units) {
    return bytes > units;
}

// The UTF-8 text decoded (malformed bytes replaced) and cut to at most `units` units, never inside a
// surrogate pair. Only the first bytes are decoded, enough for `units` whole characters, so the cut
// is the same whether the bytes were cleaned up before or not.
inline QString decodeClipped(QByteArrayView utf8, qsizetype units) {
    if (!mayExceed(utf8.size(), units)) return QString::fromUtf8(utf8);
    QString s = QString::fromUtf8(utf8.first(std::min(utf8.size(), 3 * units + 4)));
    if (s.size() > units) {
        s.truncate(units);
        if (s.back().isHighSurrogate()) s.chop(1);
    }
    return s;
}
inline QString decodeClipped(std::string_view utf8, qsizetype units) {
    return decodeClipped(QByteArrayView(utf8.data(), qsizetype(utf8.size())), units);
}

} // namespace velmor::fieldlimits
