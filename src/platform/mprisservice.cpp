// SPDX-License-Identifier: GPL-3.0-or-later
#include "mprisservice.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QRegularExpression>

namespace velmor::platform {

namespace {

// Publishes a MediaControls object on D-Bus as an MPRIS player. start() builds the service with
// its two adaptors, exports them at one object path and then claims a bus name. Property reads and
// method calls from outside land in the adaptors, which read from MediaControls or pass requests
// to it. In the other direction, its signals reach announce(), which reads the new values back
// through the player adaptor and broadcasts them. name_ is set only once registration has
// succeeded, and both announce() and the destructor test it before they touch the bus.
const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// An object path from a free-form id: only [A-Za-z0-9_] may appear in a path element.
QDBusObjectPath trackPath(const QString& id) {
    // MPRIS reserves this path for "no track". An empty id would otherwise give a path ending in a
    // slash, which D-Bus does not allow.
    if (id.isEmpty()) return QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
    QString safe;
    // "ab-1" gives /org/velmor/track/ab_1. The bound of 128 is needed because isLetterOrNumber()
    // also accepts letters outside ASCII, such as é.
    for (QChar c : id)
        safe += (c.isLetterOrNumber() && c.unicode() < 128) ? c : QChar(u'_');
    return QDBusObjectPath(QStringLiteral("/org/velmor/track/") + safe);
}

} // namespace

// org.mpris.MediaPlayer2: who we are. The window is not raised or closed from outside.
class MprisRoot : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(bool CanQuit READ no)
    Q_PROPERTY(bool CanRaise READ no)
    Q_PROPERTY(bool HasTrackList READ no)
    Q_PROPERTY(QStringList SupportedUriSchemes READ none)
    Q_PROPERTY(QStringList SupportedMimeTypes READ none)
public:
    explicit MprisRoot(QObject* parent)
        : QDBusAbstractAdaptor(parent) {}
    QString identity() const { return QStringLiteral("Velmor"); }
    QString desktopEntry() const { return QStringLiteral("velmor"); }
    bool no() const { return false; }
    QStringList none() const { return {}; }
public Q_SLOTS:
    void Raise() {}
    void Quit() {}
};

// org.mpris.MediaPlayer2.Player: the playback and its controls. Live streams have no position to
// seek to, so seeking is not offered.
class MprisPlayer : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ one)
    Q_PROPERTY(double MinimumRate READ one)
    Q_PROPERTY(double MaximumRate READ one)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPlay)
    Q_PROPERTY(bool CanSeek READ no)
    Q_PROPERTY(bool CanControl READ yes)
public:
    MprisPlayer(MediaControls* controls, QObject* parent)
        : QDBusAbstractAdaptor(parent)
        , controls_(controls) {}

    QString playbackStatus() const {
        return MediaControls::statusName(controls_ ? controls_->status() : MediaControls::Status::stopped);
    }
    // Serves Rate, MinimumRate and MaximumRate alike: equal limits tell clients that the speed
    // cannot be changed.
    double one() const { return 1.0; }
    QVariantMap metadata() const {
        if (!controls_) return {};
        const MediaControls::Metadata& m = controls_->metadata();
        // The track id goes in even when there is no track; the other entries are left out when
        // they have nothing to say.
        QVariantMap out{{QStringLiteral("mpris:trackid"), QVariant::fromValue(trackPath(m.trackId))}};
        if (!m.title.isEmpty()) out.insert(QStringLiteral("xesam:title"), m.title);
        // MPRIS defines the artist as a list of strings, so the single subtitle is wrapped in one.
        if (!m.subtitle.isEmpty()) out.insert(QStringLiteral("xesam:artist"), QStringList{m.subtitle});
        if (!m.artUrl.isEmpty()) out.insert(QStringLiteral("mpris:artUrl"), m.artUrl);
        if (m.lengthMicroseconds > 0) out.insert(QStringLiteral("mpris:length"), qlonglong(m.lengthMicroseconds));
        return out;
    }
    double volume() const { return controls_ ? controls_->volume() : 1.0; }
    // Only passes the wish on. Watchers hear of a new volume when MediaControls emits
    // volumeChanged.
    void setVolume(double v) {
        if (controls_) controls_->requestVolume(v);
    }
    qlonglong position() const { return 0; }
    bool canGoNext() const { return controls_ && controls_->canGoNext(); }
    bool canGoPrevious() const { return controls_ && controls_->canGoPrevious(); }
    // Answers CanPause as well, which is why a change of capabilities announces both names.
    bool canPlay() const { return controls_ && controls_->canPlay(); }
    bool no() const { return false; }
    bool yes() const { return true; }

