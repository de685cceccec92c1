// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

namespace velmor::platform {

// What the desktop's media controls show and what they ask for, without the bus: the application
// publishes its playback here, the MPRIS service reads it and turns the desktop's calls into the
// request signals. GUI thread only.
class MediaControls : public QObject {
    Q_OBJECT
public:
    enum class Status { stopped, playing, paused };
    enum class Action { play, pause, playPause, stop, next, previous };

    struct Metadata {
        // Stable per item ("live/123", "movie/9"); the bus gets it as an object path.
        QString trackId;
        QString title;
        // The programme on air, or the series of an episode.
        QString subtitle;
        // file:// address of the picture, or empty.
        QString artUrl;
        qint64 lengthMicroseconds = 0;
        bool operator==(const Metadata&) const = default;
    };

    explicit MediaControls(QObject* parent = nullptr);

    Status status() const { return status_; }
    const Metadata& metadata() const { return metadata_; }
    double volume() const { return volume_; }
    bool canGoNext() const { return canNext_; }
    bool canGoPrevious() const { return canPrevious_; }
    bool canPlay() const { return !metadata_.trackId.isEmpty(); }

    void setStatus(Status status);
    void setMetadata(const Metadata& metadata);
    void setVolume(double volume); // 0 … 1
    // Live channels step both ways; a series only goes on to its next episode.
    void setCanStep(bool next, bool previous);

    // The desktop's requests.
    void request(Action action) { Q_EMIT requested(action); }
    void requestVolume(double volume) { Q_EMIT volumeRequested(qBound(0.0, volume, 1.0)); }

    static QString statusName(Status status);

Q_SIGNALS:
    void statusChanged();
    void metadataChanged();
    void volumeChanged();
    void capabilitiesChanged();
    void requested(velmor::platform::MediaControls::Action action);
    void volumeRequested(double volume);

private:
    Status status_ = Status::stopped;
    Metadata metadata_;
    double volume_ = 1.0;
    bool canNext_ = false;
    bool canPrevious_ = false;
};

} // namespace velmor::platform
