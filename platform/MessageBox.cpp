/*
 * Shows message boxes through one entry point, ShowMessageBox, which fills a MessageBoxRecord and
 * then takes one of three paths: in scripted mode it answers from a queue and records the box;
 * without a QApplication it returns the first button; otherwise RunBox builds and runs a
 * QMessageBox inside Invoke. The caption, scripted flag, answer queue, record list and observer
 * are globals shared by all callers and guarded by g_mutex, except that the flag is an atomic that
 * is also read without the lock.
 */
#include "platform/MessageBox.h"

#include "platform/Dispatcher.h"

#include <QApplication>
#include <QMessageBox>
#include <QStyle>

#include <atomic>
#include <deque>
#include <mutex>

namespace platform {
namespace {

std::mutex g_mutex;
QString g_defaultCaption = QStringLiteral("Ovelta");
std::atomic<bool> g_scripted{false};
std::deque<MbAnswer> g_answers;
std::vector<MessageBoxRecord> g_shown;
std::function<void(const MessageBoxRecord&)> g_observer;

// The answer a scripted box gives when no answer is queued, and the answer when there is no user
// interface: Ok, Yes, Retry or Abort, the first button named in each set.
MbAnswer FirstButton(MbButtons b)
{
    switch (b) {
    case MbButtons::Ok:
    case MbButtons::OkCancel: return MbAnswer::Ok;
    case MbButtons::YesNo:
    case MbButtons::YesNoCancel: return MbAnswer::Yes;
    case MbButtons::RetryCancel: return MbAnswer::Retry;
    case MbButtons::AbortRetryIgnore: return MbAnswer::Abort;
    }
    // Reached only for a value outside the enumerators.
    return MbAnswer::Ok;
}

MbAnswer RunBox(const MessageBoxRecord& r)
{
    QMessageBox box;
    box.setWindowTitle(r.caption);
    box.setText(r.text);
    switch (r.icon) {
    case MbIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MbIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MbIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MbIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MbIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MbIcon::Application: {
        // The icon size of the box's own style, so the program icon is scaled to the square the
        // standard icons use.
        const int side = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
        box.setIconPixmap(QApplication::windowIcon().pixmap(side, side));
        break;
    }
    }
    // Every enumerator below sets the buttons; the empty default remains only for a value outside
    // them.
    QMessageBox::StandardButtons sb;
    switch (r.buttons) {
    case MbButtons::Ok: sb = QMessageBox::Ok; break;
    case MbButtons::OkCancel: sb = QMessageBox::Ok | QMessageBox::Cancel; break;
    case MbButtons::YesNo: sb = QMessageBox::Yes | QMessageBox::No; break;
    case MbButtons::YesNoCancel: sb = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    case MbButtons::RetryCancel: sb = QMessageBox::Retry | QMessageBox::Cancel; break;
    case MbButtons::AbortRetryIgnore: sb = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore; break;
    }
    box.setStandardButtons(sb);
    switch (box.exec()) {
    case QMessageBox::Ok: return MbAnswer::Ok;
    case QMessageBox::Cancel: return MbAnswer::Cancel;
    case QMessageBox::Yes: return MbAnswer::Yes;
    case QMessageBox::No: return MbAnswer::No;
    case QMessageBox::Retry: return MbAnswer::Retry;
    case QMessageBox::Abort: return MbAnswer::Abort;
    case QMessageBox::Ignore: return MbAnswer::Ignore;
    default: break;
    }
    // Closed without a button: Cancel where there is one, else the only button.
    return r.buttons == MbButtons::Ok ? MbAnswer::Ok
         : r.buttons == MbButtons::YesNo ? MbAnswer::No : MbAnswer::Cancel;
}

} // namespace

void SetDefaultCaption(const QString& caption)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_defaultCaption = caption;
}

QString DefaultCaption()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_defaultCaption;
}

MbAnswer ShowMessageBox(const QString& text, std::optional<QString> caption, MbIcon icon, MbButtons buttons)
{
    MessageBoxRecord r;
    r.caption = caption ? *caption : DefaultCaption();
    r.text = text;
    r.icon = icon;
    r.buttons = buttons;
    // The flag is read without the lock; the queue, the record list and the observer are then
    // handled together under it, so each box takes exactly one queued answer.
    if (g_scripted.load()) {
        std::function<void(const MessageBoxRecord&)> observer;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            if (!g_answers.empty()) {
                r.answer = g_answers.front();
                g_answers.pop_front();
            } else {
                r.answer = FirstButton(buttons);
            }
            g_shown.push_back(r);
            // The observer is copied under the lock and called after it is released: std::mutex is
            // not recursive, so an observer that queued an answer or read the records from inside
            // the call would otherwise deadlock.
            observer = g_observer;
        }
        if (observer)
            observer(r);
        return r.answer;
    }
    // qobject_cast yields null both for a plain QCoreApplication and when no application exists,
    // so a console run never builds a widget.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return FirstButton(buttons);
    MbAnswer answer = MbAnswer::None;
    // The lambda writes answer by reference, and it is read only after Invoke returns. When Invoke
    // reports false, a box with only Ok answers Ok and any other set answers Cancel.
    if (!Invoke([&] { answer = RunBox(r); }))
        return buttons == MbButtons::Ok ? MbAnswer::Ok : MbAnswer::Cancel;
    return answer;
}

// Switching either way also drops the queued answers and the recorded boxes, so one test's
// leftovers never reach the next; the observer is kept.
void SetMessageBoxScripted(bool scripted)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_scripted.store(scripted);
    g_answers.clear();
    g_shown.clear();
}

bool IsMessageBoxScripted()
{
    return g_scripted.load();
}

void QueueMessageBoxAnswer(MbAnswer answer)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_answers.push_back(answer);
}

// Swapping with an empty vector hands over the records and leaves the list empty, so each box is
// returned once.
std::vector<MessageBoxRecord> TakeShownMessageBoxes()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<MessageBoxRecord> out;
    out.swap(g_shown);
    return out;
}

void SetMessageBoxObserver(std::function<void(const MessageBoxRecord&)> observer)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_observer = std::move(observer);
}

} // namespace platform
