#pragma once
// Finding a top-level window of another program by its caption.
//
// A window that wants to be found registers a WindowEndpoint under a caption: a local
// socket, private to the user, named after the caption. Another program (or thread) looks
// the window up through that socket and asks it to restore itself and come to the front,
// or to close. The caption of the endpoint is the name the two programs agree on; the
// window may show another title.
//
// The client calls block the calling thread (they do not run its event loop); the window
// answers from its own event loop, so within one process they must be called from a
// thread other than the window's.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLocalServer;
class QLocalSocket;

namespace platform {

// Where the endpoints live: the user's runtime folder by default. Tests point it at a
// folder of their own.
void SetWindowLookupDirectory(const QString& directory);
QString WindowLookupDirectory();
QString WindowLookupSocketPath(const QString& caption);

class WindowEndpoint : public QObject {
    Q_OBJECT
public:
    WindowEndpoint(QWidget* window, const QString& caption, QObject* parent = nullptr);
    ~WindowEndpoint() override;

    // Starts answering. An endpoint file left behind by a program that ended abruptly is
    // replaced; false when a running endpoint already answers under the caption.
    bool Listen();
    bool IsListening() const;
    void Stop();
    QString Caption() const { return caption_; }

    // What "close" does; by default the window's close(). It runs on the window's thread,
    // and the client's CloseWindow returns after it has returned.
    void SetCloseHandler(std::function<void()> handler) { closeHandler_ = std::move(handler); }

private:
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);

    QPointer<QWidget> window_;
    QString caption_;
    QLocalServer* server_ = nullptr;
    std::function<void()> closeHandler_;
};

// True when a window answers under the caption. A refused or silent endpoint counts as
// "not there".
bool FindWindowByCaption(const QString& caption, int timeoutMs = 2000);
// Shows the window in its normal state and brings it to the front; false when not found.
bool RestoreAndBringToFront(const QString& caption, int timeoutMs = 2000);
// Asks the window to close and returns after it has handled the request (true), or when
// no window answers within the time (false).
bool CloseWindow(const QString& caption, int timeoutMs = 10000);

} // namespace platform
