#include "forms/InputBox.h"

#include "forms/MessageBox.h"

#include "forms/Controls.h"

#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>

namespace wrenfold::forms {

QString inputBox(const QString& prompt, const QString& title, const QString& initial) {
    const QString lines = withNewlines(prompt);

    QInputDialog box;
    box.setObjectName(QString::fromLatin1(InputBoxName));
    box.setWindowTitle(title);
    box.setInputMode(QInputDialog::TextInput);
    box.setLabelText(lines);
    box.setTextValue(initial);
    if (auto* label = box.findChild<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
    }
    if (box.exec() != QDialog::Accepted) {
        return {};
    }
    return box.textValue();
}

} // namespace wrenfold::forms
