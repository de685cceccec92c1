// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the state tests share: a device's local stores in a folder of their own (reopened for every
// "start", as a new process would), a keyring that can be switched off, the real backend as a
// process, and a loopback panel / M3U host.
#include "../backend/backendprocess.h"
#include "../panel/paneltest.h"
#include "../persistence/testsupport.h"
#include "testpanel.h"

#include "appstate.h"
#include "filekv.h"
#include "filesecurestore.h"
#include "prefsstore.h"
#include "velmorapi.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>

namespace velmor::test {

// "#EXTM3U" with one channel per name, each in the group given after a "|" (default "Genel").
inline QByteArray m3uOf(const QStringList& channels) {
    QByteArray out = "#EXTM3U\n";
    int n = 0;
    for (const QString& c : channels) {
        const QStringList parts = c.split(u'|');
        const QString group = parts.value(1, QStringLiteral("Genel"));
        out += "#EXTINF:-1 group-title=\"" + group.toUtf8() + "\"," + parts[0].toUtf8() + "\n";
        out += "http://media.invalid/" + QByteArray::number(++n) + ".ts\n";
    }
    return out;
}

class Device {
public:
    Device() { keyOn_ = std::make_shared<bool>(true); }

    // A fresh start of the application on this device's files.
    std::unique_ptr<AppState> start(const QString& baseUrl, AppStateOptions options = {}) {
        const auto on = keyOn_;
        KeySource keyring = [on]() -> std::optional<QByteArray> {
            if (!*on) return std::nullopt;
            return QByteArray(32, 'k');
        };
        options.baseUrl = baseUrl;
        options.secureKv =
            std::make_shared<FileKV>(std::make_shared<FileSecureStore>(dir_.path(), boxWith(keyring)));
        options.prefsStore = std::make_shared<PrefsStore>(dir_.path() + QStringLiteral("/prefs.jsonl"));
        if (!options.clock) options.clock = [this] { return clock_; };
        return std::make_unique<AppState>(std::move(options));
    }
    std::unique_ptr<AppState> boot(const QString& baseUrl, AppStateOptions options = {}) {
        auto state = start(baseUrl, std::move(options));
        wait(state->boot());
        return state;
    }

    void setKeyring(bool available) { *keyOn_ = available; }
    QString path() const { return dir_.path(); }
    QByteArray secureFile() const { return readAll(dir_.path() + QStringLiteral("/secure.json")); }
    // The stored value of a secure-store key, read as the next start would.
    std::optional<QString> stored(const QString& key) const {
        FileSecureStore store(dir_.path(), boxWith(fixedKey()));
        return wait(store.read(key));
    }

    void store(const QString& key, const QString& value) {
        FileSecureStore store(dir_.path(), boxWith(fixedKey()));
        wait(store.write(key, value));
    }

    QDateTime clock_ = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

private:
    QTemporaryDir dir_;
    std::shared_ptr<bool> keyOn_;
};

// A client of the backend acting as the device (another screen, the activation page's effect).
inline std::unique_ptr<VelmorApi> apiAs(const QString& baseUrl, const QString& token) {
    auto api = std::make_unique<VelmorApi>(baseUrl);
    api->setToken(token);
    return api;
}

inline PlaylistFields m3uFields(const QString& name, const QString& url) {
    PlaylistFields f;
    f.name = name;
    f.type = SourceType::m3u;
    f.url = url;
    return f;
}

inline PlaylistFields panelFields(const QString& name, const QString& server, const QString& user,
                                  const QString& password) {
    PlaylistFields f;
    f.name = name;
    f.type = SourceType::xtream;
    f.url = server;
    f.username = user;
    f.password = password;
    return f;
}

inline QStringList channelNames(const AppState& state) {
    QStringList names;
    for (const auto& ch : state.catalog().items)
        names.append(ch->name());
    return names;
}

// A port on which nothing listens (taken and given back at once).
// A loopback port that refuses connections for the whole test run: a socket bound there and never
// listening keeps the port from being handed to anything else (a port closed again could be).
inline quint16 closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        qFatal("no loopback port to keep closed");
    return ntohs(address.sin_port); // the socket stays open until the process ends
}

} // namespace velmor::test
