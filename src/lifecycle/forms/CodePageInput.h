#pragma once

#include <QValidator>

class QKeyEvent;
class QLineEdit;

// Keeping out of controls the characters that the files' code page cannot hold, as they are
// typed or pasted, so that what the user sees is what is stored.
namespace wrenfold::forms {

// Whether the key press would type text that the code page cannot hold.
bool typesUnholdable(const QKeyEvent& event);

// Replaces every character the code page cannot hold by '?'; everything else is acceptable.
class CodePageValidator : public QValidator {
    Q_OBJECT

public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;

signals:
    // The characters replaced, each once (see codec::unholdable).
    void replaced(const QString& characters) const;
};

// Guards a plain line edit: typed characters the code page cannot hold are refused, pasted
// ones replaced by '?'.
void guardLineEdit(QLineEdit& edit);

} // namespace wrenfold::forms
