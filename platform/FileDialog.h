#pragma once
// One service for the file choices of the programs: open a file, save a file, choose a
// folder. Callable from any thread (the dialog runs on the UI thread while the caller
// waits). Tests switch the service to scripted answers and read back every dialog asked for;
// a dialog the test gave no answer for is a fault of the test, reported at once.
#include <QString>
#include <QUrl>

#include <functional>
#include <vector>

class QWidget;

namespace platform {

enum class FileDialogKind { OpenFile, SaveFile, Folder };

struct FileDialogRecord {
    FileDialogKind kind = FileDialogKind::OpenFile;
    QString title;
    QString directory;  // where the dialog opens
    QString filter;
    QUrl answer;        // empty: cancelled
};

// The file chosen, as a local path; empty when cancelled.
QString GetOpenFileName(QWidget* owner, const QString& title, const QString& directory, const QString& filter);
QString GetSaveFileName(QWidget* owner, const QString& title, const QString& directory, const QString& filter);
// The folder chosen, as a URL (the caller decides what to do with one that is no local
// folder); empty when cancelled. Only local folders are offered.
QUrl ChooseFolder(QWidget* owner, const QString& title, const QUrl& start);

// Scripted mode for tests: no dialog is shown; each takes the next queued answer, which must
// be for a dialog of its kind. Switching (either way) clears the answers and the records.
void SetFileDialogScripted(bool scripted);
bool IsFileDialogScripted();
// An empty path or URL answers Cancel.
void QueueFileDialogAnswer(FileDialogKind kind, const QString& path);
void QueueFileDialogAnswer(FileDialogKind kind, const QUrl& url);
int PendingFileDialogAnswers();
std::vector<FileDialogRecord> TakeShownFileDialogs();
// Called, on the asking thread, for a scripted dialog with no answer of its kind queued (the
// dialog then counts as cancelled). Without a handler the program stops with the text.
void SetUnansweredFileDialogHandler(std::function<void(const QString& what)> handler);

} // namespace platform
