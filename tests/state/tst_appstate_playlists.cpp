// SPDX-License-Identifier: GPL-3.0-or-later
// AppState's playlist management, connection test, remote pick-up and the personal settings that
// follow the selected playlist, against the real backend and a loopback M3U host / panel.
#include "stateharness.h"

#include "errors.h"
#include "playlistlistmodel.h"
#include "useragent.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using namespace velmor;
using namespace velmor::test;
using namespace velmor::testing;

namespace {

// The host is shared and its request log runs on across tests, so the result means something only
// against a count taken earlier in the same test.
int served(const TestPanel& panel, const QString& path) {
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise; paths must be equal in full.
    for (const auto& r : panel.requests())
        n += r.path == path;
    return n;
}

// A panel's account answer with this expiry (seconds since the epoch).
QByteArray account(qint64 expiry) {
    // The expiry is sent as a JSON string, not a number: account(1600000000) contains
    // "exp_date":"1600000000". The status says Active whatever the expiry, so a verdict of
    // "expired" can come from the date alone.
    return "{\"user_info\":{\"auth\":1,\"status\":\"Active\",\"exp_date\":\"" + QByteArray::number(expiry) +
           "\"}}";
}

} // namespace

// One backend process and one list host serve all tests, while each test makes its own Device, so
// local stores start empty. A second boot() on the same Device plays a restart. The wait() helper
// turns the event loop until an operation ends, so most checks can follow a call directly; where
// AppState works on by itself, the tests poll with QTRY instead.
class tst_AppStatePlaylists : public QObject {
    Q_OBJECT

    BackendProcess backend_;
    TestPanel host_;

    QString url(const QString& path) const { return host_.baseUrl() + path; }
    // For a device that has already booted against the backend and stored its token. Without one
    // the optional is empty, and dereferencing it is undefined behaviour.
    QString token(const Device& device) const { return *device.stored(QStringLiteral("api_token")); }
    // Read from the device's secure store and not from AppState, so comparing it with playlists()
    // shows what has really been written. A device that never stored a list counts as having an
    // empty one.
    QList<PlaylistSource> cached(const Device& device) const {
        return SecureStore::decodePlaylists(device.stored(QStringLiteral("playlists")).value_or("[]"));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(backend_.start(), qPrintable(backend_.startError()));
        QVERIFY(host_.listen());
        host_.setPath("/one.m3u", {200, m3uOf({"Bir A|Ulusal", "Bir B|Spor"}), "audio/x-mpegurl"});
        host_.setPath("/two.m3u", {200, m3uOf({"İki A|Haber"}), "audio/x-mpegurl"});
        host_.setPath("/forbidden.m3u", {403, "no", "text/plain"});
        host_.setPath("/broken.m3u", {500, "down", "text/plain"});
        host_.setPath("/silent.m3u", {200, "", "text/plain", 0, TestPanel::Mode::silent});
        // The Location values are bare paths, so a client resolves them against this host and both
        // hops of a redirect appear in its request log.
        TestPanel::Reply moved{302, "", "text/plain"};
        moved.headers = "Location: /forbidden.m3u\r\n";
        host_.setPath("/moved-forbidden.m3u", moved);
        moved.headers = "Location: /one.m3u\r\n";
        host_.setPath("/moved-one.m3u", moved);
        host_.setPath("/endless.m3u",
                      {200, "#EXTINF:-1,x\n", "audio/x-mpegurl", 0, TestPanel::Mode::endless});
    }

    void addingTheFirstPlaylistLeavesTheFirstRun() {
        Device device;
        auto state = device.boot(backend_.baseUrl());
        QCOMPARE(state->phase(), Phase::needsPlaylist);
        QSignalSpy phases(state.get(), &AppState::phaseChanged);
        wait(state->addPlaylist(m3uFields("Bir", url("/one.m3u"))));
        QCOMPARE(state->phase(), Phase::ready);
        // One signal for the whole addition: the phase goes straight from the first run to ready,
        // with no step between that would make the screens flicker.
        QCOMPARE(phases.count(), 1);
        QCOMPARE(state->playlists().size(), 1);
        QCOMPARE(state->active()->name, QStringLiteral("Bir"));
        QCOMPARE(channelNames(*state), QStringList({"Bir A", "Bir B"}));
        QCOMPARE(state->visibleChannelCount(), 2);
        // Catalog downloads carry no user agent of ours (only the connection test does).
        QCOMPARE(host_.requests().last().path, QStringLiteral("/one.m3u"));
        QVERIFY(host_.requests().last().header("User-Agent") != userAgent());
        QCOMPARE(cached(device), state->playlists());
        // The selection is stored as the playlist's id in decimal text, which is what the next
        // start reads.
        QCOMPARE(device.stored(QStringLiteral("active_playlist")), QString::number(state->active()->id));
    }

