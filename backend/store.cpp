// SPDX-License-Identifier: GPL-3.0-or-later
#include "store.h"

#include "secrets.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>
#include <atomic>
#include <cstdio>
#include <libpq-fe.h>
#include <mutex>
#include <poll.h>
#include <sodium.h>
#include <sys/stat.h>
#include <tuple>

namespace velmor::backend {

namespace {

// Code alphabet without the look-alikes 0/O, 1/I/L.
constexpr char codeAlphabet[] = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";

// One schema step. Its statements and the row recording its version are committed together by
// migrate().
struct Migration {
    int version;
    QList<const char*> statements; // %PK% becomes the dialect's auto-increment key
};

const QList<Migration>& migrations() {
    static const QList<Migration> list = {
        {1,
         {"CREATE TABLE devices ("
          " id %PK%,"
          " code TEXT NOT NULL UNIQUE,"
          " hardware_hash TEXT NOT NULL UNIQUE,"
          " device_key TEXT NOT NULL,"
          " token_hash TEXT UNIQUE,"
          " platform TEXT, model TEXT, os_version TEXT, app_version TEXT,"
          " blocked INTEGER NOT NULL DEFAULT 0,"
          " created_at BIGINT NOT NULL,"
          " registered_at BIGINT NOT NULL)",
          "CREATE TABLE playlists ("
          " id %PK%,"
          " device_id BIGINT NOT NULL REFERENCES devices(id) ON DELETE CASCADE,"
          " name TEXT NOT NULL, type TEXT NOT NULL, url TEXT NOT NULL,"
          " username TEXT, password TEXT, epg_url TEXT,"
          " created_at BIGINT NOT NULL, updated_at BIGINT NOT NULL)",
          "CREATE INDEX playlists_device ON playlists (device_id, id)"}},
        {2,
         {"CREATE TABLE key_failures ("
          " id %PK%,"
          " device_code TEXT NOT NULL,"
          " client_addr TEXT NOT NULL,"
          " failed_at BIGINT NOT NULL)",
          "CREATE INDEX key_failures_code ON key_failures (device_code, failed_at)",
          "CREATE INDEX key_failures_addr ON key_failures (client_addr, failed_at)"}},
        {3,
         {"CREATE TABLE registrations ("
          " id %PK%,"
          " client_addr TEXT NOT NULL,"
          " registered_at BIGINT NOT NULL)",
          "CREATE INDEX registrations_addr ON registrations (client_addr, registered_at)"}},
        // Playlist addresses sealed like the passwords: done by the pass after the migrations.
        {4, {}},
    };
    return list;
}

// A null that still carries the string type, bound where a text column is to become NULL.
QVariant nullText() {
    return QVariant(QMetaType::fromType<QString>());
}
QVariant opt(const std::optional<QString>& v) {
    return v ? QVariant(*v) : nullText();
}
// Reverses opt(): NULL becomes nullopt, so an absent value stays distinct from an empty text.
std::optional<QString> readOpt(const QVariant& v) {
    if (v.isNull()) return std::nullopt;
    return v.toString();
}
qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

// SQLite: BEGIN IMMEDIATE takes the write lock at once, so two connections that both read
// and then write (count, then insert) wait for each other instead of failing.
class Transaction {
public:
    explicit Transaction(Store& store)
        : store_(store)
        , db_(store.db_)
        , sqlite_(!store.postgres_) {
        if (!(sqlite_ ? QSqlQuery(db_).exec(QStringLiteral("BEGIN IMMEDIATE")) : db_.transaction()))
            store_.failed("cannot begin transaction: " + db_.lastError().text().toStdString());
    }
    void commit() {
        QSqlQuery q(db_);
        if (!(sqlite_ ? q.exec(QStringLiteral("COMMIT")) : db_.commit()))
            store_.failed("cannot commit: " + (sqlite_ ? q.lastError() : db_.lastError()).text().toStdString());
        done_ = true;
    }
    ~Transaction() {
        if (done_ || store_.lost_) return;
        if (sqlite_)
            QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
        else
            db_.rollback();
    }

private:
    Store& store_;
    QSqlDatabase& db_;
    bool sqlite_;
    bool done_ = false;
};

namespace {

// Whether the database is away, over all the connections of this process: it is away when a
// connection cannot be made (a lost one made anew at once is no outage), and that and its return
// are logged once each, however many requests and connections meet it.
struct Outage {
    std::mutex mutex;
    std::atomic<bool> away{false};
    qint64 since = 0;

