// SPDX-License-Identifier: GPL-3.0-or-later
#include "app.h"

#include "appconfig.h"
#include "apporientation.h"
#include "commontext.h"
#include "datadir.h"
#include "desktopbridge.h"
#include "imagecache.h"
#include "pictureheaders.h"
#include "instancelock.h"
#include "logmask.h"
#include "session.h"
#include "toasthost.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickWindow>
#include <chrono>
#include <cstdio>
#include <memory>
#ifdef __linux__
#include <ctime>
#include <unistd.h>
#endif

#include "appstate.h"
#include "guidewiring.h"
#include "livesource.h"
#include "mpvlibrary.h"
#include "mpvplayer.h"
#include "playback.h"
#include "vodstate.h"

Q_LOGGING_CATEGORY(lcBoot, "velmor.boot")

namespace {
// Milliseconds since the process started, as the kernel counts it (its start time in
// /proc/self/stat, clock ticks on the boot clock), so the launcher's own start is included.
// Where that cannot be read: since this library was loaded.
long long sinceStartMs() {
    static const auto loaded = std::chrono::steady_clock::now();
#ifdef __linux__
    static const long long startMs = [] {
        QFile stat(QStringLiteral("/proc/self/stat"));
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray text = stat.readAll();
            // The fields after the command name, which may hold spaces and parentheses itself.
            const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
            const long ticks = sysconf(_SC_CLK_TCK);
            bool ok = false;
            const long long start = fields.value(19).toLongLong(&ok); // field 22, starttime
            if (ok && ticks > 0) return start * 1000 / ticks;
        }
        return -1LL;
    }();
    timespec now{};
    if (startMs >= 0 && clock_gettime(CLOCK_BOOTTIME, &now) == 0)
        return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000 - startMs;
#endif
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - loaded)
        .count();
}
} // namespace

