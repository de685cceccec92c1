// SPDX-License-Identifier: GPL-3.0-or-later
// The one key map: each screen's keys, once or on every auto-repeat, and what it leaves alone.
#include "keymap.h"

#include <QSet>
#include <QtTest>

using namespace velmor::ui;

// Checks the map from two sides: actions() asks for single keys through the lookup, a row per
// screen, key and repeat state, while oneEntryPerKey() walks the table itself for entries that the
// lookup could not tell apart.
class TestKeyMap : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void actions_data() {
        using K = KeyMap;
        QTest::addColumn<KeyMap::Screen>("screen");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<KeyMap::Action>("action");
        const auto live = K::LivePlayer;
        QTest::newRow("live esc") << live << int(Qt::Key_Escape) << false << K::Close;
        // Held keys split in two groups: those that act once, such as this one, give None on a
        // repeat, while channel steps and seeking go on for as long as the key is down.
        QTest::newRow("live esc held") << live << int(Qt::Key_Escape) << true << K::None;
        QTest::newRow("live back") << live << int(Qt::Key_Back) << false << K::Close;
        QTest::newRow("live up") << live << int(Qt::Key_Up) << false << K::ZapPrevious;
        QTest::newRow("live up held") << live << int(Qt::Key_Up) << true << K::ZapPrevious;
        QTest::newRow("live down held") << live << int(Qt::Key_Down) << true << K::ZapNext;
        // Opposite to the arrows: Up gives ZapPrevious, but Channel Up gives ZapNext. Swapping one
        // pair to match the other would break these rows.
        QTest::newRow("live channel up held") << live << int(Qt::Key_ChannelUp) << true << K::ZapNext;
        QTest::newRow("live channel down") << live << int(Qt::Key_ChannelDown) << false << K::ZapPrevious;
        QTest::newRow("live enter") << live << int(Qt::Key_Return) << false << K::Confirm;
        QTest::newRow("live enter held") << live << int(Qt::Key_Return) << true << K::None;
        QTest::newRow("live select") << live << int(Qt::Key_Select) << false << K::Confirm;
        QTest::newRow("live menu") << live << int(Qt::Key_Menu) << false << K::Tracks;
        QTest::newRow("live info") << live << int(Qt::Key_Info) << false << K::Tracks;
        QTest::newRow("live left") << live << int(Qt::Key_Left) << false << K::SeekBack;
        QTest::newRow("live right held") << live << int(Qt::Key_Right) << true << K::SeekForward;
        QTest::newRow("live space") << live << int(Qt::Key_Space) << false << K::PlayPause;
        QTest::newRow("live space held") << live << int(Qt::Key_Space) << true << K::None;
        QTest::newRow("live other") << live << int(Qt::Key_A) << false << K::None;
        QTest::newRow("live play/pause") << live << int(Qt::Key_MediaTogglePlayPause) << false << K::PlayPause;

        const auto movie = K::MoviePlayer;
        // Left and Right seek here as on the live screen, while the rewind and forward keys give
        // the separate skip actions.
        QTest::newRow("movie left") << movie << int(Qt::Key_Left) << false << K::SeekBack;
        QTest::newRow("movie left held") << movie << int(Qt::Key_Left) << true << K::SeekBack;
        QTest::newRow("movie right held") << movie << int(Qt::Key_Right) << true << K::SeekForward;
        QTest::newRow("movie rewind") << movie << int(Qt::Key_AudioRewind) << false << K::SkipBack;
        QTest::newRow("movie forward held") << movie << int(Qt::Key_AudioForward) << true << K::SkipForward;
        QTest::newRow("movie esc") << movie << int(Qt::Key_Escape) << false << K::Close;
        QTest::newRow("movie back held") << movie << int(Qt::Key_Back) << true << K::None;
        QTest::newRow("movie enter") << movie << int(Qt::Key_Enter) << false << K::Confirm;
        // The play key confirms, unlike the play/pause key below, which toggles.
        QTest::newRow("movie media play") << movie << int(Qt::Key_MediaPlay) << false << K::Confirm;
        QTest::newRow("movie play/pause") << movie << int(Qt::Key_MediaTogglePlayPause) << false << K::PlayPause;
        QTest::newRow("movie play/pause held") << movie << int(Qt::Key_MediaTogglePlayPause) << true << K::None;
        QTest::newRow("movie up") << movie << int(Qt::Key_Up) << false << K::ShowControls;
        // On the live screen a held Down keeps changing channels; here Up and Down only bring up
        // the controls, so a repeat does nothing.
        QTest::newRow("movie down held") << movie << int(Qt::Key_Down) << true << K::None;
        // The channel keys and Menu have a meaning on the live screen only; the movie screen must
        // answer None and not fall back to the live entries.
        QTest::newRow("movie channel up") << movie << int(Qt::Key_ChannelUp) << false << K::None;
        QTest::newRow("movie menu") << movie << int(Qt::Key_Menu) << false << K::None;

        const auto grid = K::PosterGrid;
        QTest::newRow("grid left held") << grid << int(Qt::Key_Left) << true << K::MoveLeft;
        QTest::newRow("grid right") << grid << int(Qt::Key_Right) << false << K::MoveRight;
        QTest::newRow("grid up held") << grid << int(Qt::Key_Up) << true << K::MoveUp;
        QTest::newRow("grid down") << grid << int(Qt::Key_Down) << false << K::MoveDown;
        // The grid maps just the arrows, held or not. Enter and Escape give None, which leaves
        // them to whoever handles the key next.
        QTest::newRow("grid enter") << grid << int(Qt::Key_Return) << false << K::None;
        QTest::newRow("grid esc") << grid << int(Qt::Key_Escape) << false << K::None;
    }
    void actions() {
        QFETCH(KeyMap::Screen, screen);
        QFETCH(int, key);
        QFETCH(bool, repeat);
        QFETCH(KeyMap::Action, action);
        QCOMPARE(KeyMap::action(screen, key, repeat), action);
    }

    // One line per screen and key: a second line for the same key would never be read.
    void oneEntryPerKey() {
        // Keyed by screen and key together, since the same key, Left for example, may have an
        // entry on each screen.
        QSet<QPair<int, int>> seen;
        for (const KeyMap::Entry& e : KeyMap::table()) {
            // None is also the answer for a key without an entry, so an entry carrying it would
            // look the same as no entry at all.
            QVERIFY2(e.action != KeyMap::None, qPrintable(QString::number(e.key)));
            // Has to come before the insert, or each entry would find itself. The key number is
            // printed because the loop has no row name to show which entry failed.
            QVERIFY2(!seen.contains({int(e.screen), e.key}), qPrintable(QString::number(e.key)));
            seen.insert({int(e.screen), e.key});
        }
        // The cast gives both sides one type, which QCOMPARE requires. An empty table would pass
        // this function with 0 equal to 0; the rows of actions() are what fail then.
        QCOMPARE(seen.size(), qsizetype(KeyMap::table().size()));
    }
};

// The lookup takes key codes as integers, so the test runs without a display.
QTEST_GUILESS_MAIN(TestKeyMap)
#include "tst_keymap.moc"
