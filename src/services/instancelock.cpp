// SPDX-License-Identifier: GPL-3.0-or-later
#include "instancelock.h"

#include "atomicfile.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <memory>

namespace velmor {

namespace {
// Keeps one process per data folder through a lock file, and passes a later start's arguments to
// the holder over a local socket. acquire() takes the lock and then opens the server in listen(),
// whose handlers end in argumentsReceived. On the other side handOver() stores the message and
// attempt() first tries the lock, then the socket; retry() loops back until the patience is spent.
// Both sides derive the socket name from the folder with serverName(), so they meet without
// exchanging anything else.
QString absoluteFolder(const QString& dataDir) {
    const QFileInfo info(dataDir);
    // Empty when the folder does not exist yet. Resolving links lets two spellings of one folder
    // give the same socket name.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}
} // namespace

InstanceLock::InstanceLock(QString dataDir, QObject* parent)
    : QObject(parent)
    , dataDir_(std::move(dataDir))
    , lock_(lockPath(dataDir_)) {
    // Only a process that is gone frees the lock: a long run must not count as stale.
    lock_.setStaleLockTime(0);
}

InstanceLock::~InstanceLock() {
    if (server_) server_->close();
}

QString InstanceLock::lockPath(const QString& dataDir) {
    return dataDir + QStringLiteral("/velmor.lock");
}

QString InstanceLock::serverName(const QString& dataDir) {
    const QByteArray hash =
        QCryptographicHash::hash(absoluteFolder(dataDir).toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    const QString name = QStringLiteral("velmor-") + QString::fromLatin1(hash);
    // The user's own runtime folder; else the data folder itself (0700, ours), where a socket
    // address fits (108 bytes on Linux); else the temporary folder.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) return runtime + QLatin1Char('/') + name;
    const QString inFolder = absoluteFolder(dataDir) + QStringLiteral("/velmor.socket");
    // The suffix takes 14 bytes, so a folder path of 85 bytes (99 in all) still fits and one of 86
    // does not.
    if (QFile::encodeName(inFolder).size() < 100) return inFolder;
    return QDir::tempPath() + QLatin1Char('/') + name;
}

bool InstanceLock::acquire() {
    if (held_) return true;
    try {
        atomicfile::ensureDirectory(dataDir_);
    } catch (const std::exception& e) {
        // Not fatal here: the lock attempt below decides the result.
        qDebug().noquote() << "instance:" << e.what();
    }
    if (!lock_.tryLock(0)) return false;
    held_ = true;
    listen();
    return true;
}

// Leaves server_ null, and a later acquire() then returns true at once without starting to listen.
bool InstanceLock::lockOnly(int waitMs) {
    if (held_) return true;
    try {
        atomicfile::ensureDirectory(dataDir_);
    } catch (const std::exception& e) {
        qDebug().noquote() << "instance:" << e.what();
    }
    held_ = lock_.tryLock(waitMs);
    return held_;
}

void InstanceLock::stopListening() {
    if (server_) server_->close();
}

void InstanceLock::listen() {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = serverName(dataDir_);
    // We hold the folder: a socket left under its name is from a process that died.
    QLocalServer::removeServer(name);
    if (!server_->listen(name)) {
        qDebug().noquote() << "instance: no hand-over socket:" << server_->errorString();
        return;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = server_->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, peer, [this, peer] {
                if (peer->bytesAvailable() > kMaxMessage) {
                    peer->abort();
                    return;
                }
                // A message may come in several parts; until its newline is in, wait for the next
                // readyRead.
                if (!peer->canReadLine()) return;
                const QJsonDocument doc = QJsonDocument::fromJson(peer->readLine(kMaxMessage).trimmed());
                QStringList arguments;
                if (doc.isArray())
                    for (const auto& v : doc.array())
                        if (v.isString()) arguments << v.toString();
                // Confirms that a line came in, even one that is no JSON array and yields an empty
                // list.
                peer->write("ok\n");
                peer->disconnectFromServer();
                Q_EMIT argumentsReceived(arguments);
            });
        }
    });
}

void InstanceLock::handOver(const QStringList& arguments, int patienceMs) {
    // Compact JSON escapes line breaks inside strings, so the only raw newline is the one that
    // ends the message.
    message_ = QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) + '\n';
    patience_ = QDeadlineTimer(patienceMs);
    attempt();
}

void InstanceLock::attempt() {
    // Can succeed on the first call, so acquiredLater may fire before handOver() returns.
    if (acquire()) {
        Q_EMIT acquiredLater();
        return;
    }
    auto* socket = new QLocalSocket(this);
    // One outcome per attempt, whichever signal comes first: the confirmation may still be unread
    // when the other side has already closed.
    auto settled = std::make_shared<bool>(false);
    // With ended false, an incomplete answer keeps waiting; with true, it counts as a failed
    // attempt. The flag is shared because each connection holds its own copy of this lambda.
    const auto settle = [this, socket, settled](bool ended) {
        if (*settled) return;
        const bool confirmed = socket->canReadLine() && socket->readLine().startsWith("ok");
        if (!confirmed && !ended) return;
        *settled = true;
        socket->deleteLater();
        if (confirmed) Q_EMIT handedOver(true);
        else retry();
    };
    connect(socket, &QLocalSocket::connected, socket, [this, socket] { socket->write(message_); });
    connect(socket, &QLocalSocket::readyRead, socket, [settle] { settle(false); });
    connect(socket, &QLocalSocket::errorOccurred, socket, [settle] { settle(true); });
    connect(socket, &QLocalSocket::disconnected, socket, [settle] { settle(true); });
    // Comes last, since the connection may succeed or fail inside this call.
    socket->connectToServer(serverName(dataDir_));
}

void InstanceLock::retry() {
    // Checked only after a failed attempt: with 250 ms and instant failures, attempts run at about
    // 0, 100, 200 and 300 ms before giving up.
    if (patience_.hasExpired()) {
        Q_EMIT handedOver(false);
        return;
    }
    QTimer::singleShot(100, this, &InstanceLock::attempt);
}

} // namespace velmor
