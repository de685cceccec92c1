// SPDX-License-Identifier: GPL-3.0-or-later
// The live screen in a real window (xcb under Xvfb) with the real live player: libmpv plays the
// loopback panel's generated streams. Play a channel from the list, go full screen, step by keys
// (held Down keeps stepping, held Enter toggles once), see the picture change, open the tracks
// sheet, leave with Esc while the preview keeps playing, and fail on a broken channel with
// "Yayın açılamadı", then recover with "Tekrar dene".
#include "catalogindex.h"
#include "liveplayerviewmodel.h"
#include "livesource.h"
#include "liveviewmodel.h"
#include "mpvvideoitem.h"
#include "numbertuner.h"
#include "videostage.h"
#include "playback.h"
#include "testmedia.h"
#include "testpanel.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QImage>
#include <QSet>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <clocale>
#include <functional>
#include <memory>

using namespace velmor;
using namespace velmor::test;

namespace {
constexpr int patience = 20000;

// Mean colour of the middle of the window: the two test pictures differ there.
QColor middleColour(QQuickWindow* window) {
    const QImage img = window->grabWindow();
    const QRect r(img.width() / 3, img.height() / 3, img.width() / 3, img.height() / 3);
    qint64 red = 0, green = 0, blue = 0, n = 0;
    for (int y = r.top(); y < r.bottom(); y += 7)
        for (int x = r.left(); x < r.right(); x += 7) {
            const QColor c = img.pixelColor(x, y);
            red += c.red();
            green += c.green();
            blue += c.blue();
            ++n;
        }
    return QColor(int(red / n), int(green / n), int(blue / n));
}

// Mean colour of a small square of `item` around (fx, fy), fractions of its size.
QColor spotColour(QQuickWindow* window, QQuickItem* item, qreal fx, qreal fy) {
    const QImage img = window->grabWindow();
    const QPointF c = item->mapToScene(QPointF(item->width() * fx, item->height() * fy));
    const qreal dpr = img.devicePixelRatio();
    qint64 red = 0, green = 0, blue = 0, n = 0;
    for (int y = int(c.y() * dpr) - 8; y < int(c.y() * dpr) + 8; ++y)
        for (int x = int(c.x() * dpr) - 8; x < int(c.x() * dpr) + 8; ++x) {
            const QColor p = img.pixelColor(x, y);
            red += p.red();
            green += p.green();
            blue += p.blue();
            ++n;
        }
    return QColor(int(red / n), int(green / n), int(blue / n));
}

int distance(const QColor& a, const QColor& b) {
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
}

// By object name through the visual tree (Loaders and pages moved to the window's root included).
QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (!root) return nullptr;
    if (root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findItem(child, name)) return found;
    return nullptr;
}

void press(QQuickWindow* window, int key, bool autoRepeat = false) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
    QGuiApplication::sendEvent(window, &down);
}
void release(QQuickWindow* window, int key) {
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QGuiApplication::sendEvent(window, &up);
}
} // namespace

// Stops the test function when keys would not reach `target` (see keysGoTo).
#define VERIFY_KEYS_GO_TO(target)                                                                            \
    do {                                                                                                     \
        const QByteArray why = keysGoTo(target);                                                             \
        QVERIFY2(why.isEmpty(), why.constData());                                                            \
    } while (false)

class TestLiveScreen : public QObject {
    Q_OBJECT

    TestPanel panel_;
    bool broken_ = false; // stream 102 answers 404 while set
    std::unique_ptr<CatalogIndex> index_;
    QList<EpgEntry> guide_;
    std::unique_ptr<Playback> playback_;
    QQmlEngine* engine_ = nullptr;
    QQuickWindow* window_ = nullptr;

    QQuickItem* screen() const { return findItem(window_->contentItem(), QStringLiteral("live")); }
    ui::LiveViewModel* vm() const { return screen()->property("vm").value<ui::LiveViewModel*>(); }
    QQuickItem* page() const { return findItem(window_->contentItem(), QStringLiteral("playerPage")); }
    ui::LivePlayerViewModel* pm() const {
        return page()->property("controller").value<ui::LivePlayerViewModel*>();
    }
    // The stage the screens move between their hosts, and the frames of the item it shows.
    QQuickItem* video() const { return playback_->video(); }
    int frames() const { return playback_->videoItem()->framesRendered(); }
    QString current() const { return playback_->currentId(); }

