#pragma once
// One service for every message box of the programs, callable from any thread: the box
// runs on the UI thread while the caller waits, holding no lock. Tests switch the service
// to scripted answers and read back every box that was shown.
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace platform {

// Application: the program's own icon (the application window icon).
enum class MbIcon { None, Information, Warning, Error, Question, Application };
enum class MbButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MbAnswer { None = 0, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct MessageBoxRecord {
    QString caption;
    QString text;
    MbIcon icon = MbIcon::None;
    MbButtons buttons = MbButtons::Ok;
    MbAnswer answer = MbAnswer::None;
};

// The program title used when a box names no caption.
void SetDefaultCaption(const QString& caption);
QString DefaultCaption();

// No caption (nullopt) means the program title; an explicitly empty caption stays empty.
MbAnswer ShowMessageBox(const QString& text, std::optional<QString> caption = std::nullopt,
                        MbIcon icon = MbIcon::None, MbButtons buttons = MbButtons::Ok);

// Scripted mode for tests: no window is shown; each box takes the next queued answer,
// or the first button of the box when the queue is empty.
void SetMessageBoxScripted(bool scripted);
bool IsMessageBoxScripted();
void QueueMessageBoxAnswer(MbAnswer answer);
std::vector<MessageBoxRecord> TakeShownMessageBoxes();
// Called for every box in scripted mode, on the calling thread (after it is recorded).
void SetMessageBoxObserver(std::function<void(const MessageBoxRecord&)> observer);

} // namespace platform
