// SPDX-License-Identifier: GPL-3.0-or-later
#include "channelguide.h"

#include <QByteArray>

namespace velmor {

// Maps a list's archive attribute to a kind: the name is trimmed and lower-cased, then compared
// whole, so " FS " gives flussonic while "fs2" or an empty name gives none.
CatchupKind catchupKindNamed(QByteArrayView name) {
    const QByteArray n = name.trimmed().toByteArray().toLower();
    if (n == "default") return CatchupKind::standard;
    if (n == "append") return CatchupKind::append;
    if (n == "shift" || n == "timeshift") return CatchupKind::shift;
    if (n == "flussonic" || n == "flussonic-hls" || n == "flussonic-ts" || n == "fs") return CatchupKind::flussonic;
    if (n == "xc") return CatchupKind::xc;
    return CatchupKind::none;
}

} // namespace velmor
