// SPDX-License-Identifier: GPL-3.0-or-later
// The movie player's session against real libmpv and the loopback panel's test movie: a resume
// start, an episode that ends, the countdown that starts the next one, and what the resume store
// holds afterwards.
#include "prefsstore.h"
#include "testmedia.h"
#include "testpanel.h"
#include "vodfeed.h"
#include "vodplayersession.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <clocale>

using namespace velmor;
using namespace velmor::ui;
using namespace velmor::test;

class TestVodSession : public QObject {
    Q_OBJECT
    static constexpr int patience = 20000;
    TestPanel panel_;
    QTemporaryDir dir_;
    VodFeed feed_{nullptr};
    std::shared_ptr<WatchProgress> progress_;

    VodItemRequest episode(int id, const char* code) const {
        return VodItemRequest{QStringLiteral("e%1").arg(id),
                              QStringLiteral("%1/series/user/pass/%2.mkv").arg(panel_.baseUrl()).arg(id),
                              QStringLiteral("Dizi"),
                              QString::fromUtf8(code),
                              std::nullopt,
                              9};
    }

private Q_SLOTS:
    void initTestCase() {
        std::setlocale(LC_NUMERIC, "C");
        QString why;
        const auto media = TestMedia::folder(&why);
        QVERIFY2(media, qPrintable(why));
        panel_.serveMedia(*media);
        QVERIFY(panel_.listen());
        progress_ = std::make_shared<WatchProgress>(
            std::make_shared<PrefsStore>(dir_.filePath(QStringLiteral("prefs.jsonl"))), 1);
        VodSnapshot s;
        s.panel = true;
        s.progress = progress_;
        feed_.setSnapshot(s);
        VodFeed::setShared(&feed_);
    }
    void cleanupTestCase() { QVERIFY(MpvCore::waitForShutdowns(patience)); }

    void episodeEndsAndTheNextStarts() {
        auto* session = new VodPlayerSession(&feed_);
        QSignalSpy finished(session, &VodPlayerSession::finished);
        VodPlayerViewModel* m = session->model();
        m->setTimings(100, 4000, 4000);
        feed_.setPending({episode(7000, "S01B01 · Başlangıç"), episode(7001, "S01B02 · Devam")},
                         std::chrono::seconds(6));
        session->start();
        MpvPlayer* player = session->player();
        // The resume start: the player lands near 6 s, and only then may saving begin.
        QTRY_VERIFY_WITH_TIMEOUT(player->position() >= 5.5, patience);
        QTRY_VERIFY(m->startReached());
        QCOMPARE(m->remainingText().left(1), QStringLiteral("-"));
        // The test movie lasts 10 s: it ends, is stored as watched, and the countdown runs.
        QTRY_VERIFY_WITH_TIMEOUT(m->countdown() >= 0, patience);
        QCOMPARE(m->countdownText().left(14), QStringLiteral("Sonraki bölüm "));
        QCOMPARE(m->nextSubtitle(), QStringLiteral("S01B02 · Devam"));
        QTRY_COMPARE_WITH_TIMEOUT(
            progress_->entry(QStringLiteral("e7000")).value_or(ProgressEntry{}).position.count(), 10,
            patience);
        QVERIFY(progress_->entry(QStringLiteral("e7000"))->finished());
        // The countdown's end opens the next episode from its start.
        QTRY_COMPARE_WITH_TIMEOUT(m->index(), 1, patience);
        QTRY_VERIFY_WITH_TIMEOUT(player->url().contains(QStringLiteral("7001")), patience);
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > 1, patience);
        QCOMPARE(m->countdown(), -1);
        // Closing saves the position reached, then releases the player.
        const double reached = player->position();
        m->close();
        QTRY_COMPARE(finished.count(), 1);
        const auto second = progress_->entry(QStringLiteral("e7001"));
        QVERIFY(second);
        QVERIFY(qAbs(double(second->position.count()) - reached) <= 1.0);
        QCOMPARE(second->seriesId, 9);
        QCOMPARE(second->subtitle, QStringLiteral("S01B02 · Devam"));
        QVERIFY(player->disposed());
        delete session;
        // A later run reads the same positions from the stored file (a copy, so that no cache of
        // the running store answers).
        const QString copy = dir_.filePath(QStringLiteral("copy.jsonl"));
        QVERIFY(QFile::copy(dir_.filePath(QStringLiteral("prefs.jsonl")), copy));
        WatchProgress reread(std::make_shared<PrefsStore>(copy), 1);
        QCOMPARE(reread.entry(QStringLiteral("e7001")), second);
        QCOMPARE(reread.lastOfSeries(9)->key, QStringLiteral("e7001"));
    }

    // The preferences apply before every item: the next episode as well as the first, and a
    // change between the two is what the second one opens with.
    void thePreferredTracksApplyToEveryItem() {
        auto* session = new VodPlayerSession(&feed_);
        QSignalSpy finished(session, &VodPlayerSession::finished);
        VodPlayerViewModel* m = session->model();
        m->setTimings(100, 4000, 4000);
        std::pair<QString, QString> langs{QStringLiteral("tr"), QStringLiteral("tr")};
        session->trackPrefs = [&langs] { return std::optional(langs); };
        feed_.setPending({episode(7000, "S01B01 · Başlangıç"), episode(7001, "S01B02 · Devam")},
                         std::chrono::seconds(0));
        session->start();
        MpvPlayer* player = session->player();
        const auto selected = [](const QList<MediaTrack>& tracks, const QString& id) {
            for (const MediaTrack& t : tracks)
                if (t.id == id) return t.language;
            return id;
        };
        // The file flags its English tracks as the defaults: only the preference picks Turkish.
        QTRY_COMPARE_WITH_TIMEOUT(selected(player->subtitleTracks(), player->selectedSubtitle()),
                                  QStringLiteral("tur"), patience);
        QCOMPARE(selected(player->audioTracks(), player->selectedAudio()), QStringLiteral("tur"));
        langs = {QStringLiteral("en"), QStringLiteral("off")};
        m->next();
        QTRY_VERIFY_WITH_TIMEOUT(player->url().contains(QStringLiteral("7001")), patience);
        QTRY_COMPARE_WITH_TIMEOUT(selected(player->audioTracks(), player->selectedAudio()),
                                  QStringLiteral("eng"), patience);
        QTRY_COMPARE_WITH_TIMEOUT(player->selectedSubtitle(), QStringLiteral("no"), patience);
        m->close();
        QTRY_COMPARE(finished.count(), 1);
        delete session;
    }
};

QTEST_GUILESS_MAIN(TestVodSession)
#include "tst_vodsession.moc"
