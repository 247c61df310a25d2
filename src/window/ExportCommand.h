#pragma once

namespace wrenfold {

class DiaryMainForm;

// The objectName of the export's save dialog.
inline constexpr const char* ExportDialogName = "ExportDialog";

// The Export Diary command: asks for the format and the file (Markdown, HTML, JSON or plain
// text; "<User> diary.md" in the home folder to begin with), takes today's page into the book
// when the window shows it, writes the export with its progress and tells how it ended. The
// diary's own files are never written over.
void exportDiary(DiaryMainForm& window);

} // namespace wrenfold
