/*
 * Puts the three file choices behind one Run function, which either takes a scripted answer or
 * shows the real Qt dialog on the UI thread through Invoke and waits for it. The queued answers,
 * the record of dialogs asked for and the unanswered handler are globals guarded by one mutex,
 * while g_scripted is atomic so Run can read it without the lock. Every dialog, answered or not,
 * is appended to g_shown with the answer it got. The public functions turn that answer URL into a
 * local path when the caller wants a path.
 */
#include "platform/FileDialog.h"

#include "platform/Dispatcher.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>

#include <atomic>
#include <deque>
#include <mutex>
#include <utility>

namespace platform {
namespace {

struct Answer {
    FileDialogKind kind;
    QUrl url;
};

std::mutex g_mutex;
std::atomic<bool> g_scripted{false};
std::deque<Answer> g_answers;
std::vector<FileDialogRecord> g_shown;
std::function<void(const QString&)> g_unanswered;

const char* KindName(FileDialogKind kind)
{
    switch (kind) {
    case FileDialogKind::OpenFile: return "open-file";
    case FileDialogKind::SaveFile: return "save-file";
    case FileDialogKind::Folder: return "choose-folder";
    }
    return "file";
}

QUrl Scripted(FileDialogRecord r)
{
    std::function<void(const QString&)> unanswered;
    QString fault;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Only the front answer is looked at, and an answer of another kind is never skipped, so
        // answers have to be queued in the order the dialogs are asked for.
        if (!g_answers.empty() && g_answers.front().kind == r.kind) {
            r.answer = g_answers.front().url;
            g_answers.pop_front();
        } else {
            fault = QStringLiteral("%1 dialog \"%2\" asked for with no answer of its kind queued%3")
                        .arg(QLatin1String(KindName(r.kind)), r.title,
                             g_answers.empty() ? QString()
                                               : QStringLiteral(" (the next answer is for a %1 dialog)")
                                                     .arg(QLatin1String(KindName(g_answers.front().kind))));
            // The handler is copied out and called after the lock is released; a handler that
            // queued answers or took the records would otherwise block on g_mutex.
            unanswered = g_unanswered;
        }
        g_shown.push_back(r);
    }
    if (!fault.isEmpty()) {
        if (unanswered)
            unanswered(fault);
        else
            qFatal("%s", qPrintable(fault));
    }
    return r.answer;
}

QUrl Run(QWidget* owner, const FileDialogRecord& r)
{
    if (g_scripted.load())
        return Scripted(r);
    // Without a QApplication no widget can be shown, so the choice comes back empty, as if
    // cancelled.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return {};
    // If the owner is destroyed before the queued call runs, the QPointer yields null and the
    // dialog opens without a parent.
    QPointer<QWidget> guarded(owner);
    QUrl answer;
    // When shut-down keeps this lambda from running, answer stays empty and the caller sees a
    // cancel.
    Invoke([&] {
        QWidget* parent = guarded.data();
        switch (r.kind) {
        case FileDialogKind::OpenFile: {
            const QString path = QFileDialog::getOpenFileName(parent, r.title, r.directory, r.filter);
            answer = path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
            break;
        }
        case FileDialogKind::SaveFile: {
            const QString path = QFileDialog::getSaveFileName(parent, r.title, r.directory, r.filter);
            answer = path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
            break;
        }
        case FileDialogKind::Folder:
            answer = QFileDialog::getExistingDirectoryUrl(parent, r.title, QUrl(r.directory), QFileDialog::ShowDirsOnly,
                                                          {QStringLiteral("file")});
            break;
        }
    });
    return answer;
}

QString LocalPath(const QUrl& url)
{
    return url.isEmpty() ? QString() : url.toLocalFile();
}

} // namespace

QString GetOpenFileName(QWidget* owner, const QString& title, const QString& directory, const QString& filter)
{
    return LocalPath(Run(owner, {FileDialogKind::OpenFile, title, directory, filter, {}}));
}

QString GetSaveFileName(QWidget* owner, const QString& title, const QString& directory, const QString& filter)
{
    return LocalPath(Run(owner, {FileDialogKind::SaveFile, title, directory, filter, {}}));
}

QUrl ChooseFolder(QWidget* owner, const QString& title, const QUrl& start)
{
    return Run(owner, {FileDialogKind::Folder, title, start.toString(), QString(), {}});
}

void SetFileDialogScripted(bool scripted)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_scripted.store(scripted);
    g_answers.clear();
    g_shown.clear();
}

bool IsFileDialogScripted()
{
    return g_scripted.load();
}

void QueueFileDialogAnswer(FileDialogKind kind, const QString& path)
{
    QueueFileDialogAnswer(kind, path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path));
}

void QueueFileDialogAnswer(FileDialogKind kind, const QUrl& url)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_answers.push_back({kind, url});
}

int PendingFileDialogAnswers()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return static_cast<int>(g_answers.size());
}

std::vector<FileDialogRecord> TakeShownFileDialogs()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<FileDialogRecord> out;
    // Swapping hands the records over and leaves the store empty, so each call returns only the
    // dialogs asked for since the previous call.
    out.swap(g_shown);
    return out;
}

void SetUnansweredFileDialogHandler(std::function<void(const QString& what)> handler)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_unanswered = std::move(handler);
}

} // namespace platform
