// SPDX-License-Identifier: GPL-3.0-or-later
#include "errors.h"
#include "format.h"

#include <QTest>
#include <QTimeZone>
#include <stdexcept>

using namespace velmor;
using namespace std::chrono_literals;

// Compares whole user-facing Turkish sentences, so a changed letter or full stop in the wording
// fails here. A failing QCOMPARE leaves its slot at once, and the checks below it in that slot do
// not run.
class TestWording : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Three outcomes are told apart: a fixed sentence chosen by the kind of error, the error's own
    // message passed through, or the caller's fallback. fb differs from the other expected
    // sentences, so getting it back proves that no rule applied.
    void friendlyErrorRules() {
        const QString fb = QStringLiteral("Liste yüklenemedi");
        QCOMPARE(friendlyError(TimeoutError(), fb),
                 QStringLiteral("Sunucu zamanında yanıt vermedi. Biraz sonra tekrar dene."));
        const QString unreachable =
            QStringLiteral("Sunucuya ulaşılamıyor. İnternet bağlantını ve liste adresini kontrol et.");
        // The detail "x" must not reach the user; the kind alone picks the sentence.
        QCOMPARE(friendlyError(NetworkError(NetworkError::Kind::hostNotFound, QStringLiteral("x")), fb),
                 unreachable);
        // A plain runtime_error carries no kind, so here the text decides: both this wording and
        // the failed host lookup below lead to the unreachable sentence.
        QCOMPARE(friendlyError(std::runtime_error("SocketException: Connection refused"), fb), unreachable);
        QCOMPARE(friendlyError(std::runtime_error("Failed host lookup: 'a.b'"), fb), unreachable);
        QCOMPARE(friendlyError(TlsError(QStringLiteral("bad cert")), fb),
                 QStringLiteral("Güvenli bağlantı kurulamadı (sertifika hatası)."));
        QCOMPARE(friendlyError(FormatError(QStringLiteral("bad json")), fb),
                 QStringLiteral("Sunucudan beklenmeyen bir yanıt geldi."));
        // a list over a cap is too large, its size in whole MB rounded up
        QCOMPARE(friendlyError(TooLargeError(214905963, QStringLiteral("over")), fb),
                 QStringLiteral("Liste çok büyük (215 MB)"));
        // The MB are decimal: 1073741825 bytes are 1073.74 million, rounded up to 1074. Counted in
        // units of 1024 * 1024 the result would be 1025.
        QCOMPARE(friendlyError(TooLargeError(qint64(1024) * 1024 * 1024 + 1, QStringLiteral("over")), fb),
                 QStringLiteral("Liste çok büyük (1074 MB)"));
        // The server's own sentence is shown as it came; neither the status 422 nor the code
        // appears in it.
        QCOMPARE(friendlyError(
                     ApiException(422, QStringLiteral("playlist_limit"), QStringLiteral("Sınır doldu")), fb),
                 QStringLiteral("Sınır doldu"));
        QCOMPARE(friendlyError(XtreamException(QStringLiteral("Kullanıcı adı veya şifre hatalı")), fb),
                 QStringLiteral("Kullanıcı adı veya şifre hatalı"));
        // An error of no known kind gives the fallback, and its text "whatever" stays hidden.
        QCOMPARE(friendlyError(std::logic_error("whatever"), fb), fb);
        // The exception_ptr form has to reach the same rules as the direct call, and must cope
        // with a thrown value that is no std::exception, such as the 42 below.
        QCOMPARE(friendlyError(std::make_exception_ptr(TimeoutError()), fb),
                 QStringLiteral("Sunucu zamanında yanıt vermedi. Biraz sonra tekrar dene."));
        QCOMPARE(friendlyError(std::make_exception_ptr(42), fb), fb);
    }

    void listExpiredMessages() {
        QCOMPARE(ListExpiredException().message(),
                 QStringLiteral("Liste sağlayıcısı erişime izin vermiyor. Hesabının süresi dolmuş olabilir; "
                                "liste sağlayıcınla görüş."));
        // Noon in local time keeps the calendar day at 5 March in the zone the test runs in.
        const QDateTime expiry(QDate(2025, 3, 5), QTime(12, 0), Qt::LocalTime);
        const ListExpiredException e(expiry);
        QCOMPARE(e.message(), QStringLiteral("Liste hesabının süresi 05.03.2025 tarihinde dolmuş. Yenilemek "
                                             "için liste sağlayıcınla görüş."));
        // With an empty fallback, a non-empty result can come from the exception's message alone.
        QCOMPARE(friendlyError(e, QString()), e.message());
    }

    void formatting() {
        QCOMPARE(formatClock(59min + 59s), QStringLiteral("59:59"));
        QCOMPARE(formatClock(1h + 2min + 3s), QStringLiteral("1:02:03"));
        QCOMPARE(formatClock(0s), QStringLiteral("00:00"));
        // Negative times are held at zero.
        QCOMPARE(formatClock(-5s), QStringLiteral("00:00"));
        // Hours neither wrap at 24 nor stop at two digits.
        QCOMPARE(formatClock(100h), QStringLiteral("100:00:00"));
        QCOMPARE(formatDuration(45s), QStringLiteral("45 sn"));
        QCOMPARE(formatDuration(90min), QStringLiteral("1 sa 30 dk"));
        QCOMPARE(formatDuration(60min), QStringLiteral("1 sa 0 dk"));
        // Fractions are cut off, not rounded: 59.999 s stays 59 seconds and does not become a
        // minute.
        QCOMPARE(formatDuration(59s + 999ms), QStringLiteral("59 sn"));
        QCOMPARE(formatDuration(12min), QStringLiteral("12 dk"));
        const QDateTime morning(QDate(2024, 1, 5), QTime(9, 5), Qt::LocalTime);
        QCOMPARE(hhmm(morning), QStringLiteral("09:05"));
        QCOMPARE(formatDate(morning), QStringLiteral("5 Oca 2024"));
        // The date is taken in the value's own time zone. Converted to local time, 23:00 UTC would
        // become 1 September east of Greenwich, and the midnight below would fall back to 31
        // January west of it.
        QCOMPARE(formatDate(QDateTime(QDate(2025, 8, 31), QTime(23, 0), Qt::UTC)),
                 QStringLiteral("31 Ağu 2025"));
        QCOMPARE(formatDate(QDateTime(QDate(2025, 2, 1), QTime(0, 0), Qt::UTC)),
                 QStringLiteral("1 Şub 2025"));
    }
};

QTEST_GUILESS_MAIN(TestWording)
#include "tst_wording.moc"
