// SPDX-License-Identifier: GPL-3.0-or-later
#include "trackprefs.h"

#include "mpvplayer.h"

#include <mpv/client.h>

namespace velmor {

// Turns the user's audio and subtitle language choices into libmpv properties. A choice becomes a
// list of spellings, since files tag the same language differently, and the properties are then
// set one after another until one fails.
QString trackLanguages(const QString& value) {
    if (value == QLatin1String("tr")) return QStringLiteral("tur,tr,tr-TR,turkish,Türkçe");
    if (value == QLatin1String("en")) return QStringLiteral("eng,en,en-US,en-GB,english");
    return {};
}

namespace {
bool setProperty(mpv_handle* player, const char* name, const QString& value) {
    const int rc = mpv_set_property_string(player, name, value.toUtf8().constData());
    if (rc < 0) qCDebug(lcMedia).noquote() << "mpv error:" << name << mpv_error_string(rc);
    return rc >= 0;
}
} // namespace

QCoro::Task<void> applyTrackPrefs(mpv_handle* player, QString audioLang, QString subtitleLang) {
    if (!player) co_return;
    if (!setProperty(player, "alang", trackLanguages(audioLang))) co_return;
    // With "tr" and "off", alang gets the Turkish list, sid becomes "no" and slang keeps its old
    // value.
    if (subtitleLang == QLatin1String("off")) {
        setProperty(player, "sid", QStringLiteral("no"));
        co_return;
    }
    // Undoes an earlier "no", so that slang can decide again.
    if (!setProperty(player, "sid", QStringLiteral("auto"))) co_return;
    setProperty(player, "slang", trackLanguages(subtitleLang));
}

QCoro::Task<void> applyTrackPrefs(MpvPlayer* player, QString audioLang, QString subtitleLang) {
    // A null player gives a null handle, on which the other overload returns at once.
    auto apply =
        applyTrackPrefs(player ? player->handle() : nullptr, std::move(audioLang), std::move(subtitleLang));
    co_await apply;
}

} // namespace velmor
