// How a run ends: the Exit command and the main window's close handling; and the autosave
// timer's tick. The main window's handlers call these in one line each.
#include "lifecycle/Closing.h"

#include "forms/Form.h"
#include "forms/MessageBox.h"
#include "forms/PendingNews.h"
#include "forms/Program.h"
#include "forms/TextBox.h"
#include "lifecycle/AutosavePeriod.h"
#include "settings/MainWindowSeam.h"
#include "settings/PrefForm.h"
#include "storage/AppState.h"
#include "storage/DiaryFile.h"
#include "storage/Run.h"

#include <QPointer>

namespace wrenfold {

namespace {

// A save started by an autosave tick is under way (and no save the user asked for inside it).
bool quietSave = false;

// Today's page as the main window shows it, for SaveWork to take into the book when it is the
// page shown; the window is not reached otherwise.
ShownPage pageForSave(const MainWindowSeam& main) {
    const AppState& state = appState();
    const bool taken = state.EntryCount > 0 && state.EntryCount == state.CurrentEntry;
    return taken ? main.shownPage() : ShownPage{};
}

// A save started from here; the save queue counts it while it runs (SaveRunning). A save asked
// for while another one lets events run overtakes that one: it writes the newer book and the
// first returns without writing (see SaveWork).
bool runSave(bool tellThem, const MainWindowSeam& main) {
    // What a save started by the program itself (a tick) has to tell waits for a pause in the
    // typing; a save the user asked for tells it at once, also one that runs inside a tick's.
    const bool quietBefore = quietSave;
    quietSave = !tellThem;
    const bool saved = SaveWork(storage(), tellThem, pageForSave(main));
    quietSave = quietBefore;
    return saved;
}

// What the window's autosaves still have to tell is told before the run ends or asks to.
void tellPendingNews(MainWindowSeam& main) {
    main.news().tellNow();
}

// The save at exit failed and the user has been told why: Yes stays, No quits knowingly.
bool userStays() {
    return forms::msgBox(ExitSaveFailedQuestion, forms::msg::YesNo | forms::msg::Exclamation,
                         forms::MessageTitle(appState().UserName)) == forms::msg::Yes;
}

} // namespace

bool SaveRunning() {
    return run().saves.running();
}

bool QuietSaveRunning() {
    return quietSave;
}

bool CloseHandlingRunning() {
    return run().closing;
}

std::int32_t MinutesSinceSave(const MainWindowSeam& main) {
    return main.minutesSinceSave();
}

void askToExit(forms::Form& main) {
    if (forms::msgBox(QStringLiteral("Quit for now?"), forms::msg::YesNo | forms::msg::Question,
                      forms::MessageTitle(appState().UserName)) == forms::msg::Yes) {
        main.close(); // runs the close handling
    }
}

void runCloseHandling(MainWindowSeam& main) {
    // Qt runs no second close while this one is under way; a direct call would find the run
    // already ending.
    if (run().closing) {
        return;
    }
    run().closing = true;
    forms::Form& window = main.form();
    const std::string previousCaption = main.captionText();
    const bool wasMinimised = window.isMinimised();
    const bool wasEnabled = window.isEnabled();

    tellPendingNews(main);
    main.setCaptionText("Enciphering diary.");
    window.setMinimised(true);
    if (appState().Changed) {
        // Whatever is typed from now on would end with the run unsaved: the window takes no
        // input while its last save writes (a running tick's save is overtaken by this one).
        window.setEnabled(false);
        // A book without a page (never so after start-up) has nothing to lose. Pages that
        // could not go into the diary file but are whole in the file beside it, of which the
        // user has just been told, are not lost either: the run may end.
        const bool saved =
            runSave(true, main) || run().saves.lastKeptAside() || appState().EntryCount <= 0;
        tellPendingNews(main); // from a tick's save that this one overtook
        if (!saved) {
            window.setEnabled(wasEnabled);
            if (userStays()) {
                // The run goes on as it was; Exit, or the timer, can save again later.
                main.setCaptionText(previousCaption);
                window.setMinimised(wasMinimised);
                run().closing = false;
                return;
            }
        }
    }
    // The program ends at once: the book is not freed page by page first (for a large diary
    // that would hold up the end by milliseconds, and the system takes the memory back whole).
    forms::endProgram();
}

void autosaveTick(MainWindowSeam& main) {
    const QPointer<forms::Form> self(&main.form());
    const std::int32_t period =
        TickPeriod(prefForm()->BackupPeriodText->text(), appState().AutoSaveMinutes);
    // This tick is one more minute; the period-th minute since the last due tick is due.
    const std::int32_t minutes = main.minutesSinceSave() + 1;
    main.setMinutesSinceSave(minutes);
    if (minutes < period) {
        return;
    }
    // Due. While a save is writing (this tick came from its pumping) or the run is ending, the
    // tick stays due and the next one saves.
    if (SaveRunning() || run().closing) {
        return;
    }
    if (appState().Changed) {
        runSave(false, main); // a failure has been told to the user; the next due tick tries again
    }
    if (!self.isNull()) {
        main.setMinutesSinceSave(0); // the window is still there
    }
}

} // namespace wrenfold
