#include "forms/TextBox.h"

#include "forms/TextCodec.h"

#include "forms/Controls.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleHintReturn>
#include <QTextDocumentFragment>

#include <limits>
#include <utility>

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

QStyle* passwordStyle() {
    static QPointer<QStyle> style;
    if (style.isNull()) {
        style = new PasswordStyle(); // follows the application style
        style->setParent(qApp);
    }
    return style.data();
}

// Lines are wrapped at word boundaries, and a word too long for a line anywhere. Qt looks for
// the end of the word again at every line of a long one, so that a run of characters without a
// blank costs the square of its length to lay out (a minute for a megabyte): a page that holds
// a run longer than this is wrapped anywhere instead, which costs as much as a page in words.
constexpr qsizetype LongestWordWrapped = 1000;

bool holdsLongRun(QStringView text) {
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > LongestWordWrapped) {
            return true;
        }
    }
    return false;
}

void wrapFor(QPlainTextEdit& edit, bool longRun) {
    const QTextOption::WrapMode mode =
        longRun ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (edit.wordWrapMode() != mode) {
        edit.setWordWrapMode(mode);
    }
}

// The many-line editor: pasted and dropped text goes in as plain text.
class PageEdit : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    // Works around a Qt 6.4 fault: QPlainTextEdit's own insertFromMimeData asks the data for
    // its formats again and takes the first one unchecked. The clipboard's data from an owner
    // that served once and went away has no formats left (and may be replaced meanwhile), so a
    // paste through the box's menu or the keys ended the program with a segmentation fault.
    // Here the text is read from the data once, and the data is not touched again.
    void insertFromMimeData(const QMimeData* source) override {
        if (source == nullptr) {
            return;
        }
        const QString text = source->text();
        if (text.isEmpty()) {
            return;
        }
        if (holdsLongRun(text)) {
            wrapFor(*this, true); // before the text is laid out
        }
        QTextCursor cursor = textCursor();
        cursor.insertFragment(QTextDocumentFragment::fromPlainText(text));
        setTextCursor(cursor);
        ensureCursorVisible();
    }

    bool canInsertFromMimeData(const QMimeData* source) const override {
        return source != nullptr && source->hasText();
    }
};

// The one-line editor's own menu, its items named as those of the many-line editor are, so
// that each can be told apart whatever the language of their captions.
void popUpLineMenu(QLineEdit& edit, const QPoint& globalPosition) {
    QMenu* menu = edit.createStandardContextMenu();
    const struct {
        const char* caption;
        const char* name;
    } items[] = {{"&Undo", "edit-undo"},      {"&Redo", "edit-redo"},   {"Cu&t", "edit-cut"},
                 {"&Copy", "edit-copy"},      {"&Paste", "edit-paste"}, {"Delete", "edit-delete"},
                 {"Select All", "select-all"}};
    for (QAction* action : menu->actions()) {
        const QString caption = action->text().section(QLatin1Char('\t'), 0, 0);
        for (const auto& item : items) {
            if (caption == QCoreApplication::translate("QLineEdit", item.caption)) {
                action->setObjectName(QString::fromLatin1(item.name));
            }
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPosition);
}

// The plain text of a document as it is: QTextDocument::toPlainText would turn no-break
// spaces into spaces, which would change the stored text.
QString rawText(const QPlainTextEdit& edit) {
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
        page_->viewport()->installEventFilter(this);
        inner = page_;
    } else {
        line_ = new QLineEdit(this);
        line_->setMaxLength(std::numeric_limits<int>::max());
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
    inner->setGeometry(rect());
}

QWidget* TextBox::editor() const {
    return page_ != nullptr ? static_cast<QWidget*>(page_) : static_cast<QWidget*>(line_);
}

QString TextBox::text() const {
    return page_ != nullptr ? pageText_ : line_->text();
}

void TextBox::setText(const QString& text) {
    if (page_ != nullptr) {
        const QString lines = withNewlines(text);
        if (lines != pageText_) {
            // Wrapping anywhere from before a long run is laid out; back to word boundaries
            // only once it is gone (pageTextChanged), never with the run still in the box.
            if (holdsLongRun(lines)) {
                wrapFor(*page_, true);
            }
            page_->setPlainText(lines); // raises changed() through textChanged
            page_->moveCursor(QTextCursor::Start);
        }
        return;
    }
    if (text != line_->text()) {
        line_->setText(text); // raises changed() through textChanged
        line_->setCursorPosition(0);
    }
}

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

void TextBox::setBold(bool bold) {
    QFont f = font();
    f.setBold(bold);
    setFont(f);
}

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

void TextBox::setReadOnly(bool readOnly) {
    if (page_ != nullptr) {
        page_->setReadOnly(readOnly);
        page_->setTextInteractionFlags(readOnly ? Qt::TextSelectableByMouse |
                                                      Qt::TextSelectableByKeyboard
                                                : Qt::TextEditorInteraction);
    } else {
        line_->setReadOnly(readOnly);
    }
}

bool TextBox::isReadOnly() const {
    return page_ != nullptr ? page_->isReadOnly() : line_->isReadOnly();
}

void TextBox::pageTextChanged() {
    QString now = rawText(*page_);
    if (now != pageText_) {
        wrapFor(*page_, holdsLongRun(now));
        pageText_ = std::move(now);
        emit changed();
    }
}

bool TextBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        emit keyDown(key->key(), key->modifiers());
    } else if (watched == line_ && event->type() == QEvent::ContextMenu) {
        popUpLineMenu(*line_, static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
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
