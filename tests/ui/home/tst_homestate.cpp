// SPDX-License-Identifier: GPL-3.0-or-later
// The home, account and category-manager view models on the real state objects: AppState and
// VodState against the real backend (a process) and the loopback panel.
#include "../state/stateharness.h"
#include "accountviewmodel.h"
#include "categorymanagerviewmodel.h"
#include "categoryswitchmodel.h"
#include "homeviewmodel.h"
#include "vodstate.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using namespace velmor;
using namespace velmor::test;
using namespace velmor::testing;
using namespace velmor::ui;

class tst_HomeState : public QObject {
    Q_OBJECT
    BackendProcess backend_;
    TestPanel panel_;
    Device device_;
    std::unique_ptr<AppState> state_;
    std::unique_ptr<VodState> vod_;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(backend_.start(), qPrintable(backend_.startError()));
        panel_.loadDefaults();
        panel_.setCredentials(QStringLiteral("user"), QStringLiteral("pass"));
        QVERIFY(panel_.listen());
        state_ = device_.boot(backend_.baseUrl());
        vod_ = std::make_unique<VodState>(state_.get());
        wait(state_->addPlaylist(panelFields("Panel", panel_.baseUrl(), "user", "pass")));
        QTRY_VERIFY(!state_->loading() && state_->visibleChannelCount() > 0);
        QTRY_VERIFY(vod_->movieCount() > 0 && vod_->seriesCount() > 0);
    }

    // The counters read the loaded catalogues; one favourite channel replaces the hint with its
    // shelf, and taking it out brings the hint back.
    void countersAndFavoriteShelf() {
        HomeViewModel home(state_.get(), vod_.get(), nullptr);
        QAbstractItemModelTester tester(home.favoriteChannels());
        QCOMPARE(home.liveValue(), QString::number(state_->visibleChannelCount()));
        QCOMPARE(home.movieValue(), QStringLiteral("2"));
        QCOMPARE(home.seriesValue(), QStringLiteral("1"));
        QVERIFY(home.showHint());
        QVERIFY(!home.showFavoriteChannels());
        QVERIFY(home.showRecentMovies());

        const Ptr<Channel> channel = state_->visibleChannels().first();
        state_->toggleFavorite(*channel);
        QTRY_VERIFY(home.showFavoriteChannels());
        QVERIFY(!home.showHint());
        QCOMPARE(home.favoriteChannels()->rowCount(), 1);
        QCOMPARE(
            home.favoriteChannels()->data(home.favoriteChannels()->index(0, 0), Qt::UserRole + 1).toString(),
            channel->id());

        // Its tile makes it the last channel, which the live tab opens on.
        home.openFavorite(channel->id());
        QCOMPARE(state_->lastChannelId(), std::optional<QString>(channel->id()));

        QVERIFY(home.removeFavorite(channel->id()));
        QVERIFY(!home.removeFavorite(channel->id()));
        QTRY_VERIFY(home.showHint());
        QVERIFY(!home.showFavoriteChannels());
    }

    // Two quick presses of "Playlisti yenile" ask the panel once for each list.
    void refreshOnceForTwoPresses() {
        AccountViewModel account(state_.get(), vod_.get(), nullptr);
        QSignalSpy done(&account, &AccountViewModel::refreshed);
        const int live = panel_.countAction(QStringLiteral("get_live_streams"));
        const int movies = panel_.countAction(QStringLiteral("get_vod_streams"));
        account.refresh();
        account.refresh();
        QVERIFY(done.wait(10000));
        QTest::qWait(200);
        QCOMPARE(done.count(), 1);
        QCOMPARE(panel_.countAction(QStringLiteral("get_live_streams")), live + 1);
        QCOMPARE(panel_.countAction(QStringLiteral("get_vod_streams")), movies + 1);
    }

    // "Kapalı" is stored as "off" and shown again as "Kapalı".
    void subtitleOff() {
        AccountViewModel account(state_.get(), vod_.get(), nullptr);
        account.setSubtitleLang(QStringLiteral("off"));
        QTRY_COMPARE(state_->subtitleLang(), QStringLiteral("off"));
        QCOMPARE(account.subtitleLabel(), QStringLiteral("Kapalı"));
        account.setAudioLang(QStringLiteral("tr"));
        QTRY_COMPARE(account.audioLabel(), QStringLiteral("Türkçe"));
    }

    // A panel playlist has three tabs; switching off the movie categories reaches the library.
    void managerMovieTab() {
        CategoryManagerViewModel manager(state_.get(), vod_.get(), nullptr);
        QCOMPARE(manager.tabs(), (QStringList{"Canlı TV", "Filmler", "Diziler"}));
        auto* movies = qobject_cast<CategorySwitchModel*>(manager.movies());
        QVERIFY(movies);
        QAbstractItemModelTester tester(movies);
        QCOMPARE(movies->rowCount(), 1);
        QCOMPARE(movies->summary(), QStringLiteral("Tüm kategoriler açık"));
        movies->setShownHidden(true);
        QTRY_COMPARE(vod_->hiddenMovieCategories(), QStringList{"10"});
        QTRY_COMPARE(movies->summary(), QStringLiteral("1 kategori kapalı"));
        movies->setShownHidden(false);
        QTRY_VERIFY(vod_->hiddenMovieCategories().isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_HomeState)
#include "tst_homestate.moc"
