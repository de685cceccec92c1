// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace velmor::ui {

// The home shell's tab switch: six tabs in a fixed order, and what leaving or entering the live
// tab does to playback.
class HomeShellViewModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    // [{label, icon}]
    Q_PROPERTY(QVariantList tabs READ tabs CONSTANT)
public:
    static constexpr int kLiveTab = 1;
    static constexpr int kGuideTab = 4;
    static constexpr int kAccountTab = 5;
    // Live playback, when a player exists: whether a channel is current and plays, pause and retry.
    struct PlaybackHooks {
        std::function<bool()> hasCurrent;
        std::function<bool()> playing;
        std::function<void()> pause;
        std::function<void()> retry;
    };

    explicit HomeShellViewModel(QObject* parent = nullptr);

    int currentIndex() const { return index_; }
    QVariantList tabs() const;
    Q_INVOKABLE void go(int index);
    // Until a tab's own screen exists it shows this.
    Q_INVOKABLE static QString pendingText(int index);

    void setPlaybackHooks(PlaybackHooks hooks) { hooks_ = std::move(hooks); }

Q_SIGNALS:
    void currentIndexChanged();

private:
    int index_ = 0;
    PlaybackHooks hooks_;
};

} // namespace velmor::ui
