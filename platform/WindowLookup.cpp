/*
 * Implements caption-based window lookup over Qt local sockets. Each endpoint listens on a socket
 * whose path is the lookup folder plus the escaped caption, and each client call connects there,
 * sends one newline-ended command and compares the single reply line. The folder is process-wide
 * state guarded by a mutex. On the server side, OnNewConnection hands every accepted socket to
 * OnReadyRead, which gathers a request line across reads, acts on find, raise or close, writes the
 * reply at once and disconnects.
 */
#include "platform/WindowLookup.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <mutex>

namespace platform {
namespace {

std::mutex g_dirMutex;
QString g_directory;

// Upper bound, in bytes, of a request or reply line; a longer line is refused.
constexpr int MAX_REQUEST = 32;

const QByteArray CMD_FIND = "find\n";
const QByteArray CMD_RAISE = "raise\n";
const QByteArray CMD_CLOSE = "close\n";
const QByteArray REPLY_OK = "ok\n";
const QByteArray REPLY_CLOSED = "closed\n";

// Keeps ASCII letters, digits, '-' and '_' and writes every other UTF-8 byte as '%' and two hex
// digits, so "My App" becomes "My%20App" and any caption maps to one plain file name.
QString EscapeCaption(const QString& caption)
{
    QString out;
    const QByteArray utf8 = caption.toUtf8();
    for (char ch : utf8) {
        unsigned char c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
            out += QLatin1Char(static_cast<char>(c));
        else
            out += QStringLiteral("%%%1").arg(c, 2, 16, QLatin1Char('0'));
    }
    return out;
}

// Sends one request and waits for the expected reply.
bool Request(const QString& caption, const QByteArray& command, const QByteArray& expected, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(WindowLookupSocketPath(caption));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(command);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QByteArray reply;
    // Stops at a newline or at MAX_REQUEST bytes; a silent or closed peer ends the loop early, and
    // the partial reply then fails the comparison. Each wait gets the full timeoutMs, so the whole
    // call can take longer than that.
    while (!reply.contains('\n') && reply.size() < MAX_REQUEST) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(timeoutMs))
            break;
        reply += socket.read(MAX_REQUEST - reply.size());
    }
    return reply == expected;
}

} // namespace

void SetWindowLookupDirectory(const QString& directory)
{
    std::lock_guard<std::mutex> lock(g_dirMutex);
    g_directory = directory;
}

QString WindowLookupDirectory()
{
    {
        std::lock_guard<std::mutex> lock(g_dirMutex);
        // An empty setting falls back to the runtime folder, and then to the temporary folder when
        // the system gives none.
        if (!g_directory.isEmpty())
            return g_directory;
    }
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

QString WindowLookupSocketPath(const QString& caption)
{
    return WindowLookupDirectory() + QStringLiteral("/ovelta-window-") + EscapeCaption(caption);
}

WindowEndpoint::WindowEndpoint(QWidget* window, const QString& caption, QObject* parent)
    : QObject(parent), window_(window), caption_(caption)
{
}

WindowEndpoint::~WindowEndpoint()
{
    Stop();
}

bool WindowEndpoint::Listen()
{
    // Stopping first makes a repeated Listen replace the server instead of adding a second one.
    Stop();
    const QString path = WindowLookupSocketPath(caption_);
    {
        // A running endpoint answers there: leave it alone. A file that refuses the
        // connection was left behind by a program that ended abruptly and is replaced.
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(500)) {
            probe.abort();
            return false;
        }
    }
    auto* server = new QLocalServer(this);
    // Restricts the socket file to the current user.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        // Listening fails while the leftover file exists; removeServer deletes it, and a single
        // retry follows.
        QLocalServer::removeServer(path);
        if (!server->listen(path)) {
            delete server;
            return false;
        }
    }
    server_ = server;
    connect(server_, &QLocalServer::newConnection, this, &WindowEndpoint::OnNewConnection);
    return true;
}

bool WindowEndpoint::IsListening() const
{
    return server_ && server_->isListening();
}

void WindowEndpoint::Stop()
{
    if (!server_)
        return;
    server_->close();
    delete server_;
    server_ = nullptr;
}

void WindowEndpoint::OnNewConnection()
{
    // server_ is checked on every pass because OnReadyRead below may run the close handler, which
    // can stop the endpoint.
    while (server_ && server_->hasPendingConnections()) {
        QLocalSocket* socket = server_->nextPendingConnection();
        // The connection outlives the endpoint if the close handler destroys it.
        socket->setParent(nullptr);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        // Data that arrived together with the connection is handled now, since readyRead may not
        // be emitted again for it.
        if (socket->bytesAvailable() > 0)
            OnReadyRead(socket);
    }
}

void WindowEndpoint::OnReadyRead(QLocalSocket* socket)
{
    // A partial line waits in a property of the socket between reads; "fi" followed by "nd\n"
    // combine into "find\n".
    QByteArray request = socket->property("request").toByteArray();
    request += socket->read(MAX_REQUEST - request.size());
    if (!request.contains('\n')) {
        if (request.size() >= MAX_REQUEST)
            socket->abort();
        else
            socket->setProperty("request", request);
        return;
    }
    socket->setProperty("request", QByteArray());
    // Only the first line counts; bytes after the newline are dropped.
    request = request.left(request.indexOf('\n') + 1);

    QPointer<QLocalSocket> guard(socket);
    QByteArray reply;
    if (request == CMD_FIND) {
        reply = REPLY_OK;
    } else if (request == CMD_RAISE) {
        if (window_) {
            window_->showNormal();
            window_->raise();
            window_->activateWindow();
        }
        reply = REPLY_OK;
    } else if (request == CMD_CLOSE) {
        // A copy: the handler may destroy the window and this endpoint with it.
        auto handler = closeHandler_;
        QPointer<QWidget> window = window_;
        if (handler)
            handler();
        else if (window)
            window->close();
        reply = REPLY_CLOSED;
    }
    // The close handler may have destroyed the socket, so nothing more is done with it.
    if (!guard)
        return;
    // Any other line gets no reply; aborting makes the client's read end without the expected
    // text.
    if (reply.isEmpty()) {
        socket->abort();
        return;
    }
    // Written at once: after a close the program may end before its event loop runs again.
    socket->write(reply);
    socket->waitForBytesWritten(1000);
    socket->disconnectFromServer();
}

bool FindWindowByCaption(const QString& caption, int timeoutMs)
{
    return Request(caption, CMD_FIND, REPLY_OK, timeoutMs);
}

bool RestoreAndBringToFront(const QString& caption, int timeoutMs)
{
    return Request(caption, CMD_RAISE, REPLY_OK, timeoutMs);
}

bool CloseWindow(const QString& caption, int timeoutMs)
{
    return Request(caption, CMD_CLOSE, REPLY_CLOSED, timeoutMs);
}

} // namespace platform
