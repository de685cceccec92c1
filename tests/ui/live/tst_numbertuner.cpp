// SPDX-License-Identifier: GPL-3.0-or-later
// Tuning by channel number: which key does what, the text shown while typing and for a missing
// number, the commit after the pause or on Enter, and the return to the channel watched before.
#include "numbertuner.h"

#include <QSignalSpy>
#include <QTest>

using namespace velmor;
using velmor::ui::NumberTuner;

namespace {
// The number goes into the id, the name and the address, so make(7) is found as 7 by byNumber and
// as "c7" by byId, and a tuned channel can be checked by its id alone.
Ptr<Channel> make(qint64 number) {
    return std::make_shared<const Channel>(QStringLiteral("c%1").arg(number), number,
                                           QStringLiteral("Kanal %1").arg(number), std::optional<QString>(),
                                           QStringLiteral("1"), QStringLiteral("http://127.0.0.1/%1").arg(number),
                                           number);
}
} // namespace

// Stands in for the channel list and the player. Each test puts its own tuner on the stack, wires
// it with attach(), feeds it keys through press() or keyPressed's static rule keyAction(), then
// compares the tuner's text and the ids collected in tuned_.
class TestNumberTuner : public QObject {
    Q_OBJECT
    // Channels 1, 7, 12, 123 and 4000 are visible; tuning plays them (the player then shows them).
    QList<Ptr<Channel>> list_{make(1), make(7), make(12), make(123), make(4000)};
    // Ids in the order the tuner asked for them. The fixture object is shared by all tests and
    // data rows, so init() has to empty this.
    QStringList tuned_;

    // The lookups capture this and tune captures the tuner by reference, so the tuner must stay
    // where it is while its callbacks can run; in these tests it is a local that holds them
    // itself.
    void attach(NumberTuner& t) {
        NumberTuner::Channels c;
        c.byNumber = [this](qint64 n) -> Ptr<Channel> {
            for (const auto& ch : list_)
                if (ch->number() == n) return ch;
            // A null channel is the answer for an unknown number; it is what makes "99E" end in
            // the missing-number text instead of a tune.
            return {};
        };
        c.byId = [this](const QString& id) -> Ptr<Channel> {
            for (const auto& ch : list_)
                if (ch->id() == id) return ch;
            return {};
        };
        c.tune = [this, &t](Ptr<Channel> ch) {
            tuned_ << ch->id();
            t.channelShown(ch->id());
        };
        t.attach(std::move(c));
        t.setCommitMs(150);
        t.setMissingMs(300);
    }
    // "3": Key_3; "E": Enter; "B": Backspace; "X": Escape; "r": the next key is an auto-repeat.
    static void press(NumberTuner& t, const QString& keys, QList<bool>* handled = nullptr) {
        // Holds for one key only: in "r55" the first 5 goes out as an auto-repeat and the second
        // as a fresh press.
        bool repeat = false;
        for (QChar k : keys) {
            int key = 0;
            if (k.isDigit())
                key = Qt::Key_0 + k.digitValue();
            else if (k == u'E')
                key = Qt::Key_Return;
            else if (k == u'B')
                key = Qt::Key_Backspace;
            else if (k == u'X')
                key = Qt::Key_Escape;
            else if (k == u'r') {
                repeat = true;
                // Skips both the key press and the reset below, otherwise the flag would be gone
                // before the next key could use it.
                continue;
            }
            const bool h = t.keyPressed(key, repeat);
            if (handled) handled->append(h);
            repeat = false;
        }
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and before each data row, so ids from one row
    // can't leak into the next.
    void init() { tuned_.clear(); }

    void keyActions_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<bool>("typing");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("digit");
        using K = NumberTuner::Key;
        QTest::newRow("0") << int(Qt::Key_0) << false << false << int(K::digit) << 0;
        QTest::newRow("9 while typing") << int(Qt::Key_9) << false << true << int(K::digit) << 9;
        // The digit column stays at -1 although the key is a 5: an ignored key must not hand out a
        // digit.
        QTest::newRow("held digit types once") << int(Qt::Key_5) << true << true << int(K::none) << -1;
        QTest::newRow("Enter while typing") << int(Qt::Key_Return) << false << true << int(K::commit) << -1;
        QTest::newRow("keypad Enter while typing") << int(Qt::Key_Enter) << false << true << int(K::commit) << -1;
        QTest::newRow("Enter otherwise is the screen's") << int(Qt::Key_Return) << false << false << int(K::none) << -1;
        QTest::newRow("Backspace while typing") << int(Qt::Key_Backspace) << false << true << int(K::erase) << -1;
        // The same action as while typing; the tuner tells the two uses apart by whether digits
        // are pending.
        QTest::newRow("Backspace: back to the channel before") << int(Qt::Key_Backspace) << false << false << int(K::erase) << -1;
        QTest::newRow("held Backspace returns once") << int(Qt::Key_Backspace) << true << false << int(K::none) << -1;
        QTest::newRow("Escape while typing") << int(Qt::Key_Escape) << false << true << int(K::cancel) << -1;
        QTest::newRow("Escape otherwise is the screen's") << int(Qt::Key_Escape) << false << false << int(K::none) << -1;
        QTest::newRow("a letter") << int(Qt::Key_A) << false << true << int(K::none) << -1;
        QTest::newRow("Up while typing") << int(Qt::Key_Up) << false << true << int(K::none) << -1;
    }
    void keyActions() {
        QFETCH(int, key);
        QFETCH(bool, repeat);
        QFETCH(bool, typing);
        QFETCH(int, action);
        QFETCH(int, digit);
        // Starts at the value the rows use for "no digit", so those rows also fail if the call
        // writes some digit for a key that isn't one.
        int d = -1;
        QCOMPARE(int(NumberTuner::keyAction(key, repeat, typing, &d)), action);
        QCOMPARE(d, digit);
    }

