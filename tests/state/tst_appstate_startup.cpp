// SPDX-License-Identifier: GPL-3.0-or-later
// AppState's start-up, phases, background synchronisation and catalog loads, against the real
// backend and a loopback M3U host / panel.
#include "stateharness.h"

#include "appconfig.h"
#include "errors.h"

#include <QSignalSpy>
#include <QtTest>

using namespace velmor;
using namespace velmor::test;
using namespace velmor::testing;

class tst_AppStateStartup : public QObject {
    Q_OBJECT

    BackendProcess backend_;
    TestPanel panel_;

    QString m3u(const QString& path) const { return panel_.baseUrl() + path; }
    // Counts over the whole run and over all devices, so only the difference between two calls
    // says anything, and only while no other device is syncing.
    int statusCalls() { return int(backend_.log().count("GET /api/v1/device/status")); }

    // A device that has registered and holds one M3U playlist.
    std::unique_ptr<AppState> deviceWithPlaylist(Device& device) {
        // The catalog is loaded when this returns, since adding waits for it. Callers can count
        // channels or requests at once.
        auto state = device.boot(backend_.baseUrl());
        // QCOMPARE leaves the function with a bare return on failure, which does not compile where
        // a value must be returned. Inside the lambda it does, at the price that a failure is
        // recorded while the helper carries on.
        [&] { QCOMPARE(state->phase(), Phase::needsPlaylist); }();
        wait(state->addPlaylist(m3uFields(QStringLiteral("Ev"), m3u(QStringLiteral("/live.m3u")))));
        return state;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(backend_.start(), qPrintable(backend_.startError()));
        QVERIFY(panel_.listen());
        // Three channels in two groups. The count of 3 in the tests below refers to this list.
        panel_.setPath(QStringLiteral("/live.m3u"),
                       {200, m3uOf({"Show TV|Ulusal", "Spor 1|Spor", "Haber|Ulusal"}), "audio/x-mpegurl"});
        // A valid answer with a header and no entries, which separates "downloaded but empty" from
        // "could not be downloaded".
        panel_.setPath(QStringLiteral("/empty.m3u"), {200, "#EXTM3U\n", "audio/x-mpegurl"});
    }

    void firstStartRegistersAndWaitsForAPlaylist() {
        Device device;
        // Started but not booted, so that the spies are in place before the first signal. boot()
        // on the Device would return only after the changes had passed.
        auto state = device.start(backend_.baseUrl());
        QSignalSpy phases(state.get(), &AppState::phaseChanged);
        QSignalSpy changes(state.get(), &AppState::changed);
        wait(state->boot());
        QCOMPARE(state->phase(), Phase::needsPlaylist);
        QCOMPARE(state->phaseName(), QStringLiteral("needsPlaylist"));
        QVERIFY(!state->offline());
        QVERIFY(!state->error());
        QVERIFY(state->deviceCode() && !state->deviceCode()->isEmpty());
        QVERIFY(state->deviceKey() && !state->deviceKey()->isEmpty());
        QCOMPARE(state->activationLink(),
                 backend_.baseUrl() + QStringLiteral("/aktivasyon?code=") + *state->deviceCode());
        QCOMPARE(phases.count(), 1); // booting is the initial phase; needsPlaylist is the one change
        // A lower bound on purpose: this general signal may be raised for more than the phase, and
        // the exact number is no promise.
        QVERIFY(changes.count() >= 2);
        QCOMPARE(device.stored(QStringLiteral("device_code")), state->deviceCode());
        QVERIFY(device.stored(QStringLiteral("api_token")));
        // The registration told the backend which system this is.
        QByteArray devices;
        // The admin command returns 0 on success and fills the byte array with its output. Finding
        // the code there shows that the backend holds the device and that the code was not made up
        // locally.
        QCOMPARE(backend_.admin({QStringLiteral("list-devices")}, &devices), 0);
        QVERIFY2(devices.contains(state->deviceCode()->toUtf8()), devices.constData());
    }

