/*
 * Shows one open folder as a tree: the chain of folders from its drive down to it, then its
 * subfolders. setPath(), a double click and Enter all lead to open(), which asks the lister for
 * the subfolders and, only if that succeeds, has display() rebuild everything. A row number links
 * the parts: it indexes rows_ (full paths) and items_ (tree items) and is stored in each item
 * under RowRole. openRow_ parts the chain from the subfolders.
 */
#include "forms/FolderList.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <algorithm>

namespace wrenfold::forms {
namespace {

constexpr int RowRole = Qt::UserRole;

bool lessByName(const std::string& a, const std::string& b) {
    const QString left = QString::fromStdString(a);
    const QString right = QString::fromStdString(b);
    const int order = left.compare(right, Qt::CaseInsensitive);
    // Names that differ only in case are ordered by their bytes, so "Docs" always comes before
    // "docs" whatever order the lister gave.
    return order != 0 ? order < 0 : a < b;
}

} // namespace

FolderList::FolderList(FolderLister lister, const std::string& workingDirectory, QWidget* parent,
                       PathStyle style)
    : QTreeWidget(parent), lister_(std::move(lister)), style_(style) {
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(false);
    // This stops only the user from folding rows; expandAll() in display() still works.
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setUniformRowHeights(true);
    setIndentation(style_ == PathStyle::Windows ? 12 : 10);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Whether Enter is this list's or the form's changes with the row selected.
    connect(this, &QTreeWidget::currentItemChanged, this, [this] {
        if (Form* form = formOf(this); form != nullptr) {
            form->refreshDefaultLook();
        }
    });

    const std::string start =
        folderpath::resolve(workingDirectory, workingDirectory, style_, nullptr);
    const std::string startDrive = folderpath::driveOf(start, style_);
    // Until setDriveFolder() replaces it, only the starting drive has a known folder: with a start
    // of "C:\Work", "C:" gives "C:\Work" and "D:" an empty string.
    driveFolder_ = [start, startDrive, style](const std::string& drive) {
        return folderpath::sameDrive(drive, startDrive, style) ? start : std::string();
    };
    // The working directory is shown even when it cannot be read, without its subfolders.
    if (!start.empty() && !open(start, false)) {
        display(start, {});
    }
}

void FolderList::setDriveFolder(folderpath::DriveFolder driveFolder) {
    driveFolder_ = std::move(driveFolder);
}

bool FolderList::setPath(const std::string& path) {
    // A relative path is taken from the folder now open. If nothing comes out, openFailed carries
    // the path as given; when reading fails, open() reports the resolved folder instead.
    const std::string folder = folderpath::resolve(path, path_, style_, driveFolder_);
    if (folder.empty()) {
        emit openFailed(QString::fromStdString(path));
        return false;
    }
    return open(folder, true);
}

bool FolderList::open(const std::string& folder, bool raiseChange) {
    std::vector<std::string> names;
    // The names go into a local list first, so a failure leaves the rows, path_ and the selection
    // as they were. Having no lister counts as a failure too.
    if (!lister_ || !lister_(folder, names)) {
        if (raiseChange) {
            emit openFailed(QString::fromStdString(folder));
        }
        return false;
    }
    display(folder, std::move(names));
    if (raiseChange) {
        emit change();
    }
    return true;
}

void FolderList::display(const std::string& folder, std::vector<std::string> subfolders) {
    std::sort(subfolders.begin(), subfolders.end(), lessByName);
    path_ = folder;
    rows_ = folderpath::chain(folder, style_);
    // With a chain of three folders openRow_ is 2 and the subfolders start at row 3. The chain
    // needs at least one folder, because openRow_ indexes items_ below.
    openRow_ = static_cast<int>(rows_.size()) - 1;
    for (const std::string& name : subfolders) {
        rows_.push_back(folderpath::join(folder, name, style_));
    }

    // clear() deletes the tree items, so the pointers in items_ have to go with them.
    clear();
    items_.clear();
    const QIcon driveIcon = style()->standardIcon(QStyle::SP_DriveHDIcon);
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    QTreeWidgetItem* above = nullptr;
    for (int row = 0; row < rowCount(); ++row) {
        QTreeWidgetItem* item = nullptr;
        if (row <= openRow_) {
            item = above == nullptr ? new QTreeWidgetItem(this) : new QTreeWidgetItem(above);
            above = item;
        } else {
            // The chain rows come first in the loop, so the open folder's item exists by now; all
            // subfolders become its children.
            item = new QTreeWidgetItem(items_[static_cast<std::size_t>(openRow_)]);
        }
        const std::string& rowFolder = rows_[static_cast<std::size_t>(row)];
        // Row 0 is shown whole, since cutting "/" after its last separator would leave nothing.
        // Further down, "/srv/data" becomes "data".
        const std::string text =
            row == 0 ? rowFolder
                     : rowFolder.substr(rowFolder.find_last_of(folderpath::separator(style_)) + 1);
        item->setText(0, QString::fromStdString(text));
        item->setIcon(0, row == 0 ? driveIcon : row <= openRow_ ? openIcon : closedIcon);
        item->setData(0, RowRole, row);
        items_.push_back(item);
    }
    expandAll();
    QTreeWidgetItem* open = items_[static_cast<std::size_t>(openRow_)];
    // Selected only now, so that the currentItemChanged it sends finds openRow_ and the row
    // numbers of the new folder in place.
    setCurrentItem(open);
    scrollToItem(open);
}

QTreeWidgetItem* FolderList::rowItem(int row) const {
    return row >= 0 && row < rowCount() ? items_[static_cast<std::size_t>(row)] : nullptr;
}

bool FolderList::openItem(const QTreeWidgetItem* item) {
    if (item == nullptr) {
        return false;
    }
    // Copied: opening replaces the rows.
    const std::string folder = rows_[static_cast<std::size_t>(item->data(0, RowRole).toInt())];
    // On success the item passed in has been deleted, so a caller must not use it afterwards.
    return open(folder, true);
}

void FolderList::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base class is not called, so the tree's own double-click signals are not sent. itemAt()
    // gives nullptr beside the rows, which openItem() turns down.
    event->accept();
    if (event->button() == Qt::LeftButton) {
        openItem(itemAt(event->position().toPoint()));
    }
}

bool FolderList::takesEnter() const {
    const QTreeWidgetItem* item = currentItem();
    // True for a folder above the open one as well as for a subfolder. Opening selects the open
    // row, so a second Enter goes to the form.
    return item != nullptr && item->data(0, RowRole).toInt() != openRow_;
}

void FolderList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // An ignored key event is passed on by Qt to the parent widget, which is how Enter gets
        // from here to the form.
        if (!takesEnter()) {
            event->ignore(); // the open folder is tested already: the form's default button
            return;
        }
        event->accept();
        openItem(currentItem());
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

} // namespace wrenfold::forms
