#pragma once

#include "storage/EntryBook.h"

#include <cstdint>
#include <string>

namespace wrenfold {

namespace forms {
class Form;
class PendingNews;
} // namespace forms

// The main window as the floors below it reach it: the close handling and the autosave tick
// (lifecycle), the preferences (settings) and storage's host. The main window hands itself over
// when it is made (installMainWindow) and takes itself back when it goes; nothing looks it up by
// a name or among the top-level windows. Texts are UTF-8.
class MainWindowSeam {
public:
    // The window itself, to show, enable, minimise or close it.
    virtual forms::Form& form() = 0;

    // Today's page as the boxes hold it, as a save or a turn of the page takes it into the
    // book.
    virtual ShownPage shownPage() const = 0;

    // The font of the page box, which the preferences file keeps.
    virtual std::string pageFontName() const = 0;
    virtual float pageFontSize() const = 0;
    virtual void setPageFontName(const std::string& name) = 0;
    // False, and the font left as it was, for a size the page box cannot take
    // (PageBoxTakesFontSize).
    virtual bool setPageFontSize(float points) = 0;

    // The hourglass while storage works.
    virtual void setBusyPointer(bool busy) = 0;

    virtual std::string captionText() const = 0;
    virtual void setCaptionText(const std::string& caption) = 0;

    // Starts the one-minute autosave timer (the preferences dialog's OK with autosave on).
    virtual void startAutosave() = 0;
    // The timer's ticks counted since its last due tick; 0 when the window is made.
    virtual std::int32_t minutesSinceSave() const = 0;
    virtual void setMinutesSinceSave(std::int32_t minutes) = 0;

    // What the window's autosaves have to tell, shown once the user stops typing.
    virtual forms::PendingNews& news() = 0;

protected:
    MainWindowSeam() = default;
    MainWindowSeam(const MainWindowSeam&) = delete;
    MainWindowSeam& operator=(const MainWindowSeam&) = delete;
    ~MainWindowSeam() = default;
};

// The main window hands itself over when it is made; a later one takes the place of an
// earlier one.
void installMainWindow(MainWindowSeam& window);
// The main window takes itself back as it goes; the one handed over since stays.
void withdrawMainWindow(const MainWindowSeam& window);

// The main window of this run, or nullptr while there is none (none made yet, or the one made
// already unloaded).
MainWindowSeam* mainWindowSeam();

} // namespace wrenfold
