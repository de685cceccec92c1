// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlistformviewmodel.h"

#include "errors.h"

namespace velmor::ui {

namespace {
const QString kRequired = QStringLiteral("Zorunlu alan");
}

PlaylistFormViewModel::PlaylistFormViewModel(QObject* parent)
    : QObject(parent) {}

void PlaylistFormViewModel::edit(const PlaylistSource& source) {
    source_ = source;
    xtream_ = source.type == SourceType::xtream;
    name_ = source.name;
    url_ = source.url;
    username_ = source.username.value_or(QString());
    password_ = source.password.value_or(QString());
    Q_EMIT sourceChanged();
    Q_EMIT xtreamChanged();
    Q_EMIT fieldsChanged();
}

void PlaylistFormViewModel::editId(qint64 id) {
    if (!lookup_) return;
    if (const auto source = lookup_(id)) edit(*source);
}

QString PlaylistFormViewModel::title() const {
    return source_ ? source_->name : QStringLiteral("Yeni playlist");
}

QString PlaylistFormViewModel::submitLabel() const {
    return source_ ? QStringLiteral("Kaydet ve yükle") : QStringLiteral("Ekle ve yükle");
}

void PlaylistFormViewModel::setXtream(bool xtream) {
    if (xtream == xtream_) return;
    xtream_ = xtream;
    // Errors of fields that are now hidden would point at nothing.
    if (!xtream_ && (!usernameError_.isEmpty() || !passwordError_.isEmpty())) {
        usernameError_.clear();
        passwordError_.clear();
        Q_EMIT errorsChanged();
    }
    Q_EMIT xtreamChanged();
}

QString PlaylistFormViewModel::urlLabel() const {
    return xtream_ ? QStringLiteral("Sunucu adresi") : QStringLiteral("M3U adresi");
}

QString PlaylistFormViewModel::urlHint() const {
    return xtream_ ? QStringLiteral("http://sunucu.ornek.com:8080")
                   : QStringLiteral("http://sunucu.ornek.com/get.php?username=…&type=m3u_plus");
}

FormField::Value PlaylistFormViewModel::validate() {
    urlError_ = blank(url_) ? kRequired : QString();
    usernameError_ = xtream_ && blank(username_) ? kRequired : QString();
    passwordError_ = xtream_ && blank(password_) ? kRequired : QString();
    Q_EMIT errorsChanged();
    if (!urlError_.isEmpty()) return FormField::Url;
    if (!usernameError_.isEmpty()) return FormField::Username;
    if (!passwordError_.isEmpty()) return FormField::Password;
    return FormField::None;
}

QString PlaylistFormViewModel::normalizeUrl(const QString& text) {
    const QString url = text.trimmed();
    // Schemes are case-insensitive: "HTTP://host" already has one.
    if (url.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive) ||
        url.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive))
        return url;
    return QStringLiteral("http://") + url;
}

PlaylistDraft PlaylistFormViewModel::draft() const {
    PlaylistDraft d;
    d.type = xtream_ ? SourceType::xtream : SourceType::m3u;
    d.url = normalizeUrl(url_);
    const QString name = name_.trimmed();
    d.name = !name.isEmpty() ? name : source_ ? source_->name : QStringLiteral("Listem");
    if (xtream_) {
        d.username = username_.trimmed();
        d.password = password_;
    }
    return d;
}

void PlaylistFormViewModel::submit() {
    if (busy_) return;
    if (validate() != FormField::None) return;
    run(draft());
}

void PlaylistFormViewModel::setBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    Q_EMIT busyChanged();
}

QCoro::Task<> PlaylistFormViewModel::run(PlaylistDraft d) {
    setBusy(true);
    errorText_.clear();
    Q_EMIT errorsChanged();
    const bool adding = !source_;
    // The phase change that a first playlist causes may destroy the screen holding this form.
    QPointer<PlaylistFormViewModel> self(this);
    SubmitOutcome outcome;
    if (!submitter_) {
        outcome.failure =
            adding ? QStringLiteral("Playlist eklenemedi") : QStringLiteral("Playlist kaydedilemedi");
    } else {
        try {
            auto task = submitter_(d, source_);
            outcome = co_await task;
        } catch (const std::exception& error) {
            outcome.failure = friendlyError(error, adding ? QStringLiteral("Playlist eklenemedi")
                                                          : QStringLiteral("Playlist kaydedilemedi"));
        }
    }
    if (!self) co_return;
    if (outcome.failure) {
        errorText_ = *outcome.failure;
        Q_EMIT errorsChanged();
        setBusy(false);
        co_return;
    }
    if (adding) {
        name_.clear();
        url_.clear();
        username_.clear();
        password_.clear();
        Q_EMIT fieldsChanged();
        if (outcome.catalogError) {
            errorText_ =
                QStringLiteral("Playlist kaydedildi ancak yüklenemedi: ") + *outcome.catalogError +
                QStringLiteral("\nBilgileri kontrol edip listeden tekrar seçebilir veya silebilirsin.");
            Q_EMIT errorsChanged();
        } else {
            Q_EMIT done();
        }
    } else if (outcome.selectedIsThis && outcome.catalogError) {
        errorText_ = QStringLiteral("Kaydedildi ancak liste yüklenemedi: ") + *outcome.catalogError;
        Q_EMIT errorsChanged();
    } else {
        Q_EMIT done();
    }
    if (self) setBusy(false);
}

} // namespace velmor::ui
