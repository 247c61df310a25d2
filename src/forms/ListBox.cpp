#include "forms/ListBox.h"

#include "forms/TextCodec.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace wrenfold::forms {

// The rows, held as they are shown; nothing is computed when the list paints.
class ListBoxModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rows_.size() || role != Qt::DisplayRole) {
            return {};
        }
        return rows_[index.row()];
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    const QString& row(int row) const { return rows_[row]; }

    void append(QStringList texts) {
        if (texts.isEmpty()) {
            return;
        }
        const auto first = static_cast<int>(rows_.size());
        beginInsertRows(QModelIndex(), first, first + static_cast<int>(texts.size()) - 1);
        rows_.append(std::move(texts));
        endInsertRows();
    }

    void clear() {
        beginResetModel();
        rows_.clear();
        endResetModel();
    }

private:
    QStringList rows_;
};

// Gives every row the same size; in two columns a row is as wide as a column.
class ListBoxDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (columnWidth_ > 0) {
            size.setWidth(columnWidth_);
        }
        return size;
    }

    // 0: as wide as the text.
    void setColumnWidth(int width) {
        if (width != columnWidth_) {
            columnWidth_ = width;
            emit sizeHintChanged(QModelIndex());
        }
    }

private:
    int columnWidth_ = 0;
};

ListBox::ListBox(QWidget* parent)
    : QListView(parent), model_(new ListBoxModel(this)), delegate_(new ListBoxDelegate(this)) {
    setModel(model_);
    setItemDelegate(delegate_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setUniformItemSizes(true);
    setLayoutMode(QListView::SinglePass);
    setMovement(QListView::Static);
    setViewMode(QListView::ListMode);
    setTextElideMode(Qt::ElideNone);
    setColumns(1);
}

ListBox::~ListBox() = default;

void ListBox::clear() {
    model_->clear();
}

void ListBox::addItem(std::string_view text) {
    model_->append({codec::toUnicode(text)});
}

void ListBox::addItems(const std::vector<std::string>& texts) {
    QStringList rows;
    rows.reserve(static_cast<qsizetype>(texts.size()));
    for (const std::string& text : texts) {
        rows.append(codec::toUnicode(text));
    }
    model_->append(std::move(rows));
}

void ListBox::addUnicodeItem(const QString& text) {
    model_->append({text});
}

void ListBox::addUnicodeItems(const QStringList& texts) {
    model_->append(texts);
}

int ListBox::count() const {
    return model_->rowCount();
}

std::string ListBox::itemText(int row) const {
    return row >= 0 && row < count() ? codec::fromUnicode(model_->row(row)) : std::string();
}

QString ListBox::unicodeItemText(int row) const {
    return row >= 0 && row < count() ? model_->row(row) : QString();
}

int ListBox::selectedRow() const {
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

bool ListBox::setSelectedRow(int row) {
    if (row < -1 || row >= count()) {
        return false;
    }
    if (row == -1) {
        selectionModel()->clear();
        return true;
    }
    const QModelIndex index = model_->index(row);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
    return true;
}

void ListBox::setColumns(int columns) {
    columns_ = columns >= 2 ? 2 : 1;
    setFlow(QListView::TopToBottom);
    if (columns_ == 2) {
        setWrapping(true);
        setResizeMode(QListView::Adjust);
        setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    } else {
        setWrapping(false);
        setResizeMode(QListView::Fixed);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    updateColumnWidth();
}

void ListBox::updateColumnWidth() {
    delegate_->setColumnWidth(columns_ == 2 ? viewport()->width() / 2 : 0);
}

void ListBox::selectByUser(int row) {
    setSelectedRow(row);
    emit Click();
}

void ListBox::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) {
        selectByUser(index.row());
    }
}

void ListBox::mouseMoveEvent(QMouseEvent* event) {
    // Dragging with a button held does not move the selection.
    if (event->buttons() == Qt::NoButton) {
        QListView::mouseMoveEvent(event);
    } else {
        event->accept();
    }
}

void ListBox::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    // The first click of a double-click has selected this row already; should the pointer have
    // crossed into another row in between, that row is clicked first.
    if (index.isValid() && index.row() != selectedRow()) {
        selectByUser(index.row());
    }
    emit DblClick();
}

void ListBox::keyPressEvent(QKeyEvent* event) {
    // Return and Enter open the selected row, as a double-click on it does.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (selectedRow() >= 0) {
            event->accept();
            emit DblClick();
        } else {
            event->ignore();
        }
        return;
    }
    const int before = selectedRow();
    const bool upDown = event->key() == Qt::Key_Down || event->key() == Qt::Key_Up;
    if (upDown && before < 0 && count() > 0) {
        // With no row selected, the first arrow selects the row the cursor is on (the first
        // when the list has just been filled), not the one after it.
        event->accept();
        selectByUser(currentIndex().isValid() ? currentIndex().row() : 0);
        return;
    }
    QListView::keyPressEvent(event);
    if (selectedRow() != before) {
        emit Click();
    }
}

void ListBox::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    updateColumnWidth();
}

} // namespace wrenfold::forms