    // The display is shared with other tests' windows and has no window manager: any of them may
    // take the keyboard while this one waits for a stream, and keys then reach no item here. Take
    // it back, and check that the focus sits on `target` (the window alone when null), where the
    // next key must go. Nothing runs between this check and the key sent right after it.
    QByteArray keysGoTo(QQuickItem* target) {
        // Asked again while waiting: another window may have taken it back meanwhile.
        if (QTest::qWaitFor(
                [&] {
                    if (!window_->isActive()) window_->requestActivate();
                    return window_->isActive() && (!target || target->hasActiveFocus());
                },
                patience))
            return {};
        QQuickItem* focused = window_->activeFocusItem();
        return QStringLiteral("window active: %1, focus on: %2")
            .arg(window_->isActive())
            .arg(focused ? focused->objectName() + QLatin1Char(' ') +
                               QLatin1String(focused->metaObject()->className())
                         : QStringLiteral("nothing"))
            .toUtf8();
    }

private Q_SLOTS:
    void initTestCase() {
        std::setlocale(LC_NUMERIC, "C");
        QString why;
        const auto media = TestMedia::folder(&why);
        QVERIFY2(media, qPrintable(why));
        panel_.serveMedia(*media);
        panel_.setHandler([this](const QString& path, const QUrlQuery&) -> std::optional<TestPanel::Reply> {
            if (broken_ && path.endsWith(QLatin1String("/102.m3u8")))
                return TestPanel::Reply{404, "no", "text/plain"};
            return std::nullopt;
        });
        QVERIFY(panel_.listen());

        // Four channels: picture a, picture b (breakable), picture a again, one that is always 404.
        auto c = std::make_shared<ChannelCatalog>();
        c->categories = {
            std::make_shared<const Category>(QStringLiteral("1"), QStringLiteral("TR | Ulusal"), 4)};
        const qint64 streams[] = {101, 102, 103, 999};
        const char* names[] = {"Anadolu", "Boğaziçi", "Çamlıca", "Kayıp Kanal"};
        for (int i = 0; i < 4; ++i)
            c->items.append(std::make_shared<const Channel>(
                QStringLiteral("k%1").arg(i), i + 1, QString::fromUtf8(names[i]), std::nullopt,
                QStringLiteral("1"),
                QStringLiteral("%1/live/user/pass/%2.m3u8").arg(panel_.baseUrl()).arg(streams[i]),
                streams[i]));
        index_ = std::make_unique<CatalogIndex>();
        index_->setCatalog(c, CatalogIndex::Selection::all);
        // Every channel's guide: a programme on air now, two after it.
        const QDateTime from = QDateTime::currentDateTime().addSecs(-600);
        guide_ = {{QStringLiteral("Sabah Haberleri"), from, from.addSecs(1800)},
                  {QStringLiteral("Belgesel"), from.addSecs(1800), from.addSecs(3600)},
                  {QStringLiteral("Gece Filmi"), from.addSecs(3600), from.addSecs(7200)}};
        index_->setGuideSource(
            [this](const Ptr<Channel>&) -> QCoro::Task<QList<EpgEntry>> {
                QList<EpgEntry> copy = guide_; // what is returned is moved from
                co_return copy;
            });
        Playback::Options options;
        options.pictureWait = std::chrono::milliseconds(1500);
        playback_ = std::make_unique<Playback>(nullptr, options);
        ui::LiveSource::setFallback(index_.get(), ui::LiveSource::playerFor(playback_.get()),
                                    playback_.get());

        engine_ = new QQmlEngine(this);
        engine_->addImportPath(QStringLiteral(VELMOR_QML_DIR));
        QQmlComponent component(engine_);
        component.setData(
            "import QtQuick\nimport Velmor\nWindow {\n visible: true\n width: 1280\n height: 800\n"
            " LiveScreen { objectName: \"live\"; anchors.fill: parent; focus: true; active: true }\n}\n",
            QUrl::fromLocalFile(QStringLiteral("/tst_livescreen.qml")));
        window_ = qobject_cast<QQuickWindow*>(component.create());
        QVERIFY2(window_, qPrintable(component.errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(window_));
        VERIFY_KEYS_GO_TO(nullptr);
        QVERIFY(screen());
        QVERIFY(page());
    }

    void cleanupTestCase() {
        delete window_;
        playback_->dispose();
        MpvCore::waitForShutdowns(5000);
    }

    // Tab into the list, Return on the second row: it plays in the preview.
    void playFromTheList() {
        QVERIFY(current().isEmpty());
        auto* list = findItem(window_->contentItem(), QStringLiteral("liveChannels"));
        QVERIFY(list);
        list->forceActiveFocus();
        list->setProperty("currentIndex", 1);
        VERIFY_KEYS_GO_TO(list);
        QTest::keyClick(window_, Qt::Key_Return);
        QTRY_COMPARE(current(), QStringLiteral("k1"));
        QCOMPARE(vm()->currentName(), QString::fromUtf8("Boğaziçi"));
        QTRY_VERIFY_WITH_TIMEOUT(frames() > 0, patience);
        QVERIFY(!page()->isVisible());
        // The video sits in the preview box, not the page.
        QVERIFY(video()->parentItem() != page()->property("videoHost").value<QQuickItem*>());
        QVERIFY(video()->isVisible());
    }

    // The guide beside the preview is read as it shows: the channel line, the programme's times
    // and the "Sonra" lines, besides the title.
    void guideIsRead() {
        QStringList read;
        std::function<void(QQuickItem*, bool)> walk = [&](QQuickItem* item, bool inGuide) {
            if (!item->isVisible()) return;
            inGuide = inGuide || QByteArray(item->metaObject()->className()).startsWith("GuidePanel");
            if (inGuide)
                if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item))
                    read << iface->text(QAccessible::Name);
            for (QQuickItem* child : item->childItems())
                walk(child, inGuide);
        };
        const auto hhmm = [](const QDateTime& t) { return t.toString(QStringLiteral("HH:mm")); };
        const QStringList expected = {
            QString::fromUtf8("2 · Boğaziçi"), QStringLiteral("Sabah Haberleri"),
            hhmm(guide_[0].start) + QString::fromUtf8(" – ") + hhmm(guide_[0].end),
            QStringLiteral("Sonra ") + hhmm(guide_[1].start) + QStringLiteral(" Belgesel"),
            QStringLiteral("Sonra ") + hhmm(guide_[2].start) + QStringLiteral(" Gece Filmi")};
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     read.clear();
                                     walk(window_->contentItem(), false);
                                     return read.contains(expected[1]);
                                 }()),
                                 patience);
        for (const QString& line : expected)
            QVERIFY2(read.contains(line), qPrintable(QStringLiteral("%1 not in %2").arg(line, read.join(" | "))));
    }

    // The preview says that what it plays is live, as its badge does.
    void previewSaysLive() {
        QQuickItem* preview = nullptr;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (QByteArray(item->metaObject()->className()).startsWith("PreviewPlayer") && item->isVisible())
                preview = item;
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        walk(window_->contentItem());
        QVERIFY(preview);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(preview);
        QVERIFY(iface);
        QCOMPARE(iface->text(QAccessible::Name), QString::fromUtf8("Boğaziçi"));
        QCOMPARE(iface->text(QAccessible::Description), QString::fromUtf8("Canlı yayın"));
    }

    // Return on the playing row opens the full-screen page with the same picture (no restart).
    void fullScreenKeepsThePicture() {
        const QString url = playback_->player()->url();
        VERIFY_KEYS_GO_TO(findItem(window_->contentItem(), QStringLiteral("liveChannels")));
        QTest::keyClick(window_, Qt::Key_Return);
        QTRY_VERIFY(page()->isVisible());
        QCOMPARE(video()->parentItem(), page()->property("videoHost").value<QQuickItem*>());
        QVERIFY(pm()->overlayVisible());
        const int before = frames();
        QTRY_VERIFY_WITH_TIMEOUT(frames() > before + 2, patience);
        QCOMPARE(playback_->player()->url(), url);
        QCOMPARE(current(), QStringLiteral("k1"));
    }

    // A right-click on the full-screen page over the channel list underneath opens no menu.
    void fullScreenTakesThePointer() {
        QVERIFY(page()->isVisible());
        auto* list = findItem(window_->contentItem(), QStringLiteral("liveChannels"));
        QObject* menu = findItem(window_->contentItem(), QStringLiteral("channelMenu"));
        QVERIFY(list && menu);
        for (qreal y = 10; y < list->height(); y += 30) {
            const QPointF at = list->mapToScene(QPointF(list->width() / 3, y));
            QTest::mouseClick(window_, Qt::RightButton, {}, at.toPoint());
        }
        QTest::qWait(100);
        QCOMPARE(menu->property("title").toString(), QString());
        QVERIFY(page()->isVisible());
    }

    // Down steps to the next channel and its picture shows; held Enter toggles the overlay once.
    void stepAndSeeThePictureChange() {
        QTRY_VERIFY_WITH_TIMEOUT(playback_->player()->videoWidth() > 0, patience);
        QTest::qWait(300);
        const QColor b = middleColour(window_);
        VERIFY_KEYS_GO_TO(page());
        press(window_, Qt::Key_Down);
        release(window_, Qt::Key_Down);
        QTRY_COMPARE(current(), QStringLiteral("k2"));
        QTRY_COMPARE(index_->lastChannelId().value_or(QString()), QStringLiteral("k2"));
        QTRY_VERIFY_WITH_TIMEOUT(distance(middleColour(window_), b) > 60, patience);

        const bool overlay = pm()->overlayVisible();
        VERIFY_KEYS_GO_TO(page());
        press(window_, Qt::Key_Return);
        for (int i = 0; i < 5; ++i)
            press(window_, Qt::Key_Return, true);
        release(window_, Qt::Key_Return);
        QCOMPARE(pm()->overlayVisible(), !overlay);
    }

    // Holding Up keeps stepping (with wrap-around) while the key repeats.
    void heldKeyKeepsStepping() {
        QStringList seen{current()};
        connect(playback_.get(), &Playback::changed, this, [&] {
            if (!current().isEmpty() && current() != seen.last()) seen << current();
        });
        VERIFY_KEYS_GO_TO(page());
        press(window_, Qt::Key_Up);
        QTRY_COMPARE(current(), QStringLiteral("k1"));
        VERIFY_KEYS_GO_TO(page());
        press(window_, Qt::Key_Up, true);
        QTRY_COMPARE(current(), QStringLiteral("k0"));
        VERIFY_KEYS_GO_TO(page());
        press(window_, Qt::Key_Up, true);
        QTRY_COMPARE(current(), QStringLiteral("k3")); // wrapped to the end
        release(window_, Qt::Key_Up);
        QCOMPARE(seen, (QStringList{"k2", "k1", "k0", "k3"}));
        disconnect(playback_.get(), &Playback::changed, this, nullptr);
    }

    // The channel that never opens shows "Yayın açılamadı" in the page; Down leaves it.
    void failingChannelIsWorded() {
        QCOMPARE(current(), QStringLiteral("k3"));
        QTRY_COMPARE_WITH_TIMEOUT(playback_->errorText(), Playback::failedMessage, patience);
        QCOMPARE(vm()->playerError(), QStringLiteral("Yayın açılamadı"));
        // The error view shows, yet the keys still go to the page: Down steps on.
        VERIFY_KEYS_GO_TO(page());
        press(window_, Qt::Key_Down);
        QTRY_COMPARE(current(), QStringLiteral("k0"));
        QTRY_VERIFY_WITH_TIMEOUT(playback_->errorText().isEmpty(), patience);
        QTRY_COMPARE(index_->lastChannelId().value_or(QString()), QStringLiteral("k0"));
    }

    // Menu opens the tracks sheet; it holds the overlay until it closes.
    void tracksSheet() {
        VERIFY_KEYS_GO_TO(page());
        press(window_, Qt::Key_Menu);
        auto* sheet = window_->findChild<QObject*>(QStringLiteral("tracksSheet"));
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->property("opened").toBool());
        QVERIFY(!pm()->hidePending());
        VERIFY_KEYS_GO_TO(nullptr);
        QTest::keyClick(window_, Qt::Key_Escape);
        QTRY_VERIFY(!sheet->property("visible").toBool());
        QVERIFY(pm()->hidePending());
        QVERIFY(page()->isVisible());
        QTRY_VERIFY(page()->hasActiveFocus());
    }

    // Esc closes the page; the preview goes on with the same channel and picture.
    void escLeavesFullScreenPreviewKeepsPlaying() {
        const QString playing = current();
        VERIFY_KEYS_GO_TO(page());
        QTest::keyClick(window_, Qt::Key_Escape);
        QTRY_VERIFY(!page()->isVisible());
        QCOMPARE(current(), playing);
        QVERIFY(video()->parentItem() != page()->property("videoHost").value<QQuickItem*>());
        const int before = frames();
        QTRY_VERIFY_WITH_TIMEOUT(frames() > before + 2, patience);
    }

    // A channel that breaks shows the error in the preview; "Tekrar dene" there (above the
    // click layer) reopens it once the stream is back.
    // The error shows on black, not over the last frame of the channel before.
    void retryRecoversInThePreview() {
        QTRY_VERIFY_WITH_TIMEOUT(playback_->player()->videoWidth() > 0, patience);
        QTest::qWait(300);
        auto* host = screen()->property("previewHost").value<QQuickItem*>();
        QVERIFY(host);
        const QColor black(0, 0, 0);
        // Right of the middle, clear of the badge, the icon and the error's lines.
        const QColor playing = spotColour(window_, host, 0.85, 0.3);
        QVERIFY2(distance(playing, black) > 60, qPrintable(playing.name()));
        broken_ = true;
        vm()->tapChannel(QStringLiteral("k1"), ui::ChannelList::Channels);
        QTRY_COMPARE(current(), QStringLiteral("k1"));
        QTRY_COMPARE_WITH_TIMEOUT(vm()->playerError(), QStringLiteral("Yayın açılamadı"), patience);
        QTest::qWait(100);
        QVERIFY(!video()->isVisible());
        const QColor failed = spotColour(window_, host, 0.85, 0.3);
        QVERIFY2(distance(failed, black) < 20, qPrintable(failed.name()));
        broken_ = false;
        QQuickItem* retry = nullptr;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (item->property("text").toString() == u"Tekrar dene" && item->isVisible()) retry = item;
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        walk(window_->contentItem());
        QVERIFY(retry);
        const QPointF centre = retry->mapToScene(QPointF(retry->width() / 2, retry->height() / 2));
        QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QTRY_VERIFY_WITH_TIMEOUT(vm()->playerError().isEmpty(), patience);
        QTRY_VERIFY_WITH_TIMEOUT(playback_->player()->videoWidth() > 0, patience);
        QVERIFY(!page()->isVisible()); // the click retried; it did not open the full-screen page
        QVERIFY(video()->isVisible());
        const int before = frames();
        QTRY_VERIFY_WITH_TIMEOUT(frames() > before + 2, patience);
    }

    // Another tab shown: the channel holds; back on the tab it goes on. One the user paused
    // before leaving stays paused on return.
    void otherTabPausesReturnResumes() {
        MpvPlayer* player = playback_->player();
        QTRY_VERIFY_WITH_TIMEOUT(player->playing(), patience);
        const QString playing = current();
        screen()->setProperty("active", false);
        QTRY_VERIFY(player->paused());
        QCOMPARE(current(), playing);
        screen()->setProperty("active", true);
        QTRY_VERIFY(!player->paused());
        const int before = frames();
        QTRY_VERIFY_WITH_TIMEOUT(frames() > before + 2, patience);

        player->pause();
        QTRY_VERIFY(player->paused());
        screen()->setProperty("active", false);
        screen()->setProperty("active", true);
        QTest::qWait(300);
        QVERIFY(player->paused());
        player->resume();
        QTRY_VERIFY(!player->paused());
    }

    // Across the 900 px breakpoint the arrangement is rebuilt, and both ways the same video item
    // goes on drawing the same stream in the new preview box: no error, no restart.
    void resizeAcrossTheBreakpointKeepsThePicture_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("arrangement");
        QTest::newRow("to medium") << 860 << int(ui::Arrangement::Medium);
        QTest::newRow("back to wide") << 1280 << int(ui::Arrangement::Wide);
    }
    void resizeAcrossTheBreakpointKeepsThePicture() {
        QFETCH(int, width);
        QFETCH(int, arrangement);
        QTRY_VERIFY_WITH_TIMEOUT(playback_->player()->videoWidth() > 0, patience);
        const QString url = playback_->player()->url();
        const QString playing = current();
        QQuickItem* item = video();
        window_->setWidth(width);
        QTRY_COMPARE(vm()->property("arrangement").toInt(), arrangement);
        QTRY_VERIFY(screen()->property("previewHost").value<QQuickItem*>());
        QCOMPARE(video(), item);
        QTRY_COMPARE(video()->parentItem(), screen()->property("previewHost").value<QQuickItem*>());
        QVERIFY(video()->isVisible());
        // Longer than the player's wait for a picture: a lost output would have failed by now.
        QTest::qWait(2500);
        QCOMPARE(vm()->playerError(), QString());
        QCOMPARE(playback_->errorText(), QString());
        const int before = frames();
        QTRY_VERIFY_WITH_TIMEOUT(frames() > before + 5, patience);
        QVERIFY(playback_->player()->videoWidth() > 0);
        QCOMPARE(current(), playing);
        QCOMPARE(playback_->player()->url(), url);
    }

    // Hide the category from its menu, open "Gizli kategoriler (1)" and press "Göster" with the
    // mouse: the category comes back and the window lives on through the next polish and frames.
    void showHiddenCategoryAgain() {
        QQuickItem* picker = nullptr;
        std::function<void(QQuickItem*)> findPicker = [&](QQuickItem* item) {
            if (!picker && item->property("hiddenOpen").isValid() && item->isVisible()) picker = item;
            for (QQuickItem* child : item->childItems())
                findPicker(child);
        };
        findPicker(window_->contentItem());
        QVERIFY(picker);
        vm()->setCategoryHidden(QStringLiteral("1"), true);
        QTRY_COMPARE(vm()->hiddenCategories().size(), 1);
        picker->setProperty("hiddenOpen", true);
        // The hidden ones sit in the list's footer: scroll there and find the visible "Göster".
        QQuickItem* list = findItem(picker, QStringLiteral("categoryList"));
        QVERIFY(list);
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        QQuickItem* show = nullptr;
        std::function<void(QQuickItem*)> findShow = [&](QQuickItem* item) {
            if (!show && item->property("text").toString() == u"Göster" && item->isVisible()) show = item;
            for (QQuickItem* child : item->childItems())
                findShow(child);
        };
        QTRY_VERIFY((findShow(picker), show != nullptr));
        QTest::qWait(100);
        const QPointF centre = show->mapToScene(QPointF(show->width() / 2, show->height() / 2));
        QVERIFY(window_->contentItem()->contains(centre));
        QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QTRY_VERIFY(vm()->hiddenCategories().isEmpty());
        const int before = frames();
        QTRY_VERIFY_WITH_TIMEOUT(frames() > before + 5, patience);
        QVERIFY(window_->isVisible());
    }

    // Digits, Enter and Backspace through the real screens: in the channel list (where the row
    // would take Enter for itself), in the full-screen page, and not in the search field.
    // Keys: a digit, '\n' Enter, '<' Backspace.
    void numberKeys_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("playing");
        QTest::addColumn<QString>("shown");
        QTest::newRow("list: 3 Enter") << "list" << "k0" << "3\n" << "k2" << "";
        QTest::newRow("list: no such number") << "list" << "k0" << "9\n" << "k0" << "Kanal 9 yok";
        QTest::newRow("list: typing shows") << "list" << "k0" << "12" << "k0" << "12_";
        QTest::newRow("list: Backspace takes a digit back") << "list" << "k0" << "2<3\n" << "k2" << "";
        QTest::newRow("list: Backspace returns") << "list" << "k1" << "3\n<" << "k1" << "";
        QTest::newRow("page: 2 Enter") << "page" << "k0" << "2\n" << "k1" << "";
        QTest::newRow("page: Backspace returns") << "page" << "k0" << "3\n<" << "k0" << "";
        QTest::newRow("page: no such number") << "page" << "k2" << "07\n" << "k2" << "Kanal 7 yok";
        QTest::newRow("page: leading zero") << "page" << "k0" << "003\n" << "k2" << "";
        QTest::newRow("search field keeps its digits") << "search" << "k0" << "3" << "k0" << "";
    }
    void numberKeys() {
        QFETCH(QString, where);
        QFETCH(QString, from);
        QFETCH(QString, keys);
        QFETCH(QString, playing);
        QFETCH(QString, shown);
        auto* tuner = screen()->findChild<ui::NumberTuner*>();
        QVERIFY(tuner);
        tuner->cancel();
        if (page()->isVisible()) pm()->close();
        QTRY_VERIFY(!page()->isVisible());
        if (current() != from) vm()->tapChannel(from, ui::ChannelList::Channels);
        QTRY_COMPARE(current(), from);
        QQuickItem* target = nullptr;
        if (where == u"page") {
            QMetaObject::invokeMethod(page(), "open");
            QTRY_VERIFY(page()->isVisible());
            if (pm()->overlayVisible()) pm()->toggle();
            target = page();
        } else {
            target = findItem(window_->contentItem(),
                              where == u"search" ? QStringLiteral("liveSearch") : QStringLiteral("liveChannels"));
            QVERIFY(target);
            target->forceActiveFocus();
        }
        for (const QChar c : keys) {
            VERIFY_KEYS_GO_TO(where == u"list" ? nullptr : target);
            const QString before = current();
            if (c == u'\n')
                QTest::keyClick(window_, Qt::Key_Return);
            else if (c == u'<')
                QTest::keyClick(window_, Qt::Key_Backspace);
            else
                QTest::keyClick(window_, Qt::Key(Qt::Key_0 + c.digitValue()), Qt::NoModifier);
            // A tune lands before the next key, as a person waits for the picture.
            if (c == u'\n' || c == u'<') QTest::qWaitFor([&] { return current() != before; }, 2000);
        }
        QTRY_COMPARE(current(), playing);
        QCOMPARE(tuner->text(), shown);
        if (where == u"page") {
            // A channel tuned by number brings the overlay up with its name.
            QCOMPARE(pm()->overlayVisible(), playing != from || keys.contains(u'<'));
        } else {
            QVERIFY(!page()->isVisible()); // Enter ended the number, it did not open the page
        }
        if (where == u"search") {
            QCOMPARE(vm()->searchText(), QStringLiteral("3"));
            vm()->cancelSearch();
        }
        tuner->cancel();
    }

    // Tab and Shift+Tab from the search field: the focus never rests on an item that is hidden
    // (the "Vazgeç" that goes away as the field loses the focus), and Shift+Tab is no trap: it
    // reaches more than the three items before the list.
    void tabSkipsWhatIsHidden_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Tab") << int(Qt::Key_Tab);
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab);
    }
    void tabSkipsWhatIsHidden() {
        QFETCH(int, key);
        auto* field = findItem(window_->contentItem(), QStringLiteral("liveSearch"));
        QVERIFY(field);
        field->forceActiveFocus();
        QSet<QQuickItem*> seen;
        for (int i = 0; i < 14; ++i) {
            VERIFY_KEYS_GO_TO(nullptr);
            QTest::keyClick(window_, Qt::Key(key));
            QTest::qWait(20);
            QQuickItem* at = window_->activeFocusItem();
            QVERIFY(at);
            QVERIFY2(at->isVisible(), qPrintable(QStringLiteral("focus on a hidden %1 \"%2\"")
                                                     .arg(QLatin1String(at->metaObject()->className()),
                                                          at->property("text").toString())));
            seen.insert(at);
        }
        QVERIFY2(seen.size() > 3, qPrintable(QStringLiteral("only %1 items take the focus").arg(seen.size())));
    }
};

int main(int argc, char** argv) {
    MpvVideoItem::useOpenGL();
    QGuiApplication app(argc, argv);
    TestLiveScreen test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_livescreen.moc"
