// SPDX-License-Identifier: GPL-3.0-or-later
#include "taskwait.h"
#include "trackprefs.h"

#include <QTest>
#include <clocale>
#include <mpv/client.h>

using namespace velmor;
using velmor::test::wait;

namespace {
QString mpvProperty(mpv_handle* h, const char* name) {
    char* v = mpv_get_property_string(h, name);
    const QString s = v ? QString::fromUtf8(v) : QStringLiteral("<unset>");
    mpv_free(v);
    return s;
}

// A real player without any output.
struct Player {
    mpv_handle* h = nullptr;
    Player() {
        std::setlocale(LC_NUMERIC, "C");
        h = mpv_create();
        if (!h) return;
        mpv_set_option_string(h, "vo", "null");
        mpv_set_option_string(h, "ao", "null");
        mpv_set_option_string(h, "idle", "yes");
        if (mpv_initialize(h) < 0) {
            mpv_terminate_destroy(h);
            h = nullptr;
        }
    }
    ~Player() {
        if (h) mpv_terminate_destroy(h);
    }
};
} // namespace

class TestTrackPrefs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void appliesTheLanguagePreferences_data() {
        QTest::addColumn<QString>("audio");
        QTest::addColumn<QString>("subtitles");
        QTest::addColumn<QString>("alang");
        QTest::addColumn<QString>("sid");
        QTest::addColumn<QString>("slang");
        const QString tr = QStringLiteral("tur,tr,tr-TR,turkish,Türkçe");
        const QString en = QStringLiteral("eng,en,en-US,en-GB,english");
        const QString untouched = QStringLiteral("fra,fr");
        QTest::newRow("auto, auto") << QStringLiteral("auto") << QStringLiteral("auto") << QString()
                                    << QStringLiteral("auto") << QString();
        QTest::newRow("tr, en") << QStringLiteral("tr") << QStringLiteral("en") << tr
                                << QStringLiteral("auto") << en;
        QTest::newRow("en, tr") << QStringLiteral("en") << QStringLiteral("tr") << en
                                << QStringLiteral("auto") << tr;
        QTest::newRow("subtitles off keep slang")
            << QStringLiteral("tr") << QStringLiteral("off") << tr << QStringLiteral("no") << untouched;
        QTest::newRow("unknown values give empty lists") << QStringLiteral("de") << QStringLiteral("xx")
                                                         << QString() << QStringLiteral("auto") << QString();
    }
    void appliesTheLanguagePreferences() {
        QFETCH(QString, audio);
        QFETCH(QString, subtitles);
        QFETCH(QString, alang);
        QFETCH(QString, sid);
        QFETCH(QString, slang);
        Player p;
        QVERIFY2(p.h, "libmpv could not be initialised");
        // Something else in place first, so that every property the call sets is seen to change.
        QCOMPARE(mpv_set_property_string(p.h, "alang", "fra,fr"), 0);
        QCOMPARE(mpv_set_property_string(p.h, "slang", "fra,fr"), 0);
        QCOMPARE(mpv_set_property_string(p.h, "sid", "1"), 0);
        wait(applyTrackPrefs(p.h, audio, subtitles));
        QCOMPARE(mpvProperty(p.h, "alang"), alang);
        QCOMPARE(mpvProperty(p.h, "sid"), sid);
        QCOMPARE(mpvProperty(p.h, "slang"), slang);
    }

    void aPlayerWithoutLibmpvIsLeftAlone() {
        wait(applyTrackPrefs(static_cast<mpv_handle*>(nullptr), QStringLiteral("tr"),
                             QStringLiteral("tr"))); // no crash, nothing to do
        QCOMPARE(trackLanguages(QStringLiteral("auto")), QString());
        QCOMPARE(trackLanguages(QStringLiteral("off")), QString());
    }
};

QTEST_GUILESS_MAIN(TestTrackPrefs)
#include "tst_trackprefs.moc"
