/*
 * Asks for one line of text in a modal dialog and returns it, or a null string when the dialog is
 * not accepted.
 */
#include "lifecycle/platform/InputBox.h"

#include "lifecycle/platform/CodePageInput.h"
#include "lifecycle/platform/MessageBox.h"

#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>

namespace wrenfold::forms {

QString inputBox(const QString& prompt, const QString& title, const QString& initial) {
    QString lines = prompt;
    // CR LF goes first; the other way round its CR would become a second line break.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    QInputDialog box;
    box.setObjectName(QString::fromLatin1(InputBoxName));
    box.setWindowTitle(title);
    box.setInputMode(QInputDialog::TextInput);
    box.setLabelText(lines);
    box.setTextValue(initial);
    // A QLabel by default guesses whether its text is rich, so a prompt with tags in it could lose
    // them; as plain text it is shown as written.
    if (auto* label = box.findChild<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
    }
    if (auto* edit = box.findChild<QLineEdit*>()) {
        guardLineEdit(*edit);
    }
    if (box.exec() != QDialog::Accepted) {
        return {};
    }
    return box.textValue();
}

} // namespace wrenfold::forms
