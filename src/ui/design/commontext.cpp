// SPDX-License-Identifier: GPL-3.0-or-later
#include "commontext.h"

#include "enums.h"

namespace velmor::ui {

// Turns start phases and failures into the root view to show and the Turkish wording and icon
// names that go with them, through stateless static functions.
RootView::Value CommonText::rootView(StartPhase::Value phase) {
    switch (phase) {
    case StartPhase::Booting:
        return RootView::Splash;
    case StartPhase::NeedsPlaylist:
        return RootView::FirstRun;
    case StartPhase::Ready:
        return RootView::Shell;
    case StartPhase::Fatal:
        return RootView::Error;
    }
    // Reached only by a value outside the enumerators; the splash stands in for it.
    return RootView::Splash;
}

QString CommonText::rootViewName(RootView::Value view) {
    switch (view) {
    case RootView::None:
        break;
    case RootView::Splash:
        return QStringLiteral("splash");
    case RootView::FirstRun:
        return QStringLiteral("firstRun");
    case RootView::Shell:
        return QStringLiteral("shell");
    case RootView::Error:
        return QStringLiteral("error");
    }
    // None and unknown values end here with a null string.
    return {};
}

QString CommonText::errorText(const QString& error) {
    // Trimming serves the blank test only; an error with text is returned with its own spacing.
    return error.trimmed().isEmpty() ? QStringLiteral("Bir hata oluştu") : error;
}

QString CommonText::upperTr(const QString& label) {
    QString out;
    out.reserve(label.size());
    for (const QChar c : label) {
        // QChar::toUpper() ignores the locale and would turn "i" into a dotless "I", so both
        // Turkish letters are mapped by hand: "ılık izmir" becomes "ILIK İZMİR".
        if (c == u'i')
            out += QChar(0x0130); // İ
        else if (c == QChar(0x0131))
            out += u'I'; // ı
        else
            out += c.toUpper();
    }
    return out;
}

QString CommonText::problemTitle(bool expired) {
    return expired ? QStringLiteral("Playlist hesabının süresi dolmuş") : QStringLiteral("Playlist yüklenemedi");
}

QString CommonText::problemIcon(bool expired) {
    return expired ? QStringLiteral("event_busy") : QStringLiteral("cloud_off");
}

QString CommonText::problemButton(bool expired) {
    return expired ? QStringLiteral("Playlistleri yönet") : QStringLiteral("Playlistler");
}

} // namespace velmor::ui
