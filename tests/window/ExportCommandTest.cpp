// The Export Diary command as a person uses it: the save dialog opened from the popup menu or
// its key, a format and a file chosen, the export written with today's typing in it and the
// outcome told; Cancel writes nothing, and the diary's own files are never written over.
#include "MainWindowFixture.h"

#include "forms/MessageBox.h"
#include "forms/QtClock.h"
#include "support/ScriptedUser.h"
#include "window/ExportCommand.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace wrenfold::test {
namespace {

using namespace std::chrono_literals;

const std::string DiaryBytes = "the diary file as it was\r\n";

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A real click on one of the dialog's buttons.
void clickDialogButton(QWidget* dialog, QDialogButtonBox::StandardButton which) {
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    QPushButton* button = buttons != nullptr ? buttons->button(which) : nullptr;
    ASSERT_NE(button, nullptr) << "the dialog has no such button";
    QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      button->mapTo(dialog, button->rect().center()));
}

class ExportCommandTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        // The program's clock: it reads the long dates, so JSON gets ISO dates.
        auto qtClock = std::make_unique<QtClock>(QLocale(QLocale::English, QLocale::UnitedKingdom));
        qtClock->setToday(QDate(2024, 3, 5));
        installClock(std::move(qtClock));

        AppState& state = appState();
        state.DiaryPath = path("anna.dia").toStdString();
        state.PrefsPath = path("anna.prf").toStdString();
        state.TempPath = path("temp.tmp").toStdString();
        QFile diary(path("anna.dia"));
        ASSERT_TRUE(diary.open(QIODevice::WriteOnly));
        diary.write(DiaryBytes.data(), static_cast<qint64>(DiaryBytes.size()));
        diary.close();

        loadBook({{"Погода", "Monday, 4 March 2024", "Привет, мир!\r\nвторая строка"},
                  {"walk", "Sunday, 3 March 2024", "rain all day"},
                  {"", TodayLong, ""}},
                 3);
        ASSERT_TRUE(showNormal());
    }

    QString path(const QString& name) const { return folder.filePath(name); }

    // Types today's page, opens the export from the menu, and (when chosen) picks the
    // filter that many rows down before typing the name and pressing Save.
    void exportTo(ScriptedUser& user, const QString& typed, int filterRowsDown = 0,
                  bool typeToday = true) {
        if (typeToday) {
            user.whenFormShown("DiaryMainForm")
                .typeInto("RightPage", QStringLiteral("Сегодня тихо"));
        }
        chooseFromMenu(user, "MnuExport");
        auto& dialog = user.whenFormShown(ExportDialogName);
        if (filterRowsDown > 0) {
            dialog.typeInto("fileTypeCombo", "");
            for (int i = 0; i < filterRowsDown; ++i) {
                dialog.press(Qt::Key_Down);
            }
        }
        // The name box completes names from the folder in a popup that opens once the folder
        // has been read, sooner or later by the machine's load; it would take the keys and
        // clicks meant for the dialog, so the name is typed without it.
        dialog
            .run(
                [](QWidget* w) { w->findChild<QLineEdit*>("fileNameEdit")->setCompleter(nullptr); },
                "type without completion")
            .typeInto("fileNameEdit", "")
            .press(Qt::Key_A, Qt::ControlModifier)
            .type(typed)
            .run([](QWidget* w) { clickDialogButton(w, QDialogButtonBox::Save); }, "press Save");
    }

    QTemporaryDir folder;
};

TEST_F(ExportCommandTest, MarkdownOfTheBookWithTodaysTypingAndEveryCharacter) {
    const QString target = path("книга.md");
    ScriptedUser user(20s);
    exportTo(user, target);
    user.whenMessageBox("The diary was exported to").answer(forms::msg::Ok);
    ASSERT_TRUE(user.runUntilFinished()) << user.report().toStdString();

    EXPECT_EQ(user.messagesSeen(),
              QStringList{QStringLiteral("The diary was exported to ") + target + "."});
    const QString text = QString::fromUtf8(readAll(target));
    EXPECT_TRUE(text.startsWith(QStringLiteral("# Anna's diary\n"))) << text.toStdString();
    for (const char* part :
         {"## Monday, 4 March 2024", "*Погода*", "Привет, мир!  \nвторая строка",
          "## Sunday, 3 March 2024", "rain all day", "## Tuesday, 5 March 2024", "Сегодня тихо"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
    }
    EXPECT_EQ(entry(3).PageText, "Сегодня тихо") << "today's page went into the book";
    EXPECT_TRUE(appState().Changed) << "an export is no save: the diary still needs one";
    EXPECT_EQ(readAll(path("anna.dia")).toStdString(), DiaryBytes);
}

// An earlier page shown: the book is exported as it is, and today's page keeps its texts (the
// shown page is never taken in as today's).
TEST_F(ExportCommandTest, WithAnEarlierPageShownTodaysPageKeepsItsTexts) {
    showPage(1);
    appState().Entries[2] = {"from the morning", TodayLong, "memo of today"};
    ScriptedUser user(20s);
    exportTo(user, path("earlier.txt"), 0, false);
    user.whenMessageBox("The diary was exported to").answer(forms::msg::Ok);
    ASSERT_TRUE(user.runUntilFinished()) << user.report().toStdString();

    EXPECT_EQ(entry(3).PageText, "from the morning");
    EXPECT_EQ(entry(3).Memo, "memo of today");
    EXPECT_EQ(entry(1).PageText, "Привет, мир!\r\nвторая строка");
    const QString text = QString::fromUtf8(readAll(path("earlier.txt")));
    EXPECT_EQ(text.count(QStringLiteral("Привет, мир!")), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("from the morning"))) << text.toStdString();
}