    static std::string printable(std::string text) {
        for (char& c : text)
            if (static_cast<unsigned char>(c) < 0x20) c = ' ';
        return text;
    }
    void lost(const std::string& why) {
        std::lock_guard lock(mutex);
        if (away) return;
        away = true;
        since = nowMs();
        std::fprintf(stderr, "database: unreachable (%s); answering 503 until it is back\n",
                     printable(why).c_str());
    }
    void back() {
        if (!away) return;
        std::lock_guard lock(mutex);
        if (!away) return;
        away = false;
        std::fprintf(stderr, "database: connection back after %.1f s\n", double(nowMs() - since) / 1000.0);
    }
};
Outage outage;

// The driver's warnings while the prepared statements of a lost connection are dropped (it cannot
// free them on a server that is gone) would be one line per statement and connection: the loss is
// logged once by Outage instead.
thread_local bool droppingLostStatements = false;
QtMessageHandler previousMessageHandler = nullptr;
void quietWhileDropping(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (!droppingLostStatements) previousMessageHandler(type, context, message);
}

// libpq's own notices (the server's "terminating connection" to every session, say) go nowhere.
void quietNotices(PGconn* c) {
    if (c) PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
}

} // namespace

// Turns a typed code into the form generateCode() stores: "ab-cd 23" becomes "ABCD23". Look-alikes
// are not mapped, so a typed O stays O and matches no generated code. The cut to 32 characters
// comes after the separators are dropped, so these do not use up the length.
QString normaliseCode(const QString& code) {
    QString out;
    for (QChar ch : code) {
        if (ch.isSpace() || ch == u'-') continue;
        out += ch.toUpper();
    }
    return out.left(32);
}

Store::Store(const QString& database, const QString& dataDir, const Secrets& secrets)
    : secrets_(secrets) {
    static std::atomic<int> counter{0};
    connection_ = QStringLiteral("velmor-store-%1").arg(++counter);
    if (database.startsWith(QStringLiteral("postgresql://")) ||
        database.startsWith(QStringLiteral("postgres://"))) {
        const QUrl url(database);
        if (!url.isValid()) throw StoreError("the PostgreSQL address is not a valid URL");
        postgres_ = true;
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection_);
        db_.setHostName(url.host().isEmpty() ? QStringLiteral("127.0.0.1") : url.host());
        db_.setPort(url.port(5432));
        db_.setUserName(url.userName());
        db_.setPassword(url.password());
        db_.setDatabaseName(url.path().mid(1));
        QStringList options;
        bool timeoutGiven = false;
        for (const auto& [k, v] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
            // Only libpq's own option names; their values cannot start a new option.
            if (k.contains(u'=') || k.contains(u';') || v.contains(u';'))
                throw StoreError("bad option in the database URL");
            options << k + u'=' + v;
            timeoutGiven = timeoutGiven || k == u"connect_timeout";
        }
        // A server out of reach (packets dropped, not refused) must not hold a worker for the
        // system's TCP time-out while it tries to connect again.
        if (!timeoutGiven) options << QStringLiteral("connect_timeout=5");
        db_.setConnectOptions(options.join(u';'));
    } else {
        QString path = database.startsWith(QStringLiteral("sqlite:")) ? database.mid(7) : QString();
        if (!database.isEmpty() && path.isEmpty())
            throw StoreError("database must be sqlite:PATH or postgresql://…");
        if (path.isEmpty()) {
            QDir().mkpath(dataDir);
            ::chmod(QFile::encodeName(dataDir).constData(), 0700);
            path = dataDir + QStringLiteral("/velmor.sqlite");
        }
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
        db_.setDatabaseName(path);
        db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    }
    if (!db_.open()) {
        const std::string why = db_.lastError().text().toStdString();
        if (postgres_) {
            // Away for now: each use tries again (ensureConnected), and answers 503 until then.
            lost_ = true;
            lastAttempt_ = nowMs();
            lastError_ = why;
            outage.lost(why);
            return;
        }
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection_);
        throw StoreError("cannot open the database: " + why);
    }
    if (postgres_) quietNotices(connection());
    if (!postgres_) {
        run(QStringLiteral("PRAGMA journal_mode=WAL"));
        run(QStringLiteral("PRAGMA synchronous=NORMAL"));
        run(QStringLiteral("PRAGMA foreign_keys=ON"));
    }
}

