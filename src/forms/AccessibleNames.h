#pragma once

#include <QString>

class QWidget;

// Names that assistive technology (a screen reader) speaks for the controls of a form.
namespace wrenfold::forms {

// Gives each control of the form that has no accessible name of its own the one a person
// reading the form would use. A form calls it every time it is shown, so a name follows a
// changed caption; a name the program set itself is never replaced.
//   - a text box: the caption of the label on its left at the same height, without a trailing
//     colon ("User Name"); its editor, which takes the focus, carries the name. A label on its
//     right at the same height ("minutes") becomes its description;
//   - an option button: its caption, after the caption of its frame ("Encrypt: Yes");
//   - a list, a drive or folder list, a picture box, and any of these controls without a
//     caption or a label: its control name in words ("DateList": "Date list");
//   - command buttons, labels and frames are spoken by their caption already.
// A control that lies wholly outside the form's client area (a flag the form keeps out of
// sight) takes no focus, so Tab never leads a person onto a control that cannot be seen.
void nameControls(QWidget& form);

// A caption as it is spoken: without its mnemonic marks ("&OK" is "OK", "&&" one "&").
QString withoutMnemonic(const QString& caption);

// A control name in words: "DateList" gives "Date list", "TurnPage(1)" "Turn page 1",
// "OKButton" "OK button".
QString nameInWords(const QString& controlName);

} // namespace wrenfold::forms
