// SPDX-License-Identifier: GPL-3.0-or-later
#include "accountviewmodel.h"

#include "daysleft.h"
#include "format.h"

#include <QUrl>

#include "appstate.h"
#include "vodstate.h"

namespace velmor::ui {

namespace {

// Builds one entry of the choice tables. labelOf() looks entries up by the same two names, "key"
// and "label", so they must change together. The key goes through Latin-1, the label arrives as a
// full QString because it holds Turkish letters.
QVariantMap option(const char* key, const QString& label) {
    return {{QStringLiteral("key"), QString::fromLatin1(key)}, {QStringLiteral("label"), label}};
}

} // namespace

// Without a state the getters give their fallbacks and the setters do nothing.
AccountViewModel::AccountViewModel(QObject* parent)
    : AccountViewModel(nullptr, nullptr, parent) {}

AccountViewModel::AccountViewModel(AppState* state, VodState* vod, QObject* parent)
    : QObject(parent)
    , state_(state)
    , vod_(vod) {
    // The runner holds the reload work; its two signals are passed on as this object's own, so the
    // screen needs to know only the view model.
    refresh_.setWork(RefreshRunner::appReload(state, vod));
    connect(&refresh_, &RefreshRunner::runningChanged, this, &AccountViewModel::refreshingChanged);
    connect(&refresh_, &RefreshRunner::finished, this, &AccountViewModel::refreshed);
    // One signal serves all the properties that notify through changed(), so a change of state
    // makes their bindings read again together.
    if (state) connect(state, &AppState::changed, this, &AccountViewModel::changed);
}

QList<InfoRow> AccountViewModel::subscriptionRows(const std::optional<PlaylistSource>& active,
                                                  const std::optional<AccountInfo>& account,
                                                  const QDateTime& now, const QTimeZone& zone) {
    // The order of these checks matters: no playlist and an M3U list share this row, and only an
    // xtream playlist gets as far as the check for missing account data.
    if (!active || active->type != SourceType::xtream)
        return {{QStringLiteral("Bilgi"), QStringLiteral("M3U listelerde gösterilemez"), {}}};
    if (!account) return {{QStringLiteral("Durum"), QStringLiteral("Bilgi alınamadı"), {}}};

    QList<InfoRow> rows;
    // Expiry outranks the reported status: an account still marked "Active" but past its end date
    // shows "Süresi doldu" in red. Any other status is shown as the panel words it, also in red.
    const bool expired = account->expiredAt(now);
    const bool active_ = account->status == QLatin1String("Active");
    const QString status = expired   ? QStringLiteral("Süresi doldu")
                           : active_ ? QStringLiteral("Aktif")
                                     : account->status;
    rows.append({QStringLiteral("Durum"), status,
                 active_ && !expired ? Tone::Good : Tone::Bad});

    if (!account->expiresAt) {
        rows.append({QStringLiteral("Bitiş"), QStringLiteral("Sınırsız"), {}});
    } else {
        // The day count and the printed date get the same zone, so both follow one calendar. An
        // end at 22:30 UTC on 31 March prints as 1 April in a UTC+3 zone.
        const DaysLeft left = DaysLeft::between(now, *account->expiresAt, zone);
        rows.append({QStringLiteral("Bitiş"),
                     formatDate(account->expiresAt->toTimeZone(zone)) + QStringLiteral(" · ") + left.text(),
                     left.warning() ? Tone::Bad : Tone::Plain});
    }
    // The row needs a known limit; a missing count of open connections reads as 0, as in "0 / 2
    // kullanımda".
    if (account->maxConnections)
        rows.append({QStringLiteral("Bağlantı"),
                     QString::number(account->activeConnections.value_or(0)) + QStringLiteral(" / ") +
                         QString::number(*account->maxConnections) + QStringLiteral(" kullanımda"),
                     {}});
    if (account->isTrial) rows.append({QStringLiteral("Tür"), QStringLiteral("Deneme hesabı"), {}});
    rows.append({QStringLiteral("Sunucu"), serverText(active->url), {}});
    return rows;
}

QString AccountViewModel::serverText(const QString& url) {
    // The scheme has to be added before parsing: QUrl would take the "tv" of "tv:8080" for a
    // scheme and find no host. With it, the result is "tv:8080".
    const QString trimmed = url.trimmed();
    // A panel address typed without a scheme still names its host.
    const QUrl parsed(trimmed.contains(QLatin1String("://")) ? trimmed : QStringLiteral("http://") + trimmed,
                      QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty()) return QStringLiteral("—");
    QString host = parsed.host(QUrl::FullyDecoded);
    // QUrl returns an IPv6 host without brackets; they are put back so that the port can be told
    // from the address.
    if (host.contains(u':')) host = u'[' + host + u']';
    // port() is -1 when the address names none, so a default port is not made up.
    return parsed.port() >= 0 ? host + u':' + QString::number(parsed.port()) : host;
}

QString AccountViewModel::categoriesSubtitleFor(int hiddenCount) {
    return hiddenCount > 0 ? QString::number(hiddenCount) + QStringLiteral(" kanal kategorisi gizli")
                           : QStringLiteral("İstemediğin kategorileri kapat");
}

QString AccountViewModel::adultSubtitleFor(bool hasPin) {
    return hasPin ? QStringLiteral("Açmak için aile PIN'i gerekir")
                  : QStringLiteral("Kanallar, filmler ve diziler için");
}

QVariantList AccountViewModel::audioOptions() {
    return {option("auto", QStringLiteral("Otomatik")), option("tr", QStringLiteral("Türkçe")),
            option("en", QStringLiteral("İngilizce"))};
}

QVariantList AccountViewModel::subtitleOptions() {
    return {option("off", QStringLiteral("Kapalı")), option("auto", QStringLiteral("Otomatik")),
            option("tr", QStringLiteral("Türkçe")), option("en", QStringLiteral("İngilizce"))};
}

// The first match wins. With audioOptions(), "tr" gives "Türkçe", while "de" comes back as "de".
QString AccountViewModel::labelOf(const QVariantList& options, const QString& key) {
    for (const QVariant& o : options) {
        const QVariantMap m = o.toMap();
        if (m.value(QStringLiteral("key")).toString() == key)
            return m.value(QStringLiteral("label")).toString();
    }
    return key;
}

QList<InfoRow> AccountViewModel::rows() const {
    // Lacking a state looks the same as lacking a playlist: a single information row.
    if (!state_) return subscriptionRows(std::nullopt, std::nullopt, now());
    return subscriptionRows(state_->active(), state_->account(), now());
}
bool AccountViewModel::hasPlaylist() const {
    // state_ is a QPointer and turns null when the state is destroyed, hence the check on each
    // access.
    return state_ && state_->active();
}
QString AccountViewModel::activeName() const {
    return state_ && state_->active() ? state_->active()->name : QStringLiteral("—");
}
QString AccountViewModel::categoriesSubtitle() const {
    return categoriesSubtitleFor(state_ ? int(state_->hiddenCategories().size()) : 0);
}
bool AccountViewModel::showAdult() const {
    return state_ && state_->showAdult();
}
bool AccountViewModel::hasPin() const {
    return state_ && state_->hasPin();
}
QString AccountViewModel::audioLang() const {
    // "auto" is a key in both choice tables, so the label still resolves, to "Otomatik".
    return state_ ? state_->audioLang() : QStringLiteral("auto");
}
QString AccountViewModel::subtitleLang() const {
    return state_ ? state_->subtitleLang() : QStringLiteral("auto");
}

void AccountViewModel::setAudioLang(const QString& key) {
    // Nothing is emitted here; bindings update through the state's own changed(), forwarded in the
    // constructor.
    if (state_) state_->setAudioLang(key);
}
void AccountViewModel::setSubtitleLang(const QString& key) {
    if (state_) state_->setSubtitleLang(key);
}
bool AccountViewModel::fastZap() const {
    return state_ && state_->fastZap();
}
bool AccountViewModel::fastZapShown() const {
    return fastZapShownFor(state_ && state_->active() ? std::optional(state_->active()->type) : std::nullopt);
}
bool AccountViewModel::fastZapShownFor(std::optional<SourceType> type) {
    // An empty optional never equals a value, so no list gives false without a separate check.
    return type == SourceType::m3u;
}
QString AccountViewModel::fastZapSubtitle() {
    return QStringLiteral("Önceki ve sonraki kanalı önceden açar; daha çok bağlantı kullanır");
}
void AccountViewModel::setFastZap(bool on) {
    if (state_) state_->setFastZap(on);
}

QVariantList AccountViewModel::rowsVariant() const {
    QVariantList out;
    // The tone crosses to QML as a plain number, the value of the Tone enum.
    for (const InfoRow& r : rows())
        out.append(QVariantMap{{QStringLiteral("label"), r.label},
                               {QStringLiteral("value"), r.value},
                               {QStringLiteral("tone"), int(r.tone)}});
    return out;
}

void AccountViewModel::refresh() {
    // Runs the work set in the constructor or the one setRefresher() put in its place.
    refresh_.start();
}

} // namespace velmor::ui
