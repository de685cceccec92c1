// SPDX-License-Identifier: GPL-3.0-or-later
// VodState against the real backend and a loopback panel: loads, staleness across a playlist
// switch, favourites and hidden categories in the preferences, recent lists, progress and the
// memoised detail requests.
#include "stateharness.h"

#include "errors.h"
#include "vodstate.h"

#include <QSignalSpy>
#include <QtTest>

using namespace velmor;
using namespace velmor::test;
using namespace velmor::testing;

namespace {
// Upper bound in milliseconds for every polled wait here. The polling stops as soon as its
// condition holds, so only a failing test takes this long.
constexpr int patience = 20000;

// The adult switch test relies on category 66: its one movie, 504, shows among the recent ones
// only while adult content is on.
const QByteArray vodCategories = R"J([{"category_id":"10","category_name":"Aksiyon"},
    {"category_id":"66","category_name":"XXX Yetişkin"}])J";
// Each row has its part: 501 alone names a container, 502 has no date and so stays out of the
// recent list, and 504 is the newest but sits in category 66. Tests compare the total of 4, so a
// new row changes them too.
const QByteArray vodStreams = R"J([
    {"num":1,"name":"The Movie (2019)","stream_id":501,"added":"1600000000","category_id":"10","container_extension":"mkv"},
    {"num":2,"name":"Second","stream_id":502,"category_id":"10"},
    {"num":3,"name":"Newest","stream_id":503,"added":"1700000000","category_id":"10"},
    {"num":4,"name":"Gece","stream_id":504,"added":"1800000000","category_id":"66"}])J";

// The times are fixed numbers given by the caller, so no result depends on the clock. Positions
// are in seconds of a 5400 second film: 1200 is about 22 percent.
ProgressEntry entry(const QString& key, int position, qint64 time) {
    ProgressEntry e;
    e.key = key;
    e.position = std::chrono::seconds(position);
    e.duration = std::chrono::seconds(5400);
    e.time = time;
    e.title = QStringLiteral("Film");
    return e;
}

// Keeps the order of the items, so a comparison with the result checks the sorting as well as the
// content.
QStringList ids(const auto& items) {
    QStringList out;
    for (const auto& i : items)
        out.append(i->id());
    return out;
}
} // namespace

class tst_VodState : public QObject {
    Q_OBJECT

    BackendProcess backend_;
    // Shared by all tests, so its answers and request counts carry over from one to the next.
    // Tests therefore read a count first and compare against that, not against zero.
    TestPanel panel_;

