#pragma once

#include "forms/Form.h"

#include <QCoreApplication>
#include <QPointer>

namespace wrenfold::forms {

// Where a form lives. All access to a form goes through its slot:
//
//   FormSlot<PassWordForm> passWordForm;
//   passWordForm->UserNameText->text();   // creates the form on the first touch
//
// The first touch (get(), ->, *) creates the form with its designed values and runs its Load.
// The form keeps its values while hidden. unload() (or the form's unloadSelf(), or its close
// box by default) destroys it, and the next touch creates it afresh. isLoaded() and loaded()
// look without creating.
template <class T> class FormSlot {
public:
    FormSlot() = default;
    FormSlot(const FormSlot&) = delete;
    FormSlot& operator=(const FormSlot&) = delete;
    ~FormSlot() {
        // A slot that outlives the application leaves the form alone: the process is ending.
        if (isLoaded() && QCoreApplication::instance() != nullptr) {
            delete form_.data();
        }
    }

    T* get() {
        if (!isLoaded()) {
            T* created = new T();
            form_ = created;
            created->Load();
            return created;
        }
        return form_.data();
    }
    T* operator->() { return get(); }
    T& operator*() { return *get(); }

    bool isLoaded() const { return !form_.isNull() && !form_->isUnloaded(); }
    // The form if it is loaded, else nullptr; never creates it.
    T* loaded() const { return isLoaded() ? form_.data() : nullptr; }

    // Destroys the form if it is loaded (hidden at once, deleted once control is back in the
    // event loop). Safe from the form's own handlers.
    void unload() {
        if (isLoaded()) {
            form_->unloadSelf();
        }
        form_ = nullptr;
    }

private:
    QPointer<T> form_;
};

} // namespace wrenfold::forms
