/*
 * One text control over either a many-line editor (page_) or a single-line one (line_), the latter
 * also serving passwords; the constructor creates just one of them and the other methods choose by
 * page_. Text set by code, typed, pasted or composed passes a code-page filter on its way into the
 * editor. The editor's textChanged then leads to changed(), for many lines by way of
 * pageTextChanged, which first refreshes the cached pageText_. Events of the inner editor are
 * filtered here to report keys and double clicks.
 */
#include "lifecycle/forms/TextBox.h"

#include "lifecycle/forms/CodePageInput.h"
#include "lifecycle/forms/TextCodec.h"

#include "lifecycle/forms/Controls.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleHintReturn>

#include <limits>

namespace wrenfold::forms {

namespace {

// Password boxes show '*' for each character, at once.
class PasswordStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter) {
            return '*';
        }
        if (hint == SH_LineEdit_PasswordMaskDelay) {
            return 0;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// One instance serves every password box, because QWidget::setStyle does not take ownership. The
// application owns it, and QPointer turns null when it is deleted, so a later call makes a new one
// instead of returning a dangling pointer.
QStyle* passwordStyle() {
    static QPointer<QStyle> style;
    if (style.isNull()) {
        style = new PasswordStyle(); // follows the application style
        style->setParent(qApp);
    }
    return style.data();
}

// The many-line editor: pasted, dropped and composed text keeps to the code page.
class PageEdit : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void insertFromMimeData(const QMimeData* source) override {
        if (source->hasText() && !codec::canHold(source->text())) {
            QMimeData holdable;
            holdable.setText(codec::keepHoldable(source->text()));
            QPlainTextEdit::insertFromMimeData(&holdable);
            return;
        }
        QPlainTextEdit::insertFromMimeData(source);
    }

    // Only the committed text is filtered; the preedit text is still being composed and goes on
    // with its attributes.
    void inputMethodEvent(QInputMethodEvent* event) override {
        if (!codec::canHold(event->commitString())) {
            QInputMethodEvent holdable(event->preeditString(), event->attributes());
            // The replacement range is carried over, or the commit would no longer replace the
            // text the input method chose.
            holdable.setCommitString(codec::keepHoldable(event->commitString()),
                                     event->replacementStart(), event->replacementLength());
            QPlainTextEdit::inputMethodEvent(&holdable);
            return;
        }
        QPlainTextEdit::inputMethodEvent(event);
    }
};

// The plain text of a document as it is: QTextDocument::toPlainText would turn no-break
// spaces into spaces, which would change the stored text.
QString rawText(const QPlainTextEdit& edit) {
    // The raw text separates blocks by U+2029 and lines within a block by U+2028; both become
    // '\n', so two paragraphs "a" and "b" give "a\nb".
    QString text = edit.document()->toRawText();
    for (QChar& c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
            c = QLatin1Char('\n');
        }
    }
    return text;
}

} // namespace

TextBox::TextBox(QWidget* container, const QString& name, Bounds bounds, Kind kind)
    : QWidget(container), kind_(kind) {
    setObjectName(name);
    QWidget* inner = nullptr;
    if (kind == Kind::ManyLines) {
        page_ = new PageEdit(this);
        page_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        page_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        page_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        page_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        page_->setTabChangesFocus(true);
        connect(page_, &QPlainTextEdit::textChanged, this, &TextBox::pageTextChanged);
        // Keys arrive at the editor itself but mouse events at its viewport, so both need the
        // filter.
        page_->viewport()->installEventFilter(this);
        inner = page_;
    } else {
        line_ = new QLineEdit(this);
        // QLineEdit stops at 32767 characters by default and would cut longer text.
        line_->setMaxLength(std::numeric_limits<int>::max());
        line_->setValidator(new CodePageValidator(line_));
        if (kind == Kind::Password) {
            line_->setStyle(passwordStyle());
            line_->setEchoMode(QLineEdit::Password);
        }
        connect(line_, &QLineEdit::textChanged, this, &TextBox::changed);
        inner = line_;
    }
    inner->installEventFilter(this);
    setFocusProxy(inner);
    setFocusPolicy(inner->focusPolicy());
    place(*this, bounds);
    // Qt holds back the resize event of a hidden widget until it is shown, so the editor gets its
    // size here as well.
    inner->setGeometry(rect());
}

