#pragma once

#include "forms/FolderPath.h"
#include "forms/Form.h"

#include <QTreeWidget>
#include <functional>
#include <string>
#include <vector>

namespace wrenfold::forms {

// Gives the names of the folders in a folder; false when the folder cannot be read.
using FolderLister =
    std::function<bool(const std::string& folder, std::vector<std::string>& names)>;

// A folder list: the open folder, the folders above it from the root down, and the open
// folder's subfolders, sorted by name without regard to case. Double-clicking a folder, or
// Enter on a selected one that is not open already, opens it; Enter on the open folder goes to
// the form, which presses the button drawn as its default.
//
// change: a folder was opened, by the user or by setPath; never while the list is created,
// when it opens the working directory. openFailed(path): a folder could not be read; the list
// stays at the folder that was open.
//
// The list reads folders only through the lister it is given.
class FolderList : public QTreeWidget, public TakesEnter {
    Q_OBJECT

public:
    FolderList(FolderLister lister, const std::string& workingDirectory, QWidget* parent = nullptr,
               PathStyle style = nativePathStyle());

    // The open folder; ends in a separator only at a root.
    const std::string& path() const { return path_; }

    // Opens the folder path names: a full path, a path relative to the open folder, or (on
    // Windows) a drive alone, which opens that drive's current folder. Raises change, also when
    // that folder was open already. False, with openFailed, when it cannot be read.
    bool setPath(const std::string& path);

    // How a drive's current folder is found. By default the working directory is the current
    // folder of its drive and any other drive's is its root.
    void setDriveFolder(folderpath::DriveFolder driveFolder);

    // The rows as they are shown, from the top: the root, the folders down to the open one,
    // then its subfolders. Each is a full path.
    int rowCount() const { return static_cast<int>(rows_.size()); }
    const std::string& rowPath(int row) const { return rows_.at(static_cast<std::size_t>(row)); }
    QTreeWidgetItem* rowItem(int row) const;
    // The row of the open folder.
    int openRow() const { return openRow_; }

    // Enter opens the selected folder: it is not the open one.
    bool takesEnter() const override;

signals:
    void change();
    void openFailed(const QString& path);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool open(const std::string& folder, bool raiseChange);
    void display(const std::string& folder, std::vector<std::string> subfolders);
    bool openItem(const QTreeWidgetItem* item);

    FolderLister lister_;
    folderpath::DriveFolder driveFolder_;
    PathStyle style_;
    std::string path_;
    std::vector<std::string> rows_;
    std::vector<QTreeWidgetItem*> items_;
    int openRow_ = 0;
};

} // namespace wrenfold::forms
