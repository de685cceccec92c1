// SPDX-License-Identifier: GPL-3.0-or-later
#include "posterlook.h"

#include "posterprovider.h"
#include "vmetrics.h"

#include <QQmlEngine>

#include <array>
#include <cstdlib>

namespace velmor::ui {

namespace {
constexpr std::array<QRgb, PosterLook::kPaletteSize> kPalette = {
    0x3B2A4F, 0x1F3B4D, 0x4A2B2B, 0x243B2E, 0x3D3420, 0x2B2F4A, 0x452238, 0x2E3A3A,
};
}

quint32 PosterLook::stableHash(const QString& text) {
    quint32 h = 2166136261u;
    for (const QChar c : text) {
        h ^= c.unicode();
        h *= 16777619u;
    }
    return h;
}

int PosterLook::paletteIndex(const QString& text) {
    // The hash read as a signed number, then |h| mod 8, so that the rule matches its wording.
    const qint64 h = qint32(stableHash(text));
    return int(std::llabs(h) % kPaletteSize);
}

QColor PosterLook::tint(const QString& text) {
    return QColor::fromRgb(kPalette[size_t(paletteIndex(text))]);
}

QColor PosterLook::shadeOf(const QColor& tint) const {
    return QColor::fromRgbF(tint.redF() * 0.45f, tint.greenF() * 0.45f, tint.blueF() * 0.45f);
}

QString PosterLook::posterSource(const QString& url) const {
    // Any engine that shows posters reads them through the provider, the application's and a tool's.
    PosterProvider::install(qmlEngine(this));
    return PosterProvider::sourceFor(url);
}

bool PosterLook::hasPoster(const QString& url, int width) const {
    // The engine that made this singleton, whose provider the cards load through.
    PosterProvider* provider = PosterProvider::of(qmlEngine(this));
    return provider && !url.isEmpty() && provider->holds(url, QSize(width, 0));
}

double PosterLook::cardHeight(double textScale, double width) {
    constexpr double line = VMetrics::kCardLineHeight;
    return width * VMetrics::kPosterAspect + VMetrics::kCardTextGap + line * VMetrics::kCardTitleSize * textScale
           + line * VMetrics::kCardSubtitleSize * textScale;
}

} // namespace velmor::ui