// The order matters: cached queries and db_ both refer to the connection, and Qt wants no users
// left when it is removed.
Store::~Store() {
    statements_.clear();
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection_);
}

void Store::run(const QString& sql) {
    QSqlQuery q(db_);
    if (!q.exec(sql)) failed(q.lastError().text().toStdString());
}

QSqlQuery& Store::statement(const char* sql) {
    auto it = statements_.find(sql);
    if (it == statements_.end()) {
        QSqlQuery q(db_);
        if (!q.prepare(QString::fromUtf8(sql))) failed(q.lastError().text().toStdString());
        it = statements_.insert(sql, q);
    }
    return *it;
}

void Store::exec(QSqlQuery& q) {
    if (!q.exec()) {
        const std::string why = q.lastError().text().toStdString();
        q.finish();
        failed(why);
    }
}

PGconn* Store::connection() const {
    const QVariant h = db_.driver() ? db_.driver()->handle() : QVariant();
    // Qt's PostgreSQL driver hands out libpq's connection as "PGconn*" or by its struct's name.
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(h.constData());
}

void Store::failed(const std::string& why) {
    // A statement that failed because the server went away (a restart, a network cut) is not the
    // request's fault: the connection is made anew before the next use.
    if (postgres_ && !lost_) {
        PGconn* c = connection();
        if (!c || PQstatus(c) == CONNECTION_BAD) lost_ = true;
    }
    if (lost_) throw DatabaseUnavailable(why);
    throw StoreError(why);
}

void Store::ensureConnected() {
    if (!postgres_) return;
    if (!lost_) {
        // A server that ended the session (a restart) has said so on the socket: reading it now
        // finds out before a statement fails, so that even a request that may not be repeated
        // gets a fresh connection.
        PGconn* c = connection();
        // Nothing arrives on an idle session of ours unless the server is ending it.
        pollfd p{c ? PQsocket(c) : -1, POLLIN, 0};
        if (c && PQstatus(c) != CONNECTION_BAD && p.fd >= 0 && ::poll(&p, 1, 0) == 0) return;
        lost_ = true;
    }
    // While it is away, a connection tries again with every request as long as a try is answered
    // at once (a refused connection, a server shutting down): then the first request after its
    // return finds it. Tries that take long (a server out of reach) are made at most every 200 ms.
    const qint64 now = nowMs();
    if (lastAttemptMs_ >= 20 && now - lastAttempt_ < 200)
        throw DatabaseUnavailable(lastError_.empty() ? "connection lost" : lastError_);
    lastAttempt_ = now;
    static std::once_flag filter;
    std::call_once(filter, [] { previousMessageHandler = qInstallMessageHandler(quietWhileDropping); });
    droppingLostStatements = true;
    statements_.clear();
    db_.close();
    droppingLostStatements = false;
    const bool opened = db_.open();
    lastAttemptMs_ = nowMs() - now;
    if (!opened) {
        lastError_ = db_.lastError().text().toStdString();
        outage.lost(lastError_);
        throw DatabaseUnavailable(lastError_);
    }
    lost_ = false;
    quietNotices(connection());
    outage.back();
}

// Gives 0 for an empty table and also when the query fails, for instance because the table does
// not exist.
int Store::schemaVersion() {
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral("SELECT COALESCE(MAX(version), 0) FROM schema_migrations")) || !q.next())
        return 0;
    return q.value(0).toInt();
}