    // The state is made by the device's boot() and is declared after it, so it is destroyed first.
    // id() dereferences the active playlist and needs one to be selected.
    struct Run {
        std::unique_ptr<Device> device = std::make_unique<Device>();
        std::unique_ptr<AppState> state;
        std::shared_ptr<PrefsStore> store() const { return state->prefs()->store(); }
        qint64 id() const { return state->active()->id; }
    };
    // Gives a test its own device with one panel playlist, active and fully loaded. No VodState
    // exists yet, so each test decides when the library requests begin.
    Run panelRun(const QString& name = QStringLiteral("Panel")) {
        Run r;
        r.state = r.device->boot(backend_.baseUrl());
        wait(r.state->addPlaylist(panelFields(name, panel_.baseUrl(), "user", "pass")));
        // The QTRY macros leave with a bare return on failure, which does not compile in a
        // function that returns a Run. The lambda gives them a void function to leave.
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(r.state->phase() == Phase::ready && !r.state->loading(), patience);
        }();
        return r;
    }
    // Waits for the loading flags only. A load that failed also ends the wait, so a test that
    // depends on success has to check the errors or the content itself.
    static void loaded(const VodState& vod) {
        QTRY_VERIFY_WITH_TIMEOUT(!vod.moviesLoading() && !vod.seriesLoading(), patience);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(panel_.listen());
        panel_.setAction(QStringLiteral("get_vod_categories"), vodCategories);
        panel_.setAction(QStringLiteral("get_vod_streams"), vodStreams);
        panel_.setPath(QStringLiteral("/list.m3u"), {200, m3uOf({"Show TV|Ulusal"}), "audio/x-mpegurl"});
        QVERIFY2(backend_.start(), qPrintable(backend_.startError()));
    }
    // QtTest calls this before every test function and every data row. It undoes what the last one
    // left in the panel, such as the 1500 ms movie answer or the 500 replies for details. The
    // movie answers are set after loadDefaults() so that they hold whatever the defaults contain.
    void init() {
        panel_.setAction(QStringLiteral("get_vod_streams"), vodStreams);
        panel_.loadDefaults();
        panel_.setAction(QStringLiteral("get_vod_categories"), vodCategories);
        panel_.setAction(QStringLiteral("get_vod_streams"), vodStreams);
    }

    void loadsMoviesAndSeriesOfAPanel() {
        Run run = panelRun();
        VodState vod(run.state.get());
        QCOMPARE(vod.observedPlaylist(), std::optional<qint64>(run.id()));
        // The event loop has not run since the constructor, so no answer can have cleared the
        // flags yet.
        QVERIFY(vod.moviesLoading() && vod.seriesLoading()); // started at creation
        QSignalSpy changed(&vod, &VodState::changed);
        loaded(vod);
        QVERIFY(changed.count() >= 2);
        QCOMPARE(vod.movies()->length(), 4);
        QCOMPARE(vod.series()->length(), 1);
        QVERIFY(!vod.moviesError() && !vod.seriesError() && !vod.listExpired());
        // The library id is the stream id with a prefix: m501 in the library, 501 in the address.
        // The mkv ending comes from the stream's container_extension.
        QCOMPARE(vod.movieUrl(*vod.movies()->byId("m501")), panel_.baseUrl() + "/movie/user/pass/501.mkv");
        Episode e;
        e.id = "7001";
        e.containerExtension = "mkv";
        QCOMPARE(vod.episodeUrl(e), panel_.baseUrl() + "/series/user/pass/7001.mkv");
        vod.dispose();
        // Cleared after dispose(), so the count covers only what the playlist selection below
        // would cause.
        changed.clear();
        wait(run.state->selectPlaylist(*run.state->active()));
        QCOMPARE(changed.count(), 0);
    }

    void anM3uPlaylistHasNoCataloguesButItsOwnLists() {
        Run run;
        run.state = run.device->boot(backend_.baseUrl());
        wait(run.state->addPlaylist(m3uFields("Ev", panel_.baseUrl() + "/list.m3u")));
        QTRY_VERIFY_WITH_TIMEOUT(run.state->phase() == Phase::ready && !run.state->loading(), patience);
        // The lists are written through separate objects before the VodState exists, so it can
        // only know them from the store.
        LibraryPrefs lists(run.store(), run.id());
        wait(lists.setFavoriteMovies({"m7", "m3"}));
        auto progress = wait(WatchProgress::load(run.store(), run.id()));
        wait(progress->save(entry("m7", 600, 1000)));
        const int panelCalls = panel_.countAction("get_vod_streams");

        VodState vod(run.state.get());
        // Progress is read asynchronously and stays null until it has arrived, so the checks on it
        // have to wait for this.
        QTRY_VERIFY_WITH_TIMEOUT(vod.progress() != nullptr, patience);
        QVERIFY(!vod.moviesLoading() && !vod.seriesLoading());
        QVERIFY(!vod.moviesError() && !vod.seriesError());
        QVERIFY(vod.movies()->isEmpty() && vod.series()->isEmpty());
        // The ids come back in their saved order, not sorted, and although the empty library has
        // no movie for them.
        QCOMPARE(vod.favoriteMovieIds(), QStringList({"m7", "m3"}));
        QCOMPARE(vod.continueWatching().size(), 1);
        QCOMPARE(vod.progressOf("m7")->position, std::chrono::seconds(600));
        QCOMPARE(panel_.countAction("get_vod_streams"), panelCalls);
    }

    // A switch while the movie list is on its way: the late answer does not fill the new
    // playlist's library.
    void dropsTheAnswersOfAnEarlierPlaylist() {
        Run run = panelRun();
        wait(run.state->addPlaylist(m3uFields("Ev", panel_.baseUrl() + "/list.m3u")));
        QTRY_VERIFY_WITH_TIMEOUT(!run.state->loading(), patience);
        const PlaylistSource m3u = *run.state->active();
        // The test does not assume in which order the two playlists are listed: whichever is not
        // the M3U one is the panel.
        const PlaylistSource panel =
            run.state->playlists()[0].id == m3u.id ? run.state->playlists()[1] : run.state->playlists()[0];
        // Back to the panel while it still answers quickly, so that the slow reply set next meets
        // only the VodState's own request.
        wait(run.state->selectPlaylist(panel));
        QTRY_VERIFY_WITH_TIMEOUT(!run.state->loading(), patience);
        panel_.setAction(QStringLiteral("get_vod_streams"),
                         TestPanel::Reply{200, vodStreams, "application/json", 1500});
        const int before = panel_.countAction("get_vod_streams");
        VodState vod(run.state.get());
        QVERIFY(vod.moviesLoading());
        // The switch must come after the panel has received the request. Otherwise nothing would
        // be on its way and the test would pass without a late answer.
        QTRY_VERIFY_WITH_TIMEOUT(panel_.countAction("get_vod_streams") > before, patience);
        wait(run.state->selectPlaylist(m3u));
        QCOMPARE(vod.observedPlaylist(), std::optional<qint64>(m3u.id));
        QVERIFY(!vod.moviesLoading()); // the switch cleared the flags
        QTest::qWait(2500);            // the slow answer has come by now
        QVERIFY(vod.movies()->isEmpty());
        QVERIFY(!vod.moviesLoading());
        QVERIFY(!vod.moviesError());
    }

    // Two kinds of failure: an HTTP error, and a successful reply that holds an account record
    // where the movie list belongs. Only the second must set listExpired().
    void aFailedReloadKeepsTheLibrary_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("expired");
        QTest::newRow("server error") << QByteArray("oops") << 500 << false;
        QTest::newRow("account expired")
            << QByteArray(R"({"user_info":{"auth":1,"status":"Expired","exp_date":"1600000000"}})") << 200
            << true;
    }
    void aFailedReloadKeepsTheLibrary() {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(bool, expired);
        Run run = panelRun();
        VodState vod(run.state.get());
        loaded(vod);
        panel_.setAction(QStringLiteral("get_vod_streams"), TestPanel::Reply{status, answer});
        // load() finishes normally even though the movies fail; the failure shows in
        // moviesError(). The series request still gets its good answer, so its error stays empty.
        wait(vod.load(true));
        QCOMPARE(vod.movies()->length(), 4);
        QVERIFY(vod.moviesError());
        QVERIFY(!vod.seriesError());
        QCOMPARE(vod.listExpired(), expired);
        if (expired) {
            QCOMPARE(*vod.moviesError(), friendlyError(ListExpiredException(), VodState::moviesFallback));
        }
        // The next forced load clears the flag and the text at its start.
        panel_.setAction(QStringLiteral("get_vod_streams"), vodStreams);
        // The future is kept and not waited for at once: the three checks below look at the state
        // before the event loop can deliver an answer.
        auto again = vod.load(true);
        QVERIFY(!vod.listExpired());
        QVERIFY(!vod.moviesError());
        QVERIFY(vod.moviesLoading());
        wait(again);
        QVERIFY(!vod.moviesError());
    }

    void keepsFavouritesAndHiddenCategoriesPerPlaylist() {
        Run run = panelRun();
        VodState vod(run.state.get());
        loaded(vod);
        const auto movie = vod.movies()->byId("m501");
        const auto series = vod.series()->byId("s901");
        QVERIFY(movie && series);
        // The playlist id is part of the key, which is what keeps the lists of two playlists
        // apart.
        const QString favKey = QStringLiteral("pl.%1.favMovies").arg(run.id());
        // toggleFavorite() returns the new state, true for added. Memory changes at once but the
        // store follows later, hence the direct check of isFavorite() and the polled one of the
        // store.
        QCOMPARE(vod.toggleFavorite(*movie), true);
        QCOMPARE(vod.toggleFavorite(*series), true);
        QVERIFY(vod.isFavorite(*movie) && vod.isFavorite(*series));
        QTRY_COMPARE_WITH_TIMEOUT(run.store()->list(favKey), QStringList({"m501"}), patience);
        QCOMPARE(ids(vod.favoriteMovies()), QStringList({"m501"}));
        QCOMPARE(ids(vod.favoriteSeries()), QStringList({"s901"}));
        QCOMPARE(vod.toggleFavorite(*movie), false);
        QTRY_COMPARE_WITH_TIMEOUT(run.store()->list(favKey), QStringList(), patience);
        QVERIFY(!vod.isFavorite(*movie));

        // Hiding a category clears both recent lists: its items are gone from the next one.
        QCOMPARE(ids(vod.recentSeries(5)), QStringList({"s901"}));
        // Readers share the library; hiding makes a new one and leaves what a reader holds alone.
        const auto held = vod.series();
        QCOMPARE(vod.series().get(), held.get());
        vod.setCategoriesHidden(VodKind::series, {"20"}, true);
        QVERIFY(vod.recentSeries(5).isEmpty());
        QVERIFY(vod.series()->isHidden("20"));
        QVERIFY(!held->isHidden("20"));
        QCOMPARE(held->length(), 1);
        const QString hiddenKey = QStringLiteral("pl.%1.hiddenSeriesCats").arg(run.id());
        QTRY_COMPARE_WITH_TIMEOUT(run.store()->list(hiddenKey), QStringList({"20"}), patience);

        // A new VodState on the same playlist reads them back.
        VodState again(run.state.get());
        loaded(again);
        QCOMPARE(again.favoriteSeriesIds(), QStringList({"s901"}));
        QCOMPARE(again.hiddenSeriesCategories(), QStringList({"20"}));
        QVERIFY(again.series()->isHidden("20"));
        vod.setCategoriesHidden(VodKind::series, {"20"}, false);
        QVERIFY(!vod.series()->isHidden("20"));
        QCOMPARE(ids(vod.recentSeries(5)), QStringList({"s901"}));
    }

    void recentMoviesFollowTheAdultSwitch() {
        Run run = panelRun();
        // Set before the VodState is made, so the first recent list is already built without
        // category 66.
        run.state->setShowAdult(false);
        VodState vod(run.state.get());
        loaded(vod);
        QCOMPARE(ids(vod.recentMovies(5)), QStringList({"m503", "m501"})); // newest first, no undated
        QCOMPARE(ids(vod.recentMovies(1)), QStringList({"m503"}));
        // No reload happens between the calls, so a remembered recent list must not outlive a
        // change of the switch. With it on, 504 (1800000000) comes before 503 (1700000000) and 501
        // (1600000000).
        run.state->setShowAdult(true);
        QCOMPARE(ids(vod.recentMovies(5)), QStringList({"m504", "m503", "m501"}));
        run.state->setShowAdult(false);
        QCOMPARE(ids(vod.recentMovies(5)), QStringList({"m503", "m501"}));
    }

    void savesAndDismissesProgress() {
        Run run = panelRun();
        VodState vod(run.state.get());
        QTRY_VERIFY_WITH_TIMEOUT(vod.progress() != nullptr, patience);
        QSignalSpy changed(&vod, &VodState::changed);
        loaded(vod);
        // The signals of the library load would spoil the exact counts below, so they are dropped
        // once loading is over.
        changed.clear();
        // With false the entry is stored and readable at once but changed() stays silent. The
        // default, used for m503 below, emits it once.
        wait(vod.saveProgress(entry("m501", 1200, 5000), false));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(vod.progressOf("m501")->position, std::chrono::seconds(1200));
        wait(vod.saveProgress(entry("m503", 300, 6000)));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(vod.continueWatching().size(), 2);
        wait(vod.dismissProgress(*vod.progressOf("m503")));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(vod.continueWatching().size(), 1);
        wait(vod.dismissAllProgress());
        QVERIFY(vod.continueWatching().isEmpty());
        QVERIFY(vod.progressOf("m501")); // kept, only hidden from the row
        const QString key = QStringLiteral("pl.%1.progress").arg(run.id());
        QVERIFY(run.store()->text(key)->contains("\"x\":1"));
    }

    void asksForDetailsOncePerItem() {
        Run run = panelRun();
        VodState vod(run.state.get());
        loaded(vod);
        const auto movie = vod.movies()->byId("m501");
        panel_.setAction(
            QStringLiteral("get_vod_info"),
            TestPanel::Reply{200, R"({"info":{"plot":"Konu"},"movie_data":{}})", "application/json", 300});
        // Counted on both sides: the panel's count proves what went over the network,
        // detailRequests() what the VodState started.
        const int before = panel_.countAction("get_vod_info");
        // Two screens wait for the same movie while its request runs: one request.
        auto first = vod.movieInfo(movie);
        auto second = vod.movieInfo(movie);
        const MovieInfo a = wait(first), b = wait(second);
        QCOMPARE(a.plot, std::optional<QString>("Konu"));
        QCOMPARE(b.plot, a.plot);
        QCOMPARE(wait(vod.movieInfo(movie)).plot, a.plot); // remembered
        QCOMPARE(panel_.countAction("get_vod_info"), before + 1);
        QCOMPARE(vod.detailRequests(), 1);
    }

    void forgetsFailedDetails() {
        Run run = panelRun();
        VodState vod(run.state.get());
        loaded(vod);
        const auto movie = vod.movies()->byId("m502");
        const auto series = vod.series()->byId("s901");
        panel_.setAction(QStringLiteral("get_vod_info"), TestPanel::Reply{500, "no"});
        panel_.setAction(QStringLiteral("get_series_info"), TestPanel::Reply{500, "no"});
        // A movie: the empty record, and the next call asks again.
        auto one = vod.movieInfo(movie);
        auto two = vod.movieInfo(movie);
        // A failed movie request does not throw: both waiting callers get a record without plot,
        // duration or image. Series differ, see below.
        const MovieInfo failed = wait(one);
        QVERIFY(!failed.plot && !failed.duration && !failed.image);
        QVERIFY(!wait(two).plot);
        QCOMPARE(vod.detailRequests(), 1);
        panel_.loadDefaults();
        QCOMPARE(wait(vod.movieInfo(movie)).plot, std::optional<QString>("Konu"));
        // The count goes 1 for the shared failure, 2 for the retry, 3 for the shared series
        // failure and 4 for the series retry. A remembered failure would leave it standing still.
        QCOMPARE(vod.detailRequests(), 2);
        // A series: the failure reaches every caller, then it is forgotten too.
        panel_.setAction(QStringLiteral("get_series_info"), TestPanel::Reply{500, "no"});
        auto s1 = vod.seriesInfo(series);
        auto s2 = vod.seriesInfo(series);
        QVERIFY_THROWS_EXCEPTION(std::exception, wait(s1));
        QVERIFY_THROWS_EXCEPTION(std::exception, wait(s2));
        QCOMPARE(vod.detailRequests(), 3);
        panel_.loadDefaults();
        const SeriesInfo info = wait(vod.seriesInfo(series));
        QCOMPARE(info.seasons(), QList<int>({1, 2}));
        QCOMPARE(vod.detailRequests(), 4);
    }
};

// Runs on a QCoreApplication without a window system; its event loop is enough for the network and
// the waits.
QTEST_GUILESS_MAIN(tst_VodState)
#include "tst_vodstate.moc"
