// SPDX-License-Identifier: GPL-3.0-or-later
// velmor-state: the player's application state without its screens. Boots an AppState against the
// backend, runs one command and prints JSON lines.
#include "appconfig.h"
#include "appstate.h"
#include "catchup.h"
#include "category.h"
#include "channel.h"
#include "datadir.h"
#include "errors.h"
#include "instancelock.h"
#include "jsonline.h"
#include "logmask.h"
#include "passwordprompt.h"
#include "programinfo.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTimer>
#include <cstdio>
#include <qcoro/qcorotask.h>

using namespace velmor;

namespace {

// How long a folder another process holds is waited for (VELMOR_FOLDER_WAIT_MS for tests).
constexpr int kFolderWaitMs = 10000;

// Goes to standard output for --help, and to standard error with exit code 2 when the arguments do
// not fit.
const char* const kUsage = "usage: velmor-state [--data-dir DIR] COMMAND\n"
                           "  status | playlists | test | categories\n"
                           "  add-playlist NAME m3u URL | add-playlist NAME xtream SERVER USER   (password: "
                           "VELMOR_PASSWORD or a prompt; --guide URL: the playlist's own guide address)\n"
                           "  add-playlist NAME file PATH   (a list file on this computer, kept on this device)\n"
                           "  select ID | delete ID\n"
                           "  channels [--category ID] [--search QUERY] [--limit N]\n"
                           "  favorite CHANNEL_ID | hide CATEGORY_ID | show CATEGORY_ID\n"
                           "  set-pin PIN | adult on [PIN] | adult off\n"
                           "  guide CHANNEL_ID [--from T] [--hours N]   (T: Unix seconds or ISO 8601; "
                           "default 12 hours back, 36 hours)\n";

// A failure the user reads: the sentence goes to standard error, the exit code is 1.
struct Refusal {
    QString message;
};

// Thrown when arguments do not fit a command. It carries no text because its handlers print kUsage
// and give exit code 2.
struct UsageError {};

// Flushes each time so that results appear before a sentence that follows on standard error, as
// when status prints its line and is then refused.
void write(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// Describes the state in one record, which also serves as the answer of commands that change
// something. active is the id of the selected playlist, or null without one.
JsonLine statusLine(const AppState& s) {
    JsonLine j;
    j.add("phase", s.phaseName())
        .add("error", s.error())
        .add("offline", s.offline())
        .add("deviceCode", s.deviceCode())
        .add("playlists", qint64(s.playlists().size()))
        .add("active", s.active() ? std::optional<qint64>(s.active()->id) : std::nullopt)
        .add("loading", s.loading())
        .add("catalogError", s.catalogError())
        .add("listExpired", s.listExpired())
        .add("visibleChannelCount", s.visibleChannelCount())
        .add("categoryId", s.categoryId())
        .add("showAdult", s.showAdult());
    return j;
}

// Text that is not a whole number is refused with its own sentence and code 1, while a wrong
// number of arguments gives the usage and code 2.
qint64 idArgument(const QString& text) {
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    if (!ok) throw Refusal{QStringLiteral("Liste numarası bir sayı olmalı: %1").arg(text)};
    return id;
}

// The text must be a number and the number must belong to a known playlist; each failure has its
// own sentence.
const PlaylistSource& playlistById(const AppState& s, const QString& text) {
    const qint64 id = idArgument(text);
    for (const PlaylistSource& p : s.playlists())
        if (p.id == id) return p;
    throw Refusal{QStringLiteral("Bu numarada bir liste yok: %1").arg(id)};
}

// Commands that read the catalog need a selected playlist whose catalog loaded.
void needCatalog(const AppState& s) {
    if (!s.active()) throw Refusal{QStringLiteral("Seçili liste yok")};
    // An error alone does not refuse the command: while there are channels in the catalog, it
    // works with those.
    if (s.catalog().items.isEmpty() && s.catalogError()) throw Refusal{*s.catalogError()};
}

// Checks the catalog first, so a list that failed to load is reported as such and not as an
// unknown category.
Ptr<Category> categoryArgument(const AppState& s, const QString& id) {
    needCatalog(s);
    if (auto c = s.categoryById(id)) return *c;
    throw Refusal{QStringLiteral("Bu kategori listede yok: %1").arg(id)};
}

// Takes the option and its value out of args, so the caller can treat what remains as plain
// arguments or reject it. From "5 --hours 6" it returns "6" and leaves "5". A missing option gives
// an empty string; an option with nothing after it is wrong usage.
QString optionValue(QStringList& args, const QString& name) {
    const qsizetype at = args.indexOf(name);
    if (at < 0) return {};
    if (at + 1 >= args.size()) throw UsageError{};
    const QString value = args.at(at + 1);
    args.remove(at, 2);
    return value;
}

// Works on its own copy of args, from which the options are taken out one by one. A search query
// goes before a category: when both are given, the category is not applied.
void printChannels(const AppState& s, QStringList args) {
    needCatalog(s);
    const QString category = optionValue(args, QStringLiteral("--category"));
    const QString query = optionValue(args, QStringLiteral("--search"));
    const QString limitText = optionValue(args, QStringLiteral("--limit"));
    // Whatever is left now is an unknown option or a stray argument.
    if (!args.isEmpty()) throw UsageError{};
    // -1 stands for no limit. A limit of 0 is accepted and prints nothing, while a negative one is
    // wrong usage.
    qsizetype limit = -1;
    if (!limitText.isEmpty()) {
        bool ok = false;
        limit = limitText.toLongLong(&ok);
        if (!ok || limit < 0) throw UsageError{};
    }
    // Reading a category does not select it: no recent category is recorded.
    const AppState::Channels list = !query.isEmpty()      ? s.search(query)
                                    : !category.isEmpty() ? s.index()->channelsFor(category)
                                                          : s.visibleChannels();
    QByteArray out;
    for (qsizetype i = 0; i < list.size() && (limit < 0 || i < limit); ++i) {
        const Channel& ch = *list[i];
        JsonLine j;
        j.add("id", ch.id())
            .add("displayName", ch.displayName())
            .add("number", ch.number())
            .add("categoryId", ch.categoryId())
            .add("favorite", s.isFavorite(ch));
        out += j.line();
    }
    write(out);
}

// Every category the category manager lists: hidden ones too (with their flag), adult ones only
// while the adult switch is on.
void printCategories(const AppState& s) {
    needCatalog(s);
    QByteArray out;
    for (const Ptr<Category>& c : s.catalog().categories) {
        // categoryVisible is asked only about categories that are not hidden; hidden ones get
        // their adult check here. With the adult switch off, a hidden ordinary category is printed
        // with hidden set to true, and a hidden adult one is left out.
        const bool hidden = s.index()->isHidden(c->id());
        if (!hidden && !s.categoryVisible(*c)) continue;
        if (hidden && c->isAdult() && !s.showAdult()) continue;
        JsonLine j;
        j.add("id", c->id()).add("name", c->name()).add("count", c->count()).add("hidden", hidden);
        out += j.line();
    }
    write(out);
}

// Turns what follows add-playlist into the fields of one source type. The guide option is taken
// out first, so the positions are fixed: name, type, address or path, and the user for xtream. The
// size check must come before the type is read by index.
PlaylistFields fieldsFrom(QStringList args) {
    const QString guide = optionValue(args, QStringLiteral("--guide"));
    if (args.size() < 3) throw UsageError{};
    PlaylistFields f;
    if (!guide.isEmpty()) f.epgUrl = guide;
    f.name = args[0];
    if (args[1] == u"m3u" && args.size() == 3) {
        f.type = SourceType::m3u;
        f.url = args[2];
    } else if (args[1] == u"file" && args.size() == 3) {
        f.type = SourceType::file;
        // For a list file the url field carries the path.
        f.url = args[2];
    } else if (args[1] == u"xtream" && args.size() == 4) {
        f.type = SourceType::xtream;
        f.url = args[2];
        f.username = args[3];
        // Reached only when the whole xtream form fits, so wrong usage does not lead to a prompt.
        f.password = readPassword();
    } else {
        throw UsageError{};
    }
    return f;
}

// A moment given as Unix seconds or as an ISO 8601 date and time (UTC unless it says otherwise).
qint64 momentArgument(const QString& text) {
    // A whole number is tried first, so "20240101" means that many seconds and not a day in
    // January.
    bool ok = false;
    const qint64 secs = text.toLongLong(&ok);
    if (ok) return secs;
    QDateTime t = QDateTime::fromString(text, Qt::ISODate);
    if (!t.isValid()) throw UsageError{};
    // Text without a zone is parsed as local time. It keeps its clock reading and is relabelled,
    // so 2024-01-01T12:00 means 12:00 UTC on any computer; text with a Z or an offset is left
    // alone.
    if (t.timeSpec() == Qt::LocalTime) t.setTimeSpec(Qt::UTC);
    return t.toSecsSinceEpoch();
}

// The channel's programmes from the stored guide (after opening or refreshing it), else the short
// guide the panel gives.
QCoro::Task<void> printGuide(AppState& s, QStringList args) {
    needCatalog(s);
    if (args.isEmpty()) throw UsageError{};
    const QString id = args.takeFirst();
    const QString fromText = optionValue(args, QStringLiteral("--from"));
    const QString hoursText = optionValue(args, QStringLiteral("--hours"));
    if (!args.isEmpty()) throw UsageError{};
    const Ptr<Channel> channel = s.channelById(id);
    if (!channel) throw Refusal{QStringLiteral("Bu kanal listede yok: %1").arg(id)};
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The default window starts 12 hours back and is 36 hours long, so it ends 24 hours from now.
    // With --from, only the start moves and the length stays.
    const qint64 from = fromText.isEmpty() ? now - 12 * 3600 : momentArgument(fromText);
    qint64 hours = 36;
    if (!hoursText.isEmpty()) {
        bool ok = false;
        hours = hoursText.toLongLong(&ok);
        // The longest window is 24 * 31 = 744 hours, which is 31 days; zero and negative lengths
        // are wrong usage.
        if (!ok || hours <= 0 || hours > 24 * 31) throw UsageError{};
    }
    auto loading = s.loadGuide();
    co_await loading;
    QList<Programme> list;
    // This is tested after the load because there may still be no guide. A stored guide that has
    // the channel is used even when the window turns out empty; the panel is asked only when the
    // channel is not in it.
    if (s.guide() && s.guide()->has(*channel)) {
        list = s.guide()->programmes(*channel, from, from + hours * 3600, now);
    } else {
        auto asking = s.shortGuide(*s.active(), channel);
        for (const EpgEntry& e : co_await asking) {
            Programme p{.start = e.start.toSecsSinceEpoch(), .stop = e.end.toSecsSinceEpoch(), .title = e.title};
            // The short guide gives only a title and times here, so the catch-up flag is worked
            // out from the channel and the start, and the description and categories stay empty.
            p.catchup = catchup::reaches(*channel, p.start, now);
            // Keeps programmes that overlap the window, not only those inside it. For a window
            // from 3600 to 7200, one running from 3000 to 4000 stays, while one from 3000 to 3600
            // is dropped because it ends where the window begins.
            if (p.stop > from && p.start < from + hours * 3600) list.append(p);
        }
        // A guide error matters only when there is nothing to show. Without an error, an empty
        // list prints nothing and the command succeeds.
        if (list.isEmpty() && s.guideError()) throw Refusal{*s.guideError()};
    }
    QByteArray out;
    for (const Programme& p : list) {
        JsonLine j;
        j.add("title", p.title)
            .add("start", p.start)
            .add("stop", p.stop)
            .add("description", p.description)
            .add("category", p.categories.join(QStringLiteral(", ")))
            .add("catchup", p.catchup);
        out += j.line();
    }
    write(out);
}

// Runs a command whose failure the user reads; the backend's and the providers' errors are worded.
template <class T> QCoro::Task<void> worded(QCoro::Task<T> task, QString fallback) {
    // The failure is kept here and turned into a Refusal after the handler. The task's own result
    // is dropped, so callers learn only whether it succeeded.
    std::exception_ptr failure;
    try {
        co_await task;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) throw Refusal{friendlyError(failure, fallback)};
}

// Boots the state and carries out one command, returning the exit code. Commands with their own
// output return early, while those that change something fall through to the status line at the
// end. Failures leave as exceptions, which execute turns into messages and codes.
QCoro::Task<int> run(AppState& s, QString command, QStringList args) {
    auto booting = s.boot();
    co_await booting;
    // No command goes on after a fatal boot. status still prints its line first, so the caller can
    // read the phase, and then ends with code 1 like the others.
    if (s.phase() == Phase::fatal) {
        if (command == u"status") write(statusLine(s).line());
        throw Refusal{s.errorText()};
    }
    // Counts the arguments after the command name; the branches that read args[0] call it first so
    // that the index exists.
    const auto expect = [&](qsizetype n) {
        if (args.size() != n) throw UsageError{};
    };

    if (command == u"status") {
        expect(0);
    } else if (command == u"playlists") {
        expect(0);
        QByteArray out;
        // The loop variable is a copy, so dropping the password and masking the addresses changes
        // the output and not the state's own playlists.
        for (PlaylistSource p : s.playlists()) {
            p.password.reset();
            // An M3U address may carry the account itself: shown as the log shows it.
            p.url = LogMask::apply(p.url);
            if (p.epgUrl) p.epgUrl = LogMask::apply(*p.epgUrl);
            out += p.toJsonText() + '\n';
        }
        write(out);
        co_return 0;
    } else if (command == u"add-playlist") {
        // fieldsFrom runs before worded is entered, so wrong usage still reaches execute as a
        // UsageError and does not become the fallback sentence.
        auto adding = worded(s.addPlaylist(fieldsFrom(args)), QStringLiteral("Playlist eklenemedi"));
        co_await adding;
    } else if (command == u"select") {
        expect(1);
        auto selecting = s.selectPlaylist(playlistById(s, args[0]));
        co_await selecting;
    } else if (command == u"delete") {
        expect(1);
        // An unknown playlist keeps its own sentence too, because playlistById throws before
        // worded starts.
        auto deleting =
            worded(s.deletePlaylist(playlistById(s, args[0])), QStringLiteral("Playlist silinemedi"));
        co_await deleting;
    } else if (command == u"test") {
        expect(0);
        auto testing = s.testConnection();
        const ConnectionResult r = co_await testing;
        JsonLine j;
        j.add("ok", r.ok).add("ms", r.latencyMs).add("message", r.message);
        write(j.line());
        // A connection that does not work is a result and not an exception: the line is printed
        // either way, and the code tells a script how it went.
        co_return r.ok ? 0 : 1;
    } else if (command == u"channels") {
        printChannels(s, args);
        co_return 0;
    } else if (command == u"guide") {
        auto printing = printGuide(s, args);
        co_await printing;
        co_return 0;
    } else if (command == u"categories") {
        expect(0);
        printCategories(s);
        co_return 0;
    } else if (command == u"favorite") {
        expect(1);
        needCatalog(s);
        const Ptr<Channel> channel = s.channelById(args[0]);
        if (!channel) throw Refusal{QStringLiteral("Bu kanal listede yok: %1").arg(args[0])};
        s.toggleFavorite(*channel);
    } else if (command == u"hide" || command == u"show") {
        expect(1);
        // Both commands share this branch; the comparison passes true for hide and false for show.
        s.setCategoryHidden(*categoryArgument(s, args[0]), command == u"hide");
    } else if (command == u"set-pin") {
        expect(1);
        // The PIN is matched as text, so leading zeros count: 0042 passes, while 123 and 12a4 are
        // refused before anything is saved.
        static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
        if (!fourDigits.match(args[0]).hasMatch())
            throw Refusal{QStringLiteral("PIN dört rakamdan oluşmalı")};
        auto setting = worded(s.setPin(args[0]), QStringLiteral("PIN kaydedilemedi"));
        co_await setting;
    } else if (command == u"adult" && !args.isEmpty() && args[0] == u"on" && args.size() <= 2) {
        // With a PIN set, switching on needs it as the second argument, and a missing one is
        // refused like a wrong one. The size is tested first so that args[1] exists. Without a
        // PIN, a second argument is not looked at.
        if (s.hasPin() && (args.size() < 2 || !s.checkPin(args[1])))
            throw Refusal{QStringLiteral("PIN yanlış")};
        s.setShowAdult(true);
    } else if (command == u"adult" && args == QStringList{QStringLiteral("off")}) {
        // Switching off asks for no PIN.
        s.setShowAdult(false);
    } else {
        throw UsageError{};
    }
    // Reached by status and by the commands that changed something, so the line shows the state
    // after the change.
    write(statusLine(s).line());
    co_return 0;
}

// What the state logs is for developers (VELMOR_DEBUG=1); standard error is for the user's sentence.
void quietDebug(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // The variable is looked up once, at the first message. Only debug and info messages are held
    // back; warnings and errors are printed either way.
    static const bool debug = qEnvironmentVariableIsSet("VELMOR_DEBUG");
    if ((type == QtDebugMsg || type == QtInfoMsg) && !debug) return;
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

// Turns the outcome of run into an exit code: 1 for a refusal or another error, 2 for wrong usage.
// The command and its arguments are copies kept in the coroutine frame, while s and exitCode refer
// to variables in main, which stay alive because main is waiting in exec.
QCoro::Task<void> execute(AppState& s, QString command, QStringList args, int& exitCode) {
    try {
        auto running = run(s, std::move(command), std::move(args));
        exitCode = co_await running;
    } catch (const Refusal& r) {
        std::fprintf(stderr, "%s\n", r.message.toUtf8().constData());
        exitCode = 1;
    } catch (const UsageError&) {
        std::fputs(kUsage, stderr);
        exitCode = 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n",
                     friendlyError(e, QStringLiteral("Bir hata oluştu")).toUtf8().constData());
        exitCode = 1;
    }
    // The state is disposed of while the event loop is still running; only then is the loop told
    // to stop.
    s.dispose();
    QCoreApplication::exit(exitCode);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quietDebug);
    LogMask::install();
    QStringList args = app.arguments().mid(1);
    if (const std::optional<int> code = answerInformationRequest(args, "velmor-state", kUsage)) return *code;
    try {
        // Must come before the lock below asks for dataDir(), or the lock would be taken on a
        // different folder from the one named.
        setDataDirOverride(dataDirArgument(args));
        // Called only to take the option out of args, and it throws when the folder is missing.
        // The next line removes the spelling with an equals sign, so the command name comes first
        // in what remains.
        optionValue(args, QStringLiteral("--data-dir"));
        args.removeIf([](const QString& a) { return a.startsWith(QLatin1String("--data-dir=")); });
    } catch (const UsageError&) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (args.isEmpty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const QString command = args.takeFirst();

    // A running player keeps the folder's files in memory and writes them whole: nothing else may
    // write them meanwhile. Another run of this tool ends soon, so it is waited for.
    InstanceLock folder(dataDir());
    // Once the variable is set, its value replaces the default; text that is not a number reads as
    // 0.
    const int waitMs = qEnvironmentVariableIsSet("VELMOR_FOLDER_WAIT_MS")
                           ? qEnvironmentVariableIntValue("VELMOR_FOLDER_WAIT_MS")
                           : kFolderWaitMs;
    // The lock is taken before the state is created. folder is declared before state and so
    // destroyed after it, which keeps the lock object alive for the state's whole life.
    if (!folder.lockOnly(waitMs)) {
        std::fputs("Bu veri klasörü şu anda açık olan Velmor tarafından kullanılıyor. Önce Velmor'u kapat, "
                   "sonra tekrar dene.\n",
                   stderr);
        return 1;
    }

    AppStateOptions options;
    // The build's backend address unless the environment names another (a local or test service).
    options.baseUrl = qEnvironmentVariable("VELMOR_API_BASE_URL");
    // A variable that is set but empty counts as not set. The loop below then cuts all trailing
    // slashes, so an address ending in two of them loses both.
    if (options.baseUrl.isEmpty()) options.baseUrl = AppConfig::baseUrl();
    while (options.baseUrl.endsWith(u'/'))
        options.baseUrl.chop(1);
    AppState state(options);
    int exitCode = 0;
    // The timer starts execute once the loop is running, so a command that fails at once can still
    // stop it with exit. The references hold because main stays in exec until then.
    QTimer::singleShot(0, &state, [&] { auto running = execute(state, command, args, exitCode); });
    app.exec();
    // execute has written the code through its reference, so the return value of exec is not
    // needed.
    return exitCode;
}
