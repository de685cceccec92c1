// SPDX-License-Identifier: GPL-3.0-or-later
#include "homeshellviewmodel.h"


#include <QVariantMap>
#include <array>

namespace velmor::ui {

namespace {
// Labels and icon names are zero-terminated UTF-16 literals, so the table can be constexpr; a
// QString is built from them only when one is asked for.
struct Tab {
    const char16_t* label;
    const char16_t* icon;
};
// The position in this table is the tab index, so the order has to agree with kLiveTab (1),
// kGuideTab (4) and kAccountTab (5). Moving a row without changing those would pause and retry
// playback on the wrong tab.
constexpr std::array<Tab, 6> kTabs{{{u"Ana sayfa", u"home"},
                                    {u"Canlı TV", u"live_tv"},
                                    {u"Filmler", u"movie"},
                                    {u"Diziler", u"video_library"},
                                    {u"Rehber", u"calendar_month"},
                                    {u"Hesap", u"person"}}};
} // namespace

HomeShellViewModel::HomeShellViewModel(QObject* parent)
    : QObject(parent) {}

QVariantList HomeShellViewModel::tabs() const {
    QVariantList out;
    for (const Tab& tab : kTabs)
        out.append(QVariantMap{{QStringLiteral("label"), QString::fromUtf16(tab.label)},
                               {QStringLiteral("icon"), QString::fromUtf16(tab.icon)}});
    return out;
}

void HomeShellViewModel::go(int index) {
    // Choosing the tab already shown ends here, before the hooks, so it neither pauses nor retries
    // the channel.
    if (index == index_ || index < 0 || index >= int(kTabs.size())) return;
    // Each hook may be empty when there is no player. Without hasCurrent no channel counts as
    // current, and a switch then leaves playback alone.
    const bool current = hooks_.hasCurrent && hooks_.hasCurrent();
    // index_ still names the tab being left, which is why it is assigned only after the hooks have
    // run.
    if (index_ == kLiveTab && current && hooks_.pause) hooks_.pause();
    // Back on the live tab the channel is opened again, unless it still plays.
    if (index == kLiveTab && current && hooks_.playing && !hooks_.playing() && hooks_.retry) hooks_.retry();
    index_ = index;
    Q_EMIT currentIndexChanged();
}

QString HomeShellViewModel::pendingText(int index) {
    if (index < 0 || index >= int(kTabs.size())) return {};
    return QStringLiteral("%1 ekranı hazırlanıyor.\nBu sürümde henüz yer almıyor.")
        .arg(QString::fromUtf16(kTabs[std::size_t(index)].label));
}

} // namespace velmor::ui