void Store::migrate() {
    ensureConnected();
    // Several instances may start together on one PostgreSQL database: one migrates, the others wait.
    if (postgres_) run(QStringLiteral("SELECT pg_advisory_lock(72700100)"));
    struct Unlock {
        Store* store;
        ~Unlock() {
            if (store->postgres_)
                QSqlQuery(store->db_).exec(QStringLiteral("SELECT pg_advisory_unlock(72700100)"));
        }
    } unlock{this};
    run(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, "
                       "applied_at BIGINT NOT NULL)"));
    const int current = schemaVersion();
    if (current > latestVersion)
        throw StoreError("the database has schema version " + std::to_string(current) +
                         ", newer than this program (" + std::to_string(latestVersion) + ")");
    const QString pk = postgres_ ? QStringLiteral("BIGSERIAL PRIMARY KEY")
                                 : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    for (const Migration& m : migrations()) {
        if (m.version <= current) continue;
        Transaction t(*this);
        for (const char* sql : m.statements)
            run(QString::fromUtf8(sql).replace(QStringLiteral("%PK%"), pk));
        QSqlQuery q(db_);
        q.prepare(QStringLiteral("INSERT INTO schema_migrations (version, applied_at) VALUES (?, ?)"));
        q.addBindValue(m.version);
        q.addBindValue(nowMs());
        exec(q);
        t.commit();
    }
    // Addresses in the clear: those of a database before version 4, and any that an instance of an
    // earlier version still running on the same PostgreSQL database wrote since.
    int sealed = 0;
    {
        Transaction t(*this);
        sealed = sealPlainAddresses();
        t.commit();
    }
    if (sealed > 0) {
        // The clear values must not stay behind on disk: SQLite has zeroed their space
        // (secure_delete) and copies its log into the file and empties it; PostgreSQL rewrites the table.
        if (postgres_)
            run(QStringLiteral("VACUUM FULL playlists"));
        else
            run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
}

// Stream and guide addresses can carry an account (user:pass@host, ?password=): they are sealed as
// the passwords are. An address of ours is never stored starting with "v1:" in the clear, as it
// must start with http:// or https://.
int Store::sealPlainAddresses() {
    if (!postgres_) run(QStringLiteral("PRAGMA secure_delete=ON"));
    QSqlQuery find(db_);
    if (!find.exec(QStringLiteral("SELECT id, url, epg_url FROM playlists WHERE url NOT LIKE 'v1:%' OR "
                                  "(epg_url IS NOT NULL AND epg_url NOT LIKE 'v1:%')")))
        throw StoreError(find.lastError().text().toStdString());
    QList<std::tuple<qint64, QString, QVariant>> plain;
    while (find.next())
        plain.append({find.value(0).toLongLong(), find.value(1).toString(), find.value(2)});
    find.finish();
    for (const auto& [id, url, epg] : plain) {
        QSqlQuery up(db_);
        up.prepare(QStringLiteral("UPDATE playlists SET url = ?, epg_url = ? WHERE id = ?"));
        up.addBindValue(sealAddress(url));
        up.addBindValue(epg.isNull() ? nullText() : QVariant(sealAddress(epg.toString())));
        up.addBindValue(id);
        exec(up);
    }
    return int(plain.size());
}

QString Store::sealAddress(const QString& address) const {
    return address.startsWith(QStringLiteral("v1:")) ? address : secrets_.seal(address);
}

QString Store::openAddress(const QString& stored) const {
    // In the clear only when written by an earlier version since this one started.
    return stored.startsWith(QStringLiteral("v1:")) ? secrets_.open(stored) : stored;
}

// Reads by position: the query must select id, code, device_key, blocked in this order, as the
// device lookups in this class do.
Device Store::readDevice(QSqlQuery& q) {
    Device d;
    d.id = q.value(0).toLongLong();
    d.code = q.value(1).toString();
    d.key = secrets_.open(q.value(2).toString());
    d.blocked = q.value(3).toInt() != 0;
    return d;
}

// Draws eight characters from 31, about 850 billion codes, and tries again if one is taken. The
// lookup runs inside the caller's transaction, and the UNIQUE constraint on code remains the final
// guard.
QString Store::generateCode() {
    for (int attempt = 0; attempt < 32; ++attempt) {
        QString code;
        // sizeof counts the terminating zero byte, hence the minus one. randombytes_uniform picks
        // each index without modulo bias.
        for (int i = 0; i < 8; ++i)
            code += QLatin1Char(codeAlphabet[randombytes_uniform(sizeof(codeAlphabet) - 1)]);
        QSqlQuery& q = statement("SELECT 1 FROM devices WHERE code = ?");
        q.addBindValue(code);
        exec(q);
        const bool taken = q.next();
        q.finish();
        if (!taken) return code;
    }
    throw StoreError("no free device code found");
}