// JSON chosen with the filter and a name typed without an extension: the file gets the
// filter's, and every page is there with its ISO date read by the clock.
TEST_F(ExportCommandTest, JsonChosenByTheFilterGetsItsExtensionAndIsoDates) {
    ScriptedUser user(20s);
    exportTo(user, path("book"), 2);
    user.whenMessageBox("The diary was exported to").answer(forms::msg::Ok);
    ASSERT_TRUE(user.runUntilFinished()) << user.report().toStdString();

    ASSERT_TRUE(QFile::exists(path("book.json")))
        << QDir(folder.path()).entryList().join(' ').toStdString();
    EXPECT_FALSE(QFile::exists(path("book")));
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(readAll(path("book.json")), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonArray pages = json.array();
    ASSERT_EQ(pages.size(), 3);
    const struct {
        const char* date;
        const char* dateText;
        const char* memo;
        const char* text;
    } expected[] = {
        {"2024-03-04", "Monday, 4 March 2024", "Погода", "Привет, мир!\nвторая строка"},
        {"2024-03-03", "Sunday, 3 March 2024", "walk", "rain all day"},
        {"2024-03-05", "Tuesday, 5 March 2024", "", "Сегодня тихо"},
    };
    for (qsizetype i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i);
        const QJsonObject page = pages[i].toObject();
        const auto& e = expected[i];
        EXPECT_EQ(page["date"].toString(), QString::fromUtf8(e.date));
        EXPECT_EQ(page["dateText"].toString(), QString::fromUtf8(e.dateText));
        EXPECT_EQ(page["memo"].toString(), QString::fromUtf8(e.memo));
        EXPECT_EQ(page["text"].toString(), QString::fromUtf8(e.text));
    }
}

// A known extension typed names the format, whichever filter is chosen.
TEST_F(ExportCommandTest, TheTypedExtensionNamesTheFormat) {
    ScriptedUser user(20s);
    exportTo(user, path("plain.txt"), 1); // HTML chosen, .txt typed
    user.whenMessageBox("The diary was exported to").answer(forms::msg::Ok);
    ASSERT_TRUE(user.runUntilFinished()) << user.report().toStdString();
    const QString text = QString::fromUtf8(readAll(path("plain.txt")));
    EXPECT_TRUE(text.contains(QStringLiteral("Сегодня тихо"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("<html"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("## "))) << text.toStdString();
}

// Opened by its key from inside the memo box: the dialog offers the four formats, Markdown
// first, and "<User> diary.md" in the home folder; another filter changes the name's
// extension. Cancel then writes nothing and tells nothing.
TEST_F(ExportCommandTest, TheDialogOffersTheFormatsAndTheDefaultNameAndCancelWritesNothing) {
    const QString homeDefault = QDir::home().filePath(QStringLiteral("Anna diary.md"));
    const bool homeDefaultExisted = QFile::exists(homeDefault);
    form->RightMemoText->editor()->setFocus();
    ScriptedUser user(20s);
    QStringList filters;
    QString firstName;
    QString directory;
    QString afterJson;
    user.whenFormShown("DiaryMainForm").press(Qt::Key_E, Qt::ControlModifier);
    auto& dialog = user.whenFormShown(ExportDialogName);
    dialog.run(
        [&](QWidget* w) {
            auto* fileDialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(fileDialog, nullptr);
            filters = fileDialog->nameFilters();
            firstName = w->findChild<QLineEdit*>("fileNameEdit")->text();
            directory = fileDialog->directory().absolutePath();
        },
        "look at the dialog");
    dialog.typeInto("fileTypeCombo", "").press(Qt::Key_Down).press(Qt::Key_Down);
    dialog.run([&](QWidget* w) { afterJson = w->findChild<QLineEdit*>("fileNameEdit")->text(); },
               "read the name");
    dialog.run([](QWidget* w) { clickDialogButton(w, QDialogButtonBox::Cancel); }, "press Cancel");
    user.whenFormShown("DiaryMainForm").run([](QWidget*) {}, "the window takes input");
    ASSERT_TRUE(user.runUntilFinished()) << user.report().toStdString();

    EXPECT_EQ(filters, (QStringList{"Markdown (*.md)", "HTML (*.html)", "JSON (*.json)",
                                    "Plain text (*.txt)"}));
    EXPECT_EQ(firstName, QStringLiteral("Anna diary.md"));
    EXPECT_EQ(directory, QDir::home().absolutePath());
    EXPECT_EQ(afterJson, QStringLiteral("Anna diary.json"));
    EXPECT_TRUE(user.messagesSeen().isEmpty());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), (QStringList{"anna.dia"}));
    EXPECT_EQ(QFile::exists(homeDefault), homeDefaultExisted) << "nothing written at home";
    EXPECT_TRUE(form->isEnabled());
}

// The diary file itself chosen as the target (and its replacement confirmed in the dialog):
// refused with a message, and the diary stays as it was.
TEST_F(ExportCommandTest, TheDiaryFileItselfIsRefusedAndStaysAsItWas) {
    ScriptedUser user(20s);
    exportTo(user, path("anna.dia"));
    user.whenMessageBox("already exists").answer(forms::msg::Yes);
    user.whenMessageBox("one of the diary's own files").answer(forms::msg::Ok);
    ASSERT_TRUE(user.runUntilFinished()) << user.report().toStdString();

    ASSERT_EQ(user.messagesSeen().size(), 2) << user.report().toStdString();
    EXPECT_TRUE(user.messagesSeen()[1].startsWith("\"" + path("anna.dia") + "\""))
        << user.messagesSeen()[1].toStdString();
    EXPECT_EQ(readAll(path("anna.dia")).toStdString(), DiaryBytes);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), (QStringList{"anna.dia"}));
}

} // namespace
} // namespace wrenfold::test
