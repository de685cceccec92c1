// SPDX-License-Identifier: GPL-3.0-or-later
#include "parentallock.h"

#include "catalogindex.h"
#include "toasthost.h"

namespace velmor::ui {

// Runs the PIN dialogs as a small state machine over the catalog index, which checks the PIN and
// holds the adult setting. step_ says which answer is awaited: ask() sets it and requests a PIN,
// submitPin() acts on it, and finish() ends the flow. Creating goes through createFirst and
// createSecond to store(); managing goes through current and choice to choose(). store() and
// removePin() are coroutines that complete after the flow has closed.
ParentalLock::ParentalLock(QObject* parent)
    : QObject(parent) {}

void ParentalLock::toast(const char* text) {
    if (toasts_) toasts_->showToast(QString::fromUtf8(text));
}

void ParentalLock::attach(CatalogIndex* index) {
    // Drops the old index's signals, or a replaced index would still trigger changed here.
    if (index_) disconnect(index_, nullptr, this, nullptr);
    index_ = index;
    if (index) connect(index, &CatalogIndex::changed, this, &ParentalLock::changed);
    Q_EMIT changed();
}

bool ParentalLock::validPin(const QString& text) {
    if (text.size() != 4) return false;
    // Compares with ASCII digits, so digits of other scripts are refused.
    for (QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

QString ParentalLock::filterPin(const QString& text) {
    QString out;
    // "12a345" becomes "1234": the letter is skipped and the fifth digit dropped.
    for (QChar c : text)
        if (c >= u'0' && c <= u'9' && out.size() < 4) out.append(c);
    return out;
}

bool ParentalLock::hasPin() const {
    return index_ && index_->hasPin();
}

bool ParentalLock::showAdult() const {
    return index_ && index_->showAdult();
}

QString ParentalLock::tileTitle() const {
    return hasPin() ? QStringLiteral("Aile PIN'i açık") : QStringLiteral("Aile PIN'i oluştur");
}

QString ParentalLock::tileSubtitle() const {
    return hasPin() ? QStringLiteral("Yetişkin içerikleri açmak için PIN gerekir")
                    : QStringLiteral("Yetişkin içerik ayarını PIN ile kilitle");
}

void ParentalLock::ask(Step step, const QString& title, const QString& message) {
    // askingChanged marks only the edge from none; going from createFirst to createSecond emits
    // just pinRequested.
    const bool was = asking();
    step_ = step;
    if (!was) Q_EMIT askingChanged();
    Q_EMIT pinRequested(title, message);
}

void ParentalLock::finish() {
    // Cleared before the early return, so a typed PIN never outlasts the flow.
    first_.clear();
    if (step_ == Step::none) return;
    step_ = Step::none;
    Q_EMIT askingChanged();
}

void ParentalLock::setAdultWithPin(bool value) {
    if (!index_) return;
    // Only turning adult content on while a PIN is set needs the dialog.
    if (!value || !index_->hasPin()) {
        index_->setShowAdult(value);
        return;
    }
    ask(Step::adult, QStringLiteral("Aile PIN'i"),
        QStringLiteral("Yetişkin içerikleri göstermek için PIN'i gir."));
}

void ParentalLock::tapTile() {
    if (!index_) return;
    if (index_->hasPin())
        ask(Step::current, QStringLiteral("Mevcut PIN"),
            QStringLiteral("Devam etmek için şu anki PIN'i gir."));
    else
        startCreate();
}

void ParentalLock::startCreate() {
    first_.clear();
    ask(Step::createFirst, QStringLiteral("Yeni PIN"), QStringLiteral("4 haneli bir PIN belirle."));
}

void ParentalLock::submitPin(const QString& pin) {
    // A malformed PIN leaves the step as it is, so the dialog can submit again.
    if (!index_ || !validPin(pin)) return;
    switch (step_) {
    case Step::none:
    case Step::choice:
        return;
    case Step::adult:
        // The flow closes before the check, so asking is already false when the setting changes or
        // the toast shows.
        finish();
        if (index_->checkPin(pin))
            index_->setShowAdult(true);
        else
            toast("PIN yanlış");
        return;
    case Step::createFirst:
        first_ = pin;
        ask(Step::createSecond, QStringLiteral("PIN'i tekrar gir"), QString());
        return;
    case Step::createSecond: {
        // Copied first, because finish() clears first_ and the comparison would then fail.
        const QString first = first_;
        finish();
        if (first != pin) {
            toast("PIN'ler eşleşmedi, tekrar dene");
            return;
        }
        store(pin);
        return;
    }
    case Step::current:
        if (!index_->checkPin(pin)) {
            finish();
            toast("PIN yanlış");
            return;
        }
        // asking stays true through the choice, so askingChanged is not emitted.
        step_ = Step::choice;
        Q_EMIT choiceRequested();
        return;
    }
}

void ParentalLock::cancelPin() {
    // A cancel during the choice step is ignored: that step waits for choose().
    if (step_ != Step::choice) finish();
}

void ParentalLock::choose(const QString& choice) {
    if (step_ != Step::choice) return;
    if (choice == QLatin1String("change")) {
        startCreate();
        return;
    }
    // A dismissal, "" or an unknown word, just ends the flow.
    finish();
    if (choice == QLatin1String("remove")) removePin();
}

QCoro::Task<void> ParentalLock::store(QString pin) {
    QPointer<ParentalLock> self(this);
    // attach() may swap index_ during the wait; the local pointer keeps the rest of the work on
    // the index that got the PIN.
    QPointer<CatalogIndex> index = index_;
    auto task = index->setPin(pin);
    co_await task;
    if (!self || !index) co_return;
    // The new lock holds at once.
    if (index->showAdult()) index->setShowAdult(false);
    toast("Aile PIN'i oluşturuldu");
}

// Leaves the adult setting as it is; only storing a PIN turns it off.
QCoro::Task<void> ParentalLock::removePin() {
    QPointer<ParentalLock> self(this);
    QPointer<CatalogIndex> index = index_;
    auto task = index->setPin(std::nullopt);
    co_await task;
    if (!self || !index) co_return;
    toast("Aile PIN'i kaldırıldı");
}

} // namespace velmor::ui
