#pragma once

#include "forms/Form.h"
#include "forms/FormSlot.h"

#include <QString>

#include <string>

namespace wrenfold::forms {
class Label;
}

namespace wrenfold {

// The progress window of a load or a save: what is going on, and how far it has come.
//
// Not modal: nothing is disabled while it is shown. A click on it, or on either label, hides
// it, and so does its close box; it stays loaded either way, so the work that showed it goes
// on writing into it while it is hidden. Created on first use, then only shown and hidden.
class EncryptionForm : public forms::Form {
    Q_OBJECT

public:
    EncryptionForm();

    forms::Label* EProcessLabel = nullptr;
    forms::Label* ProgressLabel = nullptr;

    // Centres the window, empties the percentage, shows the process text ("Deciphering your
    // diary.") and shows the window. Texts are UTF-8.
    void showProgress(const std::string& processText);
    // The percentage line ("25% complete"); goes to the window whether shown or hidden.
    void setProgressText(const std::string& text);
    void hideProgress();

    // The close box only hides the window.
    void Unload() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
    std::string toldText_; // the last percentage line told, and the caption made of it
    QString toldCaption_;
};

// The progress window of this run.
forms::FormSlot<EncryptionForm>& encryptionForm();

} // namespace wrenfold
