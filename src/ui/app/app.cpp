// SPDX-License-Identifier: GPL-3.0-or-later
#include "app.h"

#include "appconfig.h"
#include "apporientation.h"
#include "commontext.h"
#include "datadir.h"
#include "imagecache.h"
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
#include <memory>
#ifdef __linux__
#include <ctime>
#include <unistd.h>
#endif

#include "appstate.h"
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
    if (started_) return;
    // Every store of this run lives in the --data-dir folder: settled before any store opens.
    setDataDirOverride(dataDirArgument(arguments));
    openFiles(fileArguments(arguments));

    window_ = window;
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
    connect(state, &AppState::loadingChanged, this, [state] {
        if (!state->loading())
            qCDebug(lcBoot, "boot: catalog of %d channels ready at %lld ms",
                    int(state->catalog().items.size()), qint64(sinceStartMs()));
    });
    started_ = true;
    qCDebug(lcBoot, "boot: window shown, data in %s", qPrintable(dataDir()));
    Q_EMIT startedChanged();
}

void App::openFiles(const QStringList& files) {
    if (files.isEmpty()) return;
    // Local playlist files are not read yet: say so rather than open the program as if nothing
    // had been asked.
    const QString first = QFileInfo(files.first()).fileName();
    const QString named = files.size() == 1
                              ? QStringLiteral("«%1»").arg(first)
                              : QStringLiteral("«%1» ve %2 dosya daha").arg(first).arg(files.size() - 1);
    ToastHost::instance()->show(named + QStringLiteral(" açılamadı: bu sürüm playlist dosyası eklemiyor. "
                                                       "Playlisti M3U URL ile ya da telefondan ekleyin."),
                                8000);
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
        if (!state) co_return ConnectionOutcome{false, std::nullopt, QStringLiteral("Seçili liste yok")};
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
