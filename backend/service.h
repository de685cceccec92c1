// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QUrlQuery>
#include <variant>

#include "httpserver.h"
#include "store.h"

#include <QJsonObject>
#include <QString>

namespace velmor::backend {

class Secrets;

struct ServiceOptions {
    int playlistLimit = 20;
    QString publicUrl; // scheme, host and port, no trailing slash
    bool tls = false;  // served over HTTPS itself: the activation page asks browsers to stay on it
    // Wrong device keys allowed within keyWindowMs before further tries are refused.
    int keyFailuresPerCode = 5;
    int keyFailuresPerAddress = 20;
    qint64 keyWindowMs = 15 * 60 * 1000;
    // New devices one client address may register within registrationWindowMs; 0: no limit.
    int registrationsPerAddress = 60;
    qint64 registrationWindowMs = 10 * 60 * 1000;
};

// The JSON API below /api/v1 and the activation page below /aktivasyon.
class Service {
public:
    Service(Store& store, const Secrets& secrets, ServiceOptions options);
    // Seconds a client is asked to wait while the database is away.
    static constexpr int retryAfterSeconds = 2;
    HttpResponse handle(const HttpRequest& request);

private:
    HttpResponse route(const HttpRequest& request);
    HttpResponse unavailable(const HttpRequest& request);
    HttpResponse api(const HttpRequest& request, const QString& path);
    HttpResponse registerDevice(const HttpRequest& request);
    HttpResponse status(const Device& device);
    HttpResponse listPlaylists(const Device& device);
    HttpResponse addPlaylist(const Device& device, const HttpRequest& request);
    HttpResponse updatePlaylist(const Device& device, qint64 id, const HttpRequest& request);
    HttpResponse deletePlaylist(const Device& device, qint64 id);

    HttpResponse page(const HttpRequest& request);
    HttpResponse pageKeyForm(const HttpRequest& request);
    HttpResponse pageCheckKey(const HttpRequest& request);
    HttpResponse pageAddPlaylist(const HttpRequest& request);
    HttpResponse pageNewPlaylist(const HttpRequest& request);

    QByteArray csrfFor(const QByteArray& cookie) const;
    QByteArray grantFor(qint64 deviceId, const QByteArray& cookie) const;
    std::optional<Device> deviceFromGrant(const QByteArray& grant, const QByteArray& cookie);
    struct GrantedForm {
        QUrlQuery form;
        QByteArray cookie;
        QByteArray grant;
        Device device;
    };
    std::variant<GrantedForm, HttpResponse> grantedForm(const HttpRequest& request);
    QString activationUrl(const QString& code) const;

    Store& store_;
    const Secrets& secrets_;
    ServiceOptions options_;
};

// Field name → Turkish messages, in the order of the form.
using FieldErrors = QList<QPair<QString, QStringList>>;

// Reads name, type, url, username, password and epg_url; the messages are the user's.
FieldErrors validatePlaylist(const QJsonObject& body, Playlist& out);

QString escapeHtml(const QString& text);

// The member of a JSON object text holding an unpaired surrogate escape, if any.
std::optional<QString> loneSurrogateMember(const QByteArray& jsonText);

} // namespace velmor::backend