    void refusedAdditionChangesNothing() {
        Device device;
        auto state = device.boot(backend_.baseUrl());
        wait(state->addPlaylist(m3uFields("Bir", url("/one.m3u"))));
        // A copy taken before the attempt; the list in memory and the one on disk are both held
        // against it.
        const auto before = state->playlists();
        // Both the empty name and the ftp address are unacceptable. failureOf() hands the failure
        // over as a value, so the test can look at its type and at the text the user would get.
        const auto failure = failureOf(state->addPlaylist(m3uFields("", "ftp://nowhere")));
        QVERIFY(isA<ApiException>(failure));
        QVERIFY(!friendlyError(failure, "x").isEmpty());
        QCOMPARE(state->playlists(), before);
        QCOMPARE(cached(device), before);
        QCOMPARE(state->active()->name, QStringLiteral("Bir"));
    }

    void updatingAPlaylist() {
        Device device;
        auto state = device.boot(backend_.baseUrl());
        wait(state->addPlaylist(m3uFields("Bir", url("/one.m3u"))));
        wait(state->addPlaylist(m3uFields("İki", url("/two.m3u"))));
        const PlaylistSource first = state->playlists()[0];
        const PlaylistSource second = state->playlists()[1];
        // Adding a playlist also selects it, so the one added last is active, and the first can
        // play the part of a playlist that is not selected.
        QCOMPARE(state->active()->id, second.id);

        // Not the selected one: the list and the cache change, the catalog does not reload.
        const int loads = served(host_, "/two.m3u");
        wait(state->updatePlaylist(first, m3uFields("Bir (yeni)", url("/one.m3u"))));
        QCOMPARE(state->playlists()[0].name, QStringLiteral("Bir (yeni)"));
        // An update keeps the id and the place in the list. The selection and the personal lists
        // are tied to the id, so a new one would cut them off.
        QCOMPARE(state->playlists()[0].id, first.id);
        QCOMPARE(cached(device)[0].name, QStringLiteral("Bir (yeni)"));
        // An equal count proves that no download took place; equal channel names alone could also
        // come from a reload.
        QCOMPARE(served(host_, "/two.m3u"), loads);
        QCOMPARE(channelNames(*state), QStringList({"İki A"}));

        // The selected one: reloaded with the new address.
        wait(state->updatePlaylist(second, m3uFields("İki", url("/one.m3u"))));
        QCOMPARE(state->active()->url, url("/one.m3u"));
        // The second playlist now shows the channels of /one.m3u, so the catalog was fetched from
        // the new address and not kept from the old one.
        QCOMPARE(channelNames(*state), QStringList({"Bir A", "Bir B"}));
        QCOMPARE(state->playlists().size(), 2);
    }

