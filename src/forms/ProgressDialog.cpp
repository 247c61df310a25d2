#include "forms/ProgressDialog.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include <algorithm>
#include <cmath>

namespace wrenfold::forms {

namespace {
constexpr int Steps = 1000;
constexpr int ShownAfterMs = 400;
} // namespace

ProgressDialog::ProgressDialog(const QString& text, const QString& title, QWidget* parent)
    : dialog_(std::make_unique<QProgressDialog>(text, QStringLiteral("Cancel"), 0, Steps, parent)) {
    dialog_->setObjectName(QString::fromLatin1(ProgressDialogName));
    dialog_->setWindowTitle(title);
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setMinimumDuration(ShownAfterMs);
    // The last step keeps it open: the work that follows the count (writing the file) is the
    // caller's to end.
    dialog_->setAutoReset(false);
    dialog_->setAutoClose(false);
    dialog_->setValue(0);
}

ProgressDialog::~ProgressDialog() = default;

bool ProgressDialog::setFraction(double fraction) {
    const double clamped = std::clamp(fraction, 0.0, 1.0);
    dialog_->setValue(static_cast<int>(std::lround(clamped * Steps)));
    QCoreApplication::processEvents();
    return !dialog_->wasCanceled();
}

} // namespace wrenfold::forms
