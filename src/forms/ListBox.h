#pragma once

#include <QListView>
#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

namespace wrenfold::forms {

class ListBoxModel;
class ListBoxDelegate;

// A list box: rows of text in the order they were added (never sorted), one row selected or
// none, laid out in one column or in two.
//
// Click: the user selected a row, with the mouse (a press of the left button on a row selects
// it first) or with the keys. DblClick: the user double-clicked in the list; the row under the
// pointer is selected by then, and below the last row whatever was selected stays so (maybe
// none). Return or Enter on a selected row raises DblClick too. Neither event carries anything:
// handlers read selectedRow(). Selecting a row from code raises nothing, so two lists that mirror
// each other's selection never bounce.
//
// In two columns the rows fill the first column from top to bottom, then the second, and so on;
// each column is half the list's width and the list scrolls sideways.
//
// Rows are texts in the files' code page (addItem, itemText) or Unicode (the *Unicode calls).
class ListBox : public QListView {
    Q_OBJECT

public:
    explicit ListBox(QWidget* parent = nullptr);
    ~ListBox() override;

    void clear();
    void addItem(std::string_view text);
    // Many rows at once, in one insertion.
    void addItems(const std::vector<std::string>& texts);
    void addUnicodeItem(const QString& text);
    void addUnicodeItems(const QStringList& texts);

    int count() const;
    // The text of row (from 0); empty when there is no such row.
    std::string itemText(int row) const;
    QString unicodeItemText(int row) const;

    // -1 when no row is selected.
    int selectedRow() const;
    // Selects row and scrolls it into view; -1 selects none. Raises no event. A row that does not
    // exist changes nothing and gives false.
    bool setSelectedRow(int row);

    // 1 (one column, scrolling up and down) or 2 (two columns, scrolling sideways).
    int columns() const { return columns_; }
    void setColumns(int columns);

signals:
    void Click();
    void DblClick();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void selectByUser(int row);
    void updateColumnWidth();

    ListBoxModel* model_;
    ListBoxDelegate* delegate_;
    int columns_ = 1;
};

} // namespace wrenfold::forms
