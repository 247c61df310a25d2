#pragma once

#include <functional>

class QWidget;

// The dialog pattern: centre the dialog, show it, pump events until it is hidden, then read
// its results from its controls.
//
//   CenterForm(*passWordForm);
//   passWordForm->show();
//   waitUntilHidden(passWordForm.get());
//   bool confirmed = passWordForm->OKnessOption->value(); // a fresh form's if it was unloaded
namespace wrenfold::forms {

class Form;

// Unless the form is minimised, places it in the middle of the screen (by its outer size, in
// twips); then pumps events twice.
void CenterForm(Form& form);

// Pumps events until the form is hidden, unloaded or destroyed, whichever comes first;
// returns at once when it already is. Sleeps while there is nothing to do.
void waitUntilHidden(QWidget* form);

// Runs job on a thread of its own while the windows keep answering: events are pumped (at
// least once) until it ends, under the busy pointer. For long computations that touch no
// widget (a key derivation); an exception of job is thrown again here.
void runWhileAnswering(const std::function<void()>& job);

} // namespace wrenfold::forms
