// SPDX-License-Identifier: GPL-3.0-or-later
#include "mediacontrols.h"

#include <QtMath>

namespace velmor::platform {

// Holds the playback state that the desktop's controls display and signals real changes only: each
// setter returns early when its value stays the same. Requests from the desktop change nothing
// here; they are only passed on as signals.
MediaControls::MediaControls(QObject* parent)
    : QObject(parent) {}

void MediaControls::setStatus(Status status) {
    if (status == status_) return;
    status_ = status;
    Q_EMIT statusChanged();
}

void MediaControls::setMetadata(const Metadata& metadata) {
    if (metadata == metadata_) return;
    // Taken before the metadata changes, because canPlay depends on its trackId: going from empty
    // to "movie/9" also signals capabilitiesChanged.
    const bool couldPlay = canPlay();
    metadata_ = metadata;
    Q_EMIT metadataChanged();
    if (couldPlay != canPlay()) Q_EMIT capabilitiesChanged();
}

void MediaControls::setVolume(double volume) {
    volume = qBound(0.0, volume, 1.0);
    // qFuzzyCompare is relative and useless near 0, hence the 1 added to both sides.
    if (qFuzzyCompare(volume + 1, volume_ + 1)) return;
    volume_ = volume;
    Q_EMIT volumeChanged();
}

void MediaControls::setCanStep(bool next, bool previous) {
    if (next == canNext_ && previous == canPrevious_) return;
    canNext_ = next;
    canPrevious_ = previous;
    Q_EMIT capabilitiesChanged();
}

QString MediaControls::statusName(Status status) {
    switch (status) {
    case Status::playing:
        return QStringLiteral("Playing");
    case Status::paused:
        return QStringLiteral("Paused");
    case Status::stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

} // namespace velmor::platform
