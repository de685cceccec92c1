// SPDX-License-Identifier: GPL-3.0-or-later
// velmor-backend: the device and playlist service, and its administration commands.
#include "httpserver.h"
#include "secrets.h"
#include "service.h"
#include "store.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velmor::backend;

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &c, 1);
}

// Ctrl-C and SIGTERM end the event loop, so the database is closed cleanly.
void quitOnSignals(QCoreApplication& app) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] { app.quit(); });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
}

QString envOr(const char* name, const QString& fallback) {
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? fallback : QString::fromLocal8Bit(v);
}

// The configuration file: "name = value" lines named after the long options, '#' lines and blank
// lines ignored. Relative file names are taken beside the file (where systemd puts credentials).
struct ConfigFile {
    QHash<QString, QString> values;
    QString error;
};

ConfigFile readConfig(const QString& path) {
    static const QStringList known = {
        QStringLiteral("listen"),          QStringLiteral("data-dir"),
        QStringLiteral("database"),        QStringLiteral("playlist-limit"),
        QStringLiteral("public-url"),      QStringLiteral("threads"),
        QStringLiteral("max-per-address"), QStringLiteral("registrations-per-address"),
        QStringLiteral("tls-cert"),        QStringLiteral("tls-key")};
    static const QStringList paths = {QStringLiteral("data-dir"), QStringLiteral("tls-cert"),
                                      QStringLiteral("tls-key")};
    ConfigFile config;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        config.error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return config;
    }
    const QDir folder = QFileInfo(path).absoluteDir();
    int number = 0;
    while (!f.atEnd()) {
        ++number;
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const qsizetype eq = line.indexOf(u'=');
        const QString name = line.left(eq).trimmed();
        if (eq < 0 || !known.contains(name)) {
            config.error = QStringLiteral("%1:%2: expected NAME = VALUE, NAME one of %3")
                               .arg(path)
                               .arg(number)
                               .arg(known.join(QStringLiteral(", ")));
            return config;
        }
        QString value = line.mid(eq + 1).trimmed();
        if (paths.contains(name) && !value.isEmpty()) value = QDir::cleanPath(folder.absoluteFilePath(value));
        config.values.insert(name, value);
    }
    return config;
}

// --config FILE (or --config=FILE, or VELMOR_BACKEND_CONFIG) is read before the other options,
// whose defaults it gives.
QString configPath(const QStringList& args) {
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == u"--config" && i + 1 < args.size()) return args[i + 1];
        if (args[i].startsWith(QStringLiteral("--config="))) return args[i].mid(9);
    }
    return envOr("VELMOR_BACKEND_CONFIG", QString());
}

bool parseListen(const QString& text, QHostAddress& address, quint16& port) {
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0) return false;
    QString host = text.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']')) host = host.mid(1, host.size() - 2);
    bool ok = false;
    const uint p = text.mid(colon + 1).toUInt(&ok);
    if (!ok || p > 65535 || !address.setAddress(host)) return false;
    port = quint16(p);
    return true;
}

QString hostForUrl(const QHostAddress& a) {
    if (a.protocol() == QAbstractSocket::IPv6Protocol) return u'[' + a.toString() + u']';
    return a.toString();
}

QByteArray readPem(const QString& path, const char* what) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("cannot read the TLS ") + what + " " + path.toStdString());
    return f.readAll() + '\0';
}

