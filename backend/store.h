// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <optional>
#include <stdexcept>

struct pg_conn;
using PGconn = pg_conn;

namespace velmor::backend {

class Secrets;

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The database server cannot be reached now (PostgreSQL restarting, say); nothing was changed
// unless the connection was lost during a commit.
class DatabaseUnavailable : public StoreError {
public:
    using StoreError::StoreError;
};

struct Device {
    qint64 id = 0;
    QString code;
    QString key; // six digits, opened from its sealed form
    bool blocked = false;
};

struct DeviceMeta {
    QString platform;
    QString model;
    QString osVersion;
    QString appVersion;
};

struct DeviceSummary {
    QString code;
    bool blocked = false;
    qint64 playlists = 0;
    QString platform;
    QString model;
    qint64 createdAt = 0;
    qint64 registeredAt = 0;
};

struct Playlist {
    qint64 id = 0;
    QString name;
    QString type;
    QString url;
    std::optional<QString> username;
    std::optional<QString> password;
    std::optional<QString> epgUrl;
};

// Devices, their playlists and the failed key attempts, in SQLite or PostgreSQL. Every
// statement is prepared once with placeholders and reused; no value is ever spliced into SQL.
class Store {
public:
    static constexpr int latestVersion = 4;

    // database: empty or "sqlite:PATH" for SQLite (default file velmor.sqlite in dataDir),
    // "postgresql://user:pass@host:port/db" for PostgreSQL. Throws StoreError.
    Store(const QString& database, const QString& dataDir, const Secrets& secrets);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Applies the missing migrations, each in its own transaction. Refuses a database
    // written by a newer version.
    void migrate();
    // PostgreSQL: makes the connection anew when it was lost; throws DatabaseUnavailable while the
    // server cannot be reached. Every request starts with it.
    void ensureConnected();
    int schemaVersion();
    bool postgres() const { return postgres_; }

    // New devices allowed per client address within a sliding window; perAddress 0: no limit.
    struct RegistrationLimit {
        QString address;
        int perAddress = 0;
        qint64 windowMs = 0;
        qint64 nowMs = 0; // 0: the clock
    };
    // Same hardware hash: same device, new token. The code and key are made once; parallel first
    // registrations of one hardware hash all get that one device. A known device is never limited.
    struct Registration {
        Device device;
        bool created = false;
        qint64 retryAfterMs = 0; // set when the address has its limit of new devices: nothing was made
    };
    Registration registerDevice(const QByteArray& hardwareHash, const QByteArray& tokenHash,
                                const DeviceMeta& meta, const RegistrationLimit& limit);
    std::optional<Device> deviceByTokenHash(const QByteArray& tokenHash);
    std::optional<Device> deviceByCode(const QString& code);
    std::optional<Device> deviceById(qint64 id);
    bool setBlocked(const QString& code, bool blocked);
    QList<DeviceSummary> devices();

    QList<Playlist> playlists(qint64 deviceId);
    qint64 playlistCount(qint64 deviceId);
    // Absent when the device already holds `limit` playlists.
    std::optional<Playlist> addPlaylist(qint64 deviceId, const Playlist& fields, int limit);
    std::optional<Playlist> updatePlaylist(qint64 deviceId, qint64 id, const Playlist& fields);
    bool deletePlaylist(qint64 deviceId, qint64 id);

    // One key attempt on the activation page, counted as a failure from the start so that
    // parallel attempts cannot slip past the limits; releaseKeyAttempt takes back a right one.
    // Absent when the code or the address already has its limit of failures since sinceMs.
    std::optional<qint64> reserveKeyAttempt(const QString& code, const QString& address, qint64 sinceMs,
                                            int perCode, int perAddress, qint64 nowMs);
    void releaseKeyAttempt(qint64 id);

private:
    friend class Transaction;
    // Throws DatabaseUnavailable when the failure was the connection's, StoreError otherwise.
    [[noreturn]] void failed(const std::string& why);
    PGconn* connection() const;
    QSqlQuery& statement(const char* sql);
    void exec(QSqlQuery& q);
    void run(const QString& sql);
    QString generateCode();
    Playlist readPlaylist(QSqlQuery& q);
    int sealPlainAddresses(); // how many rows it sealed
    QString sealAddress(const QString& address) const;
    QString openAddress(const QString& stored) const;
    Device readDevice(QSqlQuery& q);

    const Secrets& secrets_;
    QString connection_;
    QSqlDatabase db_;
    bool postgres_ = false;
    bool lost_ = false;      // the connection must be made anew before the next use
    qint64 lastAttempt_ = 0; // of making it anew
    qint64 lastAttemptMs_ = 0; // how long that took
    std::string lastError_;  // why the last attempt failed
    QHash<const char*, QSqlQuery> statements_;
    qint64 lastPurge_ = 0;
    qint64 lastRegistrationPurge_ = 0;
};

// Upper-case, without blanks and dashes: what a person types for a device code.
QString normaliseCode(const QString& code);

} // namespace velmor::backend