    // Keys typed, then what shows at once, what was tuned (after the pause) and what shows then.
    void typing_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("tuned");
        QTest::addColumn<QString>("after");
        // The trailing underscore marks a number still open for more digits; it goes when the
        // number is committed.
        QTest::newRow("one digit, then the pause") << "7" << "7_" << QStringList{"c7"} << "";
        QTest::newRow("two digits") << "12" << "12_" << QStringList{"c12"} << "";
        QTest::newRow("Enter tunes at once") << "12E" << "" << QStringList{"c12"} << "";
        QTest::newRow("a missing number") << "99E" << "Kanal 99 yok" << QStringList{} << "Kanal 99 yok";
        QTest::newRow("a missing number after the pause") << "55" << "55_" << QStringList{} << "Kanal 55 yok";
        QTest::newRow("leading zeros") << "007E" << "" << QStringList{"c7"} << "";
        QTest::newRow("Backspace takes a digit back") << "124B" << "12_" << QStringList{"c12"} << "";
        // With no digits left the pause must commit nothing, so the tuned list stays empty after
        // the wait.
        QTest::newRow("Backspace to nothing") << "1B" << "" << QStringList{} << "";
        QTest::newRow("Escape cancels") << "12X" << "" << QStringList{} << "";
        // No Enter and no pause here: the sixth digit closes the number, and 000123 is looked up
        // as 123.
        QTest::newRow("the sixth digit tunes at once") << "000123" << "" << QStringList{"c123"} << "";
        QTest::newRow("a number after a missing one") << "99E4000E" << "" << QStringList{"c4000"} << "";
    }
    void typing() {
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        QFETCH(QStringList, tuned);
        QFETCH(QString, after);
        NumberTuner t;
        attach(t);
        press(t, keys);
        QCOMPARE(t.text(), shown);
        // For "55" the message appears at about 150 ms and would go at about 450; for "99E" it
        // runs from 0 to about 300. A check at 200 ms falls inside both, so changing either time
        // in attach() means choosing this wait again.
        QTest::qWait(200); // the pause (150 ms here) but not the message's (300 ms)
        QCOMPARE(tuned_, tuned);
        QCOMPARE(t.text(), after);
        QTRY_COMPARE(t.text(), QString()); // the message goes too
    }

    void defaultPause() {
        QCOMPARE(NumberTuner::kCommitMs, 1500);
        NumberTuner t;
        attach(t);
        // Must follow attach(), which sets the short pause of 150 ms.
        t.setCommitMs(NumberTuner::kCommitMs);
        press(t, "12");
        QTest::qWait(1200);
        QVERIFY(tuned_.isEmpty());
        QCOMPARE(t.text(), QStringLiteral("12_"));
        press(t, "3"); // the pause starts again from the last digit
        // 2400 ms have now passed since "12" but only 1200 since the 3. Had the pause not
        // restarted, 1500 ms would have run out during this wait and something would be tuned.
        QTest::qWait(1200);
        QVERIFY(tuned_.isEmpty());
        QTRY_COMPARE(tuned_, QStringList{"c123"});
    }

    void returnToTheChannelBefore() {
        NumberTuner t;
        attach(t);
        QList<bool> handled;
        press(t, "B", &handled);
        QCOMPARE(handled, QList<bool>{false}); // nothing watched before: the key is the screen's
        t.channelShown("c1");
        t.channelShown(QString()); // stopped: remembered all the same
        press(t, "12E");
        QCOMPARE(t.previousId(), QStringLiteral("c1"));
        // c12 is on screen and c1 is remembered, so this tunes c1; the report from tune then makes
        // c12 the remembered one, which is why the next Backspace goes there.
        press(t, "B");
        QCOMPARE(tuned_, (QStringList{"c12", "c1"}));
        press(t, "B"); // and back again
        QCOMPARE(tuned_, (QStringList{"c12", "c1", "c12"}));
        // Channel steps count as watching too.
        t.channelShown("c7");
        press(t, "B");
        QCOMPARE(tuned_.last(), QStringLiteral("c12"));
        // The number of the channel on screen tunes nothing.
        const int before = int(tuned_.size());
        // The Backspace above left c12 on screen, so the count of tunes must not grow.
        press(t, "12E");
        QCOMPARE(int(tuned_.size()), before);
    }
};

// Keys are passed as plain numbers, so no window is needed, but the pauses still need the event
// loop this main provides.
QTEST_GUILESS_MAIN(TestNumberTuner)
#include "tst_numbertuner.moc"
