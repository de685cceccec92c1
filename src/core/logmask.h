// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playlistsource.h"

#include <QList>
#include <QString>

namespace velmor {

// Hides the accounts of the playlists this process knows in every address of a log text: the user
// name and password wherever they stand in it (a path segment as in the panel's own M3U form
// http://host/USER/PASS/1.ts, the user info, a query value), plainly or percent-encoded. Only
// whole parts are replaced, between the characters that separate an address's parts, so a host or
// a file name that merely contains the text stays readable. Once installed, every message of the
// process goes through it. Any thread may call it.
class LogMask {
public:
    // The source's user name and password, and those its address carries (user info, and the
    // values of credential-like query keys).
    static void remember(const PlaylistSource& source);
    static void remember(const QList<PlaylistSource>& sources);
    static void rememberAccount(const QString& user, const QString& password);
    static void rememberAddress(const QString& url);
    // For tests.
    static void forgetAll();

    // The text with the known accounts (and any user info) in its addresses replaced by "***".
    static QString apply(const QString& text);

    // Wraps the current message handler: what it is given to print is masked first. Once per
    // process, after any handler of the program's own.
    static void install();
};

} // namespace velmor