namespace velmor::ui {

App::App(QObject* parent)
    : QObject(parent) {}

App* App::instance() {
    static App* self = new App(qApp);
    return self;
}

App* App::create(QQmlEngine*, QJSEngine*) {
    App* self = instance();
    QQmlEngine::setObjectOwnership(self, QQmlEngine::CppOwnership);
    return self;
}

void App::start(QQuickWindow* window, const QStringList& arguments) {
    if (started_ || instance_) return;
    // Every store of this run lives in the --data-dir folder: settled before any store opens.
    setDataDirOverride(dataDirArgument(arguments));
    window_ = window;
    arguments_ = arguments;
    // Every line the program, Qt and libmpv print has the known accounts hidden.
    LogMask::install();
    // One player per data folder: a later start hands its arguments to this one and ends.
    instance_ = new InstanceLock(dataDir(), this);
    connect(instance_, &InstanceLock::argumentsReceived, this, &App::openArguments);
    // A start while this one closes must not hand over to it: it waits for the folder instead.
    connect(qApp, &QCoreApplication::aboutToQuit, instance_, &InstanceLock::stopListening);
    if (instance_->acquire()) {
        proceed();
        return;
    }
    qCDebug(lcBoot, "boot: the data folder is in use, handing the arguments over");
    connect(instance_, &InstanceLock::acquiredLater, this, &App::proceed);
    connect(instance_, &InstanceLock::handedOver, this, [](bool delivered) {
        if (!delivered)
            std::fputs("Bu veri klasörünü kullanan Velmor yanıt vermiyor. Onu kapatıp tekrar dene.\n", stderr);
        QCoreApplication::exit(delivered ? 0 : 1);
    });
    // Files as absolute paths: the running player does not share this start's working folder.
    instance_->handOver(fileArguments(arguments));
}

void App::openArguments(const QStringList& arguments) {
    qCDebug(lcBoot, "boot: a second start handed over %d files", int(arguments.size()));
    if (!window_ || !started_) return;
    // To the front, as the user who started the program again expects.
    window_->setWindowStates(window_->windowStates() & ~Qt::WindowMinimized);
    window_->show();
    window_->raise();
    window_->requestActivate();
    openFileArguments(arguments);
}

void App::openFileArguments(const QStringList& arguments) {
    const QStringList files = fileArguments(arguments);
    if (files.isEmpty()) return;
    QList<QUrl> urls;
    for (const QString& f : files)
        urls.append(f.contains(QLatin1String("://")) ? QUrl(f) : QUrl::fromLocalFile(f));
    openListFiles(urls);
}

void App::proceed() {
    if (started_ || !window_) return;
    QQuickWindow* window = window_;
    // Before the first logo: pictures come through the disk cache.
    ImageCache::install(qmlEngine(window));
    // The toolkit's own words (none of the application's texts) follow the one supported locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    AppOrientation* orientation = AppOrientation::instance();
    orientation->detect();
    orientation->initDesktop(window);
    orientation->normal();
    QObject::connect(orientation, &AppOrientation::closed, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // Media keys, the desktop's media widgets and the screen-saver hold (nothing without a bus).
    DesktopBridge::install(window, this);
    orientation->addBeforeClose([](std::function<void()> done) {
        if (DesktopBridge* desktop = DesktopBridge::instance()) desktop->close();
        done();
    });

    // Tests and the demo point a run at their own backend; people use the build's address.
    AppStateOptions options;
    options.baseUrl = qEnvironmentVariable("VELMOR_API_BASE_URL");
    auto* state = new AppState(options, this);
    appState_ = state;
    Session::instance()->attach(state);
    state->retry();
    connect(state, &AppState::phaseChanged, this, [state] {
        qCDebug(lcBoot, "boot: phase %s at %lld ms", qPrintable(state->phaseName()), qint64(sinceStartMs()));
    });
    // "velmor list.m3u": the list file is opened once the start has settled.
    openFileArguments(arguments_);
    connect(state, &AppState::catalogChanged, this,
            [state] { PictureHeaders::setCatalog(state->index()->catalog()); });
    connect(state, &AppState::loadingChanged, this, [this, state] {
        if (state->loading()) return;
        const int count = int(state->catalog().items.size());
        qCDebug(lcBoot, "boot: catalog of %d channels ready at %lld ms", count, qint64(sinceStartMs()));
        // The first frame that shows it: what a user waits for, and what benchmarks read. The first
        // swap to arrive may be of a frame synchronised before the change; the second one is not.
        auto once = std::make_shared<QMetaObject::Connection>();
        auto swaps = std::make_shared<int>(0);
        *once = connect(window_, &QQuickWindow::frameSwapped, this, [once, swaps, count] {
            if (!*once || ++*swaps < 2) return;
            QObject::disconnect(*once);
            qCDebug(lcBoot, "boot: catalog of %d channels drawn at %lld ms", count, qint64(sinceStartMs()));
        });
        window_->update();
    });
    started_ = true;
    qCDebug(lcBoot, "boot: window shown, data in %s", qPrintable(dataDir()));
    Q_EMIT startedChanged();
}

bool App::hasListFile(const QList<QUrl>& files) {
    for (const QUrl& u : files)
        if (u.isLocalFile()) return true;
    return false;
}

void App::openListFiles(const QList<QUrl>& files) {
    AppState* state = appState();
    if (!state) return;
    // One after the other: the last one given stays selected.
    QStringList paths;
    for (const QUrl& u : files)
        if (u.isLocalFile()) paths.append(u.toLocalFile());
    if (paths.isEmpty()) return;
    [](QPointer<AppState> s, QStringList list) -> QCoro::Task<void> {
        for (const QString& path : list) {
            if (!s) co_return;
            auto opening = s->openListFile(path);
            co_await opening;
        }
    }(state, paths);
}

void App::viewShown(RootView::Value view) {
    if (!window_ || view == lastView_) return;
    lastView_ = view;
    if (drawnView_ != RootView::None) {
        drawnView_ = RootView::None;
        Q_EMIT drawnViewChanged();
    }
    auto once = std::make_shared<QMetaObject::Connection>();
    // Queued from the render thread: two swaps may be queued before the first one disconnects.
    *once = connect(window_, &QQuickWindow::frameSwapped, this, [this, once, view] {
        if (!*once) return;
        QObject::disconnect(*once);
        if (view != lastView_) return;
        qCDebug(lcBoot, "boot: first frame of %s at %lld ms", qPrintable(CommonText::rootViewName(view)),
                qint64(sinceStartMs()));
        drawnView_ = view;
        // The shell's live tab makes a player soon; not before this frame: the two would compete.
        if (view == RootView::Shell) preloadMpv();
        Q_EMIT drawnViewChanged();
    });
    window_->update();
}

Playback* App::playback() {
    // Made when a screen first asks: its player costs memory that a first run never needs.
    if (!playback_ && appState()) {
        auto* playback = new Playback(appState(), this);
        playback_ = playback;
        DesktopBridge::watchLive(playback);
        // Minimised, the window lets the ready neighbour channels go.
        if (window_) {
            auto minimised = [w = window_, playback] {
                playback->setWindowMinimised(w->visibility() == QWindow::Minimized ||
                                             w->visibility() == QWindow::Hidden);
            };
            connect(window_, &QWindow::visibilityChanged, playback, minimised);
            minimised();
        }
        // The live player goes before the window does; its disposal is synchronous.
        AppOrientation::instance()->addBeforeClose(
            [guard = QPointer<Playback>(playback)](std::function<void()> done) {
                if (guard) guard->dispose();
                done();
            });
    }
    return playback_;
}

VodState* App::vodState() {
    if (!vodState_ && appState()) vodState_ = new VodState(appState(), this);
    return vodState_;
}

GuideViewModel* App::guide() {
    if (!guide_ && appState())
        guide_ = makeGuideViewModel(appState(), [this] { return playback(); }, this);
    return guide_;
}

AppState* App::appState() const {
    return appState_.data();
}

QString App::baseUrl() const {
    if (const AppState* state = appState()) return state->baseUrl();
    return AppConfig::baseUrl();
}

PlaylistFormViewModel::Submitter App::playlistSubmitter() const {
    return [](PlaylistDraft draft, std::optional<PlaylistSource> editing) -> QCoro::Task<SubmitOutcome> {
        QPointer<AppState> state = App::instance()->appState();
        if (!state) throw std::runtime_error("no application state");
        const PlaylistFields fields{draft.name, draft.password, draft.type, draft.url, draft.username};
        if (editing) {
            auto task = state->updatePlaylist(*editing, fields);
            co_await task;
        } else {
            auto task = state->addPlaylist(fields);
            co_await task;
        }
        SubmitOutcome outcome;
        if (!state) co_return outcome;
        outcome.catalogError = state->catalogError();
        outcome.selectedIsThis = !editing || (state->active() && state->active()->id == editing->id);
        co_return outcome;
    };
}

ConnectionTestViewModel::Tester App::connectionTester() const {
    return []() -> QCoro::Task<ConnectionOutcome> {
        QPointer<AppState> state = App::instance()->appState();
        if (!state) co_return ConnectionOutcome{false, std::nullopt, QStringLiteral("Seçili playlist yok")};
        auto task = state->testConnection();
        const ConnectionResult result = co_await task;
        co_return ConnectionOutcome{result.ok, result.latencyMs, result.message};
    };
}

std::optional<PlaylistSource> App::playlistById(qint64 id) const {
    if (const AppState* state = appState())
        for (const PlaylistSource& p : state->playlists())
            if (p.id == id) return p;
    return std::nullopt;
}

HomeShellViewModel::PlaybackHooks App::playbackHooks() const {
    auto playback = [] { return App::instance()->playback_.data(); };
    return {[playback] { return playback() && playback()->current() != nullptr; },
            [playback] { return playback() && playback()->player()->playing(); },
            [playback] {
                if (playback()) playback()->player()->pause();
            },
            [playback] {
                if (playback()) playback()->retryCurrent();
            }};
}

LiveViewModel::Player App::livePlayer() {
    return LiveSource::playerFor(qobject_cast<Playback*>(playback()));
}

} // namespace velmor::ui
