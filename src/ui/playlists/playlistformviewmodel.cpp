// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlistformviewmodel.h"

#include "errors.h"

#include <QDir>
#include <QFileInfo>

namespace velmor::ui {

namespace {
const QString kRequired = QStringLiteral("Zorunlu alan");
}

PlaylistFormViewModel::PlaylistFormViewModel(QObject* parent)
    : QObject(parent) {}

// Setting source_ turns the form from adding to editing, which the title, the labels, the allowed
// kinds and run() all depend on. The signals come after every field is set, so bindings never read
// a half-filled form.
void PlaylistFormViewModel::edit(const PlaylistSource& source) {
    source_ = source;
    kind_ = source.type == SourceType::xtream ? kXtream : source.type == SourceType::file ? kFile : kM3u;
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
    // An id the lookup does not know leaves the form as it is.
    if (const auto source = lookup_(id)) edit(*source);
}

QString PlaylistFormViewModel::title() const {
    // Shows the stored name, not the one being typed into the name field.
    return source_ ? source_->name : QStringLiteral("Yeni playlist");
}

QString PlaylistFormViewModel::submitLabel() const {
    return source_ ? QStringLiteral("Kaydet ve yükle") : QStringLiteral("Ekle ve yükle");
}

void PlaylistFormViewModel::setXtream(bool xtream) {
    setKind(xtream ? kXtream : kM3u);
}

void PlaylistFormViewModel::setKind(int kind) {
    // The range test needs kXtream to be the lowest kind and kFile the highest.
    if (kind < kXtream || kind > kFile || kind == kind_) return;
    // An address typed for one kind is no file path, and a path no address.
    if ((kind == kFile) != (kind_ == kFile) && !url_.isEmpty()) {
        // Moving between Xtream and M3U keeps the address; only a move to or from a file clears
        // it.
        url_.clear();
        Q_EMIT fieldsChanged();
    }
    kind_ = kind;
    // Errors of fields that are now hidden (or that judged another kind) would point at nothing.
    if (!usernameError_.isEmpty() || !passwordError_.isEmpty() || !urlError_.isEmpty()) {
        usernameError_.clear();
        passwordError_.clear();
        urlError_.clear();
        Q_EMIT errorsChanged();
    }
    Q_EMIT xtreamChanged();
}

// A stored file source stays a file and a stored address source stays an address, so editing
// offers only the kinds that are allowed.
QStringList PlaylistFormViewModel::kindLabels() const {
    if (source_ && source_->type == SourceType::file) return {QStringLiteral("Bu bilgisayardaki dosya")};
    if (source_) return {QStringLiteral("Xtream Codes"), QStringLiteral("M3U URL")};
    return {QStringLiteral("Xtream Codes"), QStringLiteral("M3U URL"), QStringLiteral("Bu bilgisayardaki dosya")};
}

int PlaylistFormViewModel::kindIndex() const {
    // The lone file label has index 0 although kind_ is kFile. Elsewhere the index is the kind
    // itself, so the label order must match the kind constants.
    return source_ && source_->type == SourceType::file ? 0 : kind_;
}

void PlaylistFormViewModel::setKindIndex(int index) {
    if (source_ && source_->type == SourceType::file) return;
    // While an address source is edited there are two labels, so index 2, the file, is refused.
    if (index >= 0 && index < kindLabels().size()) setKind(index);
}

void PlaylistFormViewModel::chooseFile(const QUrl& file) {
    const QString path = file.isLocalFile() ? file.toLocalFile() : file.toString();
    if (path.isEmpty()) return;
    // The kind must change before the path is stored, because setKind clears url_ when it moves to
    // kFile. An edited address source keeps its kind, and the next line then ignores the file.
    if (!source_ || source_->type == SourceType::file) setKind(kFile);
    if (kind_ != kFile) return;
    url_ = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    Q_EMIT fieldsChanged();
    if (!urlError_.isEmpty()) {
        urlError_.clear();
        Q_EMIT errorsChanged();
    }
}

QUrl PlaylistFormViewModel::startFolder() const {
    const QFileInfo chosen(url_.trimmed());
    // Only the folder has to exist, not the file: a mistyped file name still opens the dialog in
    // its folder. Everything else starts in the home folder.
    if (kind_ == kFile && !url_.trimmed().isEmpty() && chosen.absoluteDir().exists())
        return QUrl::fromLocalFile(chosen.absolutePath());
    return QUrl::fromLocalFile(QDir::homePath());
}

QString PlaylistFormViewModel::urlLabel() const {
    switch (kind_) {
    case kXtream:
        return QStringLiteral("Sunucu adresi");
    case kFile:
        return QStringLiteral("Playlist dosyası");
    default:
        return QStringLiteral("M3U adresi");
    }
}

QString PlaylistFormViewModel::urlHint() const {
    switch (kind_) {
    case kXtream:
        return QStringLiteral("http://sunucu.ornek.com:8080");
    case kFile:
        return QStringLiteral("Dosya seç ya da yolunu yaz: /home/…/liste.m3u");
    default:
        return QStringLiteral("http://sunucu.ornek.com/get.php?username=…&type=m3u_plus");
    }
}

// Judges every field, so all errors show together, and returns the first bad one in the order
// address, user name, password. For a file, isFile() also rejects a folder. Credentials count only
// for Xtream, and the errors of valid fields are cleared.
FormField::Value PlaylistFormViewModel::validate() {
    urlError_ = blank(url_)                                             ? kRequired
                : kind_ == kFile && !QFileInfo(url_.trimmed()).isFile() ? QStringLiteral("Bu dosya bulunamadı")
                                                                        : QString();
    usernameError_ = xtream() && blank(username_) ? kRequired : QString();
    passwordError_ = xtream() && blank(password_) ? kRequired : QString();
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
    d.type = kind_ == kXtream ? SourceType::xtream : kind_ == kFile ? SourceType::file : SourceType::m3u;
    const QString name = name_.trimmed();
    if (kind_ == kFile) {
        const QFileInfo file(url_.trimmed());
        d.url = file.absoluteFilePath();
        // Without a name of its own the list is called after its file.
        d.name = !name.isEmpty() ? name : source_ ? source_->name : file.completeBaseName();
        if (d.name.isEmpty()) d.name = QStringLiteral("Listem");
        return d;
    }
    d.url = normalizeUrl(url_);
    // A blank name keeps the stored one when editing and falls back to "Listem" when adding.
    d.name = !name.isEmpty() ? name : source_ ? source_->name : QStringLiteral("Listem");
    if (xtream()) {
        d.username = username_.trimmed();
        // Not trimmed, unlike the user name, since spaces can be part of a password.
        d.password = password_;
    }
    return d;
}

void PlaylistFormViewModel::submit() {
    if (busy_) return;
    if (validate() != FormField::None) return;
    // The task is not awaited. A QCoro task starts at once and keeps running after its Task object
    // is gone; its outcome reaches the screen through the signals run() emits.
    run(draft());
}

void PlaylistFormViewModel::setBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    Q_EMIT busyChanged();
}

