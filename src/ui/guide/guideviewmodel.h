// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalog.h"
#include "channel.h"
#include "guide.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QTimeZone>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace velmor::ui {

namespace GuideKinds {
Q_NAMESPACE
QML_ELEMENT
// The screen's arrangement by its width.
enum class Arrangement { Wide, Medium, Narrow };
Q_ENUM_NS(Arrangement)
// What Enter on the focused programme did.
enum class Action { None, PlayLive, PlayArchive, NoArchive };
Q_ENUM_NS(Action)
// The moves of the grid's focus.
enum class Move { Left, Right, Up, Down, PageUp, PageDown, Now };
Q_ENUM_NS(Move)
} // namespace GuideKinds

// The channels down the guide's side, one row each. GUI thread only.
class GuideRowsModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role { IdRole = Qt::UserRole + 1, NumberRole, NameRole, LogoRole, InitialsRole, ArchiveRole };
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void reset(QList<Ptr<Channel>> rows);
    const QList<Ptr<Channel>>& rows() const { return rows_; }
Q_SIGNALS:
    void countChanged();

private:
    QList<Ptr<Channel>> rows_;
};

// The guide screen's decisions: which channels and which day it shows, where each programme's
// block sits on the time axis, the 30-minute columns and the present moment's line, where the
// arrows take the focus, which days the strip offers, the focused programme's details and what
// Enter does. The blocks are asked per row for the stretch of time on screen only, so the grid
// holds the rows in sight and no more. GUI thread only.
class GuideViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY layoutChanged)
    Q_PROPERTY(velmor::ui::GuideKinds::Arrangement arrangement READ arrangement NOTIFY layoutChanged)
    Q_PROPERTY(int channelColumnWidth READ channelColumnWidth NOTIFY layoutChanged)
    Q_PROPERTY(int columnWidth READ columnWidth NOTIFY layoutChanged)
    Q_PROPERTY(int rowHeight READ rowHeight CONSTANT)
    // Rows a Page Up/Down moves by (the rows in sight, told by the screen).
    Q_PROPERTY(int pageRows READ pageRows WRITE setPageRows NOTIFY layoutChanged)
    Q_PROPERTY(QObject* rows READ rowsObject CONSTANT)
    Q_PROPERTY(int rowCount READ rowCount NOTIFY rowsChanged)
    Q_PROPERTY(bool hasGuide READ hasGuide NOTIFY rowsChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY rowsChanged)
    // The day on screen: 0 today, negative before. Its width on the time axis and its columns.
    Q_PROPERTY(int dayOffset READ dayOffset NOTIFY dayChanged)
    Q_PROPERTY(qreal dayWidth READ dayWidth NOTIFY dayChanged)
    Q_PROPERTY(QVariantList columns READ columns NOTIFY dayChanged)
    // [{offset, label, current}] from the furthest day back the archive reaches to the last the
    // guide has, for the focused channel.
    Q_PROPERTY(QVariantList days READ days NOTIFY dayChanged)
    Q_PROPERTY(qreal nowX READ nowX NOTIFY timeChanged)
    Q_PROPERTY(bool nowVisible READ nowVisible NOTIFY timeChanged)
    // Changes when the blocks asked before may read differently (another guide, day or minute).
    Q_PROPERTY(int revision READ revision NOTIFY blocksChanged)
    // The focus: its row, the programme's start and stop (0 and 0 on an empty row), its block's x.
    Q_PROPERTY(int focusRow READ focusRow NOTIFY focusChanged)
    Q_PROPERTY(qint64 focusStart READ focusStart NOTIFY focusChanged)
    Q_PROPERTY(qint64 focusStop READ focusStop NOTIFY focusChanged)
    Q_PROPERTY(qreal focusX READ focusX NOTIFY focusChanged)
    Q_PROPERTY(qreal focusWidth READ focusWidth NOTIFY focusChanged)
    Q_PROPERTY(QString focusName READ focusName NOTIFY focusChanged)
    Q_PROPERTY(QString detailTitle READ detailTitle NOTIFY focusChanged)
    Q_PROPERTY(QString detailTime READ detailTime NOTIFY focusChanged)
    Q_PROPERTY(QString detailEpisode READ detailEpisode NOTIFY focusChanged)
    Q_PROPERTY(QString detailDescription READ detailDescription NOTIFY focusChanged)
    Q_PROPERTY(QString detailCategory READ detailCategory NOTIFY focusChanged)
    Q_PROPERTY(QString detailState READ detailState NOTIFY focusChanged)
    Q_PROPERTY(QString detailChannel READ detailChannel NOTIFY focusChanged)
    // The lines of the details as shown: "channel · day · time", "category · state or notice".
    Q_PROPERTY(QString detailHeader READ detailHeader NOTIFY focusChanged)
    Q_PROPERTY(QString detailStatus READ detailStatus NOTIFY noticeChanged)
    Q_PROPERTY(QString dayLabel READ dayLabel NOTIFY dayChanged)
    // The focused programme is on air and the archive holds it from its start.
    Q_PROPERTY(bool canRestart READ canRestart NOTIFY focusChanged)
    // The words of the last Enter that could not play.
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)

