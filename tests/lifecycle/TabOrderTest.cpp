// Tab and Shift+Tab in every dialog: they move through the controls in the order the user sees
// them (top to bottom, then left to right; a frame's controls together, where the frame is),
// and never to a control the user cannot see.
#include "forms/CommandButton.h"
#include "forms/Controls.h"
#include "forms/Frame.h"
#include "forms/TextBox.h"
#include "lifecycle/FindForm.h"
#include "lifecycle/MissingForm.h"
#include "lifecycle/PassWordForm.h"
#include "settings/PassChangeForm.h"
#include "settings/PrefForm.h"
#include "support/ScriptedUser.h"
#include "support/StartUpFixture.h"
#include "window/DateForm.h"
#include "window/SearchForm.h"

#include <QApplication>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <vector>

namespace wrenfold::test {
namespace {

// A dialog as the user meets it: how it is made ready (created, not shown yet), the control that
// has the focus then, and the controls Tab reaches, in the order the user sees them.
struct Dialog {
    const char* name;
    std::function<forms::Form*()> make;
    const char* firstFocus;
    std::vector<const char*> tabOrder;
};

const Dialog Dialogs[] = {
    {"PassWordForm",
     [] { return passWordForm().get(); },
     "UserNameText",
     {"UserNameText", "PasswordText", "OKButton", "CancelButton"}},
    {"PassWordForm",
     [] {
         // A second attempt: the name kept, the password box wants typing.
         passWordForm()->UserNameText->setText(QStringLiteral("anna"));
         return passWordForm().get();
     },
     "PasswordText",
     {"UserNameText", "PasswordText", "OKButton", "CancelButton"}},
    {"MissingForm",
     [] { return missingForm().get(); },
     "Button(0)",
     {"Button(0)", "Button(1)", "Button(2)"}},
    {"FindForm", [] { return findForm().get(); }, "Dir1", {"Dir1", "Drive1", "Command2"}},
    {"FindForm",
     [] {
         // A folder that holds both files: OK can be pressed.
         findForm()->Command1->setEnabled(true);
         return findForm().get();
     },
     "Dir1",
     {"Dir1", "Drive1", "Command1", "Command2"}},
    {"PrefForm",
     [] { return prefForm().get(); },
     "OwnerText",
     // A frame's options are one stop, at the first of them; the arrow keys move between them.
     {"OwnerText", "BackupYes", "BackupPeriodText", "EncryptOption(2)", "ChPasswordButton",
      "OKButton", "CancelButton"}},
    {"PassChangeForm",
     [] {
         // The new-password boxes open with the first key in the current-password box.
         PassChangeForm& form = *passChangeForm();
         form.PassChangeText[1]->setEnabled(true);
         form.PassChangeText[2]->setEnabled(true);
         return &form;
     },
     "PassChangeText(3)",
     {"PassChangeText(3)", "PassChangeText(1)", "PassChangeText(2)", "OKButton", "CancelButton"}},
    {"DateForm", [] { return dateForm().get(); }, "DateList", {"DateList", "MemoList"}},
    {"SearchForm", [] { return searchForm().get(); }, "DateList", {"DateList", "MemoList"}},
};

// The control (a child of the form or of one of its frames) that holds the widget.
QWidget* controlOf(QWidget* widget, const forms::Form& form) {
    for (QWidget* w = widget; w != nullptr && w != &form; w = w->parentWidget()) {
        QWidget* parent = w->parentWidget();
        if (parent == &form || qobject_cast<forms::Frame*>(parent) != nullptr) {
            return w;
        }
    }
    return nullptr;
}

QString focusedControl(const forms::Form& form) {
    const QWidget* control = controlOf(form.focusWidget(), form);
    return control != nullptr ? control->objectName() : QStringLiteral("(none)");
}

// Where the user sees a control: the place of the frame it is in, then its place in the frame;
// each top to bottom, then left to right.
std::vector<std::pair<int, int>> visiblePlace(const QWidget& control, const forms::Form& form) {
    std::vector<std::pair<int, int>> place;
    for (const QWidget* w = &control; w != nullptr && w != &form; w = w->parentWidget()) {
        place.insert(place.begin(), {w->y(), w->x()});
    }
    return place;
}

QStringList names(const std::vector<const char*>& list) {
    QStringList out;
    for (const char* name : list) {
        out.append(QString::fromLatin1(name));
    }
    return out;
}

class TabOrderTest : public StartUpTest, public ::testing::WithParamInterface<Dialog> {
protected:
    void SetUp() override {
        StartUpTest::SetUp();
        appState().UserName = "anna";
    }

