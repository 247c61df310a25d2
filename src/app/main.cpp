#include "BuildSettings.h"
#include "app/ProgramHost.h"
#include "app/ProgramOptions.h"
#include "forms/MessageBox.h"
#include "forms/Program.h"
#include "forms/QtClock.h"
#include "forms/QtCodePage.h"
#include "storage/Run.h"
#include "system/CoreDumps.h"
#include "window/DiaryMainForm.h"
#include "window/Resources.h"

#include <QApplication>
#include <QByteArray>
#include <QIcon>

#include <iostream>

int main(int argc, char* argv[]) {
    // A crash must not leave the pages it held in a core file in the diary's folder.
    if (const wrenfold::Status status = wrenfold::switchOffCoreDumps(); !status) {
        std::cerr << "wrenfold: " << status.message() << "\n";
    }
    if (const std::optional<int> answered = wrenfold::answerProgramOptions(argc, argv, std::cout)) {
        return *answered;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Wrenfold"));
    QApplication::setDesktopFileName(QStringLiteral("wrenfold"));
    wrenfoldInitResources();
    QApplication::setWindowIcon(wrenfold::programIcon());
    wrenfold::forms::startProgram();

    // The classic file forms are in the installation's code page: one Qt does not know would
    // lose characters silently. Windows-1252 has its own converter beneath storage.
    auto codePage = std::make_unique<wrenfold::forms::QtCodePage>(wrenfold::build::CodePage);
    if (!codePage->isValid()) {
        wrenfold::forms::msgBox(QStringLiteral("This installation of Wrenfold names the code page "
                                               "\"%1\", which this system does not know.")
                                    .arg(QString::fromLatin1(wrenfold::build::CodePage)),
                                wrenfold::forms::msg::OkOnly | wrenfold::forms::msg::Exclamation,
                                QStringLiteral("Wrenfold"));
        return 1;
    }

    if (QByteArray(wrenfold::build::CodePage).compare("WINDOWS-1252", Qt::CaseInsensitive) != 0) {
        wrenfold::installCodePage(std::move(codePage));
    }
    wrenfold::installClock(std::make_unique<wrenfold::QtClock>());
    // The program ends through endProgram, which runs no destructor: the host lives as long.
    wrenfold::ProgramHost host;
    wrenfold::installStorageHost(&host);

    // The main window is created hidden; its Load runs the start-up sequence, which shows it
    // or ends the program.
    wrenfold::diaryMainForm().get();
    const int exitCode = QApplication::exec();
    wrenfold::installStorageHost(nullptr);
    return exitCode;
}
