#include "lifecycle/FindForm.h"

#include "forms/CommandButton.h"
#include "forms/Contrast.h"
#include "forms/Controls.h"
#include "forms/DriveList.h"
#include "forms/FolderList.h"
#include "forms/Label.h"
#include "forms/MessageBox.h"
#include "lifecycle/Import.h"
#include "lifecycle/MissingForm.h"
#include "storage/AppState.h"
#include "storage/Run.h"
#include "system/FileSystem.h"

#include <QColor>
#include <QPalette>
#include <QSignalBlocker>

namespace wrenfold {

namespace {

const QColor FoundColor(192, 0, 0);

// Paths are the system's: shown as the system spells them.
QString shown(const std::string& text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

void tell(const std::string& message, int icon) {
    forms::msgBox(shown(message), forms::msg::OkOnly | icon,
                  forms::MessageTitle(appState().UserName));
}

} // namespace

FindForm::FindForm() : forms::Form(QStringLiteral("FindForm")) {
    setCaption(QStringLiteral("Find Previous Diary File"));
    setBorder(Border::FixedDialog);
    setShowInTaskbar(false);
    setClientSize(5460, 2580);
    // The missing-file dialog beneath takes no input while the finder is open: it could
    // otherwise be answered, or closed, while the finder is still at work for it.
    setWindowModality(Qt::ApplicationModal);

    FileSystem& files = fileSystem();
    const std::string start = files.workingDirectory();
    Dir1 = new forms::FolderList(
        [this](const std::string& folder, std::vector<std::string>& names) {
            const Status status = fileSystem().listFolders(folder, names);
            listingProblem_ = status.message();
            return status.ok();
        },
        start, this);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    forms::place(*Dir1, {120, 120, 2775, 2280});
    Drive1 = new forms::DriveList(files.drives(), start, this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    forms::place(*Drive1, {3120, 120, 2175, 315});
    Label2 =
        new forms::Label(this, "Label2", {3120, 720, 2175, 615},
                         "Please find the directory where the previous version was installed.");
    FoundLabel = new forms::Label(this, "FoundLabel", {3120, 1560, 2175, 255});
    FoundLabel->setAlign(forms::Label::Align::Center);
    Command1 = new forms::CommandButton(this, "Command1", {3240, 2040, 855, 375}, "OK");
    Command1->setEnabled(false);
    Command2 = new forms::CommandButton(this, "Command2", {4320, 2040, 855, 375}, "Cancel");
    Command2->setDefault(true);
    setCancelButton(Command2);

    connect(Drive1, &forms::DriveList::change, this, &FindForm::Drive1_Change);
    connect(Dir1, &forms::FolderList::change, this, &FindForm::Dir1_Change);
    connect(Dir1, &forms::FolderList::openFailed, this, &FindForm::Dir1_OpenFailed);
    connect(Command1, &forms::CommandButton::clicked, this, &FindForm::Command1_Click);
    connect(Command2, &forms::CommandButton::clicked, this, &FindForm::Command2_Click);
}

UserFiles FindForm::candidates() const {
    return userFilesIn(fileSystem(), Dir1->path(), appState().UserName);
}

void FindForm::Drive1_Change() {
    // Opens the drive's current folder, which tests it (the change of Dir1); a drive that
    // cannot be read is reported there and the drive list set back.
    Dir1->setPath(Drive1->drive());
}

void FindForm::Dir1_Change() {
    FileSystem& files = fileSystem();
    const UserFiles found = candidates();
    if (fileListed(files, found.diary) && fileListed(files, found.prefs)) {
        FoundLabel->setCaption(QStringLiteral("File found"));
        // Dark red on a light dialog; lighter on a dark one, so that it still reads.
        FoundLabel->setForeColor(forms::readableOn(FoundColor, palette().color(QPalette::Window)));
        Command1->setEnabled(true);
        Command1->setDefault(true);
    } else {
        FoundLabel->setCaption(QStringLiteral("File not found"));
        FoundLabel->setForeColor(forms::buttonTextColor());
        Command1->setEnabled(false);
        Command2->setDefault(true);
    }
}

void FindForm::Dir1_OpenFailed(const QString& folder) {
    std::string problem = std::move(listingProblem_);
    listingProblem_.clear();
    if (problem.empty()) {
        problem = "Could not open \"" + folder.toStdString() + "\".";
    }
    // The folder list stays at the folder that was open; the drive list goes back to its drive.
    {
        const QSignalBlocker quiet(Drive1);
        Drive1->setDrive(forms::folderpath::driveOf(Dir1->path(), forms::nativePathStyle()));
    }
    tell(problem + "\rPlease choose another drive or folder.", forms::msg::Exclamation);
}

void FindForm::Command1_Click() {
    const AppState& state = appState();
    const ImportOutcome outcome =
        importUserFiles(fileSystem(), candidates(), UserFiles{state.DiaryPath, state.PrefsPath});
    if (!outcome.moved()) {
        // The finder stays open for another folder, or for Cancel.
        tell(outcome.message, outcome.kind == ImportOutcome::Kind::SameFiles
                                  ? forms::msg::Information
                                  : forms::msg::Exclamation);
        return;
    }
    missingForm()->SelectionLabel->setCaption(QStringLiteral("Found"));
    hide();
    missingForm()->hide();
}

void FindForm::Command2_Click() {
    FoundLabel->setCaption(QString());
    hide();
}

forms::FormSlot<FindForm>& findForm() {
    static forms::FormSlot<FindForm> slot;
    return slot;
}

} // namespace wrenfold