public Q_SLOTS:
    void Next() { act(MediaControls::Action::next); }
    void Previous() { act(MediaControls::Action::previous); }
    void Pause() { act(MediaControls::Action::pause); }
    void PlayPause() { act(MediaControls::Action::playPause); }
    void Stop() { act(MediaControls::Action::stop); }
    void Play() { act(MediaControls::Action::play); }
    void Seek(qlonglong) {}
    void SetPosition(const QDBusObjectPath&, qlonglong) {}
    void OpenUri(const QString&) {}
Q_SIGNALS:
    void Seeked(qlonglong position);

private:
    // The control slots all end here. controls_ is a QPointer and turns null when MediaControls is
    // destroyed, so a call arriving after that is dropped.
    void act(MediaControls::Action a) {
        if (controls_) controls_->request(a);
    }
    QPointer<MediaControls> controls_;
};

MprisService::MprisService(MediaControls* controls, QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , controls_(controls)
    , bus_(std::move(bus)) {
    // ExportAdaptors exports the adaptors that are children of the registered object, so both are
    // created here, before start() registers it. The service owns them as their parent.
    new MprisRoot(this);
    player_ = new MprisPlayer(controls, this);
    connect(controls, &MediaControls::statusChanged, this,
            [this] { announce(playerInterface, {QStringLiteral("PlaybackStatus")}); });
    connect(controls, &MediaControls::metadataChanged, this,
            [this] { announce(playerInterface, {QStringLiteral("Metadata")}); });
    connect(controls, &MediaControls::volumeChanged, this,
            [this] { announce(playerInterface, {QStringLiteral("Volume")}); });
    connect(controls, &MediaControls::capabilitiesChanged, this, [this] {
        announce(playerInterface, {QStringLiteral("CanGoNext"), QStringLiteral("CanGoPrevious"),
                                   QStringLiteral("CanPlay"), QStringLiteral("CanPause")});
    });
}

MprisService* MprisService::start(MediaControls* controls, QDBusConnection bus, QObject* parent) {
    if (!controls || !bus.isConnected()) return nullptr;
    auto* service = new MprisService(controls, bus, parent);
    // The object goes up before the name is claimed, so a client that sees the name appear already
    // finds the player behind it.
    if (!bus.registerObject(objectPath, service, QDBusConnection::ExportAdaptors)) {
        delete service;
        return nullptr;
    }
    QString name = serviceName;
    if (!bus.registerService(name)) {
        // With process id 4711 the second try is org.mpris.MediaPlayer2.velmor.instance4711.
        name = serviceName + QStringLiteral(".instance") + QString::number(QCoreApplication::applicationPid());
        if (!bus.registerService(name)) {
            // name_ is still empty here, so the destructor would leave the object registered; it
            // has to be taken off by hand.
            bus.unregisterObject(objectPath);
            delete service;
            return nullptr;
        }
    }
    // From here on announce() sends, and the destructor cleans up the bus.
    service->name_ = name;
    return service;
}

MprisService::~MprisService() {
    if (name_.isEmpty()) return;
    bus_.unregisterService(name_);
    bus_.unregisterObject(objectPath);
}

// Watchers learn of changes only through PropertiesChanged, with the new values.
void MprisService::announce(const QString& interface, const QStringList& properties) {
    if (name_.isEmpty() || !player_) return;
    const QObject* adaptor = player_;
    QVariantMap changed;
    // Values are looked up by name through Qt's property system, so the strings given in the
    // constructor must match the Q_PROPERTY names exactly.
    for (const QString& p : properties)
        changed.insert(p, adaptor->property(p.toLatin1().constData()));
    QDBusMessage signal = QDBusMessage::createSignal(
        objectPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    // The last argument lists properties that changed without a value being sent; it is empty
    // because the values are all in the map.
    signal << interface << changed << QStringList{};
    bus_.send(signal);
}

} // namespace velmor::platform

#include "mprisservice.moc"
