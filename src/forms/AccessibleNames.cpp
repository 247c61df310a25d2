#include "forms/AccessibleNames.h"

#include "forms/CommandButton.h"
#include "forms/Controls.h"
#include "forms/DriveList.h"
#include "forms/FolderList.h"
#include "forms/Frame.h"
#include "forms/Label.h"
#include "forms/ListBox.h"
#include "forms/OptionButton.h"
#include "forms/PictureBox.h"
#include "forms/TextBox.h"

#include <QStringList>
#include <QVariant>

#include <optional>

namespace wrenfold::forms {

namespace {

// What this code last gave a widget, so that it can tell its own names from the program's.
constexpr char GivenName[] = "wrenfoldGivenAccessibleName";
constexpr char GivenDescription[] = "wrenfoldGivenAccessibleDescription";
// The focus policy of a control while it lies outside the client area.
constexpr char KeptFocusPolicy[] = "wrenfoldKeptFocusPolicy";

QString withoutTrailingColon(QString caption) {
    caption = caption.trimmed();
    while (caption.endsWith(QLatin1Char(':'))) {
        caption.chop(1);
        caption = caption.trimmed();
    }
    return caption;
}

// Whether two spans [a, a + aLength) and [b, b + bLength) share at least half of the shorter.
bool sameHeight(const QRect& a, const QRect& b) {
    const int overlap = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) + 1;
    return overlap * 2 >= std::min(a.height(), b.height());
}

enum class Side { Left, Right };

// The caption of the nearest shown label on that side of the box, at its height, in the same
// container. A label on the left may reach under the box, as long as most of it lies left.
QString labelBeside(const TextBox& box, Side side) {
    const QWidget* container = box.parentWidget();
    if (container == nullptr) {
        return {};
    }
    const QRect boxRect = box.geometry();
    std::optional<int> nearest;
    QString caption;
    for (const QObject* child : container->children()) {
        const auto* label = qobject_cast<const Label*>(child);
        if (label == nullptr || !isSetVisible(*label) || label->caption().trimmed().isEmpty()) {
            continue;
        }
        const QRect r = label->geometry();
        if (!sameHeight(r, boxRect)) {
            continue;
        }
        const int centre = r.left() + r.width() / 2;
        int distance = 0;
        if (side == Side::Left) {
            if (centre >= boxRect.left()) {
                continue;
            }
            distance = boxRect.left() - r.right();
        } else {
            if (centre <= boxRect.right()) {
                continue;
            }
            distance = r.left() - boxRect.right();
        }
        if (!nearest || distance < *nearest) {
            nearest = distance;
            caption = label->caption();
        }
    }
    return withoutTrailingColon(caption);
}

// The name a control should have, and a description; an empty name leaves the control to
// the toolkit, which speaks its caption.
struct Naming {
    QWidget* target = nullptr;
    QString name;
    QString description;
};

Naming namingOf(QWidget& control) {
    if (auto* box = qobject_cast<TextBox*>(&control)) {
        QString name = labelBeside(*box, Side::Left);
        if (name.isEmpty()) {
            name = nameInWords(box->objectName());
        }
        return {box->editor(), name, labelBeside(*box, Side::Right)};
    }
    if (auto* option = qobject_cast<OptionButton*>(&control)) {
        QString name = option->text().trimmed();
        if (name.isEmpty()) {
            name = nameInWords(option->objectName());
        }
        if (const auto* frame = qobject_cast<const Frame*>(option->parentWidget())) {
            if (const QString group = frame->caption().trimmed(); !group.isEmpty()) {
                name = group + QStringLiteral(": ") + name;
            }
        }
        return {option, name, {}};
    }
    if (auto* button = qobject_cast<CommandButton*>(&control)) {
        return {button,
                button->text().trimmed().isEmpty() ? nameInWords(button->objectName()) : QString(),
                {}};
    }
    if (qobject_cast<ListBox*>(&control) != nullptr ||
        qobject_cast<FolderList*>(&control) != nullptr ||
        qobject_cast<DriveList*>(&control) != nullptr ||
        qobject_cast<PictureBox*>(&control) != nullptr) {
        return {&control, nameInWords(control.objectName()), {}};
    }
    return {};
}

// Sets the name (or description) unless the program gave the widget one of its own.
void give(QWidget& target, const char* given, const QString& value, bool description) {
    const QString current = description ? target.accessibleDescription() : target.accessibleName();
    const QVariant previous = target.property(given);
    if (!current.isEmpty() && (!previous.isValid() || previous.toString() != current)) {
        return; // the program's own
    }
    if (description) {
        target.setAccessibleDescription(value);
    } else {
        target.setAccessibleName(value);
    }
    target.setProperty(given, value);
}

// A control wholly outside the client area takes no focus; back inside, it takes it again.
void keepFocusInSight(QWidget& form, QWidget& control) {
    const QRect inForm(control.mapTo(&form, QPoint(0, 0)), control.size());
    const bool outside = !inForm.intersects(form.rect());
    const QVariant kept = control.property(KeptFocusPolicy);
    if (outside && !kept.isValid() && control.focusPolicy() != Qt::NoFocus) {
        control.setProperty(KeptFocusPolicy, static_cast<int>(control.focusPolicy()));
        control.setFocusPolicy(Qt::NoFocus);
    } else if (!outside && kept.isValid()) {
        control.setFocusPolicy(static_cast<Qt::FocusPolicy>(kept.toInt()));
        control.setProperty(KeptFocusPolicy, QVariant());
    }
}

} // namespace

QString withoutMnemonic(const QString& caption) {
    QString plain;
    plain.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) {
                plain.append(QLatin1Char('&'));
                ++i;
            }
            continue;
        }
        plain.append(caption[i]);
    }
    return plain;
}

QString nameInWords(const QString& controlName) {
    QStringList words;
    QString word;
    auto endWord = [&] {
        if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
    };
    for (qsizetype i = 0; i < controlName.size(); ++i) {
        const QChar c = controlName[i];
        if (!c.isLetterOrNumber()) {
            endWord();
            continue;
        }
        if (!word.isEmpty()) {
            const QChar previous = word.back();
            const bool nextIsLower = i + 1 < controlName.size() && controlName[i + 1].isLower();
            const bool startsWord = (c.isUpper() && (previous.isLower() || previous.isDigit() ||
                                                     (previous.isUpper() && nextIsLower))) ||
                                    (c.isDigit() != previous.isDigit());
            if (startsWord) {
                endWord();
            }
        }
        word.append(c);
    }
    endWord();
    // Later words in lower case, unless they are abbreviations in capitals ("OK").
    for (qsizetype i = 1; i < words.size(); ++i) {
        if (words[i].size() < 2 || words[i] != words[i].toUpper()) {
            words[i] = words[i].toLower();
        }
    }
    return words.join(QLatin1Char(' '));
}

void nameControls(QWidget& form) {
    const auto controls = form.findChildren<QWidget*>();
    for (QWidget* control : controls) {
        const Naming naming = namingOf(*control);
        if (naming.target == nullptr) {
            continue;
        }
        keepFocusInSight(form, *naming.target);
        // An empty name hands a name this code gave back to the toolkit's caption.
        give(*naming.target, GivenName, naming.name, false);
        give(*naming.target, GivenDescription, naming.description, true);
    }
}

} // namespace wrenfold::forms
