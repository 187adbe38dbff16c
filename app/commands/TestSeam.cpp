/*
 * Lets a controlling process drive the application when the test login variable holds a value
 * containing a colon. InstallTestSeam makes message boxes scripted and echoes them to stderr. It
 * also reads "close" and "open <id>" lines from stdin on the event loop. Shown dialogs are
 * reported on stdout, and TestSeamStarted prints "ready" once start-up is done. Without the
 * variable, every function here returns without doing anything.
 */
#include "app/commands/TestSeam.h"

#include "app/LightingApp.h"
#include "app/mainframe/MainFrame.h"
#include "app/users/UserLogin.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

std::optional<TestLoginCredentials> TestSeamLogin()
{
    if (!qEnvironmentVariableIsSet(TEST_LOGIN_VARIABLE))
        return std::nullopt;
    const QString value = qEnvironmentVariable(TEST_LOGIN_VARIABLE);
    // Splits at the first colon, so "a:b:c" gives "a" and "b:c". With no colon the seam stays
    // inactive.
    const qsizetype colon = value.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::nullopt;
    return TestLoginCredentials{value.left(colon), value.mid(colon + 1)};
}

bool TestSeamActive()
{
    return TestSeamLogin().has_value();
}

namespace {

// During login the login dialog is rejected; otherwise the main window is closed. With neither
// present, nothing happens.
void CloseRequested()
{
    if (theApp.loginDialog) {
        theApp.loginDialog->reject();
        return;
    }
    if (g_mainFrame)
        g_mainFrame->close();
}

// The menu command `id` of the main window, once the input handler has returned (a modal
// dialog it opens runs its own loop).
void OpenRequested(int id)
{
    // Queues a dialog answer that prints the handled dialog's class name to stdout and flushes it.
    platform::QueueDialogAnswer([](QDialog& dialog) {
        std::fprintf(stdout, "shown %s\n", dialog.metaObject()->className());
        std::fflush(stdout);
    });
    // A zero-delay timer runs the trigger after the stdin handler returns. An unknown id or a
    // missing main window does nothing.
    QTimer::singleShot(0, qApp, [id] {
        if (QAction* action = g_mainFrame ? g_mainFrame->CommandAction(id) : nullptr)
            action->trigger();
    });
}

} // namespace

void InstallTestSeam()
{
    if (!TestSeamActive())
        return;
    platform::SetMessageBoxScripted(true);
    platform::SetMessageBoxObserver([](const platform::MessageBoxRecord& box) {
        std::fprintf(stderr, "messagebox: %s: %s\n", box.caption.toUtf8().constData(), box.text.toUtf8().constData());
        std::fflush(stderr);
    });
    // Parented to qApp, so the notifier lives until the application object is destroyed.
    auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [notifier] {
        // Holds a partial line between reads.
        static QByteArray pending;
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            // The other end has gone; nothing more will come.
            notifier->setEnabled(false);
            return;
        }
        pending.append(buffer, static_cast<qsizetype>(n));
        qsizetype nl;
        // Every complete line is handled and any trailing text is kept. For example, "open 5\nclo"
        // runs "open 5" and keeps "clo" for the next read.
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(nl).trimmed();
            pending.remove(0, nl + 1);
            if (line == "close")
                CloseRequested();
            else if (line.startsWith("open ")) {
                bool ok = false;
                // Skips the five characters of "open ". A value that is not a number, such as
                // "open x", is ignored.
                const int id = line.mid(5).toInt(&ok);
                if (ok)
                    OpenRequested(id);
            }
        }
        // A partial line over 1024 bytes with no newline is dropped, so the buffer cannot grow
        // without bound.
        if (pending.size() > 1024)
            pending.clear();
    });
}

void TestSeamStarted()
{
    if (!TestSeamActive())
        return;
    // Flushed at once, so a reader on a pipe sees "ready" without waiting for the buffer to fill.
    std::fprintf(stdout, "ready\n");
    std::fflush(stdout);
}
