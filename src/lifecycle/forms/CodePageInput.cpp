/*
 * Keeps text the code page cannot hold out of a line edit in two stages: an event filter swallows
 * a key press that would type it, and a validator cleans up whatever arrives otherwise, such as a
 * paste.
 */
#include "lifecycle/forms/CodePageInput.h"

#include "lifecycle/forms/TextCodec.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace wrenfold::forms {

bool typesUnholdable(const QKeyEvent& event) {
    const QString typed = event.text();
    // Arrows and other keys that carry no text pass.
    return !typed.isEmpty() && !codec::canHold(typed);
}

QValidator::State CodePageValidator::validate(QString& input, int& pos) const {
    if (!codec::canHold(input)) {
        // Emitted before the next line overwrites input, which still holds the characters to
        // report.
        emit replaced(codec::unholdable(input));
        input = codec::keepHoldable(input);
        pos = std::min(pos, static_cast<int>(input.size()));
    }
    return Acceptable;
}

namespace {
class KeyGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && typesUnholdable(*static_cast<QKeyEvent*>(event))) {
            QApplication::beep();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

void guardLineEdit(QLineEdit& edit) {
    edit.setValidator(new CodePageValidator(&edit));
    edit.installEventFilter(new KeyGuard(&edit));
}

} // namespace wrenfold::forms