    void firstStartWithoutBackendRunsOfflineUntilItAnswers() {
        // Started once just to learn a usable port and stopped again, because the device needs an
        // address before anything answers there. The address is copied while the process runs.
        BackendProcess later;
        QVERIFY(later.start());
        const QString url = later.baseUrl();
        const QString port = QString::number(later.port());
        later.stop();

        Device device;
        auto state = device.boot(url);
        QCOMPARE(state->phase(), Phase::needsPlaylist);
        // Not reaching the backend is no error for a first start. The device gets no code, because
        // a code can only come from a registration.
        QVERIFY(state->offline());
        QVERIFY(!state->error());
        QVERIFY(!state->deviceCode());
        QVERIFY(state->playlists().isEmpty());

        // The backend comes up: the next quiet sync registers the device and goes online.
        QVERIFY(later.start({}, {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:") + port}));
        // The AppState keeps the address it was started with, so the restarted process must be
        // found at exactly the same one.
        QCOMPARE(later.baseUrl(), url);
        // Attached while still offline, so the one signal expected is the change back to online.
        QSignalSpy offline(state.get(), &AppState::offlineChanged);
        wait(state->quietSync());
        QVERIFY(!state->offline());
        QCOMPARE(offline.count(), 1);
        QVERIFY(state->deviceCode());
        QCOMPARE(state->phase(), Phase::needsPlaylist);
        QCOMPARE(device.stored(QStringLiteral("device_code")), state->deviceCode());
    }

    void offlineStartUsesTheCachedListAndComesBackOnline() {
        // A process of its own, because this test takes it down and up again. The port is noted so
        // that it can come back at the same address with its data.
        BackendProcess own;
        QVERIFY(own.start());
        const QString port = QString::number(own.port());
        Device device;
        QString code;
        {
            // The inner scope destroys this AppState before the backend stops, so it cannot notice
            // the outage and write anything that the offline start would then read.
            auto state = device.boot(own.baseUrl());
            wait(state->addPlaylist(m3uFields(QStringLiteral("Ev"), m3u(QStringLiteral("/live.m3u")))));
            code = *state->deviceCode();
            // A second playlist arrives on the backend from elsewhere after the cache was written.
            auto other = apiAs(own.baseUrl(), *device.stored(QStringLiteral("api_token")));
            // Goes past the AppState, so the cache still holds one playlist while the backend
            // holds two. The difference is what the later checks use to tell the two sources
            // apart.
            wait(other->addPlaylist(m3uFields(QStringLiteral("Yazlık"), m3u(QStringLiteral("/empty.m3u")))));
        }
        own.stop();

        // Only the backend is down. The M3U host still runs, so the cached playlist can load its
        // three channels and the phase is ready in spite of being offline.
        auto state = device.boot(own.baseUrl());
        QVERIFY(state->offline());
        QCOMPARE(state->phase(), Phase::ready);
        QCOMPARE(state->playlists().size(), 1);
        QCOMPARE(state->playlists()[0].name, QStringLiteral("Ev"));
        // The code comes from the device's store here, since nobody could be asked for it.
        QCOMPARE(state->deviceCode(), std::optional<QString>(code));
        QCOMPARE(channelNames(*state), QStringList({"Show TV", "Spor 1", "Haber"}));
        QVERIFY(!state->loading());

        // Still down: the quiet sync changes nothing.
        wait(state->quietSync());
        QVERIFY(state->offline());
        QCOMPARE(state->playlists().size(), 1);

        // The listen argument brings it back on the old port. It also has to keep its data over
        // the restart: the device's token is still accepted and both playlists are there.
        QVERIFY(own.start({}, {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:") + port}));
        wait(state->quietSync());
        QVERIFY(!state->offline());
        QCOMPARE(state->phase(), Phase::ready);
        QCOMPARE(state->playlists().size(), 2);
        QCOMPARE(state->playlists()[1].name, QStringLiteral("Yazlık"));
        // The selection and its catalog stay.
        QCOMPARE(state->active()->name, QStringLiteral("Ev"));
        QCOMPARE(state->catalog().items.size(), 3);
        // And the cache holds the backend's list for the next offline start.
        QCOMPARE(SecureStore::decodePlaylists(*device.stored(QStringLiteral("playlists"))).size(), 2);
    }

    // A damaged copy of the list at an offline start is not a first run: the start says the saved
    // lists could not be read and keeps the unreadable copy; the lists come back with the backend.
    void damagedCacheAtAnOfflineStart() {
        Device device;
        { auto state = deviceWithPlaylist(device); }
        const QString damagedList = QStringLiteral("[{\"id\":\"bozuk\"}");
        device.store(QStringLiteral("playlists"), damagedList);
        auto state = device.boot(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
        QVERIFY(state->offline());
        QCOMPARE(state->phase(), Phase::fatal);
        QCOMPARE(state->errorText(), AppState::cacheUnreadableMessage);
        QCOMPARE(device.stored(QStringLiteral("playlists_damaged")), std::optional<QString>(damagedList));

        // "Tekrar dene" once the backend answers: the playlist is back, and cached again.
        state = device.boot(backend_.baseUrl());
        QCOMPARE(state->phase(), Phase::ready);
        QCOMPARE(state->playlists().size(), 1);
        QCOMPARE(SecureStore::decodePlaylists(*device.stored(QStringLiteral("playlists"))).size(), 1);
    }

    // A store file that is not ours holds no identity that can be read: the start goes on as a new
    // installation, but the file is moved aside, never overwritten.
    void damagedStoreFileIsKeptAside() {
        Device device;
        { auto state = deviceWithPlaylist(device); }
        const QString file = device.path() + QStringLiteral("/secure.json");
        const QByteArray damaged = device.secureFile().left(40);
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(damaged);
        }
        auto state = device.boot(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
        QCOMPARE(state->phase(), Phase::needsPlaylist);
        QCOMPARE(readAll(file + QStringLiteral(".damaged")), damaged);
        state = device.boot(backend_.baseUrl());
        QCOMPARE(state->phase(), Phase::needsPlaylist);
        QCOMPARE(readAll(file + QStringLiteral(".damaged")), damaged);
        QVERIFY(device.secureFile() != damaged);
    }

    void refusedTokenLeadsToANewRegistration() {
        Device device;
        QString code;
        QString oldToken;
        {
            auto state = deviceWithPlaylist(device);
            code = *state->deviceCode();
            oldToken = *device.stored(QStringLiteral("api_token"));
        }
        // Another registration of the same installation revokes the stored token.
        VelmorApi elsewhere(backend_.baseUrl());
        // The hardware id ties both registrations to the same device. The backend issues a new
        // token for it, and the one in this device's store stops working.
        wait(elsewhere.registerDevice(*device.stored(QStringLiteral("hw_id")), QStringLiteral("test")));

        auto state = device.boot(backend_.baseUrl());
        QCOMPARE(state->phase(), Phase::ready);
        QVERIFY(!state->offline());
        // Same code and same playlist: registering again with the stored hardware id finds the old
        // device and does not create a second one.
        QCOMPARE(*state->deviceCode(), code);
        QCOMPARE(state->playlists().size(), 1);
        QCOMPARE(state->catalog().items.size(), 3);
        const auto newToken = device.stored(QStringLiteral("api_token"));
        // The replacement must also be stored. If it were only kept in memory, the next start
        // would be refused again.
        QVERIFY(newToken && *newToken != oldToken);
    }

    void blockedDevice_data() {
        QTest::addColumn<bool>("atStart");
        QTest::newRow("at start") << true;
        QTest::newRow("in a quiet sync") << false;
    }
    // Both rows end in the same checks, so a block has to have the same effect whether the boot or
    // a later background sync is the first to meet it.
    void blockedDevice() {
        QFETCH(bool, atStart);
        Device device;
        auto state = deviceWithPlaylist(device);
        // Blocked by code while the AppState is running. It learns of this only with its next
        // request.
        QCOMPARE(backend_.admin({QStringLiteral("block"), *state->deviceCode()}), 0);
        if (atStart) {
            state = device.boot(backend_.baseUrl());
        } else {
            QCOMPARE(state->phase(), Phase::ready);
            // A quiet sync otherwise hides its failures, as the offline tests show. A block is the
            // exception and must change the phase.
            wait(state->quietSync());
        }
        QCOMPARE(state->phase(), Phase::fatal);
        QCOMPARE(state->error(), std::optional<QString>(AppState::blockedMessage));
        QCOMPARE(state->errorText(), AppState::blockedMessage);
        // Blocked is not "not registered": the identity stays for the day the device is unblocked.
        QVERIFY(device.stored(QStringLiteral("api_token")));
    }

    void misconfiguredBuildNeverContactsTheBackend() {
        QVERIFY(AppConfig::misconfigured(QStringLiteral("https://api.velmor.test")));
        QVERIFY(!AppConfig::misconfigured(backend_.baseUrl()));
        Device device;
        auto state = device.boot(QStringLiteral("https://api.velmor.test"));
        QCOMPARE(state->phase(), Phase::fatal);
        QCOMPARE(state->errorText(), AppState::misconfiguredMessage);
        // Neither key exists, so the start stopped before it made an identity, let alone
        // registered one.
        QVERIFY(!device.stored(QStringLiteral("hw_id")));
        QVERIFY(!device.stored(QStringLiteral("api_token")));
    }

    // A store file that cannot be renamed into place (a folder stands under its name): the data
    // folder is named, not the keyring.
    void unwritableStoreNamesTheFolder() {
        Device device;
        QVERIFY(QDir(device.path()).mkpath(QStringLiteral("secure.json")));
        auto state = device.boot(backend_.baseUrl());
        QCOMPARE(state->phase(), Phase::fatal);
        QCOMPARE(state->errorText(),
                 storageFailureMessage(QDir::toNativeSeparators(QFileInfo(device.path() + QStringLiteral("/secure.json")).absolutePath())));
    }

    void keyringWithoutKeyIsFatalAndKeepsTheIdentity() {
        Device device;
        QString code;
        {
            auto state = deviceWithPlaylist(device);
            code = *state->deviceCode();
        }
        // The backend's device list is taken before and after the failed start. Equal output shows
        // that no second device was registered in place of the one that could not be read.
        QByteArray before;
        QCOMPARE(backend_.admin({QStringLiteral("list-devices")}, &before), 0);
        const QByteArray file = device.secureFile();
        // Makes sure that the file holds a string with this prefix, so the byte comparison below
        // is made on a file that has something to lose.
        QVERIFY(file.contains("\"d:"));

        // The switch is read each time the key is asked for, not once per start. That is why the
        // same AppState can succeed further down after it is turned back on.
        device.setKeyring(false);
        auto state = device.boot(backend_.baseUrl());
        QCOMPARE(state->phase(), Phase::fatal);
        QCOMPARE(state->errorText(), AppState::keyringMessage);
        // Compared byte for byte: a start that cannot read its secrets must not rewrite the file
        // either, or the identity would be lost for good.
        QCOMPARE(device.secureFile(), file);
        QByteArray after;
        QCOMPARE(backend_.admin({QStringLiteral("list-devices")}, &after), 0);
        QCOMPARE(after, before);

        // "Tekrar dene" once the keyring answers: the same device with its playlist.
        device.setKeyring(true);
        // The second boot() runs on the same object, so it has to work from the fatal phase and
        // clear the error left by the first.
        wait(state->boot());
        QCOMPARE(state->phase(), Phase::ready);
        QCOMPARE(*state->deviceCode(), code);
        QCOMPARE(state->playlists().size(), 1);
        QVERIFY(!state->error());
    }

    // Without a key and without anything sealed there is nothing to lose: the device registers.
    void keyringWithoutKeyOnAFreshDevice() {
        Device device;
        // Set before the first start, so the key has never been available on this device.
        device.setKeyring(false);
        auto state = device.boot(backend_.baseUrl());
        QCOMPARE(state->phase(), Phase::needsPlaylist);
        QVERIFY(state->deviceCode());
        QVERIFY(!state->offline());
    }

    // A data folder that cannot be written (here: its place is taken by a file, which holds even for
    // root) is not a keyring problem: the start says which folder, and trying again once it can be
    // written starts normally.
    void anUnwritableDataFolderIsNamedNotBlamedOnTheKeyring() {
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("data"));
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Device device;
        AppStateOptions options;
        options.baseUrl = backend_.baseUrl();
        options.secureKv = std::make_shared<FileKV>(
            std::make_shared<FileSecureStore>(folder, boxWith([]() -> std::optional<QByteArray> {
                return QByteArray(32, 'k');
            })));
        options.prefsStore = std::make_shared<PrefsStore>(device.path() + QStringLiteral("/prefs.jsonl"));
        AppState state(options);
        wait(state.boot());
        QCOMPARE(state.phase(), Phase::fatal);
        QCOMPARE(state.errorText(), storageFailureMessage(folder));
        QVERIFY(state.errorText() != AppState::keyringMessage);
        QVERIFY(state.errorText().contains(folder));

        QVERIFY(QFile::remove(folder));
        wait(state.boot());
        QCOMPARE(state.phase(), Phase::needsPlaylist);
        QVERIFY(state.deviceCode());
    }

    void foregroundSyncAfterFifteenMinutes() {
        Device device;
        auto state = device.boot(backend_.baseUrl());
        // The AppState reads its time from the device's clock_ whenever it needs it. Assigning the
        // member moves the application's time at once, and no test has to wait for minutes to
        // pass.
        const QDateTime t0 = device.clock_;
        QCOMPARE(state->lastSync(), std::optional<QDateTime>(t0));
        const int before = statusCalls();

        // 10 minutes after the sync the return to the foreground must do nothing. At 16 minutes
        // the first event is going inactive, which must do nothing either; only the activation
        // after it may sync.
        device.clock_ = t0.addSecs(10 * 60);
        state->onLifecycleChange(Qt::ApplicationActive);
        device.clock_ = t0.addSecs(16 * 60);
        state->onLifecycleChange(Qt::ApplicationInactive);
        QCOMPARE(state->lastSync(), std::optional<QDateTime>(t0));
        state->onLifecycleChange(Qt::ApplicationActive);
        // The expected value is the moved clock, t0 plus 16 minutes, so it also shows that the
        // time of a sync is taken from the injected clock.
        QTRY_COMPARE(state->lastSync(), std::optional<QDateTime>(t0.addSecs(16 * 60)));
        QTRY_COMPARE(statusCalls(), before + 1);
        // Had the return after 10 minutes started one, it would be in the log by now as well.
        QTest::qWait(300);
        QCOMPARE(statusCalls(), before + 1);
    }

    void periodicSyncRunsOnlyWhileUsable() {
        Device device;
        AppStateOptions options;
        options.syncInterval = std::chrono::milliseconds(150);
        auto state = device.boot(backend_.baseUrl(), options);
        QCOMPARE(state->phase(), Phase::needsPlaylist);
        const int before = statusCalls();
        // Two further calls, because a single one could be a one-time sync after the start. The
        // long limit is for slow machines; at 150 ms per tick it normally takes a fraction of a
        // second.
        QTRY_VERIFY_WITH_TIMEOUT(statusCalls() >= before + 2, 10'000);

        // A tick finds the device blocked; from then on the timer asks nothing.
        QCOMPARE(backend_.admin({QStringLiteral("block"), *state->deviceCode()}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(state->phase(), Phase::fatal, 10'000);
        QTest::qWait(1000); // a sync that was already on its way, on a busy machine
        const int settled = statusCalls();
        // More than five intervals of 150 ms, so a timer still at work would have shown up in the
        // log.
        QTest::qWait(800);
        QCOMPARE(statusCalls(), settled);

        // After dispose the timer is gone too.
        state->dispose();
        // Disposing ends the work but does not reset what was found: the phase can still be read.
        QCOMPARE(state->phase(), Phase::fatal);
    }

    void loadWithoutForceKeepsTheCatalog() {
        Device device;
        auto state = deviceWithPlaylist(device);
        const auto served = [&] {
            int n = 0;
            for (const auto& r : panel_.requests())
                n += r.path == QLatin1String("/live.m3u");
            return n;
        };
        // Adding the playlist has already fetched this path, and other tests fetch it as well.
        // Only the difference from here on counts.
        const int before = served();
        wait(state->loadCatalog());
        QCOMPARE(served(), before);
        // Attached after the plain call, so both counts belong to the forced load alone.
        QSignalSpy loading(state.get(), &AppState::loadingChanged);
        QSignalSpy catalogs(state.get(), &AppState::catalogChanged);
        wait(state->loadCatalog(true));
        QCOMPARE(served(), before + 1);
        QCOMPARE(loading.count(), 2);  // on, then off
        QCOMPARE(catalogs.count(), 2); // emptied, then the new one
        QCOMPARE(state->catalog().items.size(), 3);
    }

    // A load that brings no channels is not fatal: the playlist stays selected with its reason.
    void loadWithoutChannels_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty list") << "/empty.m3u" << AppState::emptyCatalogMessage;
        QTest::newRow("missing list") << "/missing.m3u"
                                      << "Liste indirilemedi (404)";
    }
    void loadWithoutChannels() {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        Device device;
        auto state = device.boot(backend_.baseUrl());
        // Adding succeeds in both rows. The missing channels are the load's own result and must
        // not make the future fail or undo the addition.
        wait(state->addPlaylist(m3uFields(QStringLiteral("Liste"), m3u(path))));
        QCOMPARE(state->phase(), Phase::ready);
        QVERIFY(!state->loading());
        QVERIFY(state->catalog().items.isEmpty());
        QCOMPARE(state->catalogErrorText(), reason);
        // Neither an empty list nor a 404 may be taken for an expired account, which is a reason
        // of its own with its own message.
        QVERIFY(!state->listExpired());
        QCOMPARE(state->active()->name, QStringLiteral("Liste"));
    }

    void refusedPanelAccount() {
        TestPanel panel;
        QVERIFY(panel.listen());
        const qint64 expiry = 1'600'000'000;
        // The panel accepts the login but calls the account expired. Numbers arrive as quoted
        // strings, so "1" has to be converted for the check on maxConnections further down.
        panel.setAction(QString(), "{\"user_info\":{\"auth\":1,\"status\":\"Expired\",\"exp_date\":\"" +
                                       QByteArray::number(expiry) + "\",\"max_connections\":\"1\"}}");
        Device device;
        auto state = device.boot(backend_.baseUrl());
        wait(state->addPlaylist(panelFields(QStringLiteral("Panel"), panel.baseUrl(), "user", "pass")));
        QCOMPARE(state->phase(), Phase::ready);
        QVERIFY(!state->loading());
        QVERIFY(state->listExpired());
        // Checked before the test waits for the account, so the failed load by itself has to be
        // enough to call the account expired.
        QVERIFY(state->listAccountExpired());
        QVERIFY(state->catalog().items.isEmpty());
        // Built from the exception itself, so the test follows its wording and checks that the
        // date of the panel reached the message.
        QCOMPARE(state->catalogErrorText(),
                 ListExpiredException(QDateTime::fromSecsSinceEpoch(expiry, Qt::UTC)).message());
        // The account request runs on in the background and still arrives.
        QTRY_VERIFY(state->account().has_value());
        QCOMPARE(state->account()->status, QStringLiteral("Expired"));
        QCOMPARE(state->account()->maxConnections, std::optional<qint64>(1));
    }

    void panelAccountArrivesAfterAGoodLoad() {
        TestPanel panel;
        QVERIFY(panel.listen());
        Device device;
        auto state = device.boot(backend_.baseUrl());
        QSignalSpy accounts(state.get(), &AppState::accountChanged);
        wait(state->addPlaylist(panelFields(QStringLiteral("Panel"), panel.baseUrl(), "user", "pass")));
        // No answer was set on this panel, so the three channels are its built-in ones.
        QCOMPARE(channelNames(*state).size(), 3);
        QVERIFY(!state->catalogError());
        // The load's future does not wait for the account, so it may still be on its way when the
        // channels are already shown.
        QTRY_VERIFY(state->account().has_value());
        QVERIFY(!state->listAccountExpired());
        QCOMPARE(state->accountVariant().toMap().value("status").toString(), QStringLiteral("Active"));
        QVERIFY(accounts.count() >= 1);
    }

    void newerSelectionWins_data() {
        QTest::addColumn<int>("firstDelay");
        QTest::addColumn<int>("secondDelay");
        // In the first row A answers after 300 while B still has a long time to go; in the second
        // B answers at once and A comes last. The selected playlist is B in both.
        QTest::newRow("the first answers first") << 300 << 1500;
        QTest::newRow("the second answers first") << 1500 << 0;
    }
    void newerSelectionWins() {
        QFETCH(int, firstDelay);
        QFETCH(int, secondDelay);
        TestPanel host;
        QVERIFY(host.listen());
        host.setPath(QStringLiteral("/a.m3u"), {200, m3uOf({"A1", "A2"}), "audio/x-mpegurl", firstDelay});
        host.setPath(QStringLiteral("/b.m3u"), {200, m3uOf({"B1"}), "audio/x-mpegurl", secondDelay});
        Device device;
        std::unique_ptr<AppState> state = device.boot(backend_.baseUrl());
        auto api = apiAs(backend_.baseUrl(), *device.stored(QStringLiteral("api_token")));
        // Both are added at the backend first, so the boot below takes them in together and starts
        // with A, the first one. Adding them through the AppState would have left B selected.
        const PlaylistSource a = wait(api->addPlaylist(m3uFields("A", host.baseUrl() + "/a.m3u")));
        const PlaylistSource b = wait(api->addPlaylist(m3uFields("B", host.baseUrl() + "/b.m3u")));
        state = device.boot(backend_.baseUrl());
        QCOMPARE(channelNames(*state), QStringList({"A1", "A2"}));

        const auto asked = [&] {
            int n = 0;
            for (const auto& r : host.requests())
                n += r.path == QLatin1String("/a.m3u");
            return n;
        };
        const int before = asked();
        // A is selected already, but selecting it loads it again, and this load is the one to be
        // overtaken.
        auto first = state->selectPlaylist(a);
        QTRY_COMPARE(asked(), before + 1); // the first load is on its way
        auto second = state->selectPlaylist(b);
        // The selection changes with the call, before anything has answered. What is shown then
        // depends on this id and not on the order of the answers.
        QCOMPARE(state->active()->id, b.id);
        if (firstDelay < secondDelay) {
            wait(first);
            // A's answer is in, but the loading state now belongs to B and must stay on. Its
            // channels must not appear even for the moment until B arrives.
            QVERIFY(state->loading());
            QVERIFY(state->catalog().items.isEmpty());
            wait(second);
        } else {
            wait(second);
            QCOMPARE(channelNames(*state), QStringList({"B1"}));
            // B is already shown, and the late answer for A comes now. Its future still has to
            // finish, and the checks after the branch prove that it replaced nothing.
            wait(first);
        }
        QVERIFY(!state->loading());
        QCOMPARE(channelNames(*state), QStringList({"B1"}));
        QCOMPARE(state->active()->id, b.id);
    }
};

// No GUI application here, so foreground changes do not come from the platform; the tests call
// onLifecycleChange() themselves.
QTEST_GUILESS_MAIN(tst_AppStateStartup)
#include "tst_appstate_startup.moc"
