#pragma once

#include "forms/ControlArray.h"
#include "forms/Form.h"
#include "forms/FormSlot.h"
#include "forms/PictureBox.h"
#include "settings/MainWindowSeam.h"
#include "storage/EntryBook.h"

#include <QList>
#include <QPixmap>
#include <QPoint>

#include <optional>
#include <string>

namespace wrenfold::forms {
class Label;
class TextBox;
class PictureBox;
class Timer;
class PopupMenu;
class PendingNews;
} // namespace wrenfold::forms

namespace wrenfold {

// The main window: one page of the diary, and the popup menu with every command.
//
// A borderless window of 6270 x 7470 twips with the map strip drawn behind its top band: the
// page arrows TurnPage(0) and TurnPage(1), the counter TotalLabel, the hint IntroLabel, the
// date DateLabel, the memo box RightMemoText and the page box RightPage. The right mouse
// button on the map or on one of its labels opens MnuRightButton, and so do F10 (anywhere in the
// window) and Shift+F10 or the Menu key (outside the boxes); each item has a shortcut of its
// own. A drag with the left button on the band moves the window.
//
// It hands itself to the floors below as their MainWindowSeam when it is made.
class DiaryMainForm : public forms::Form, public MainWindowSeam {
    Q_OBJECT

public:
    DiaryMainForm();
    ~DiaryMainForm() override;

    // Runs the start-up sequence (identification, loading the diary, showing the window).
    void Load() override;

    // Puts entry CurrentEntry into the window. When the window shows today's page, that page is
    // taken into the book first (SaveLastEntry), so that no way of turning the page loses what
    // was typed. Only today's page can be edited; earlier ones are shown read-only.
    void DisplaySelectedDate();
    // The same for a book just loaded: what the window showed before is no page of it.
    void DisplayLoadedBook();
    // Whether the boxes hold today's page (the last entry of the book).
    bool showsTodaysPage() const;
    // Shows or hides the arrows and enables or disables the navigation items.
    void ModifyMenu();

    forms::Label* TotalLabel = nullptr;
    forms::Label* IntroLabel = nullptr;
    forms::Label* DateLabel = nullptr;
    forms::Label* Label2 = nullptr;
    forms::TextBox* RightMemoText = nullptr;
    forms::TextBox* RightPage = nullptr;
    forms::Timer* SaveCurrentTimer = nullptr;
    forms::PopupMenu* MnuRightButton = nullptr;
    // What the window's autosaves have to tell, shown once the user stops typing.
    forms::PendingNews* News = nullptr;
    // TurnPage(0) pages backward, TurnPage(1) forward.
    forms::ControlArray<forms::PictureBox> TurnPage{QStringLiteral("TurnPage")};

    // The boxes' texts, UTF-8.
    std::string memoText() const;
    // The page text with its lines joined by CR LF.
    std::string pageText() const;

    // What the floors below reach of the window (MainWindowSeam).
    forms::Form& form() override;
    // Both boxes, as a save or a turn of the page takes them into the book.
    ShownPage shownPage() const override;
    std::string pageFontName() const override;
    float pageFontSize() const override;
    void setPageFontName(const std::string& name) override;
    bool setPageFontSize(float points) override;
    void setBusyPointer(bool busy) override;
    std::string captionText() const override;
    void setCaptionText(const std::string& caption) override;
    void startAutosave() override;
    std::int32_t minutesSinceSave() const override;
    void setMinutesSinceSave(std::int32_t minutes) override;
    forms::PendingNews& news() override;

    // The commands of the popup menu (the Click events of its items) and the timer's tick.
    void MnuFirstEntry_Click();
    void MnuPageBackward_Click();
    void MnuPageForward_Click();
    void MnuGotoDate_Click();
    void MnuLastEntry_Click();
    void MnuSearch_Click();
    void MnuPreferences_Click();
    void MnuExport_Click();
    void MnuHelp_Click();
    void MnuExit_Click();
    void SaveCurrentTimer_Timer();

    // The close handling: runs whenever the window is closed.
    void Unload() override;

signals:
    // A left drag on the map band has handed the window to the system to move.
    void moveByMouseStarted();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void createMenu();
    // A mouse button pressed on the map or on one of its labels.
    void mapMouseDown(Qt::MouseButton button, const QPoint& globalPosition);
    // The pointer moved with buttons held; true while a drag begun on the band is under way.
    bool dragOnBand(const QPoint& globalPosition, Qt::MouseButtons buttons);
    bool onBand(const QPoint& globalPosition) const;
    void openMenuFromKeys();
    // The key is a shortcut of one of the window's commands (the menu's items, F10).
    bool isCommandKey(const QKeyEvent& key) const;
    void TurnPage_MouseDown(int index, int button);
    // A change of the memo or the page text, by the user or from code.
    void pageChanged();
    void showEditable(bool editable);
    // The memo's and the page's colours for the palette shown and for today's or an earlier
    // page: both the text and its background, so that the page reads in every theme.
    void applyBoxColours();
    void RightPage_DblClick();
    // The map and the arrows drawn for the screen's scaling (sharp at 200 %).
    void pickPictures();
    // Widens the counter when its text does not fit the designed width, and keeps the hint
    // clear of the counter and the date.
    void fitBand();

    QPixmap map_;
    qreal picturesRatio_ = 0;          // the device pixel ratio the pictures were picked for
    std::optional<QPoint> dragFrom_;   // where a left press on the band was, until it moves or ends
    int shownEntry_ = 0;               // the number of the entry the boxes hold; 0 for none
    bool displaying_ = false;          // the boxes are being filled from the book
    QList<const QObject*> boxEditors_; // the Qt editors of the memo and the page box

    // The autosave timer's ticks since its last due one (MinutesSinceSave).
    std::int32_t minutesSinceSave_ = 0;
};

// The main window of this run.
forms::FormSlot<DiaryMainForm>& diaryMainForm();
// The main window as its dialogs reach it: the one handed to the floors below
// (mainWindowSeam), or nullptr when there is none.
DiaryMainForm* mainWindow();

} // namespace wrenfold