// The draft is taken by value so that it lives in the coroutine frame across the await. busy_ is
// set before the first suspension, so a second submit() is turned away meanwhile.
QCoro::Task<> PlaylistFormViewModel::run(PlaylistDraft d) {
    setBusy(true);
    errorText_.clear();
    Q_EMIT errorsChanged();
    // Fixed before the await, as edit() could set source_ while the submission is running.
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
            // An exception ends up as a failure like one the submitter reports itself, so both
            // take the same path below.
            outcome.failure = friendlyError(error, adding ? QStringLiteral("Playlist eklenemedi")
                                                          : QStringLiteral("Playlist kaydedilemedi"));
        }
    }
    // Has to come before any member is touched; outcome and self live in the coroutine frame and
    // outlast the form.
    if (!self) co_return;
    if (outcome.failure) {
        errorText_ = *outcome.failure;
        Q_EMIT errorsChanged();
        // The fields keep their contents, so the user can correct them and submit again.
        setBusy(false);
        co_return;
    }
    // The playlist is stored by now even if its catalog did not load, so the fields are emptied:
    // submitting them again would be another add. In that case the error stays on the form and
    // done is not emitted.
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
        errorText_ = QStringLiteral("Kaydedildi ancak playlist yüklenemedi: ") + *outcome.catalogError;
        Q_EMIT errorsChanged();
    } else {
        Q_EMIT done();
    }
    // A handler of done may destroy the form, so self is checked once more.
    if (self) setBusy(false);
}

} // namespace velmor::ui
