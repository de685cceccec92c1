// SPDX-License-Identifier: GPL-3.0-or-later
// The window's view models: breakpoints, the playlist form's rules, the texts of the playlists
// screens, the connection-test wording, toasts, the group filter, the tab switch and the close guard.
#include "apporientation.h"
#include "closeguard.h"
#include "commontext.h"
#include "connectiontestviewmodel.h"
#include "groupfilterviewmodel.h"
#include "homeshellviewmodel.h"
#include "playlistformviewmodel.h"
#include "playlistrowsmodel.h"
#include "playlisttext.h"
#include "qrcodeitem.h"
#include "toasthost.h"
#include "vmetrics.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <qcoro/qcorotimer.h>

using namespace velmor;
using namespace velmor::ui;

// Each private slot is one test case, and a slot with a _data partner runs once for each row of
// that table. The cases build their view models directly, without QML, set the inputs through
// setters or named properties, and compare what a screen would read back. Where a model waits for
// outside work, a lambda coroutine takes its place and counts its calls, so a second request
// during a run shows up in the count. Toasts and orientation go through shared instances, so what
// a case leaves there is seen by later ones.
class TestViewModels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The limit is 900 inclusive, and 899.5 guards its lower side: a width rounded to a whole
    // number before the comparison would become 900 and count as expanded.
    void breakpoints_data() {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<bool>("expanded");
        QTest::newRow("899") << 899.0 << false;
        QTest::newRow("899.5") << 899.5 << false;
        QTest::newRow("900") << 900.0 << true;
        QTest::newRow("1280") << 1280.0 << true;
    }
    void breakpoints() {
        QFETCH(qreal, width);
        QFETCH(bool, expanded);
        QCOMPARE(VMetrics::isExpanded(width), expanded);
    }

    void normalizeUrl_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("host and port") << "panel.example:8080"
                                       << "http://panel.example:8080";
        QTest::newRow("https kept") << "https://h.example/x"
                                    << "https://h.example/x";
        QTest::newRow("spaces trimmed") << "  http://h.example  "
                                        << "http://h.example";
        // The scheme is recognised in either case but stored as typed, so the result is not
        // lower-cased.
        QTest::newRow("upper-case scheme") << "HTTP://h"
                                           << "HTTP://h";
        QTest::newRow("mixed-case https") << "HttpS://h"
                                          << "HttpS://h";
        QTest::newRow("scheme-like host") << "httpserver:80"
                                          << "http://httpserver:80";
    }
    void normalizeUrl() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(PlaylistFormViewModel::normalizeUrl(typed), stored);
    }

    // firstBad is the single field that validate() reports. Each panel row spoils one field and
    // leaves the other two filled, so the row shows which check fired.
    void validation_data() {
        QTest::addColumn<bool>("xtream");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<FormField::Value>("firstBad");
        QTest::newRow("panel complete") << true << "h:1"
                                        << "u"
                                        << "p"
                                        << FormField::None;
        // Spaces alone count as blank for the user name, just as a space and a tab do for the
        // address further down.
        QTest::newRow("panel blank user") << true << "h:1"
                                          << "   "
                                          << "p"
                                          << FormField::Username;
        QTest::newRow("panel no password") << true << "h:1"
                                           << "u"
                                           << ""
                                           << FormField::Password;
        QTest::newRow("panel blank url") << true << " \t"
                                         << "u"
                                         << "p"
                                         << FormField::Url;
        // With the M3U kind the empty user name and password are no errors; the address is the one
        // field of the three that still has to be filled.
        QTest::newRow("m3u ignores panel fields") << false << "h/list.m3u"
                                                  << ""
                                                  << ""
                                                  << FormField::None;
        QTest::newRow("m3u blank url") << false << ""
                                       << "u"
                                       << "p"
                                       << FormField::Url;
    }
    void validation() {
        QFETCH(bool, xtream);
        QFETCH(QString, url);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(FormField::Value, firstBad);
        PlaylistFormViewModel form;
        int calls = 0;
        // Stands in for the real submission and only counts. It never suspends, and calls is
        // compared right after submit(), so the form has to start the submitter inside submit()
        // and not from a later event.
        form.setSubmitter([&](PlaylistDraft, std::optional<PlaylistSource>) -> QCoro::Task<SubmitOutcome> {
            ++calls;
            co_return SubmitOutcome{};
        });
        form.setXtream(xtream);
        // The fields are set by property name, as a QML binding would do. Qt turns an unknown name
        // into a dynamic property without failing, so a renamed property shows up only in the
        // checks below.
        form.setProperty("url", url);
        form.setProperty("username", user);
        form.setProperty("password", password);
        // validate() runs before the error text is read. The user name's message must appear when
        // that field is the first bad one and stay empty in the other rows.
        QCOMPARE(form.validate(), firstBad);
        QCOMPARE(form.usernameError(), firstBad == FormField::Username ? "Zorunlu alan" : "");
        form.submit();
        // An invalid form must not reach the submitter at all, so the expected count is 1 for a
        // complete form and 0 otherwise.
        QCOMPARE(calls, firstBad == FormField::None ? 1 : 0);
    }

    // What reaches the state object: name fallback, untrimmed password, no panel fields for M3U.
    void draft() {
        PlaylistFormViewModel form;
        form.setProperty("url", "h.example:8080");
        form.setProperty("username", "  ali ");
        form.setProperty("password", "gizli ");
        PlaylistDraft d = form.draft();
        // No name was typed, so a new playlist gets the fixed default name.
        QCOMPARE(d.name, "Listem");
        QCOMPARE(d.url, "http://h.example:8080");
        // The user name loses its outer spaces, while the password keeps its trailing one, since a
        // space there can be part of the secret.
        QCOMPARE(d.username, std::optional<QString>("ali"));
        QCOMPARE(d.password, std::optional<QString>("gizli "));
        form.setXtream(false);
        d = form.draft();
        // The same form switched to M3U gives no value for either field, rather than an empty
        // string.
        QVERIFY(!d.username && !d.password);
        QCOMPARE(form.property("username").toString(), "  ali "); // hidden fields keep their text

        PlaylistSource old{7, "Salon", SourceType::xtream, "http://x", "u", "p", std::nullopt};
        PlaylistFormViewModel edit;
        edit.edit(old);
        // A blank name while editing falls back to the stored name "Salon", not to the default of
        // a new playlist.
        edit.setProperty("name", "  ");
        QCOMPARE(edit.draft().name, "Salon");
        QCOMPARE(edit.submitLabel(), "Kaydet ve yükle");
        QCOMPARE(edit.title(), "Salon");
    }

    // A list file: chosen through the dialog's address, named after the file without a name of its
    // own, checked for being there; editing one offers only that kind and keeps it.
    void fileDraft() {
        // The directory and the file in it are removed when this object goes out of scope. The
        // file has to exist for real, since validate() looks for it on disk.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Spor listesi.m3u8"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#EXTM3U\n");
        f.close();
        PlaylistFormViewModel form;
        QCOMPARE(form.kindLabels(),
                 QStringList({"Xtream Codes", "M3U URL", "Bu bilgisayardaki dosya"}));
        // An address typed earlier must give way to the chosen path.
        form.setProperty("url", "http://typed.example");
        form.chooseFile(QUrl::fromLocalFile(path));
        QVERIFY(form.localFile());
        // Index 2 is the third label, so chooseFile() also moves the kind selector and not just
        // the text field.
        QCOMPARE(form.kindIndex(), 2);
        QCOMPARE(form.urlLabel(), "Playlist dosyası");
        // The field shows the path with the platform's separators, while the draft further down
        // carries it with forward slashes. On Linux the two are equal.
        QCOMPARE(form.property("url").toString(), QDir::toNativeSeparators(path));
        QCOMPARE(form.startFolder(), QUrl::fromLocalFile(dir.path()));
        QCOMPARE(form.validate(), FormField::None);
        PlaylistDraft d = form.draft();
        QCOMPARE(d.type, SourceType::file);
        // The name comes from the file name without its suffix: "Spor listesi.m3u8" gives "Spor
        // listesi".
        QCOMPARE(d.name, "Spor listesi");
        QCOMPARE(d.url, path);
        QVERIFY(!d.username && !d.password);
        // Same directory, but no such file: the address field is reported as bad, with a wording
        // of its own instead of the one for an empty field.
        form.setProperty("url", dir.filePath(QStringLiteral("yok.m3u")));
        QCOMPARE(form.validate(), FormField::Url);
        QCOMPARE(form.urlError(), "Bu dosya bulunamadı");
        form.setKindIndex(1); // back to an address: the path does not stay as one
        QCOMPARE(form.property("url").toString(), QString());
        QCOMPARE(form.urlError(), QString());

        PlaylistFormViewModel edit;
        edit.edit(PlaylistSource{-3, "Yerel", SourceType::file, path, std::nullopt, std::nullopt, std::nullopt});
        // Editing a file list leaves one kind to choose from, so its index is 0 here although the
        // same kind has index 2 in a new form.
        QCOMPARE(edit.kindLabels(), QStringList({"Bu bilgisayardaki dosya"}));
        QCOMPARE(edit.kindIndex(), 0);
        // Index 1 is outside the one-entry list. The call must change nothing, and the form stays
        // a local file.
        edit.setKindIndex(1);
        QVERIFY(edit.localFile());
        edit.setProperty("name", "");
        QCOMPARE(edit.draft().name, "Yerel");
        PlaylistFormViewModel online;
        online.edit(PlaylistSource{7, "Salon", SourceType::m3u, "http://x", std::nullopt, std::nullopt, std::nullopt});
        QCOMPARE(online.kindLabels(), QStringList({"Xtream Codes", "M3U URL"}));
        online.chooseFile(QUrl::fromLocalFile(path)); // an online list does not become a file
        QVERIFY(!online.localFile());
        QCOMPARE(online.property("url").toString(), "http://x");

        QCOMPARE(PlaylistText::fileSubtitle(path),
                 "Dosya · Spor listesi.m3u8 · " + QDir::toNativeSeparators(dir.path()));
    }

    // The outcome wording, the busy guard, and a form destroyed while its submission waits.
    void submission() {
        // Held by pointer so that the last part can destroy the form while its submission is still
        // waiting.
        auto form = std::make_unique<PlaylistFormViewModel>();
        // The submitter captures this by reference and reads it when it resumes, so assigning a
        // new value changes the outcome of the next run. The final true marks the playlist as
        // stored even though loading it failed.
        SubmitOutcome next{std::nullopt, QStringLiteral("Sunucu yanıt vermedi"), true};
        int calls = 0;
        form->setSubmitter([&](PlaylistDraft, std::optional<PlaylistSource>) -> QCoro::Task<SubmitOutcome> {
            ++calls;
            // The timer lives in the coroutine's frame and makes it suspend for 30 ms. Without
            // that wait the first submission could end before the second submit() and the busy
            // guard would not be tested.
            QTimer timer;
            timer.start(30);
            co_await timer;
            co_return next;
        });
        form->setProperty("url", "h:1");
        form->setProperty("username", "u");
        form->setProperty("password", "p");
        QSignalSpy done(form.get(), &PlaylistFormViewModel::done);
        form->submit();
        form->submit(); // ignored while busy
        // busy() has to be true as soon as submit() returns, before the event loop runs; the QTRY
        // check after it is what lets the timer fire.
        QVERIFY(form->busy());
        QTRY_VERIFY(!form->busy());
        QCOMPARE(calls, 1);
        QCOMPARE(form->errorText(), "Playlist kaydedildi ancak yüklenemedi: Sunucu yanıt vermedi\nBilgileri "
                                    "kontrol edip listeden tekrar seçebilir veya silebilirsin.");
        QCOMPARE(form->property("url").toString(), ""); // fields cleared after storing
        // A playlist that was stored but not loaded keeps the form open with its message, so done
        // is not emitted.
        QCOMPARE(done.count(), 0);

        next = SubmitOutcome{};
        // The failed run cleared the fields, so they are filled again; otherwise validation would
        // stop this submission.
        form->setProperty("url", "h:1");
        form->setProperty("username", "u");
        form->setProperty("password", "p");
        form->submit();
        QTRY_COMPARE(done.count(), 1);

        // Destroyed mid-way (the phase change replaced its screen): nothing touches it afterwards.
        form->setProperty("url", "h:1");
        form->setProperty("username", "u");
        form->setProperty("password", "p");
        form->submit();
        form.reset();
        // 80 ms is well past the submitter's 30 ms timer, so the abandoned coroutine has had its
        // chance to resume after the form was deleted.
        QTest::qWait(80);
        // One failed, one successful and one abandoned run make three. The submit() made while
        // busy added none.
        QCOMPARE(calls, 3);
    }

    void submissionFailure() {
        PlaylistFormViewModel form;
        form.setSubmitter([](PlaylistDraft, std::optional<PlaylistSource>) -> QCoro::Task<SubmitOutcome> {
            throw std::runtime_error("boom");
            // Never reached, but needed: a co_ keyword in the body is what makes the lambda a
            // coroutine. The exception is then carried by the task to whoever awaits it, instead
            // of leaving at the call itself.
            co_return SubmitOutcome{};
        });
        form.setXtream(false);
        form.setProperty("url", "h/list.m3u");
        form.submit();
        QTRY_VERIFY(!form.busy());
        // The user sees a general text and not the exception's own "boom". Nothing was stored, so
        // the address stays in the field for another try, unlike after a failed load.
        QCOMPARE(form.errorText(), "Playlist eklenemedi");
        QCOMPARE(form.property("url").toString(), "h/list.m3u");
    }

    // Both sides of each limit are covered: below 800 ms is fast, 800 to 2499 is normal, and from
    // 2500 it is slow. The tone changes only at the second limit, so fast and normal are both
    // Good. In the ms column -1 stands for no measured latency.
    void connectionWording_data() {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Tone::Value>("tone");
        QTest::newRow("799") << true << qint64(799) << ""
                             << "Ulaşılabilir · 799 ms (hızlı) · 09:05"
                             << Tone::Good;
        QTest::newRow("800") << true << qint64(800) << ""
                             << "Ulaşılabilir · 800 ms (normal) · 09:05"
                             << Tone::Good;
        QTest::newRow("2499") << true << qint64(2499) << ""
                              << "Ulaşılabilir · 2499 ms (normal) · 09:05"
                              << Tone::Good;
        QTest::newRow("2500") << true << qint64(2500) << ""
                              << "Ulaşılabilir · 2500 ms (yavaş) · 09:05"
                              << Tone::Slow;
        // A reachable provider without a latency reads as 0 ms and therefore as fast.
        QTest::newRow("no latency") << true << qint64(-1) << ""
                                    << "Ulaşılabilir · 0 ms (hızlı) · 09:05"
                                    << Tone::Good;
        // On failure the measured 120 ms is left out of the text; the message takes its place, and
        // the next row shows the default wording when there is none.
        QTest::newRow("failed") << false << qint64(120) << "Sağlayıcı hata verdi (500)"
                                << "Sağlayıcı hata verdi (500) · 09:05"
                                << Tone::Bad;
        QTest::newRow("failed silent") << false << qint64(-1) << ""
                                       << "Ulaşılamadı · 09:05"
                                       << Tone::Bad;
    }
    void connectionWording() {
        QFETCH(bool, ok);
        QFETCH(qint64, ms);
        QFETCH(QString, message);
        QFETCH(QString, text);
        QFETCH(Tone::Value, tone);
        // The table cannot hold an empty optional, so -1 and "" are turned into std::nullopt here.
        const ConnectionOutcome outcome{ok, ms < 0 ? std::nullopt : std::optional<qint64>(ms),
                                        message.isEmpty() ? std::nullopt : std::optional<QString>(message)};
        // The hour has one digit on purpose: it must come out padded as 09:05.
        const QDateTime at(QDate(2026, 1, 5), QTime(9, 5));
        QCOMPARE(ConnectionTestViewModel::describe(outcome, at), text);
        QCOMPARE(ConnectionTestViewModel::toneOf(outcome), tone);
    }

    void connectionRun() {
        ConnectionTestViewModel model;
        int calls = 0;
        // The 20 ms wait keeps the run open long enough for the second run() to meet a running
        // test.
        model.setTester([&]() -> QCoro::Task<ConnectionOutcome> {
            ++calls;
            QTimer timer;
            timer.start(20);
            co_await timer;
            co_return ConnectionOutcome{true, 42, std::nullopt};
        });
        QCOMPARE(model.icon(), "network_check");
        QCOMPARE(model.subtitle(), "Sağlayıcıya ulaşılıyor mu, ne kadar hızlı yanıt veriyor?");
        model.run();
        model.run(); // disabled while running
        QVERIFY(model.running());
        QTRY_VERIFY(!model.running());
        QCOMPARE(calls, 1);
        QCOMPARE(model.icon(), "check_circle");
        // Only the beginning is compared, because the text ends with the clock time of the run.
        QVERIFY(model.subtitle().startsWith("Ulaşılabilir · 42 ms (hızlı) · "));
    }

    // The subtitle is the kind and the host; port, path and query are dropped. A query can hold
    // account data, as u=1 does here.
    void playlistTexts_data() {
        QTest::addColumn<bool>("xtream");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("panel") << true << "http://panel.example:8080"
                               << "Xtream · panel.example";
        QTest::newRow("m3u") << false << "https://cdn.example/get.php?u=1"
                             << "M3U · cdn.example";
        // A space in the host and a port that is no number make the address invalid for QUrl. The
        // host is then empty, but the kind and the separator stay.
        QTest::newRow("unparsable") << false << "http://exa mple.com:abc"
                                    << "M3U · ";
        QTest::newRow("no host") << true << ""
                                 << "Xtream · ";
    }
    void playlistTexts() {
        QFETCH(bool, xtream);
        QFETCH(QString, url);
        QFETCH(QString, subtitle);
        QCOMPARE(PlaylistText::tileSubtitle(xtream, url), subtitle);
    }

    void linkAndLabels() {
        // The label is for reading, so scheme and query are cut off. The next check does the same
        // with an upper-case scheme.
        QCOMPARE(PlaylistText::linkLabel("http://127.0.0.1:8787/aktivasyon?code=AB%20C"),
                 "127.0.0.1:8787/aktivasyon");
        QCOMPARE(PlaylistText::linkLabel("HTTPS://tv.example/aktivasyon?code=X"), "tv.example/aktivasyon");
        // The space in the code must be percent-encoded to survive in a query. Only the end is
        // compared, which leaves the server part open.
        QVERIFY(PlaylistText::activationLink("A B").endsWith("/aktivasyon?code=A%20B"));
        // Turkish has two letters i: dotted i becomes İ and dotless ı becomes I. A locale-free
        // QString::toUpper() would turn "Cihaz" into "CIHAZ".
        QCOMPARE(CommonText::upperTr("Cihaz ID"), QString::fromUtf8("CİHAZ ID"));
        QCOMPARE(CommonText::upperTr("Anahtar"), "ANAHTAR");
        QCOMPARE(CommonText::upperTr(QString::fromUtf8("ılık")), QString::fromUtf8("ILIK"));
        QCOMPARE(PlaylistText::valueOrDash(""), QString::fromUtf8("—"));
        QCOMPARE(PlaylistText::copied("Anahtar"), "Anahtar kopyalandı");
    }

    void rootViewAndProblem() {
        // The cast goes through int, so StartPhase and Phase must keep the same numbers for the
        // same phases. These four checks fail if one of the enums is reordered alone.
        QCOMPARE(CommonText::rootView(StartPhase::Value(int(Phase::booting))), RootView::Splash);
        QCOMPARE(CommonText::rootViewName(RootView::Splash), "splash");
        QCOMPARE(CommonText::rootView(StartPhase::Value(int(Phase::needsPlaylist))), RootView::FirstRun);
        QCOMPARE(CommonText::rootViewName(RootView::FirstRun), "firstRun");
        QCOMPARE(CommonText::rootView(StartPhase::Value(int(Phase::ready))), RootView::Shell);
        QCOMPARE(CommonText::rootViewName(RootView::Shell), "shell");
        QCOMPARE(CommonText::rootView(StartPhase::Value(int(Phase::fatal))), RootView::Error);
        QCOMPARE(CommonText::rootViewName(RootView::Error), "error");
        // An empty message gets a general text; one that says something is passed on unchanged.
        QCOMPARE(CommonText::errorText(""), "Bir hata oluştu");
        QCOMPARE(CommonText::errorText("Bu cihaz engellenmiş."), "Bu cihaz engellenmiş.");
        QCOMPARE(CommonText::problemTitle(true), "Playlist hesabının süresi dolmuş");
        QCOMPARE(CommonText::problemButton(true), "Playlistleri yönet");
        QCOMPARE(CommonText::problemIcon(true), "event_busy");
        QCOMPARE(CommonText::problemTitle(false), "Playlist yüklenemedi");
        QCOMPARE(CommonText::problemButton(false), "Playlistler");
        QCOMPARE(CommonText::problemIcon(false), "cloud_off");
    }

    void groupFilter() {
        GroupFilterViewModel filter;
        // Builds n groups named G0, G1 and so on, with counts 1, 2 and so on, so that a group's
        // count is its number plus one.
        auto counts = [](int n) {
            QVariantList list;
            for (int i = 0; i < n; ++i)
                list.append(QVariantMap{{"prefix", QStringLiteral("G%1").arg(i)}, {"count", i + 1}});
            return list;
        };
        filter.setCounts(counts(5));
        // Five groups still fit as chips; the sixth one below switches to the compact selector.
        QVERIFY(!filter.compact());
        const QVariantList chips = filter.chips();
        // Six chips for five groups, as the first one stands for all of them. That also shifts the
        // rest by one: chips[3] is G2 with its count of 3.
        QCOMPARE(chips.size(), 6);
        QCOMPARE(chips[0].toMap()["label"].toString(), QString::fromUtf8("Tümü"));
        QVERIFY(chips[0].toMap()["selected"].toBool());
        QCOMPARE(chips[3].toMap()["label"].toString(), "G2  3");

        filter.setCounts(counts(6));
        QVERIFY(filter.compact());
        QCOMPARE(filter.groupCountText(), "6 grup");
        QCOMPARE(filter.selectorText(), QString::fromUtf8("Tüm gruplar"));
        QSignalSpy chosen(&filter, &GroupFilterViewModel::chosen);
        filter.choose("G4");
        QCOMPARE(filter.selectorText(), QString::fromUtf8("G4  ·  5 kategori"));
        // The same shift as with the chips: G4 is at index 5.
        QVERIFY(filter.options()[5].toMap()["current"].toBool());
        // The selected group can vanish from a new list. It stays selected and is shown with a
        // count of 0.
        filter.setSelected("gone");
        QCOMPARE(filter.selectorText(), QString::fromUtf8("gone  ·  0 kategori"));
        filter.choose("");
        // Two choose() calls, two signals. setSelected() in between emits none, so a selection
        // restored from outside is not reported back as the user's choice.
        QCOMPARE(chosen.count(), 2);
        QVERIFY(filter.options()[0].toMap()["current"].toBool());
    }

    void toasts() {
        ToastHost* host = ToastHost::instance();
        host->showToast("Favorilerden çıkarıldı");
        // Lets part of the first toast's time pass. If the second toast took over the running
        // timer, about 300 ms would be missing from its remaining time.
        QTest::qWait(300);
        // Whatever the machine's load, what is left is the whole time less what passed since the show,
        // less the 5 % a coarse timer may fire early.
        QElapsedTimer sinceShow;
        // Started before the toast is shown, so the elapsed time also covers the show call itself
        // and the lower bound errs on the lenient side.
        sinceShow.start();
        host->showToast("İkinci");
        QCOMPARE(host->text(), QString::fromUtf8("İkinci"));
        QVERIFY(host->remainingMs() >=
                ToastHost::kToastMs * 95 / 100 - sinceShow.elapsed() - 1); // the new one gets its whole time
        sinceShow.restart();
        host->showSnackbar("Anahtar kopyalandı");
        QVERIFY(host->remainingMs() >= ToastHost::kSnackbarMs * 95 / 100 - sinceShow.elapsed() - 1);
        host->hide();
        QVERIFY(!host->shown());
    }

    void tabs() {
        HomeShellViewModel shell;
        bool current = true, playing = true;
        int pauses = 0, retries = 0;
        // The hooks are, in this order, whether there is a current channel, whether it plays,
        // pause and retry. The first two read the local variables at each call, so changing
        // playing below takes effect without setting the hooks again.
        shell.setPlaybackHooks(
            {[&] { return current; }, [&] { return playing; }, [&] { ++pauses; }, [&] { ++retries; }});
        QSignalSpy changed(&shell, &HomeShellViewModel::currentIndexChanged);
        shell.go(0); // already current: nothing
        QCOMPARE(changed.count(), 0);
        shell.go(1);
        QCOMPARE(retries, 0); // still playing: no reopen
        shell.go(2);
        // Tab 1 is live TV, and leaving it pauses. The total of 1 also shows that entering it did
        // not.
        QCOMPARE(pauses, 1);
        playing = false;
        shell.go(1);
        // Coming back with a channel that is current but not playing opens it again, once.
        QCOMPARE(retries, 1);
        QCOMPARE(shell.tabs().size(), 6);
        QCOMPARE(shell.tabs()[1].toMap()["label"].toString(), QString::fromUtf8("Canlı TV"));
    }

    void playlistRows() {
        PlaylistRowsModel rows;
        // The tester checks the model's signals and indexes at every change and reports a broken
        // rule as a test failure. It has to be attached before the first setPlaylists() to see the
        // rows arrive.
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QList<PlaylistSource> list{
            {1, "<img src=x>", SourceType::m3u, "http://a.example/x", {}, {}, {}},
            {2, "Panel", SourceType::xtream, "http://b.example:80", "u", "p", {}}};
        // The second argument is a playlist's id and not a row: id 2 is at row 1.
        rows.setPlaylists(list, 2);
        QCOMPARE(rows.count(), 2);
        QCOMPARE(rows.index(0).data(PlaylistRowsModel::NameRole).toString(), "<img src=x>");
        QVERIFY(!rows.index(0).data(PlaylistRowsModel::SelectedRole).toBool());
        QVERIFY(rows.index(1).data(PlaylistRowsModel::SelectedRole).toBool());
        QSignalSpy moved(&rows, &QAbstractItemModel::dataChanged);
        rows.setPlaylists(list, 1);
        // With an unchanged list only the selection moves, and one dataChanged has to be enough
        // for both rows.
        QCOMPARE(moved.count(), 1);
        QVERIFY(rows.index(0).data(PlaylistRowsModel::SelectedRole).toBool());
        rows.setPlaylists({}, std::nullopt);
        QCOMPARE(rows.rowCount(), 0);
    }

    void qrCode() {
        const QrMatrix small = QrMatrix::encode("http://127.0.0.1:8787/aktivasyon?code=AB12CD34");
        // 21 modules a side is the smallest size of a standard QR code.
        QVERIFY(small.size >= 21);
        // The three finder patterns: dark 7x7 rings at three corners.
        for (const auto& [x, y] : {std::pair{0, 0}, {small.size - 7, 0}, {0, small.size - 7}}) {
            // Dark at two opposite corners of the 7x7 square and at its centre, light one step
            // inside the corner. That at(0, 0) is dark also shows that the matrix has no light
            // margin, so whoever draws it has to add one.
            QVERIFY(small.at(x, y) && small.at(x + 6, y + 6) && small.at(x + 3, y + 3));
            QVERIFY(!small.at(x + 1, y + 1));
        }
        const QrMatrix large = QrMatrix::encode(QString(300, u'x'));
        QVERIFY(large.size > small.size);
        // Empty text gives an empty matrix instead of a code with nothing in it.
        QCOMPARE(QrMatrix::encode("").size, 0);
    }

    // Close requests: one close for two, every action started, a hanging one abandoned at its limit.
    void closeGuard() {
        QWindow window;
        window.resize(200, 100);
        window.show();
        int started = 0, finishedQuickly = 0;
        QList<CloseGuard::Action> actions{[&](std::function<void()> done) {
                                              ++started;
                                              // The completion callback runs after the action has
                                              // returned, so it is captured by copy; a reference
                                              // would dangle by then.
                                              QTimer::singleShot(10, [done, &finishedQuickly] {
                                                  ++finishedQuickly;
                                                  done();
                                              });
                                          },
                                          [&](std::function<void()>) { ++started; }, // never completes
                                          [&](std::function<void()>) {
                                              ++started;
                                              throw std::runtime_error("fails");
                                          }};
        // The actions are asked for through a function, and 150 is the limit in milliseconds after
        // which unfinished ones are given up.
        CloseGuard guard(
            &window, [&] { return actions; }, 150);
        QSignalSpy closed(&guard, &CloseGuard::closed);
        QVERIFY(!window.close()); // intercepted
        window.close();           // a second request while closing
        // The window disappears at once, while the clean-up goes on behind it.
        QVERIFY(!window.isVisible());
        // Checked without running the event loop: all three were started inside close(), neither
        // the hanging one nor the throwing one held up the count, and the second request did not
        // start them again, which would give 6.
        QCOMPARE(started, 3);
        // wait() needs an emission after it begins. The hanging action guarantees that, as it
        // keeps the guard waiting until its limit.
        QVERIFY(closed.wait(2000));
        QCOMPARE(finishedQuickly, 1);
        // Time for a wrong second closed signal to arrive before the count is checked.
        QTest::qWait(200);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!window.handle()); // destroyed
    }

    void orientation() {
        AppOrientation* o = AppOrientation::instance();
        o->detect();
        QVERIFY(!o->isTv());
        // The returned number is the key for removal. Both actions are taken out again, because
        // the instance outlives this case.
        const int a = o->addBeforeClose([](std::function<void()> done) { done(); });
        const int b = o->addBeforeClose([](std::function<void()> done) { done(); });
        QCOMPARE(o->beforeCloseCount(), 2);
        o->removeBeforeClose(a);
        QCOMPARE(o->beforeCloseCount(), 1);
        o->removeBeforeClose(b);
        QCOMPARE(o->beforeCloseCount(), 0);
    }
};

// Provides the application object and event loop that windows, timers and coroutines need. The
// include after it brings in the moc code, required because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_MAIN(TestViewModels)
#include "tst_viewmodels.moc"