Store::Registration Store::registerDevice(const QByteArray& hardwareHash, const QByteArray& tokenHash,
                                          const DeviceMeta& meta, const RegistrationLimit& limit) {
    Transaction t(*this);
    Registration r;
    const auto findAndRenew = [&]() -> bool {
        QSqlQuery& find =
            statement("SELECT id, code, device_key, blocked FROM devices WHERE hardware_hash = ?");
        find.addBindValue(QString::fromLatin1(hardwareHash));
        exec(find);
        if (!find.next()) {
            find.finish();
            return false;
        }
        r.device = readDevice(find);
        find.finish();
        // A blocked device keeps its token as it is; it gets no new one either.
        if (r.device.blocked) return true;
        QSqlQuery& up =
            statement("UPDATE devices SET token_hash = ?, platform = ?, model = ?, os_version = ?,"
                      " app_version = ?, registered_at = ? WHERE id = ?");
        up.addBindValue(QString::fromLatin1(tokenHash));
        up.addBindValue(meta.platform);
        up.addBindValue(meta.model);
        up.addBindValue(meta.osVersion);
        up.addBindValue(meta.appVersion);
        up.addBindValue(nowMs());
        up.addBindValue(r.device.id);
        exec(up);
        up.finish();
        return true;
    };
    if (findAndRenew()) {
        t.commit();
        return r;
    }
    // A new device: counted against its address, one counter for every instance on the database.
    if (postgres_) {
        QSqlQuery& lock = statement("SELECT pg_advisory_xact_lock(72700102)");
        exec(lock);
        lock.finish();
    }
    const qint64 now = limit.nowMs ? limit.nowMs : nowMs();
    if (limit.perAddress > 0) {
        QSqlQuery& count = statement("SELECT COUNT(*), MIN(registered_at) FROM registrations WHERE "
                                     "client_addr = ? AND registered_at >= ?");
        count.addBindValue(limit.address);
        count.addBindValue(now - limit.windowMs);
        exec(count);
        const int n = count.next() ? count.value(0).toInt() : 0;
        const qint64 oldest = n > 0 ? count.value(1).toLongLong() : now;
        count.finish();
        if (n >= limit.perAddress) {
            r.retryAfterMs = std::max<qint64>(1000, oldest + limit.windowMs - now);
            return r;
        }
    }
    r.device.code = generateCode();
    r.device.key = QStringLiteral("%1").arg(randombytes_uniform(1'000'000), 6, 10, QLatin1Char('0'));
    // Another caller (or instance) may have made this device since the lookup: then it is renewed
    // for this caller too, instead of failing on the unique hardware hash.
    QSqlQuery& ins = statement(
        "INSERT INTO devices (code, hardware_hash, device_key, token_hash, platform, model, os_version,"
        " app_version, blocked, created_at, registered_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?) "
        "ON CONFLICT (hardware_hash) DO NOTHING RETURNING id");
    ins.addBindValue(r.device.code);
    ins.addBindValue(QString::fromLatin1(hardwareHash));
    ins.addBindValue(secrets_.seal(r.device.key));
    ins.addBindValue(QString::fromLatin1(tokenHash));
    ins.addBindValue(meta.platform);
    ins.addBindValue(meta.model);
    ins.addBindValue(meta.osVersion);
    ins.addBindValue(meta.appVersion);
    ins.addBindValue(now);
    ins.addBindValue(now);
    exec(ins);
    const bool inserted = ins.next();
    if (inserted) r.device.id = ins.value(0).toLongLong();
    ins.finish();
    if (!inserted) {
        if (!findAndRenew()) throw StoreError("device neither inserted nor found");
        t.commit();
        return r;
    }
    r.created = true;
    if (limit.perAddress > 0) {
        QSqlQuery& note = statement("INSERT INTO registrations (client_addr, registered_at) VALUES (?, ?)");
        note.addBindValue(limit.address);
        note.addBindValue(now);
        exec(note);
        note.finish();
        // Rows older than a day count for nothing; drop them now and then.
        if (now - lastRegistrationPurge_ > 60'000) {
            lastRegistrationPurge_ = now;
            QSqlQuery& purge = statement("DELETE FROM registrations WHERE registered_at < ?");
            purge.addBindValue(now - std::max<qint64>(limit.windowMs, 24 * 3600 * 1000LL));
            exec(purge);
            purge.finish();
        }
    }
    t.commit();
    return r;
}

