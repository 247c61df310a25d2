/*
 * Fills a combo box with drives and reports when the chosen one changes. The rows of the box and
 * drives_ share their indexes, so neither may be reordered alone. A user's pick and setDrive()
 * both end in picked(), which alone emits change().
 */
#include "forms/DriveList.h"

namespace wrenfold::forms {

DriveList::DriveList(const std::vector<std::string>& drives, const std::string& workingDirectory,
                     QWidget* parent, PathStyle style)
    : QComboBox(parent), style_(style) {
    setEditable(false);
    for (const std::string& given : drives) {
        const std::string drive = folderpath::driveOf(given, style_);
        // Entries without a drive and drives already listed are skipped, so a drive given twice
        // gets one row.
        if (!drive.empty() && indexOf(drive) < 0) {
            drives_.push_back(drive);
        }
    }
    const std::string start = folderpath::driveOf(workingDirectory, style_);
    if (!start.empty() && indexOf(start) < 0) {
        drives_.push_back(start);
    }
    for (const std::string& drive : drives_) {
        addItem(QString::fromStdString(drive));
    }
    const int startIndex = indexOf(start);
    if (startIndex >= 0) {
        // Set here and not through picked(), so that creating the list emits no change().
        drive_ = drives_[static_cast<std::size_t>(startIndex)];
        setCurrentIndex(startIndex);
    }
    connect(this, &QComboBox::activated, this, &DriveList::picked);
}

int DriveList::indexOf(const std::string& drive) const {
    const std::string wanted = folderpath::driveOf(drive, style_);
    for (std::size_t i = 0; i < drives_.size(); ++i) {
        if (folderpath::sameDrive(drives_[i], wanted, style_)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool DriveList::setDrive(const std::string& drive) {
    const int index = indexOf(drive);
    if (index < 0) {
        return false;
    }
    setCurrentIndex(index);
    // setCurrentIndex() does not emit activated, so picked() has to be called directly.
    picked(index);
    return true;
}

void DriveList::picked(int index) {
    if (index < 0 || index >= static_cast<int>(drives_.size())) {
        return;
    }
    const std::string& drive = drives_[static_cast<std::size_t>(index)];
    // activated also arrives when the user picks the current drive again; that is no change.
    if (drive == drive_) {
        return;
    }
    // Stored before the signal, so a slot that calls drive() gets the new one.
    drive_ = drive;
    emit change();
}

} // namespace wrenfold::forms