QWidget* TextBox::editor() const {
    return page_ != nullptr ? static_cast<QWidget*>(page_) : static_cast<QWidget*>(line_);
}

QString TextBox::text() const {
    return page_ != nullptr ? pageText_ : line_->text();
}

// Filters the text first, then compares it with what is held: setting the same text again raises
// no changed() and leaves the cursor alone.
void TextBox::setText(const QString& text) {
    QString holdable = codec::keepHoldable(text);
    if (page_ != nullptr) {
        // Line breaks must take the form pageText_ has before the comparison, or equal texts would
        // look different.
        holdable = withNewlines(holdable);
        if (holdable != pageText_) {
            page_->setPlainText(holdable); // raises changed() through textChanged
            page_->moveCursor(QTextCursor::Start);
        }
        return;
    }
    if (holdable != line_->text()) {
        line_->setText(holdable); // raises changed() through textChanged
        line_->setCursorPosition(0);
    }
}

// Many-line text is held with '\n' and stored with CR LF: "a\nb" gives "a\r\nb". A single line is
// converted as it is.
std::string TextBox::bytes() const {
    QString out = text();
    if (page_ != nullptr) {
        out.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    }
    return codec::fromUnicode(out);
}

void TextBox::setBytes(std::string_view bytes) {
    setText(codec::toUnicode(bytes));
}

QString TextBox::fontName() const {
    return font().family();
}

// Like the other font setters, changes a copy of the current font so that the remaining attributes
// stay; the inner editor inherits the result as a child widget.
void TextBox::setFontName(const QString& name) {
    QFont f = font();
    f.setFamily(name);
    setFont(f);
}

double TextBox::fontSize() const {
    return font().pointSizeF();
}

void TextBox::setFontSize(double points) {
    QFont f = font();
    f.setPointSizeF(points);
    setFont(f);
}

bool TextBox::isItalic() const {
    return font().italic();
}

void TextBox::setItalic(bool italic) {
    QFont f = font();
    f.setItalic(italic);
    setFont(f);
}

bool TextBox::isBold() const {
    return font().bold();
}

void TextBox::setBold(bool bold) {
    QFont f = font();
    f.setBold(bold);
    setFont(f);
}

// The colour goes into the inner editor's own palette, since that is the widget that paints the
// text and its background.
void TextBox::setBackColor(const QColor& color) {
    QPalette p = editor()->palette();
    p.setColor(QPalette::Base, color);
    editor()->setPalette(p);
}

void TextBox::setForeColor(const QColor& color) {
    QPalette p = editor()->palette();
    p.setColor(QPalette::Text, color);
    editor()->setPalette(p);
}

void TextBox::setBorder(bool border) {
    if (page_ != nullptr) {
        page_->setFrameShape(border ? QFrame::StyledPanel : QFrame::NoFrame);
    } else {
        line_->setFrame(border);
    }
}

// QPlainTextEdit also emits textChanged when only formatting changes; the comparison keeps
// changed() for real differences in the text. The cache is updated before the signal, so a slot
// that calls text() gets the new text.
void TextBox::pageTextChanged() {
    QString now = rawText(*page_);
    if (now != pageText_) {
        pageText_ = std::move(now);
        emit changed();
    }
}

bool TextBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Emitted before the code-page check, so listeners hear of a refused key too.
        emit keyDown(key->key(), key->modifiers());
        if (typesUnholdable(*key)) {
            QApplication::beep();
            // Returning true stops the event here, and the editor never sees the key.
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        emit doubleClicked();
    }
    return QWidget::eventFilter(watched, event);
}

void TextBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    editor()->setGeometry(rect());
}

} // namespace wrenfold::forms