int admin(const QStringList& args, Store& store) {
    QTextStream out(stdout);
    const QString command = args.value(0);
    if (command == u"list-devices" && args.size() == 1) {
        out << "code      blocked  playlists  platform  model           created (UTC)      last registration "
               "(UTC)\n";
        // What devices sent about themselves reaches a terminal: no control characters.
        const auto printable = [](QString t) {
            for (QChar& c : t)
                if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) c = u'?';
            return t;
        };
        for (const DeviceSummary& d : store.devices()) {
            const auto when = [](qint64 ms) {
                return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)
                    .toString(QStringLiteral("yyyy-MM-dd HH:mm"));
            };
            out << d.code.leftJustified(10) << (d.blocked ? "yes" : "no ") << "      "
                << QString::number(d.playlists).leftJustified(11)
                << printable(d.platform.left(9)).leftJustified(10)
                << printable(d.model.left(15)).leftJustified(16) << when(d.createdAt).leftJustified(19)
                << when(d.registeredAt) << '\n';
        }
        return 0;
    }
    if ((command == u"block" || command == u"unblock") && args.size() == 2) {
        const QString code = normaliseCode(args[1]);
        if (!store.setBlocked(code, command == u"block")) {
            std::fprintf(stderr, "velmor-backend: no device with code %s\n", qPrintable(code));
            return 1;
        }
        out << (command == u"block" ? "blocked " : "unblocked ") << code << '\n';
        return 0;
    }
    // For support and the local demo: the key a person types on the activation page.
    if (command == u"device-key" && args.size() == 2) {
        const std::optional<Device> device = store.deviceByCode(normaliseCode(args[1]));
        if (!device) {
            std::fprintf(stderr, "velmor-backend: no device with code %s\n",
                         qPrintable(normaliseCode(args[1])));
            return 1;
        }
        out << device->key << '\n';
        return 0;
    }
    std::fprintf(
        stderr,
        "usage: velmor-backend [options] admin list-devices | block CODE | unblock CODE | device-key CODE\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // Everything the service creates (database, key) is private to its user.
    ::umask(077);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmor-backend"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMOR_VERSION));

    const QString configFile = configPath(QCoreApplication::arguments());
    ConfigFile config;
    if (!configFile.isEmpty()) {
        config = readConfig(configFile);
        if (!config.error.isEmpty()) {
            std::fprintf(stderr, "velmor-backend: %s\n", qPrintable(config.error));
            return 2;
        }
    }
    // Option, then environment variable, then the configuration file, then the built-in value.
    const auto setting = [&config](const char* env, const QString& name, const QString& builtIn) {
        return envOr(env, config.values.value(name, builtIn));
    };

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Velmor device and playlist service.\n"
                       "Administration: velmor-backend [options] admin list-devices | device-key CODE | "
                       "block CODE | unblock CODE"));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption configOption(
        QStringLiteral("config"),
        QStringLiteral("Settings file: name = value lines of these options [env VELMOR_BACKEND_CONFIG]."),
        QStringLiteral("FILE"));
    const QString defaultDataDir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                   QStringLiteral("/velmor-backend");
    QCommandLineOption listen(
        QStringLiteral("listen"), QStringLiteral("Address and port [env VELMOR_BACKEND_LISTEN]."),
        QStringLiteral("ADDR:PORT"), setting("VELMOR_BACKEND_LISTEN", QStringLiteral("listen"), QStringLiteral("127.0.0.1:8787")));
    QCommandLineOption dataDir(
        QStringLiteral("data-dir"),
        QStringLiteral("Folder of the SQLite file and the key [env VELMOR_BACKEND_DATA_DIR]."),
        QStringLiteral("DIR"), setting("VELMOR_BACKEND_DATA_DIR", QStringLiteral("data-dir"), defaultDataDir));
    QCommandLineOption database(
        QStringLiteral("database"),
        QStringLiteral("sqlite:PATH or postgresql://user:pass@host:port/db "
                       "[env VELMOR_BACKEND_DATABASE]; default SQLite in the data folder."),
        QStringLiteral("URL"), setting("VELMOR_BACKEND_DATABASE", QStringLiteral("database"), QString()));
    QCommandLineOption limit(QStringLiteral("playlist-limit"),
                             QStringLiteral("Playlists per device [env VELMOR_BACKEND_PLAYLIST_LIMIT]."),
                             QStringLiteral("N"),
                             setting("VELMOR_BACKEND_PLAYLIST_LIMIT", QStringLiteral("playlist-limit"), QStringLiteral("20")));
    QCommandLineOption publicUrl(QStringLiteral("public-url"),
                                 QStringLiteral("Address used in links [env VELMOR_BACKEND_PUBLIC_URL]; "
                                                "default http://LISTEN."),
                                 QStringLiteral("URL"), setting("VELMOR_BACKEND_PUBLIC_URL", QStringLiteral("public-url"), QString()));
    QCommandLineOption threads(QStringLiteral("threads"),
                               QStringLiteral("Worker threads, each with its own database connection "
                                              "[env VELMOR_BACKEND_THREADS]."),
                               QStringLiteral("N"), setting("VELMOR_BACKEND_THREADS", QStringLiteral("threads"), QStringLiteral("4")));
    QCommandLineOption perAddress(
        QStringLiteral("max-per-address"),
        QStringLiteral("Open connections allowed per client address [env VELMOR_BACKEND_MAX_PER_ADDRESS]."),
        QStringLiteral("N"), setting("VELMOR_BACKEND_MAX_PER_ADDRESS", QStringLiteral("max-per-address"), QStringLiteral("64")));
    QCommandLineOption registrations(
        QStringLiteral("registrations-per-address"),
        QStringLiteral("New devices one client address may register in 10 minutes, 0 for no limit "
                       "[env VELMOR_BACKEND_REGISTRATIONS_PER_ADDRESS]."),
        QStringLiteral("N"), setting("VELMOR_BACKEND_REGISTRATIONS_PER_ADDRESS", QStringLiteral("registrations-per-address"), QStringLiteral("60")));
    QCommandLineOption tlsCert(
        QStringLiteral("tls-cert"),
        QStringLiteral("PEM certificate (chain): serve HTTPS [env VELMOR_BACKEND_TLS_CERT]."),
        QStringLiteral("FILE"), setting("VELMOR_BACKEND_TLS_CERT", QStringLiteral("tls-cert"), QString()));
    QCommandLineOption tlsKey(QStringLiteral("tls-key"),
                              QStringLiteral("PEM private key of --tls-cert [env VELMOR_BACKEND_TLS_KEY]."),
                              QStringLiteral("FILE"), setting("VELMOR_BACKEND_TLS_KEY", QStringLiteral("tls-key"), QString()));
    parser.addOptions(
        {configOption, listen, dataDir, database, limit, publicUrl, threads, perAddress, registrations, tlsCert, tlsKey});
    parser.addPositionalArgument(QStringLiteral("admin"), QStringLiteral("Run an administration command."),
                                 QStringLiteral("[admin COMMAND]"));
    parser.process(app);

    bool limitOk = false;
    const int playlistLimit = parser.value(limit).toInt(&limitOk);
    if (!limitOk || playlistLimit < 0) {
        std::fprintf(stderr, "velmor-backend: --playlist-limit needs a whole number\n");
        return 2;
    }
    bool threadsOk = false;
    const int threadCount = parser.value(threads).toInt(&threadsOk);
    if (!threadsOk || threadCount < 1 || threadCount > 64) {
        std::fprintf(stderr, "velmor-backend: --threads needs a number from 1 to 64\n");
        return 2;
    }
    bool perAddressOk = false;
    const int maxPerAddress = parser.value(perAddress).toInt(&perAddressOk);
    if (!perAddressOk || maxPerAddress < 1) {
        std::fprintf(stderr, "velmor-backend: --max-per-address needs a number from 1\n");
        return 2;
    }
    bool registrationsOk = false;
    const int registrationsPerAddress = parser.value(registrations).toInt(&registrationsOk);
    if (!registrationsOk || registrationsPerAddress < 0) {
        std::fprintf(stderr, "velmor-backend: --registrations-per-address needs a whole number\n");
        return 2;
    }
    if (parser.value(tlsCert).isEmpty() != parser.value(tlsKey).isEmpty()) {
        std::fprintf(stderr, "velmor-backend: --tls-cert and --tls-key go together\n");
        return 2;
    }
    const QStringList positional = parser.positionalArguments();
    const bool adminMode = positional.value(0) == u"admin";
    if (!positional.isEmpty() && !adminMode) parser.showHelp(2);

    try {
        const Secrets secrets = Secrets::load(parser.value(dataDir));
        const QString databaseUrl = parser.value(database);
        const QString dataFolder = parser.value(dataDir);
        bool postgres = false;
        {
            Store store(databaseUrl, dataFolder, secrets);
            store.migrate();
            if (adminMode) return admin(positional.mid(1), store);
            postgres = store.postgres();
        }

        QHostAddress address;
        quint16 port = 0;
        if (!parseListen(parser.value(listen), address, port)) {
            std::fprintf(stderr, "velmor-backend: --listen needs ADDR:PORT, e.g. 127.0.0.1:8787\n");
            return 2;
        }
        HttpServer server;
        server.setMaxConnectionsPerPeer(maxPerAddress);
        server.setMaxConnections(HttpServer::connectionCapFromFileLimit(threadCount));
        const bool tls = !parser.value(tlsCert).isEmpty();
        if (tls)
            server.setTls(readPem(parser.value(tlsCert), "certificate"),
                          readPem(parser.value(tlsKey), "key"));
        if (!server.listen(address, port)) {
            std::fprintf(stderr, "velmor-backend: cannot listen on %s: %s\n",
                         qPrintable(parser.value(listen)), qPrintable(server.errorString()));
            return 1;
        }
        const QString url = QStringLiteral("%1://%2:%3")
                                .arg(tls ? u"https" : u"http")
                                .arg(hostForUrl(address))
                                .arg(server.port());
        QString shownUrl = parser.value(publicUrl);
        while (shownUrl.endsWith(u'/'))
            shownUrl.chop(1);
        if (shownUrl.isEmpty()) shownUrl = url;
        ServiceOptions options;
        options.playlistLimit = playlistLimit;
        options.publicUrl = shownUrl;
        options.tls = tls;
        options.registrationsPerAddress = registrationsPerAddress;
        // Each worker thread opens its own connection; the schema is already current.
        const bool started =
            server.start(threadCount, [databaseUrl, dataFolder, &secrets, options]() -> HttpHandler {
                auto store = std::make_shared<Store>(databaseUrl, dataFolder, secrets);
                auto service = std::make_shared<Service>(*store, secrets, options);
                return [store, service](const HttpRequest& r) { return service->handle(r); };
            });
        if (!started) {
            std::fprintf(stderr, "velmor-backend: %s\n", qPrintable(server.errorString()));
            return 1;
        }
        std::printf(
            "velmor-backend: listening on %s (%s, playlist limit %d, %d threads, at most %d connections); "
            "activation page %s/aktivasyon\n",
            qPrintable(url), postgres ? "PostgreSQL" : "SQLite", playlistLimit, threadCount,
            server.maxConnectionsTotal(), qPrintable(shownUrl));
        std::fflush(stdout);
        quitOnSignals(app);
        const int code = app.exec();
        server.stop();
        std::printf("velmor-backend: stopped\n");
        return code;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmor-backend: %s\n", e.what());
        return 1;
    }
}
