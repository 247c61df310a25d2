#include "forms/MessageBox.h"

#include "forms/TextCodec.h"

#include "forms/Controls.h"

#include <QMessageBox>
#include <QPushButton>

#include <utility>
#include <vector>

namespace wrenfold::forms {

namespace {

struct ButtonSet {
    std::vector<std::pair<QMessageBox::StandardButton, int>> buttons; // in order, with answers
    int closeAnswer;                                                  // what closing counts as
};

ButtonSet buttonSet(int kind) {
    using B = QMessageBox;
    switch (kind) {
    case msg::OkCancel:
        return {{{B::Ok, msg::Ok}, {B::Cancel, msg::Cancel}}, msg::Cancel};
    case msg::AbortRetryIgnore:
        return {{{B::Abort, msg::Abort}, {B::Retry, msg::Retry}, {B::Ignore, msg::Ignore}},
                msg::Abort};
    case msg::YesNoCancel:
        return {{{B::Yes, msg::Yes}, {B::No, msg::No}, {B::Cancel, msg::Cancel}}, msg::Cancel};
    case msg::YesNo:
        return {{{B::Yes, msg::Yes}, {B::No, msg::No}}, msg::No};
    case msg::RetryCancel:
        return {{{B::Retry, msg::Retry}, {B::Cancel, msg::Cancel}}, msg::Cancel};
    default:
        return {{{B::Ok, msg::Ok}}, msg::Ok};
    }
}

QMessageBox::Icon iconOf(int icon) {
    switch (icon) {
    case msg::Critical:
        return QMessageBox::Critical;
    case msg::Question:
        return QMessageBox::Question;
    case msg::Exclamation:
        return QMessageBox::Warning;
    case msg::Information:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

int msgBox(const QString& prompt, int buttons, const QString& title) {
    const ButtonSet set = buttonSet(buttons & 0x7);
    QMessageBox box;
    box.setObjectName(QString::fromLatin1(MessageBoxName));
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText);
    box.setText(withNewlines(prompt));
    box.setIcon(iconOf(buttons & 0x70));

    std::vector<std::pair<QAbstractButton*, int>> answers;
    QAbstractButton* closeButton = nullptr;
    for (const auto& [standard, answer] : set.buttons) {
        QPushButton* button = box.addButton(standard);
        answers.emplace_back(button, answer);
        if (answer == set.closeAnswer) {
            closeButton = button;
        }
    }
    const std::size_t defaultIndex = (buttons & msg::DefaultButton3) != 0   ? 2
                                     : (buttons & msg::DefaultButton2) != 0 ? 1
                                                                            : 0;
    const std::size_t chosen = defaultIndex < answers.size() ? defaultIndex : 0;
    box.setDefaultButton(static_cast<QPushButton*>(answers[chosen].first));
    box.setEscapeButton(closeButton);

    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    for (const auto& [button, answer] : answers) {
        if (button == clicked) {
            return answer;
        }
    }
    return set.closeAnswer;
}

QString MessageTitle(const QString& userName) {
    if (userName.isEmpty()) {
        return userName;
    }
    return userName.left(1).toUpper() + userName.mid(1);
}

QString MessageTitle(std::string_view userName) {
    return MessageTitle(codec::toUnicode(userName));
}

} // namespace wrenfold::forms
