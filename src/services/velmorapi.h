// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "enums.h"
#include "playlistsource.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace velmor {

struct RegisterResult {
    QString token;
    QString deviceCode;
    QString deviceKey;
};

// The values of a playlist the user edits; addPlaylist and updatePlaylist send them.
struct PlaylistFields {
    QString name;
    std::optional<QString> password;
    SourceType type = SourceType::m3u;
    QString url;
    std::optional<QString> username;
    // The playlist's own programme guide address ("Rehber adresi (XMLTV)"); absent or empty: none.
    std::optional<QString> epgUrl;
};

// Client of the device and playlist service. Every failure of a call is an ApiException whose
// message can be shown as it stands; a body that is not JSON raises FormatError, a 2xx answer
// without the expected members TypeError.
class VelmorApi : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultTimeout{15'000};

    explicit VelmorApi(QObject* parent = nullptr);
    // baseUrl: scheme and host without a trailing slash (tests point it at a loopback server).
    explicit VelmorApi(QString baseUrl, QObject* parent = nullptr);
    ~VelmorApi() override;

    const std::optional<QString>& token() const { return token_; }
    void setToken(std::optional<QString> token) { token_ = std::move(token); }
    // The limit for one whole exchange, body included.
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

    // POST /device/register ("register" is a C++ keyword). Keeps the new token at once.
    QCoro::Task<RegisterResult> registerDevice(QString hardwareId, QString osVersion);
    QCoro::Task<QJsonObject> status();
    QCoro::Task<QList<PlaylistSource>> playlists();
    QCoro::Task<PlaylistSource> addPlaylist(PlaylistFields fields);
    // epgUrl absent or empty is sent as null.
    QCoro::Task<PlaylistSource> updatePlaylist(qint64 id, PlaylistFields fields,
                                               std::optional<QString> epgUrl);
    QCoro::Task<QJsonObject> deletePlaylist(qint64 id);

    // One exchange: method, path below base URL + "/api/v1", an optional compact JSON body.
    QCoro::Task<QJsonObject> send(QByteArray method, QString path,
                                  std::optional<QByteArray> body = std::nullopt);

    // What registration reports about this system.
    static QString platformName();
    static QString modelName();
    static QString osVersionText();

private:
    QString baseUrl_;
    QNetworkAccessManager* http_;
    std::optional<QString> token_;
    std::chrono::milliseconds timeout_ = defaultTimeout;
};

} // namespace velmor
