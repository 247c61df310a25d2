#pragma once

#include "forms/FolderPath.h"

#include <QComboBox>
#include <string>
#include <vector>

namespace wrenfold::forms {

// A drive list: the drives to choose from, given from outside ("/" on POSIX; "C:", "D:" and
// the rest on Windows, with or without a trailing backslash). It starts at the drive of the
// working directory, which is added to the list if the list lacks it.
//
// change: the chosen drive became another one, picked by the user or set by setDrive; never
// while the list is created. The drive is given as "/" or "C:", which a folder list takes as
// that drive's current folder.
class DriveList : public QComboBox {
    Q_OBJECT

public:
    DriveList(const std::vector<std::string>& drives, const std::string& workingDirectory,
              QWidget* parent = nullptr, PathStyle style = nativePathStyle());

    const std::string& drive() const { return drive_; }
    // False, changing nothing, for a drive that is not in the list.
    bool setDrive(const std::string& drive);

    const std::vector<std::string>& drives() const { return drives_; }

signals:
    void change();

private:
    int indexOf(const std::string& drive) const;
    void picked(int index);

    PathStyle style_;
    std::vector<std::string> drives_;
    std::string drive_;
};

} // namespace wrenfold::forms
