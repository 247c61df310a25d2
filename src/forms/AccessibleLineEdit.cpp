#include "forms/AccessibleLineEdit.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>
#include <QValidator>

namespace wrenfold::forms {

namespace {

// Works around a fault of Qt 6.4: its QAccessibleLineEdit sets the editable state of a line
// edit that is read-only too (a bare QLineEdit set read-only reports editable and read-only),
// so that a screen reader offers to edit an earlier page's memo, and it takes a new value for
// a read-only line all the same. This one does what Qt's does (the same text, selection and
// editing, a password's text kept from the reader) with the state set right, and takes no
// edit while the line is read-only.
class LineEditAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
public:
    explicit LineEditAccessible(QLineEdit* edit)
        : QAccessibleWidget(edit, QAccessible::EditableText) {
        addControllingSignal(QStringLiteral("textChanged(const QString&)"));
        addControllingSignal(QStringLiteral("returnPressed()"));
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        if (type == QAccessible::EditableTextInterface && !edit()->isReadOnly()) {
            return static_cast<QAccessibleEditableTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = edit()->isReadOnly();
        state.editable = !edit()->isReadOnly();
        state.passwordEdit = edit()->echoMode() != QLineEdit::Normal;
        state.selectableText = true;
        return state;
    }

    // The value is the text; a password's is a star for each character, or nothing.
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value && !shown().isEmpty() &&
            edit()->echoMode() != QLineEdit::NoEcho) {
            return edit()->echoMode() == QLineEdit::Normal ? shown()
                                                           : QString(shown().size(), u'*');
        }
        return QAccessibleWidget::text(kind);
    }

    void setText(QAccessible::Text kind, const QString& text) override {
        if (kind != QAccessible::Value) {
            QAccessibleWidget::setText(kind, text);
            return;
        }
        if (!edit()->isReadOnly() && acceptable(text)) {
            edit()->setText(text);
        }
    }

    // ---- Text ----

    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index == 0 && edit()->hasSelectedText()) {
            *start = edit()->selectionStart();
            *end = edit()->selectionEnd();
        }
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override {
        if (index == 0) {
            edit()->deselect();
        }
    }
    void setSelection(int index, int start, int end) override {
        if (index == 0) {
            edit()->setSelection(start, end - start);
        }
    }

    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }

    QString text(int start, int end) const override {
        if (start > end || edit()->echoMode() != QLineEdit::Normal) {
            return {};
        }
        return shown().mid(start, end - start);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                             int* end) const override {
        if (hidden(start, end)) {
            return {};
        }
        return QAccessibleTextInterface::textBeforeOffset(atCursor(offset), boundary, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                            int* end) const override {
        if (hidden(start, end)) {
            return {};
        }
        return QAccessibleTextInterface::textAfterOffset(atCursor(offset), boundary, start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                         int* end) const override {
        if (hidden(start, end)) {
            return {};
        }
        return QAccessibleTextInterface::textAtOffset(atCursor(offset), boundary, start, end);
    }
    int characterCount() const override { return static_cast<int>(shown().size()); }

    // The line shows its text from where it is scrolled to: a character's place is the
    // cursor's, moved by the width of the text between the two.
    QRect characterRect(int offset) const override {
        const QString display = edit()->displayText();
        if (offset < 0 || offset >= display.size()) {
            return {};
        }
        const QFontMetrics metrics(edit()->font());
        const QRect cursor = edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int cursorAt = edit()->cursorPosition();
        const int x = cursor.x() + metrics.horizontalAdvance(display.left(offset)) -
                      metrics.horizontalAdvance(display.left(cursorAt));
        const QRect place(x, cursor.y(), metrics.horizontalAdvance(display.mid(offset, 1)),
                          cursor.height());
        return QRect(edit()->mapToGlobal(place.topLeft()), place.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
    }
    void scrollToSubstring(int start, int end) override {
        edit()->setCursorPosition(end);
        edit()->setCursorPosition(start);
    }
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset; // a line edit's text has no attributes
        return {};
    }

    // ---- Editing, only while the line may be edited ----

    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override {
        if (edit()->isReadOnly() || start < 0 || start > end || end > shown().size()) {
            return;
        }
        QString changed = shown();
        changed.replace(start, end - start, text);
        if (acceptable(changed)) {
            edit()->setText(changed);
        }
    }

private:
    QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }
    QString shown() const { return edit()->text(); }

    int atCursor(int offset) const { return offset == -2 ? cursorPosition() : offset; }

    // A password's text is not read out; its pieces are none.
    bool hidden(int* start, int* end) const {
        if (edit()->echoMode() == QLineEdit::Normal) {
            return false;
        }
        *start = *end = -1;
        return true;
    }

    bool acceptable(QString text) const {
        const QValidator* validator = edit()->validator();
        int position = 0;
        return validator == nullptr ||
               validator->validate(text, position) == QValidator::Acceptable;
    }
};

} // namespace

QAccessibleInterface* lineEditAccessible(QLineEdit* edit) {
    return new LineEditAccessible(edit);
}

} // namespace wrenfold::forms