    void TearDown() override {
        findForm().unload();
        passChangeForm().unload();
        dateForm().unload();
        searchForm().unload();
        StartUpTest::TearDown();
    }

    // Presses the key as often as there are controls, from the first control on, and gives the
    // control that had the focus before each press and after the last.
    static QStringList walk(const Dialog& dialog, forms::Form& form, Qt::Key key,
                            Qt::KeyboardModifiers modifiers) {
        QStringList seen;
        ScriptedUser user;
        ScriptedUser::Step& step = user.whenFormShown(QString::fromLatin1(dialog.name));
        step.run(
            [&form, &dialog](QWidget*) {
                form.control(QString::fromLatin1(dialog.tabOrder.front()))
                    ->setFocus(Qt::OtherFocusReason);
            },
            "focus the first control");
        auto record = [&seen, &form](QWidget*) { seen.append(focusedControl(form)); };
        step.run(record, "note the focus");
        for (std::size_t i = 0; i < dialog.tabOrder.size(); ++i) {
            step.press(key, modifiers).run(record, "note the focus");
        }
        EXPECT_TRUE(user.runUntilFinished()) << user.report().toStdString();
        return seen;
    }
};

TEST_P(TabOrderTest, TabFollowsTheVisibleOrderAndShiftTabWalksItBack) {
    const Dialog& dialog = GetParam();
    forms::Form& form = *dialog.make();
    ASSERT_EQ(form.name(), QString::fromLatin1(dialog.name));
    form.show();
    QTest::qWait(0);

    // The table's order is the order the user sees.
    std::vector<const QWidget*> controls;
    for (const char* name : dialog.tabOrder) {
        const QWidget* control = form.control(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr) << name;
        ASSERT_TRUE(control->isVisibleTo(&form) && control->isEnabled()) << name;
        controls.push_back(control);
    }
    EXPECT_TRUE(std::is_sorted(controls.begin(), controls.end(),
                               [&form](const QWidget* a, const QWidget* b) {
                                   return visiblePlace(*a, form) < visiblePlace(*b, form);
                               }))
        << "the table lists the controls out of their visible order";

    EXPECT_EQ(focusedControl(form), QString::fromLatin1(dialog.firstFocus))
        << "the control that has the focus when the dialog opens";

    const QStringList order = names(dialog.tabOrder);
    QStringList forward = order;
    forward.append(order.front());
    EXPECT_EQ(walk(dialog, form, Qt::Key_Tab, Qt::NoModifier).join(", ").toStdString(),
              forward.join(", ").toStdString());

    QStringList backward = forward;
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(walk(dialog, form, Qt::Key_Backtab, Qt::ShiftModifier).join(", ").toStdString(),
              backward.join(", ").toStdString());
}

// The flags and labels that carry a dialog's results are never seen: no key reaches them, from
// the dialog's creation on.
TEST_P(TabOrderTest, NoControlOutOfSightTakesTheFocus) {
    const Dialog& dialog = GetParam();
    forms::Form& form = *dialog.make();
    const auto widgets = form.findChildren<QWidget*>();
    for (const QWidget* widget : widgets) {
        QWidget* control = controlOf(const_cast<QWidget*>(widget), form);
        if (control == nullptr || control != widget) {
            continue;
        }
        const QRect inForm(control->mapTo(&form, QPoint(0, 0)), control->size());
        const bool seen = control->isVisibleTo(&form) && inForm.intersects(form.rect());
        if (!seen) {
            EXPECT_EQ(control->focusPolicy(), Qt::NoFocus) << control->objectName().toStdString();
        }
    }
}

void PrintTo(const Dialog& dialog, std::ostream* out) {
    *out << dialog.name;
}

std::string dialogName(const ::testing::TestParamInfo<Dialog>& info) {
    return std::string(info.param.name) + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(EveryDialog, TabOrderTest, ::testing::ValuesIn(Dialogs), dialogName);

} // namespace
} // namespace wrenfold::test