    void deletingPlaylists() {
        Device device;
        auto state = device.boot(backend_.baseUrl());
        wait(state->addPlaylist(m3uFields("Bir", url("/one.m3u"))));
        PlaylistListModel model(state.get());
        // Follows the model through the additions and deletions below and fails the test if its
        // row signals and its contents ever disagree.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.count(), 1);
        wait(state->addPlaylist(m3uFields("İki", url("/two.m3u"))));
        QCOMPARE(state->active()->name, QStringLiteral("İki"));
        QCOMPARE(model.count(), 2);
        // Rows follow the order of addition, so the new, selected playlist is row 1.
        QVERIFY(model.data(model.index(1), PlaylistListModel::ActiveRole).toBool());
        QVERIFY(!model.data(model.index(0), PlaylistListModel::ActiveRole).toBool());

        // The selected one of two: the other takes over and loads.
        wait(state->deletePlaylist(*state->active()));
        QCOMPARE(state->phase(), Phase::ready);
        QCOMPARE(state->playlists().size(), 1);
        QCOMPARE(state->active()->name, QStringLiteral("Bir"));
        QCOMPARE(channelNames(*state), QStringList({"Bir A", "Bir B"}));
        QCOMPARE(cached(device).size(), 1);
        QCOMPARE(model.count(), 1);
        QCOMPARE(model.data(model.index(0), PlaylistListModel::NameRole).toString(), QStringLiteral("Bir"));
        // The surviving row was there before with this role false. The deletion has to change its
        // data as well as remove the other row.
        QVERIFY(model.data(model.index(0), PlaylistListModel::ActiveRole).toBool());

        // The only one: back to the first run, nothing selected, no channels.
        QSignalSpy catalogs(state.get(), &AppState::catalogChanged);
        wait(state->deletePlaylist(*state->active()));
        QCOMPARE(state->phase(), Phase::needsPlaylist);
        QVERIFY(state->playlists().isEmpty());
        QVERIFY(!state->active());
        QVERIFY(state->catalog().items.isEmpty());
        QCOMPARE(state->visibleChannelCount(), 0);
        // Emptying the catalog is announced once, so the screens are not left showing channels of
        // a playlist that is gone.
        QCOMPARE(catalogs.count(), 1);
        QVERIFY(cached(device).isEmpty());
        QCOMPARE(model.count(), 0);

        // A playlist the backend does not hold: the failure reaches the caller.
        QVERIFY(isA<ApiException>(failureOf(state->deletePlaylist(PlaylistSource{987654, "x"}))));
    }

    void deletingTheSelectedOneDuringItsLoad() {
        TestPanel slow;
        QVERIFY(slow.listen());
        // The answer is held back, which leaves time to delete the playlist while its list is
        // still on the way.
        slow.setPath("/slow.m3u", {200, m3uOf({"Geç"}), "audio/x-mpegurl", 600});
        Device device;
        auto state = device.boot(backend_.baseUrl());
        wait(state->addPlaylist(m3uFields("Geç", slow.baseUrl() + "/slow.m3u")));
        QCOMPARE(channelNames(*state), QStringList({"Geç"}));
        // Kept and not waited for: the load must still be running when the deletion starts.
        // loading() is already true when the call returns, before the event loop has turned.
        auto loading = state->loadCatalog(true);
        QVERIFY(state->loading());
        wait(state->deletePlaylist(*state->active()));
        QCOMPARE(state->phase(), Phase::needsPlaylist);
        // Loading ends with the deletion, not with the late answer, so no busy sign stays up for a
        // playlist that no longer exists.
        QVERIFY(!state->loading());
        // The overtaken load must still finish, or whoever waits for it would hang. Only after
        // this is it certain that its late result had its chance to show.
        wait(loading);
        // The answer for the deleted playlist came too late to show.
        QVERIFY(state->catalog().items.isEmpty());
        QVERIFY(!state->loading());
        QVERIFY(!state->active());
    }

    // A list large enough to be indexed on a worker, overtaken by the selection of another one
    // while it loads: the slow answer of the newer load is what stays, the older result never shows.
    void aSupersededLargeLoadNeverShows() {
        QStringList big;
        // The remainder spreads 3000 channels over Grup 0 to Grup 29, a hundred in each, which is
        // where the 30 categories below come from.
        for (int i = 0; i < 3000; ++i)
            big.append(QStringLiteral("Kanal %1|Grup %2").arg(i).arg(i % 30));
        host_.setPath("/big.m3u", {200, m3uOf(big), "audio/x-mpegurl"});
        host_.setPath("/late.m3u", {200, m3uOf({"Geç"}), "audio/x-mpegurl", 1000});
        Device device;
        auto state = device.boot(backend_.baseUrl());
        wait(state->addPlaylist(m3uFields("Geç", url("/late.m3u"))));
        // Copied while it is the active one; adding the big list next moves the selection away
        // from it.
        const PlaylistSource late = *state->active();
        wait(state->addPlaylist(m3uFields("Büyük", url("/big.m3u"))));
        QCOMPARE(state->catalog().items.size(), 3000);
        QCOMPARE(state->visibleCategories().size(), 30);

        // What the screens find at each turn of the event loop.
        QList<qsizetype> shown;
        // Samples the catalog while the two loads run. A wrong catalog that appeared for a moment
        // and was then replaced would escape the checks made at the end.
        QTimer look;
        connect(&look, &QTimer::timeout, state.get(), [&] { shown.append(state->catalog().items.size()); });
        look.start(5);
        // Both operations are started before either is waited for, so the selection overtakes a
        // load of the big list that is under way.
        auto overtaken = state->loadCatalog(true);
        auto selecting = state->selectPlaylist(late);
        wait(selecting);
        // The older load is waited for last and with the timer still running, so a result it put
        // up late would be sampled too.
        wait(overtaken);
        QCOMPARE(channelNames(*state), QStringList({"Geç"}));
        look.stop();
        // Without a single sample the next check would pass while proving nothing.
        QVERIFY(!shown.isEmpty());
        // The big list was on show before the reload began, so this also demands that its 3000
        // channels are gone by the first tick.
        QVERIFY(!shown.contains(3000));
        // "Geç" names no group, so m3uOf() puts it into the default one: a single category where
        // there were 30.
        QCOMPARE(state->visibleCategories().size(), 1);
        QVERIFY(!state->loading());
    }

