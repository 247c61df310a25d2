#include "lifecycle/EncryptionForm.h"

#include "forms/Label.h"
#include "forms/ModalWait.h"
#include "forms/TextCodec.h"

#include <QMouseEvent>

namespace wrenfold {

EncryptionForm::EncryptionForm() : forms::Form(QStringLiteral("EncryptionForm")) {
    setCaption(QStringLiteral("Encryption Progress"));
    setBorder(Border::FixedDialog);
    setShowInTaskbar(false);
    setClientSize(4110, 1620);

    EProcessLabel = new forms::Label(this, QStringLiteral("EProcessLabel"), {480, 240, 3135, 255});
    ProgressLabel = new forms::Label(this, QStringLiteral("ProgressLabel"), {1320, 960, 1455, 255});
    // Each label reports clicks through its own signal, so both are connected to hide the window
    // as well.
    for (forms::Label* label : {EProcessLabel, ProgressLabel}) {
        label->setAlign(forms::Label::Align::Center);
        connect(label, &forms::Label::clicked, this, &EncryptionForm::hideProgress);
    }
}

void EncryptionForm::showProgress(const std::string& processText) {
    forms::CenterForm(*this);
    ProgressLabel->setCaption(QString());
    EProcessLabel->setCaption(codec::toUnicode(processText));
    show();
}

void EncryptionForm::setProgressText(const std::string& text) {
    // The load and the save tell their progress after every page, mostly the same text again:
    // that is known without converting it, and only a new text is laid out and drawn.
    if (text == toldText_ && ProgressLabel->caption() == toldCaption_) {
        return;
    }
    const QString caption = codec::toUnicode(text);
    if (caption != ProgressLabel->caption()) {
        ProgressLabel->setCaption(caption);
    }
    toldText_ = text;
    toldCaption_ = caption;
}

void EncryptionForm::hideProgress() {
    hide();
}

void EncryptionForm::Unload() {
    hide();
}

void EncryptionForm::mousePressEvent(QMouseEvent* event) {
    // Pressing another button while the left one is held clears this, so releasing the left one
    // afterwards is no click.
    pressed_ = event->button() == Qt::LeftButton;
    Form::mousePressEvent(event);
}

// A click: the left button pressed and released on the window.
void EncryptionForm::mouseReleaseEvent(QMouseEvent* event) {
    // Dragging off the window before letting go cancels the click.
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click) {
        hideProgress();
    }
}

forms::FormSlot<EncryptionForm>& encryptionForm() {
    static forms::FormSlot<EncryptionForm> slot;
    return slot;
}

} // namespace wrenfold
