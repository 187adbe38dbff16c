#include "link/LinkThreads.h"

#include "link/GatewayTable.h"
#include "link/LinkShell.h"
#include "link/LinkState.h"
#include "link/LinkTexts.h"
#include "link/ReplyRouting.h"
#include "link/UdpPort.h"
#include "platform/Dispatcher.h"
#include "platform/MessageBox.h"
#include "link/ReplyEvents.h"

#include <chrono>
#include <mutex>
#include <thread>

platform::WorkerPtr g_senderThread;
platform::WorkerPtr g_receiverThread;

namespace {

std::mutex g_threadLock;  // guards the two thread pointers
std::atomic<bool> g_sendFailureShown{false};

void SleepMs(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The thread forgets itself when its loop ends.
void Forget(platform::WorkerPtr& pointer, platform::WorkerThread& self)
{
    std::lock_guard<std::mutex> lock(g_threadLock);
    if (pointer.get() == &self)
        pointer.reset();
}

// The send failure box goes to the user-interface thread without holding up the sender; no
// second box opens while one is shown.
void ReportSendFailure(int result)
{
    if (g_sendFailureShown.exchange(true))
        return;
    platform::Post([result] {
        platform::ShowMessageBox(QString::asprintf(LinkText::tr("Failed to send data! %d").toUtf8().constData(), result));
        g_sendFailureShown = false;
    });
}

// Waits for the reply event up to timeoutMs; a stop request ends the wait early (false).
bool WaitForReply(platform::WorkerThread& self, int timeoutMs)
{
    constexpr int kSliceMs = 50;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0)
            return false;
        if (g_replyEvent.Wait(static_cast<int>(left < kSliceMs ? left : kSliceMs)))
            return true;
        if (g_linkStopping || !self.ShouldRun() || !g_senderRun)
            return false;
    }
}

} // namespace

void SendThreadProc(platform::WorkerThread& self)
{
    g_senderRun = 1;
    while (g_senderRun && self.ShouldRun()) {
        SendSlot slot;
        bool took = false;
        {
            std::lock_guard<std::mutex> lock(g_linkLock);
            if (g_sendQueue.count > 0) {
                // The oldest slot becomes the pending request (a new sequence number).
                slot = g_sendQueue.slot[g_sendQueue.readIndex];
                g_pendingRequest.purposeId = slot.purposeId;
                g_pendingRequest.requestKind = slot.requestKind;
                g_pendingRequest.command = slot.command;
                g_pendingRequest.bus = slot.bus;
                g_pendingRequest.timeoutMs = slot.timeoutMs;
                ++g_pendingRequest.sequence;
                took = true;
            }
        }
        if (took) {
            // Where the bus's requests go: its gateway, or the broadcast while none is known.
            const LinkDestination to = DestinationOf(slot.bus);
            const std::uint32_t address = DottedTextToAddress(to.ip);

            // A closing program sends nothing more.
            if (g_linkStopping)
                break;

            // The request's Output line before its datagram leaves, so that its
            // result can only be appended to it.
            g_replyEvent.Reset();
            int logged = 0;
            if (!slot.logText.empty()) {
                LinkShell()->AddOutputLine(1, LINK_BLACK, LINK_WHITE, QString::fromStdString(slot.logText));
                logged = 1;
            }
            if (!LinkSocket().SendTo(address, static_cast<std::uint16_t>(to.port), slot.datagram, slot.length))
                ReportSendFailure(-1);

            // The slot is freed.
            {
                std::lock_guard<std::mutex> lock(g_linkLock);
                g_sendQueue.readIndex = static_cast<std::uint8_t>((g_sendQueue.readIndex + 1) % SEND_QUEUE_SLOTS);
                if (g_sendQueue.count > 0)
                    --g_sendQueue.count;
            }

            // The frame refreshes its data exchange on the UI thread.
            platform::Invoke([] { OnRequestSent(); });

            // The reply awaited up to the request's time-out (a short pause when none is awaited);
            // when none came, the time-out is handled on the UI thread, unless the program closes.
            if (slot.timeoutMs < 1) {
                SleepMs(Timing().noWaitPauseMs);
            } else if (!WaitForReply(self, slot.timeoutMs)) {
                if (g_linkStopping || !self.ShouldRun())
                    break;  // the program is closing: the window is not touched again
                platform::Invoke([logged] { OnReplyTimeout(logged); });
            }
        }
        // A pause before the queue is looked at again.
        SleepMs(Timing().senderPollMs);
    }
    Forget(g_senderThread, self);
}

void ReceiveThreadProc(platform::WorkerThread& self)
{
    g_receiverRun = 1;
    // Receives wake at least this often to see the run flags; a receive that closing the
    // port interrupts returns at once.
    constexpr int kReceiveSliceMs = 100;
    std::uint8_t buffer[RECEIVE_BUFFER];
    ReceivedDatagram& received = g_receivedDatagram;
    while (g_receiverRun && self.ShouldRun() && !g_linkStopping) {
        if (!PortIsOpen()) {
            SleepMs(Timing().receiverPauseMs);
            continue;
        }
        const platform::UdpReceiveResult r = LinkSocket().Receive(buffer, sizeof(buffer), kReceiveSliceMs);
        if (r.status == platform::UdpReceiveStatus::TimedOut)
            continue;
        std::size_t kept = 0;
        if (r.status == platform::UdpReceiveStatus::Ok && KeptDatagramLength(r.length, kept)) {
            received.address[0] = static_cast<std::uint8_t>(r.sourceAddress >> 24);
            received.address[1] = static_cast<std::uint8_t>(r.sourceAddress >> 16);
            received.address[2] = static_cast<std::uint8_t>(r.sourceAddress >> 8);
            received.address[3] = static_cast<std::uint8_t>(r.sourceAddress);
            received.port = r.sourcePort;
            received.length = static_cast<std::uint16_t>(kept);
            std::copy(buffer, buffer + kept, received.bytes);
            if (PortIsOpen() && !g_linkStopping)
                platform::Invoke([&received] { OnDatagramReceived(received); });
        }
        SleepMs(Timing().receiverPauseMs);
    }
    Forget(g_receiverThread, self);
}

namespace {

// Starts the thread unless it runs already.
void StartOnce(platform::WorkerPtr& pointer, void (*proc)(platform::WorkerThread&), const char* name,
               platform::ThreadPriority priority)
{
    std::lock_guard<std::mutex> lock(g_threadLock);
    if (pointer)
        return;
    pointer = platform::WorkerThread::Create(proc, name, priority);
    pointer->Start();
}

} // namespace

void StartSenderThread()
{
    StartOnce(g_senderThread, SendThreadProc, "LinkSender", platform::ThreadPriority::TimeCritical);
}

void StartReceiverThread()
{
    StartOnce(g_receiverThread, ReceiveThreadProc, "LinkReceiver", platform::ThreadPriority::Normal);
}

namespace {

void StopOne(platform::WorkerPtr& pointer, std::atomic<int>& runFlag)
{
    platform::WorkerPtr thread;
    {
        std::lock_guard<std::mutex> lock(g_threadLock);
        thread = pointer;
    }
    if (thread && thread->IsActive()) {
        runFlag = 0;
        thread->RequestStop();
        platform::WaitForThreadEnd(thread, LINK_THREAD_STOP_MS);  // gives a late thread up
    }
    std::lock_guard<std::mutex> lock(g_threadLock);
    if (pointer == thread)
        pointer.reset();
}

} // namespace

void StopLinkThreads()
{
    StopOne(g_senderThread, g_senderRun);
    StopOne(g_receiverThread, g_receiverRun);
}
