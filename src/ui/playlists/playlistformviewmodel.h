// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "modes.h"
#include "playlistsource.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <qcorotask.h>

namespace velmor::ui {

// What the form hands over on submission, already cleaned: URL with a scheme, user name trimmed,
// password as typed, both absent for M3U.
struct PlaylistDraft {
    QString name;
    SourceType type = SourceType::xtream;
    QString url;
    std::optional<QString> username;
    std::optional<QString> password;
};

// The outcome the form words: stored or not, and the catalogue error left by the load.
struct SubmitOutcome {
    std::optional<QString> failure;      // friendly text when nothing was stored
    std::optional<QString> catalogError; // set when stored but the catalogue did not load
    bool selectedIsThis = true;          // edit mode: the edited playlist is the selected one
};

// The add / edit playlist form: its fields, the rules checked on submission and the wording of
// what happened. GUI thread only.
class PlaylistFormViewModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool editing READ editing NOTIFY sourceChanged)
    Q_PROPERTY(QString title READ title NOTIFY sourceChanged)
    Q_PROPERTY(QString submitLabel READ submitLabel NOTIFY sourceChanged)
    Q_PROPERTY(bool xtream READ xtream WRITE setXtream NOTIFY xtreamChanged)
    // 0 panel account, 1 M3U address, 2 a list file on this computer
    Q_PROPERTY(int kind READ kind WRITE setKind NOTIFY xtreamChanged)
    Q_PROPERTY(bool localFile READ localFile NOTIFY xtreamChanged)
    Q_PROPERTY(int kindIndex READ kindIndex WRITE setKindIndex NOTIFY xtreamChanged)
    // The kinds the form offers: a list file stays one when edited, an online list stays online.
    Q_PROPERTY(QStringList kindLabels READ kindLabels NOTIFY sourceChanged)
    // Where the file dialog opens: the chosen file's folder, else the home folder.
    Q_PROPERTY(QUrl startFolder READ startFolder NOTIFY fieldsChanged)
    Q_PROPERTY(QString urlLabel READ urlLabel NOTIFY xtreamChanged)
    Q_PROPERTY(QString urlHint READ urlHint NOTIFY xtreamChanged)
    Q_PROPERTY(QString name MEMBER name_ NOTIFY fieldsChanged)
    Q_PROPERTY(QString url MEMBER url_ NOTIFY fieldsChanged)
    Q_PROPERTY(QString username MEMBER username_ NOTIFY fieldsChanged)
    Q_PROPERTY(QString password MEMBER password_ NOTIFY fieldsChanged)
    Q_PROPERTY(QString urlError READ urlError NOTIFY errorsChanged)
    Q_PROPERTY(QString usernameError READ usernameError NOTIFY errorsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY errorsChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    using Submitter = std::function<QCoro::Task<SubmitOutcome>(PlaylistDraft, std::optional<PlaylistSource>)>;

    explicit PlaylistFormViewModel(QObject* parent = nullptr);

    // Edit mode for this playlist; the fields take its values.
    void edit(const PlaylistSource& source);
    // Edit mode for the playlist with this id among the application's playlists.
    Q_INVOKABLE void editId(qint64 id);

    bool editing() const { return source_.has_value(); }
    QString title() const;
    QString submitLabel() const;
    bool xtream() const { return kind_ == kXtream; }
    void setXtream(bool xtream);
    int kind() const { return kind_; }
    void setKind(int kind);
    bool localFile() const { return kind_ == kFile; }
    QStringList kindLabels() const;
    // Index in kindLabels of the current kind (editing a file offers only that kind).
    int kindIndex() const;
    void setKindIndex(int index);
    // The file dialog's or a drop's choice: a list file, its path in the address field.
    Q_INVOKABLE void chooseFile(const QUrl& file);
    QUrl startFolder() const;
    QString urlLabel() const;
    QString urlHint() const;
    QString urlError() const { return urlError_; }
    QString usernameError() const { return usernameError_; }
    QString passwordError() const { return passwordError_; }
    QString errorText() const { return errorText_; }
    bool busy() const { return busy_; }

    // Checks the required fields; the first failing field's name comes back ("" when all pass).
    Q_INVOKABLE velmor::ui::FormField::Value validate();
    // Validates and, when the fields pass and nothing runs yet, hands the draft to the submitter.
    Q_INVOKABLE void submit();

    // Production binds the application's state; tests bind their own.
    void setSubmitter(Submitter submitter) { submitter_ = std::move(submitter); }
    // Finds the stored playlist editId opens.
    using Lookup = std::function<std::optional<PlaylistSource>(qint64)>;
    void setLookup(Lookup lookup) { lookup_ = std::move(lookup); }

    static QString normalizeUrl(const QString& text);
    static bool blank(const QString& text) { return text.trimmed().isEmpty(); }
    PlaylistDraft draft() const;

Q_SIGNALS:
    void sourceChanged();
    void xtreamChanged();
    void fieldsChanged();
    void errorsChanged();
    void busyChanged();
    // The page around the form should close (stored and loaded, or edited).
    void done();

private:
    QCoro::Task<> run(PlaylistDraft draft);
    void setBusy(bool busy);

    static constexpr int kXtream = 0, kM3u = 1, kFile = 2;
    std::optional<PlaylistSource> source_;
    int kind_ = kXtream;
    QString name_, url_, username_, password_;
    QString urlError_, usernameError_, passwordError_, errorText_;
    bool busy_ = false;
    Submitter submitter_;
    Lookup lookup_;
};

} // namespace velmor::ui
