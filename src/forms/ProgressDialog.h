#pragma once

#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

namespace wrenfold::forms {

// The objectName of the progress dialog.
inline constexpr const char* ProgressDialogName = "ProgressDialog";

// The progress of work the user may stop: a text, a bar and a Cancel button, modal over the
// parent's window. It shows itself only when the work lasts longer than a moment, and is gone
// when the object is.
class ProgressDialog {
public:
    ProgressDialog(const QString& text, const QString& title, QWidget* parent);
    ~ProgressDialog();
    ProgressDialog(const ProgressDialog&) = delete;
    ProgressDialog& operator=(const ProgressDialog&) = delete;

    // Shows how far the work has come (0 to 1) and lets the windows paint and take the Cancel
    // button; false once the user has pressed it (or closed the dialog).
    bool setFraction(double fraction);

private:
    std::unique_ptr<QProgressDialog> dialog_;
};

} // namespace wrenfold::forms