public:
    static constexpr int kColumnMinutes = 30;
    static constexpr int kRowHeight = 64;

    struct Deps {
        std::function<std::shared_ptr<const Guide>()> guide;
        // The channels of the live tab's current category.
        std::function<QList<Ptr<Channel>>()> channels;
        std::function<qint64()> now;
        std::function<void(Ptr<Channel>, QList<Ptr<Channel>>)> playLive;
        std::function<void(Ptr<Channel>, qint64 start, qint64 stop)> playArchive;
        QTimeZone zone = QTimeZone::systemTimeZone();
    };

    explicit GuideViewModel(QObject* parent = nullptr);
    // The wiring place hands the dependencies; refresh() whenever the guide or the channels change.
    void attach(Deps deps);
    Q_INVOKABLE void refresh();
    // The clock moved on (once a minute from the screen).
    Q_INVOKABLE void tick();

    qreal width() const { return width_; }
    void setWidth(qreal w);
    static GuideKinds::Arrangement arrangementFor(qreal width);
    GuideKinds::Arrangement arrangement() const { return arrangementFor(width_); }
    int channelColumnWidth() const;
    int columnWidth() const;
    int rowHeight() const { return kRowHeight; }
    int pageRows() const { return pageRows_; }
    void setPageRows(int rows);
    QObject* rowsObject() const { return rows_; }
    GuideRowsModel* rowsModel() const { return rows_; }
    int rowCount() const { return rows_->rowCount(); }
    bool hasGuide() const { return guide_ != nullptr; }
    QString emptyText() const;

    int dayOffset() const { return dayOffset_; }
    qint64 dayStart() const { return dayStart_; }
    qint64 dayEnd() const { return dayEnd_; }
    qreal dayWidth() const { return xFor(dayEnd_); }
    QVariantList columns() const;
    QVariantList days() const;
    Guide::Days dayLimits() const;
    qreal nowX() const { return xFor(now()); }
    bool nowVisible() const { return now() >= dayStart_ && now() < dayEnd_; }
    int revision() const { return revision_; }
    qreal xFor(qint64 t) const;
    qint64 timeAt(qreal x) const;

    // The blocks of a row between two x positions of the day:
    // [{x, width, start, stop, title, time, name, onAir, past, archive}].
    Q_INVOKABLE QVariantList blocks(int row, qreal fromX, qreal toX) const;
    // "20:00–21:30 · Akşam Haberleri", what a block's accessible name reads.
    QString blockName(const Programme& p) const;
    QString timeRange(const Programme& p) const;

    int focusRow() const { return focusRow_; }
    qint64 focusStart() const { return focus_ ? focus_->start : 0; }
    qint64 focusStop() const { return focus_ ? focus_->stop : 0; }
    qreal focusX() const;
    qreal focusWidth() const;
    QString focusName() const { return focus_ ? blockName(*focus_) : QString(); }
    QString detailTitle() const;
    QString detailTime() const;
    QString detailEpisode() const { return focus_ ? focus_->episode : QString(); }
    QString detailDescription() const { return focus_ ? focus_->description : QString(); }
    QString detailCategory() const { return focus_ ? focus_->categories.join(QStringLiteral(", ")) : QString(); }
    QString detailState() const;
    QString detailChannel() const;
    QString notice() const { return notice_; }
    QString detailHeader() const;
    QString detailStatus() const;
    QString dayLabel() const;
    bool canRestart() const { return focus_ && focus_->catchup && focus_->isOnAt(now()); }

    Q_INVOKABLE void move(velmor::ui::GuideKinds::Move move);
    // Keys of the grid (Qt::Key): true when handled.
    Q_INVOKABLE bool keyPressed(int key);
    Q_INVOKABLE void focusAt(int row, qint64 t);
    Q_INVOKABLE void selectDay(int offset);
    Q_INVOKABLE velmor::ui::GuideKinds::Action activate();
    Q_INVOKABLE velmor::ui::GuideKinds::Action activateAt(int row, qint64 t);
    // "Baştan izle": the programme on air from its start, from the archive.
    Q_INVOKABLE velmor::ui::GuideKinds::Action restart();

Q_SIGNALS:
    void layoutChanged();
    void rowsChanged();
    void dayChanged();
    void timeChanged();
    void blocksChanged();
    void focusChanged();
    void noticeChanged();
    // Something began to play: the shell shows the live player.
    void played(velmor::ui::GuideKinds::Action action);

private:
    qint64 now() const { return deps_.now ? deps_.now() : QDateTime::currentSecsSinceEpoch(); }
    Ptr<Channel> channelAt(int row) const;
    void setDay(int offset);
    // The programme of the row at t, else the first after t within the day, else the last before.
    std::optional<Programme> pickAt(int row, qint64 t) const;
    void setFocus(int row, std::optional<Programme> p, bool keepAnchor = false);
    QString localTime(qint64 t, const QString& format) const;

    Deps deps_;
    GuideRowsModel* rows_;
    std::shared_ptr<const Guide> guide_;
    qreal width_ = 1280;
    int pageRows_ = 8;
    int dayOffset_ = 0;
    qint64 dayStart_ = 0;
    qint64 dayEnd_ = 0;
    int revision_ = 0;
    int focusRow_ = 0;
    std::optional<Programme> focus_;
    qint64 anchor_ = 0; // the time up/down keep to
    QString notice_;
};

} // namespace velmor::ui
