#pragma once

#include "forms/Twips.h"

#include <QColor>
#include <QWidget>

#include <string>
#include <string_view>

class QLineEdit;
class QPlainTextEdit;

namespace wrenfold::forms {

// A text box of one line, of many lines (vertical scroll bar, lines wrapped at the box's
// width: at word boundaries, or anywhere in a text that holds a run of more than 1000
// characters without a blank, which is laid out as fast as one in words) or for a password
// (shows "*" for each character).
//
// The text is Unicode in text()/setText() (lines joined by "\n") and UTF-8 in bytes()/setBytes()
// (lines joined by CR LF). Every character gets in as it is typed, pasted, dropped or composed:
// any script, characters outside the Basic Multilingual Plane, combining marks, right-to-left
// text.
//
// Events: changed() whenever the text changes, by typing or from code alike; keyDown() for
// every key pressed in the box, also one that types nothing, before the key takes effect;
// doubleClicked(). Return in a many-line box breaks the line (elsewhere it presses the form's
// default button); Tab moves to the next control from every kind of box.
class TextBox : public QWidget {
    Q_OBJECT

public:
    enum class Kind { OneLine, ManyLines, Password };

    TextBox(QWidget* container, const QString& name, Bounds bounds, Kind kind = Kind::OneLine);

    Kind kind() const { return kind_; }

    QString text() const;
    // Raises changed() when the text differs from what the box holds; the caret goes to the
    // start, as in any edit box whose text a program sets.
    void setText(const QString& text);
    std::string bytes() const;
    void setBytes(std::string_view bytes);

    QString fontName() const;
    void setFontName(const QString& name);
    double fontSize() const; // points
    void setFontSize(double points);
    bool isItalic() const;
    void setItalic(bool italic);
    void setBold(bool bold);

    void setBackColor(const QColor& color);
    void setForeColor(const QColor& color);
    // With false the box has no border.
    void setBorder(bool border);
    // A read-only box takes no text, but its text can still be selected and copied, with the
    // mouse and with the keys.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;

    // The Qt editor inside: a QLineEdit (one line, password) or a QPlainTextEdit (many lines).
    // It has the focus when the box has it.
    QWidget* editor() const;
    QLineEdit* lineEdit() const { return line_; }
    QPlainTextEdit* pageEdit() const { return page_; }

signals:
    void changed();
    // key is a Qt::Key; runs before the key takes effect (the text is still the old one).
    void keyDown(int key, Qt::KeyboardModifiers modifiers);
    void doubleClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void pageTextChanged();

    Kind kind_;
    QLineEdit* line_ = nullptr;
    QPlainTextEdit* page_ = nullptr;
    QString pageText_; // what the many-line box held at its last change
};

} // namespace wrenfold::forms