    // The choice is what the next start opens: a write that fails is tried again, then the user
    // hears of it; a write that works says nothing.
    void aSelectionThatCannotBeSavedIsTold() {
        Device device;
        auto state = device.boot(backend_.baseUrl());
        wait(state->addPlaylist(m3uFields("Bir", url("/one.m3u"))));
        wait(state->addPlaylist(m3uFields("İki", url("/two.m3u"))));
        const PlaylistSource first = state->playlists()[0];
        const PlaylistSource second = state->playlists()[1];
        QSignalSpy warnings(state.get(), &AppState::warning);
        wait(state->selectPlaylist(first));
        // The plain case first: a selection that could be saved must not warn, otherwise the
        // warning counted below would mean little.
        QCOMPARE(warnings.count(), 0);
        QCOMPARE(device.stored(QStringLiteral("active_playlist")), std::optional<QString>(QString::number(first.id)));

        // The data folder's place taken by a file: every write of the store fails.
        const QString folder = device.path();
        // With a plain file where the folder was, no path below it can be opened. Taking away
        // write permission would not do the same, since a privileged user is not bound by it.
        QVERIFY(QDir().rename(folder, folder + QStringLiteral(".away")));
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        wait(state->selectPlaylist(second));
        QCOMPARE(state->active()->id, second.id); // the selection itself holds for this run
        // The write is tried more than once, but the user is told once, after the last attempt.
        QCOMPARE(warnings.count(), 1);
        QCOMPARE(warnings[0][0].toString(), AppState::selectionNotSavedMessage);
        // The folder goes back to its place, so that the temporary directory finds it there when
        // it cleans up.
        QVERIFY(QFile::remove(folder));
        QVERIFY(QDir().rename(folder + QStringLiteral(".away"), folder));
    }