// Blocked devices are returned as well, with the flag set; acting on it is left to the caller. The
// same holds for the two lookups below.
std::optional<Device> Store::deviceByTokenHash(const QByteArray& tokenHash) {
    QSqlQuery& q = statement("SELECT id, code, device_key, blocked FROM devices WHERE token_hash = ?");
    q.addBindValue(QString::fromLatin1(tokenHash));
    exec(q);
    std::optional<Device> d;
    if (q.next()) d = readDevice(q);
    q.finish();
    return d;
}

// Compares the code as given, so typed input has to pass through normaliseCode() first.
std::optional<Device> Store::deviceByCode(const QString& code) {
    QSqlQuery& q = statement("SELECT id, code, device_key, blocked FROM devices WHERE code = ?");
    q.addBindValue(code);
    exec(q);
    std::optional<Device> d;
    if (q.next()) d = readDevice(q);
    q.finish();
    return d;
}

std::optional<Device> Store::deviceById(qint64 id) {
    QSqlQuery& q = statement("SELECT id, code, device_key, blocked FROM devices WHERE id = ?");
    q.addBindValue(id);
    exec(q);
    std::optional<Device> d;
    if (q.next()) d = readDevice(q);
    q.finish();
    return d;
}

// False means that no device has this code. Setting the value it already has still returns true,
// because the affected rows are those matched.
bool Store::setBlocked(const QString& code, bool blocked) {
    QSqlQuery& q = statement("UPDATE devices SET blocked = ? WHERE code = ?");
    q.addBindValue(blocked ? 1 : 0);
    q.addBindValue(code);
    exec(q);
    const bool changed = q.numRowsAffected() > 0;
    q.finish();
    return changed;
}

// The playlist count is a subquery, so devices without playlists are listed too, with 0.
QList<DeviceSummary> Store::devices() {
    QSqlQuery& q = statement(
        "SELECT d.code, d.blocked, d.platform, d.model, d.created_at, d.registered_at,"
        " (SELECT COUNT(*) FROM playlists p WHERE p.device_id = d.id) FROM devices d ORDER BY d.id");
    exec(q);
    QList<DeviceSummary> out;
    while (q.next()) {
        DeviceSummary s;
        s.code = q.value(0).toString();
        s.blocked = q.value(1).toInt() != 0;
        s.platform = q.value(2).toString();
        s.model = q.value(3).toString();
        s.createdAt = q.value(4).toLongLong();
        s.registeredAt = q.value(5).toLongLong();
        s.playlists = q.value(6).toLongLong();
        out.append(s);
    }
    q.finish();
    return out;
}

Playlist Store::readPlaylist(QSqlQuery& q) {
    Playlist p;
    p.id = q.value(0).toLongLong();
    p.name = q.value(1).toString();
    p.type = q.value(2).toString();
    p.url = openAddress(q.value(3).toString());
    p.username = readOpt(q.value(4));
    if (auto sealed = readOpt(q.value(5))) p.password = secrets_.open(*sealed);
    if (auto sealed = readOpt(q.value(6))) p.epgUrl = openAddress(*sealed);
    return p;
}

QList<Playlist> Store::playlists(qint64 deviceId) {
    QSqlQuery& q = statement("SELECT id, name, type, url, username, password, epg_url FROM playlists"
                             " WHERE device_id = ? ORDER BY id");
    q.addBindValue(deviceId);
    exec(q);
    QList<Playlist> out;
    while (q.next())
        out.append(readPlaylist(q));
    q.finish();
    return out;
}

qint64 Store::playlistCount(qint64 deviceId) {
    QSqlQuery& q = statement("SELECT COUNT(*) FROM playlists WHERE device_id = ?");
    q.addBindValue(deviceId);
    exec(q);
    const qint64 n = q.next() ? q.value(0).toLongLong() : 0;
    q.finish();
    return n;
}

