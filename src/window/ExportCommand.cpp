// The Export Diary command: the whole diary written to a file in an open format.
#include "window/ExportCommand.h"

#include "forms/MessageBox.h"
#include "forms/ProgressDialog.h"
#include "forms/QtClock.h"
#include "storage/AppState.h"
#include "storage/EntryBook.h"
#include "storage/Export.h"
#include "storage/Run.h"
#include "window/DiaryMainForm.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStringList>

#include <optional>
#include <string>

namespace wrenfold {

namespace {

using exporting::Format;

struct FormatFilter {
    Format format;
    const char* filter;
};

// In the order the dialog offers them; the first is the one chosen at the opening.
const FormatFilter Filters[] = {
    {Format::Markdown, "Markdown (*.md)"},
    {Format::Html, "HTML (*.html)"},
    {Format::Json, "JSON (*.json)"},
    {Format::PlainText, "Plain text (*.txt)"},
};

QString suffixOf(Format format) {
    return QString::fromLatin1(exporting::extensionOf(format));
}

Format formatOfFilter(const QString& filter) {
    for (const FormatFilter& f : Filters) {
        if (filter == QLatin1String(f.filter)) {
            return f.format;
        }
    }
    return Filters[0].format;
}

// "<User> diary": the user name as the message titles show it, with no folder separator.
QString baseName(const AppState& state) {
    QString name = forms::MessageTitle(state.UserName);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return name + QStringLiteral(" diary");
}

struct Target {
    QString path;
    Format format;
};

// The format is the one the typed name's extension names; for any other name, the chosen
// filter's (whose extension a name without one gets).
std::optional<Target> askTarget(QWidget* parent, const AppState& state) {
    QFileDialog dialog(parent, QStringLiteral("Export Diary"), QDir::homePath());
    dialog.setObjectName(QString::fromLatin1(ExportDialogName));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const FormatFilter& f : Filters) {
        filters << QString::fromLatin1(f.filter);
    }
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.front());
    dialog.setDefaultSuffix(suffixOf(Filters[0].format));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& filter) {
                         dialog.setDefaultSuffix(suffixOf(formatOfFilter(filter)));
                     });
    dialog.selectFile(
        QDir::home().filePath(baseName(state) + QLatin1Char('.') + suffixOf(Filters[0].format)));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    const QString path = dialog.selectedFiles().front();
    const std::optional<Format> named =
        exporting::formatNamed(QFileInfo(path).suffix().toLower().toStdString());
    return Target{path, named.value_or(formatOfFilter(dialog.selectedNameFilter()))};
}

// The clock of the program reads the dates in every form it knows; another clock gives none.
exporting::IsoDateOf isoDates() {
    auto* qtClock = dynamic_cast<QtClock*>(&clock());
    if (qtClock == nullptr) {
        return {};
    }
    return [qtClock](const std::string& dateText) { return qtClock->isoDate(dateText); };
}

} // namespace

void exportDiary(DiaryMainForm& window) {
    AppState& state = appState();
    const QString title = forms::MessageTitle(state.UserName);
    const QPointer<DiaryMainForm> self(&window);
    const std::optional<Target> target = askTarget(&window, state);
    if (!target.has_value() || self.isNull()) {
        return;
    }
    // As a save does: what is typed on today's page goes into the book first.
    if (window.showsTodaysPage()) {
        SaveLastEntry(storage(), window.shownPage());
    }

    exporting::Outcome outcome;
    {
        forms::ProgressDialog progress(QStringLiteral("Exporting your diary."), title, &window);
        exporting::Options options;
        options.format = target->format;
        options.title = (title + QStringLiteral("'s diary")).toStdString();
        options.isoDateOf = isoDates();
        options.progress = [&progress](double fraction) { return progress.setFraction(fraction); };
        outcome = exporting::exportToFile(fileSystem(), target->path.toStdString(), state, options);
    }
    if (outcome.cancelled) {
        return; // the user stopped it; nothing was written
    }
    if (outcome.done()) {
        forms::msgBox(QStringLiteral("The diary was exported to ") +
                          QDir::toNativeSeparators(target->path) + QLatin1Char('.'),
                      forms::msg::OkOnly | forms::msg::Information, title);
    } else {
        forms::msgBox(QString::fromStdString(outcome.status.message()),
                      forms::msg::OkOnly | forms::msg::Exclamation, title);
    }
}

void DiaryMainForm::MnuExport_Click() {
    exportDiary(*this);
}

} // namespace wrenfold