    // A list file: added, never sent to the backend nor into its cached list, kept beside the
    // backend's playlists across starts, read again at each load; moved away it says so, and
    // "Tekrar dene" reads it once it is back.
    void listFileStaysOnThisDevice() {
        QTemporaryDir dir;
        const QString list = dir.filePath(QStringLiteral("yerel.m3u"));
        QFile f(list);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(m3uOf({"Yerel A|Haber", "Yerel B|Spor"}));
        f.close();
        Device device;
        auto state = device.boot(backend_.baseUrl());
        // A playlist the backend does hold comes first, so the checks below can tell "one of two
        // was sent" from "nothing was sent".
        wait(state->addPlaylist(m3uFields("Uzak", url("/one.m3u"))));
        PlaylistFields fields;
        fields.name = QStringLiteral("Yerel");
        fields.type = SourceType::file;
        fields.url = list;
        wait(state->addPlaylist(fields));
        QCOMPARE(state->playlists().size(), 2);
        const PlaylistSource local = state->playlists()[1];
        QCOMPARE(local.type, SourceType::file);
        // A negative id marks a playlist made on the device, one for which the backend gave out no
        // number.
        QVERIFY(local.id < 0);
        QCOMPARE(state->active()->id, local.id);
        QCOMPARE(channelNames(*state), QStringList({"Yerel A", "Yerel B"}));
        // Asked with the device's own token but past AppState, so this is the backend's view and
        // not the app's.
        const QList<PlaylistSource> remote = wait(apiAs(backend_.baseUrl(), token(device))->playlists());
        QCOMPARE(remote.size(), 1);
        QCOMPARE(cached(device).size(), 1);
        // Searches the stored text as a whole, so the file's path would be noticed in whatever
        // field it had ended up.
        QVERIFY(!device.stored(QStringLiteral("playlists"))->contains(list));

        // The next start, offline: both, the file selected and read again.
        f.open(QIODevice::Append);
        // Written between two starts: the third channel can be seen only if the file is read
        // again, not taken from something kept earlier. It has no group, which a list may leave
        // out.
        f.write("#EXTINF:-1,Yerel C\nhttp://h/c.ts\n");
        f.close();
        // The right side runs first, so the new AppState boots before the assignment lets go of
        // the old one; for that time both exist on the same files. Nothing listens on this port,
        // so the backend cannot be reached.
        state = device.boot(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
        QVERIFY(state->offline());
        QCOMPARE(state->playlists().size(), 2);
        QCOMPARE(state->active()->id, local.id);
        QCOMPARE(channelNames(*state), QStringList({"Yerel A", "Yerel B", "Yerel C"}));

        QVERIFY(QFile::rename(list, list + QStringLiteral(".away")));
        wait(state->loadCatalog(true));
        QCOMPARE(state->catalogErrorText(), CatalogLoader::fileMissingMessage(list));
        // When the file is missing the channels go as well; the screen must not offer the last
        // good list beside the error.
        QVERIFY(state->catalog().items.isEmpty());
        QVERIFY(QFile::rename(list + QStringLiteral(".away"), list));
        state->reloadCatalog(); // "Tekrar dene"
        // reloadCatalog() is not waited for here, so the end of the load is polled. Both
        // conditions are needed: before the load starts loading() can be false too, but then the
        // catalog is still empty.
        QTRY_VERIFY(!state->loading() && state->catalog().items.size() == 3);
        QVERIFY(!state->catalogError());

        // Another file for it, then gone from the list.
        const QString other = dir.filePath(QStringLiteral("diger.m3u"));
        QFile o(other);
        QVERIFY(o.open(QIODevice::WriteOnly));
        o.write(m3uOf({"Diğer A"}));
        o.close();
        fields.url = other;
        wait(state->updatePlaylist(*state->active(), fields));
        // Changing the path of a local list works as for a remote one: the entry stays selected
        // and its catalog is read anew.
        QCOMPARE(state->active()->url, other);
        QCOMPARE(channelNames(*state), QStringList({"Diğer A"}));
        wait(state->deletePlaylist(*state->active()));
        QCOMPARE(state->playlists().size(), 1);
        // With the backend reachable again, only its own playlist may return; a deleted local list
        // must not come back from the device's store.
        state = device.boot(backend_.baseUrl());
        QCOMPARE(state->playlists().size(), 1);
        QCOMPARE(state->playlists()[0].type, SourceType::m3u);
    }

    // "timed" says whether a latency is expected: any HTTP answer has one, even a 403, while
    // silence and a refused connection have none. url() can be used here because initTestCase()
    // has run and the host already listens.
    void connectionTest_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("timed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("requests"); // seen by the host, redirects included
        QTest::newRow("200") << url("/one.m3u") << true << true << QString() << 1;
        // The verdict has to come from the start of the answer; a test that wanted the whole body
        // would run into its time limit.
        QTest::newRow("endless body") << url("/endless.m3u") << true << true << QString() << 1;
        QTest::newRow("403") << url("/forbidden.m3u") << false << true
                             << "Sağlayıcı erişime izin vermiyor (403)" << 1;
        QTest::newRow("404") << url("/nothing.m3u") << false << true << "Sağlayıcı hata verdi (404)" << 1;
        QTest::newRow("500") << url("/broken.m3u") << false << true << "Sağlayıcı hata verdi (500)" << 1;
        // The 1 in the message is the time limit of one second set in connectionTest().
        QTest::newRow("silent") << url("/silent.m3u") << false << false
                                << "Sağlayıcı 1 saniyede yanıt vermedi" << 1;
        // The zero is for completeness: this address is not on the shared host, so the request
        // count is not compared for this row.
        QTest::newRow("unreachable")
            << QStringLiteral("http://127.0.0.1:%1/x.m3u").arg(closedPort()) << false << false
            << "Sunucuya ulaşılamıyor. İnternet bağlantını ve liste adresini kontrol et." << 0;
        // The load follows redirects: so does the test, and it reports where they end.
        QTest::newRow("302 to 403") << url("/moved-forbidden.m3u") << false << true
                                    << "Sağlayıcı erişime izin vermiyor (403)" << 2;
        // Two requests, /moved-one.m3u and then /one.m3u, and the result is that of the second.
        QTest::newRow("302 to 200") << url("/moved-one.m3u") << true << true << QString() << 2;
    }
    void connectionTest() {
        QFETCH(QString, address);
        QFETCH(bool, ok);
        QFETCH(bool, timed);
        QFETCH(QString, message);
        QFETCH(int, requests);
        Device device;
        AppStateOptions options;
        options.connectionTestTimeout = std::chrono::seconds(1);
        options.catalogLimits.m3u = std::chrono::seconds(1); // the start's own load of the address
        auto state = device.boot(backend_.baseUrl(), options);
        const ConnectionResult none = wait(state->testConnection());
        // Having no playlist is an ordinary result with its own message, neither a failed
        // operation nor a latency of zero.
        QCOMPARE(none, (ConnectionResult{false, std::nullopt, QStringLiteral("Seçili playlist yok")}));

        auto api = apiAs(backend_.baseUrl(), token(device));
        // Added through the backend and not through AppState, so the running state never loads the
        // address; the boot that follows finds the playlist and selects it.
        const PlaylistSource source = wait(api->addPlaylist(m3uFields("Deneme", address)));
        state = device.boot(backend_.baseUrl(), options);
        QCOMPARE(state->active()->id, source.id);
        // Counted after the boot, whose own load has already asked for the address, so only
        // requests of the connection test are added from here on.
        const qsizetype seen = host_.requests().size();
        QElapsedTimer clock;
        clock.start();
        const ConnectionResult r = wait(state->testConnection());
        QCOMPARE(r.ok, ok);
        // A missing message is folded into an empty string, which is how the table writes "no
        // message".
        QCOMPARE(r.message.value_or(QString()), message);
        QCOMPARE(r.latencyMs.has_value(), timed);
        // The clock was started before the call and is read after it, so a true latency lies
        // between zero and its reading. That gives an upper bound without assuming how fast the
        // machine is.
        if (timed) QVERIFY(*r.latencyMs >= 0 && *r.latencyMs <= clock.elapsed());
        if (address.startsWith(host_.baseUrl())) {
            QCOMPARE(host_.requests().size(), seen + requests);
            // Here the app's own user agent is expected, the reverse of the catalog download
            // checked in addingTheFirstPlaylistLeavesTheFirstRun().
            QCOMPARE(host_.requests().last().header("User-Agent"), userAgent());
        }
    }

    void panelConnectionTest_data() {
        QTest::addColumn<qint64>("expiry");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("status");
        // One expiry lies far in the future, the other in the past, and the status is Active in
        // both. The expired row therefore fails on the date, even though the panel itself calls
        // the account active.
        QTest::newRow("active") << qint64(4102444800) << true << QString() << "Active";
        QTest::newRow("expired") << qint64(1600000000) << false << "Playlist hesabının süresi dolmuş"
                                 << "Active";
    }
    void panelConnectionTest() {
        QFETCH(qint64, expiry);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        QFETCH(QString, status);
        TestPanel panel;
        QVERIFY(panel.listen());
        Device device;
        auto state = device.boot(backend_.baseUrl());
        wait(state->addPlaylist(panelFields("Panel", panel.baseUrl(), "user", "pass")));
        // The account details may arrive after the addition has ended. They are waited for before
        // the panel's answer is changed, so that the first fetch cannot pick up the new one.
        QTRY_VERIFY(state->account().has_value());
        panel.setAction(QString(), account(expiry));
        const ConnectionResult r = wait(state->testConnection());
        QCOMPARE(r.ok, ok);
        QCOMPARE(r.message.value_or(QString()), message);
        // Expected for the expired account too: the panel did answer, and how fast it did is a
        // separate matter from what it said.
        QVERIFY(r.latencyMs.has_value());
        QCOMPARE(state->account()->status, status);
        // The account screen sees what the test found.
        QCOMPARE(state->listAccountExpired(), !ok);
        // The panel sent this value after the playlist was loaded, so finding it here shows that
        // the connection test refreshed the account.
        QCOMPARE(state->account()->expiresAt->toSecsSinceEpoch(), expiry);
    }

    void panelConnectionTestRefused() {
        TestPanel panel;
        QVERIFY(panel.listen());
        Device device;
        auto state = device.boot(backend_.baseUrl());
        // The addition itself succeeds even though the panel refuses the login; the refusal shows
        // up as the catalog's error.
        wait(state->addPlaylist(panelFields("Panel", panel.baseUrl(), "user", "yanlış")));
        QVERIFY(state->catalogError());
        // The panel's refusal in the provider's words, as the failed load showed it.
        const ConnectionResult r = wait(state->testConnection());
        QVERIFY(!r.ok);
        // Unlike an expired account, a refused login reports no latency.
        QVERIFY(!r.latencyMs);
        // The same text in both places, so the user does not read two explanations for one cause.
        QCOMPARE(r.message, state->catalogError());
    }

    void remotePlaylistIsPickedUpInTheFirstRun() {
        Device device;
        auto state = device.boot(backend_.baseUrl());
        QCOMPARE(state->phase(), Phase::needsPlaylist);
        // Nothing there yet: the first run stays.
        wait(state->checkRemotePlaylists());
        QCOMPARE(state->phase(), Phase::needsPlaylist);

        // A second client with the same token stands for another screen on which the user adds a
        // playlist; AppState learns of it only by asking.
        auto api = apiAs(backend_.baseUrl(), token(device));
        wait(api->addPlaylist(m3uFields("Telefondan", url("/two.m3u"))));
        wait(state->checkRemotePlaylists());
        QCOMPARE(state->phase(), Phase::ready);
        QCOMPARE(state->active()->name, QStringLiteral("Telefondan"));
        QCOMPARE(channelNames(*state), QStringList({"İki A"}));
        QCOMPARE(cached(device).size(), 1);

        // Outside the first run it asks nothing.
        const int before = int(backend_.log().count("GET /api/v1/playlists"));
        // There is now something to find, so a list that stays at one entry means that it was not
        // picked up, not that nothing was there.
        wait(api->addPlaylist(m3uFields("Sonra", url("/one.m3u"))));
        wait(state->checkRemotePlaylists());
        QCOMPARE(state->playlists().size(), 1);
        // Gives a request that was sent after all the time to reach the backend's log. The log
        // tells "did not ask" from "asked and ignored the answer".
        QTest::qWait(100);
        QCOMPARE(int(backend_.log().count("GET /api/v1/playlists")), before);
    }

    void personalListsFollowTheSelectedPlaylist() {
        Device device;
        auto state = device.boot(backend_.baseUrl());
        wait(state->addPlaylist(m3uFields("Bir", url("/one.m3u"))));
        const PlaylistSource one = *state->active();
        // A shared pointer of its own, so the channel stays valid after other catalogs have
        // replaced the one it came from.
        const auto firstChannel = state->catalog().items[0];
        QVERIFY(state->toggleFavorite(*firstChannel));
        const auto sport = state->visibleCategories().last();
        QCOMPARE(sport->name(), QStringLiteral("Spor"));
        state->setCategoryHidden(*sport, true);
        // Of the two channels "Bir B" is in the hidden category, which leaves "Bir A".
        QCOMPARE(state->visibleChannelCount(), 1);

        wait(state->addPlaylist(m3uFields("İki", url("/two.m3u"))));
        QVERIFY(state->favorites().isEmpty());
        QVERIFY(state->hiddenCategoryIds().isEmpty());
        // This 1 is the whole of /two.m3u, not a leftover of the hiding done in the first
        // playlist.
        QCOMPARE(state->visibleChannelCount(), 1);

        // An unknown id is answered with false, and the check after the next call shows that a
        // known one takes effect.
        QVERIFY(!state->selectPlaylistById(987654));
        QVERIFY(state->selectPlaylistById(one.id));
        QCOMPARE(state->active()->id, one.id);
        // The selection changes at once but its catalog follows later. The channel count is part
        // of the condition because "not loading" alone does not say that the list has arrived.
        QTRY_VERIFY(!state->loading() && !state->catalog().items.isEmpty());
        QCOMPARE(state->favorites(), QStringList({firstChannel->id()}));
        QCOMPARE(state->hiddenCategoryIds(), QStringList({sport->id()}));
        QCOMPARE(state->visibleChannelCount(), 1);
        // "Bir A" is in a category that is not hidden, so the favorite can be resolved to a
        // channel and not just listed by id.
        QCOMPARE(state->favoriteChannels().size(), 1);

        // The channel being played is kept for the next start.
        state->rememberChannel(*firstChannel);
        QCOMPARE(state->lastChannelId(), std::optional<QString>(firstChannel->id()));
        QCOMPARE(state->recentChannelIds(), QStringList({firstChannel->id()}));
        // Memory is up to date immediately, the secure store a little later. The restart below
        // reads the stored value, so it has to be there first.
        QTRY_COMPARE(device.stored(QStringLiteral("last_channel")),
                     std::optional<QString>(firstChannel->id()));

        // And after a restart of the application.
        state = device.boot(backend_.baseUrl());
        QCOMPARE(state->active()->id, one.id);
        QCOMPARE(state->lastChannelId(), std::optional<QString>(firstChannel->id()));
        QCOMPARE(state->recentChannelIds(), QStringList({firstChannel->id()}));
        QCOMPARE(state->favorites(), QStringList({firstChannel->id()}));
        QCOMPARE(state->hiddenCategoryIds(), QStringList({sport->id()}));
    }

    void adultSwitchAndPinSurviveARestart() {
        TestPanel adultHost;
        QVERIFY(adultHost.listen());
        // Nothing but the group's name marks the second channel as adult content. It is left out
        // of the count until the switch is on: 1 channel, then 2.
        adultHost.setPath("/mixed.m3u",
                          {200, m3uOf({"Haber|Ulusal", "Gece|XXX Yetişkin"}), "audio/x-mpegurl"});
        Device device;
        auto state = device.boot(backend_.baseUrl());
        QVERIFY(!state->hasPin());
        wait(state->addPlaylist(m3uFields("Karışık", adultHost.baseUrl() + "/mixed.m3u")));
        QVERIFY(!state->showAdult());
        QCOMPARE(state->visibleChannelCount(), 1);
        // The spies are attached after the playlist has loaded, so the counts of one below belong
        // to the PIN and the switch alone.
        QSignalSpy adult(state.get(), &AppState::showAdultChanged);
        QSignalSpy counts(state.get(), &AppState::visibleChannelCountChanged);
        QSignalSpy pins(state.get(), &AppState::hasPinChanged);
        wait(state->setPin(QStringLiteral("4321")));
        state->setShowAdult(true);
        QCOMPARE(state->visibleChannelCount(), 2);
        QCOMPARE(adult.count(), 1);
        QCOMPARE(counts.count(), 1);
        QCOMPARE(pins.count(), 1);

        state = device.boot(backend_.baseUrl());
        QVERIFY(state->showAdult());
        QVERIFY(state->hasPin());
        QVERIFY(state->checkPin(QStringLiteral("4321")));
        // A wrong PIN is tried as well, since hasPin() and a check that accepted anything would
        // pass the two lines above.
        QVERIFY(!state->checkPin(QStringLiteral("1234")));
        QCOMPARE(state->visibleChannelCount(), 2);
        // The switch is global: another playlist shows adult categories as well.
        wait(state->addPlaylist(m3uFields("İki", url("/two.m3u"))));
        QVERIFY(state->showAdult());
    }

    void selectionFollowsTheCatalog() {
        Device device;
        auto state = device.boot(backend_.baseUrl());
        wait(state->addPlaylist(m3uFields("Bir", url("/one.m3u"))));
        const auto category = state->visibleCategories().first();
        QSignalSpy selections(state.get(), &AppState::categoryIdChanged);
        // The first category holds only "Bir A", so the visible channels drop from two to one.
        state->selectCategory(category->id());
        QCOMPARE(state->categoryId(), category->id());
        QCOMPARE(selections.count(), 1);
        QCOMPARE(state->visibleChannels().size(), 1);
        // A successful load returns to all channels.
        wait(state->loadCatalog(true));
        QCOMPARE(state->categoryId(), QStringLiteral("__all"));
        // One signal for choosing the category and one for the return to "__all"; the reload adds
        // no further ones.
        QCOMPARE(selections.count(), 2);
    }
};

// These tests need an event loop for sockets, timers and the backend process but no windows, so
// they run without a display.
QTEST_GUILESS_MAIN(tst_AppStatePlaylists)
#include "tst_appstate_playlists.moc"
