// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vodsnapshot.h"

#include <QDateTime>

// A generated panel catalogue: n movies over 40 categories (TR and EN prefixes), every third
// without a rating, posters under posterBase (none when empty, a missing file for every 7th).
inline velmor::ui::VodSnapshot vodCorpus(int n, const QString& posterBase) {
    using namespace velmor;
    auto movies = std::make_shared<Catalog<Movie>>();
    // Ids run from "1" to "40" and even c gives TR, so c = 2 makes id "3", "TR | Kategori 3". The
    // whole division n / 40 matches the movies really assigned only when n is a multiple of 40:
    // 120 gives 3.
    for (int c = 0; c < 40; ++c)
        movies->categories.append(std::make_shared<Category>(
            QString::number(c + 1),
            (c % 2 ? QStringLiteral("EN | Kategori ") : QStringLiteral("TR | Kategori ")) +
                QString::number(c + 1),
            n / 40));
    static const char* words[] = {"Gölge", "Şafak", "Ölümsüz", "Çığlık", "Rüzgâr", "İstanbul", "Kış", "Uzak"};
    const QDateTime base(QDate(2023, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < n; ++i) {
        std::optional<QString> poster;
        if (!posterBase.isEmpty())
            poster = i % 7 == 6 ? posterBase + QStringLiteral("/missing/%1.png").arg(i)
                                : posterBase + QStringLiteral("/p/%1.png").arg(i);
        // Word pairs repeat after 64 movies; the running number keeps names distinct. For i = 9
        // this gives "Şafak Şafak 10 (1999)".
        const QString name = QString::fromUtf8(words[i % 8]) + u' ' + QString::fromUtf8(words[(i / 8) % 8]) +
                             QStringLiteral(" %1 (%2)").arg(i + 1).arg(1990 + i % 35);
        // Ratings stay within 1.0 to 9.9: i = 1 gives 1 + 37 / 10.0 = 4.7. Category ids cycle, so
        // with n = 120 category "3" holds i = 2, 42 and 82.
        movies->items.append(std::make_shared<Movie>(
            i + 1, name, poster, i % 3 == 0 ? std::nullopt : std::optional<double>(1 + (i * 37 % 90) / 10.0),
            QString::number(i % 40 + 1), QStringLiteral("mp4"), base.addSecs(qint64(i) * 3600)));
    }
    velmor::ui::VodSnapshot s;
    s.playlistId = 1;
    s.panel = true;
    s.movies = std::make_shared<MovieLibrary>(movies);
    return s;
}
