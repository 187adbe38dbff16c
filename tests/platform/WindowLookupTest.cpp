/*
 * Tests the lookup that lets one process find, restore and close a window registered under a
 * caption. A WindowEndpoint listens on a local socket at the path WindowLookupSocketPath gives,
 * inside a directory set for each test, and the client functions connect to it. The client calls
 * block until the window answers, and the window answers from this thread's Qt event loop. So each
 * client call runs on another thread through FromOtherThread while this thread processes events.
 */
#include "platform/WindowLookup.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace platform;

namespace {

// The client calls block; the window answers from this thread's event loop.
template <typename F>
auto FromOtherThread(F f)
{
    // Polls the call while processing events in 5 ms slices. After 20 s it stops processing, and
    // get waits for the call on its own.
    auto result = std::async(std::launch::async, f);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return result.get();
}

class WindowLookupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // A fresh temporary directory per test keeps socket files of different tests apart;
        // TearDown resets it to an empty path.
        SetWindowLookupDirectory(dir_.path());
    }
    void TearDown() override { SetWindowLookupDirectory(QString()); }

    QTemporaryDir dir_;
};

class ClosingWidget : public QWidget {
public:
    // Set inside closeEvent and read on the client thread right after CloseWindow returns.
    bool closed = false;
protected:
    void closeEvent(QCloseEvent* e) override
    {
        closed = true;
        QWidget::closeEvent(e);
    }
};

} // namespace

TEST_F(WindowLookupTest, FindsOnlyARegisteredWindow)
{
    // Before any endpoint listens, the lookup fails.
    EXPECT_FALSE(FromOtherThread([] { return FindWindowByCaption("Brivane", 500); }));
    QWidget w;
    WindowEndpoint endpoint(&w, "Brivane");
    ASSERT_TRUE(endpoint.Listen());
    EXPECT_TRUE(FromOtherThread([] { return FindWindowByCaption("Brivane"); }));
    // While "Brivane" is served, another caption is still not found.
    EXPECT_FALSE(FromOtherThread([] { return FindWindowByCaption("Ovelta", 500); }));
    // After Stop the caption is no longer found.
    endpoint.Stop();
    EXPECT_FALSE(FromOtherThread([] { return FindWindowByCaption("Brivane", 500); }));
}

TEST_F(WindowLookupTest, RestoreBringsAMinimisedWindowBack)
{
    QWidget w;
    w.resize(200, 100);
    w.showMinimized();
    // Lets the minimise take effect before the endpoint is created.
    QCoreApplication::processEvents();
    WindowEndpoint endpoint(&w, "Brivane");
    ASSERT_TRUE(endpoint.Listen());
    EXPECT_TRUE(FromOtherThread([] { return RestoreAndBringToFront("Brivane"); }));
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isMinimized());
}

TEST_F(WindowLookupTest, CloseReturnsAfterTheWindowHandledIt)
{
    ClosingWidget w;
    w.show();
    WindowEndpoint endpoint(&w, "Brivane");
    ASSERT_TRUE(endpoint.Listen());
    // Read on the client's side right after the call returned: the close must be done by then.
    bool closedWhenReturned = false;
    const bool ok = FromOtherThread([&] {
        bool r = CloseWindow("Brivane");
        closedWhenReturned = w.closed;
        return r;
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(closedWhenReturned);
    // The closed widget is no longer visible.
    EXPECT_FALSE(w.isVisible());
}

TEST_F(WindowLookupTest, CloseHandlerMayDestroyTheWindowAndItsEndpoint)
{
    auto* w = new QWidget;
    // The endpoint is given w as its last argument, and the handler deletes w. The failed lookup
    // afterwards shows the endpoint went with the window.
    auto* endpoint = new WindowEndpoint(w, "Brivane", w);
    endpoint->SetCloseHandler([w] { delete w; });
    ASSERT_TRUE(endpoint->Listen());
    EXPECT_TRUE(FromOtherThread([] { return CloseWindow("Brivane"); }));
    EXPECT_FALSE(FromOtherThread([] { return FindWindowByCaption("Brivane", 500); }));
}

TEST_F(WindowLookupTest, StaleEndpointIsReplacedAndCountsAsNotRunning)
{
    // What a program that ended abruptly leaves: a socket file nobody listens on.
    const QByteArray path = QFile::encodeName(WindowLookupSocketPath("Brivane"));
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // Zero-initialised, so the terminating zero after the copied path is already there; the length
    // check keeps room for it.
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(static_cast<size_t>(path.size()), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, path.constData(), static_cast<size_t>(path.size()));
    // bind creates the socket file, and closing the descriptor without removing the file leaves a
    // path nothing listens on.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);

    // Connecting to the stale file fails, so both calls report the window as not running.
    EXPECT_FALSE(FromOtherThread([] { return FindWindowByCaption("Brivane", 500); }));
    EXPECT_FALSE(FromOtherThread([] { return CloseWindow("Brivane", 500); }));
    QWidget w;
    WindowEndpoint endpoint(&w, "Brivane");
    // Listen succeeds over the stale file.
    ASSERT_TRUE(endpoint.Listen());
    EXPECT_TRUE(FromOtherThread([] { return FindWindowByCaption("Brivane"); }));
}

TEST_F(WindowLookupTest, ARunningEndpointIsNotTakenOver)
{
    QWidget first, second;
    WindowEndpoint a(&first, "Brivane");
    ASSERT_TRUE(a.Listen());
    WindowEndpoint b(&second, "Brivane");
    // The second endpoint is refused while the first still listens, and the first keeps answering.
    EXPECT_FALSE(b.Listen());
    EXPECT_TRUE(FromOtherThread([] { return FindWindowByCaption("Brivane"); }));
}

TEST_F(WindowLookupTest, CaptionsAreKeptApartInTheSocketName)
{
    // Distinct captions give distinct paths, ".." cannot climb out of the directory, and every
    // path lies in the lookup directory.
    EXPECT_NE(WindowLookupSocketPath("a/b"), WindowLookupSocketPath("a_b"));
    EXPECT_FALSE(WindowLookupSocketPath("../x").contains(QStringLiteral("/../")));
    EXPECT_TRUE(WindowLookupSocketPath("Brivane").startsWith(dir_.path() + QLatin1Char('/')));
}