std::optional<Playlist> Store::addPlaylist(qint64 deviceId, const Playlist& fields, int limit) {
    Transaction t(*this);
    if (postgres_) {
        // Serialises concurrent adds for one device across service instances.
        QSqlQuery& lock = statement("SELECT id FROM devices WHERE id = ? FOR UPDATE");
        lock.addBindValue(deviceId);
        exec(lock);
        lock.finish();
    }
    if (playlistCount(deviceId) >= limit) return std::nullopt;
    QSqlQuery& q = statement("INSERT INTO playlists (device_id, name, type, url, username, password, epg_url,"
                             " created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id");
    const qint64 now = nowMs();
    q.addBindValue(deviceId);
    q.addBindValue(fields.name);
    q.addBindValue(fields.type);
    q.addBindValue(secrets_.seal(fields.url));
    q.addBindValue(opt(fields.username));
    q.addBindValue(fields.password ? QVariant(secrets_.seal(*fields.password)) : nullText());
    q.addBindValue(fields.epgUrl ? QVariant(secrets_.seal(*fields.epgUrl)) : nullText());
    q.addBindValue(now);
    q.addBindValue(now);
    exec(q);
    if (!q.next()) throw StoreError("insert returned no id");
    Playlist created = fields;
    created.id = q.value(0).toLongLong();
    q.finish();
    t.commit();
    return created;
}

std::optional<Playlist> Store::updatePlaylist(qint64 deviceId, qint64 id, const Playlist& fields) {
    QSqlQuery& q = statement("UPDATE playlists SET name = ?, type = ?, url = ?, username = ?, password = ?,"
                             " epg_url = ?, updated_at = ? WHERE id = ? AND device_id = ?");
    q.addBindValue(fields.name);
    q.addBindValue(fields.type);
    q.addBindValue(secrets_.seal(fields.url));
    q.addBindValue(opt(fields.username));
    q.addBindValue(fields.password ? QVariant(secrets_.seal(*fields.password)) : nullText());
    q.addBindValue(fields.epgUrl ? QVariant(secrets_.seal(*fields.epgUrl)) : nullText());
    q.addBindValue(nowMs());
    q.addBindValue(id);
    q.addBindValue(deviceId);
    exec(q);
    const bool changed = q.numRowsAffected() > 0;
    q.finish();
    if (!changed) return std::nullopt;
    Playlist updated = fields;
    updated.id = id;
    return updated;
}

// Same ownership rule as updatePlaylist(); deleting the same id twice returns false the second
// time.
bool Store::deletePlaylist(qint64 deviceId, qint64 id) {
    QSqlQuery& q = statement("DELETE FROM playlists WHERE id = ? AND device_id = ?");
    q.addBindValue(id);
    q.addBindValue(deviceId);
    exec(q);
    const bool changed = q.numRowsAffected() > 0;
    q.finish();
    return changed;
}

std::optional<qint64> Store::reserveKeyAttempt(const QString& code, const QString& address, qint64 sinceMs,
                                               int perCode, int perAddress, qint64 nowMs) {
    Transaction t(*this);
    if (postgres_) {
        QSqlQuery& lock = statement("SELECT pg_advisory_xact_lock(72700101)");
        exec(lock);
        lock.finish();
    }
    auto count = [&](const char* sql, const QString& value) {
        QSqlQuery& q = statement(sql);
        q.addBindValue(value);
        q.addBindValue(sinceMs);
        exec(q);
        const int n = q.next() ? q.value(0).toInt() : 0;
        q.finish();
        return n;
    };
    if (count("SELECT COUNT(*) FROM key_failures WHERE device_code = ? AND failed_at >= ?", code) >=
            perCode ||
        count("SELECT COUNT(*) FROM key_failures WHERE client_addr = ? AND failed_at >= ?", address) >=
            perAddress)
        return std::nullopt;
    QSqlQuery& q = statement(
        "INSERT INTO key_failures (device_code, client_addr, failed_at) VALUES (?, ?, ?) RETURNING id");
    q.addBindValue(code);
    q.addBindValue(address);
    q.addBindValue(nowMs);
    exec(q);
    if (!q.next()) throw StoreError("insert returned no id");
    const qint64 id = q.value(0).toLongLong();
    q.finish();
    // Rows older than a day count for nothing; drop them now and then.
    if (nowMs - lastPurge_ > 60'000) {
        lastPurge_ = nowMs;
        QSqlQuery& purge = statement("DELETE FROM key_failures WHERE failed_at < ?");
        purge.addBindValue(nowMs - 24 * 3600 * 1000LL);
        exec(purge);
        purge.finish();
    }
    t.commit();
    return id;
}

// Takes back a reserved try so that it no longer counts. An id that is already gone is no error.
void Store::releaseKeyAttempt(qint64 id) {
    QSqlQuery& q = statement("DELETE FROM key_failures WHERE id = ?");
    q.addBindValue(id);
    exec(q);
    q.finish();
}

} // namespace velmor::backend
