// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QLocalServer;

namespace velmor {

// One player per data folder: a lock file in the folder (velmor.lock, held until the process ends,
// recovered from a process that died) and a local socket named after the folder, through which a
// later start hands its arguments to the one that runs. The socket lives in the user's runtime
// folder (else in the data folder) and admits the same user only. Thread of the object only.
class InstanceLock : public QObject {
    Q_OBJECT
public:
    // Bytes a hand-over may carry; more is dropped.
    static constexpr qint64 kMaxMessage = 64 * 1024;

    explicit InstanceLock(QString dataDir, QObject* parent = nullptr);
    ~InstanceLock() override;

    static QString lockPath(const QString& dataDir);
    // "velmor-" and a hash of the folder's absolute path in $XDG_RUNTIME_DIR; without one,
    // "velmor.socket" in the data folder.
    static QString serverName(const QString& dataDir);

    // Takes the folder when nobody holds it; from then on a later start's arguments arrive as
    // argumentsReceived. True when this object holds it (now or already).
    bool acquire();
    bool held() const { return held_; }
    // The process is ending: later starts get no answer (they wait for the lock instead, and take
    // the folder once this process is gone).
    void stopListening();

    // The folder is held elsewhere: hands the arguments to that process. Tries again every 100 ms
    // until patienceMs pass (the other one may still be starting, or be a tool that soon ends);
    // when the folder comes free meanwhile it is taken instead. Ends in exactly one of handedOver
    // and acquiredLater.
    void handOver(const QStringList& arguments, int patienceMs = 10000);

    // For velmor-state and other tools: holds the lock file only, waiting up to waitMs for it.
    // No hand-overs are taken.
    bool lockOnly(int waitMs);

Q_SIGNALS:
    void argumentsReceived(const QStringList& arguments);
    // delivered: the running process confirmed the arguments; false once the patience ran out.
    void handedOver(bool delivered);
    void acquiredLater();

private:
    void listen();
    void attempt();
    void retry();

    QString dataDir_;
    QLockFile lock_;
    bool held_ = false;
    QLocalServer* server_ = nullptr;
    QByteArray message_;
    QDeadlineTimer patience_;
};

} // namespace velmor
