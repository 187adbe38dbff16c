/*
 * Implements the forwarded-frame machinery of the DALI input-device pages. ForwardingWorker::Start
 * stops any running operation, then runs the page's body on the worker thread with a
 * ForwardingRun. Each ForwardingRun::Send builds one command-4 request from a ForwardStep and the
 * device type in the device model, resets the run token, sends, and waits through the swappable
 * ForwardTiming for up to twice the reply time-out. On the user-interface thread, the reply
 * handler sorts each reply with ReadForwardReply and releases that wait. AppendForwardOk and
 * AppendForwardFailure write the outcome on the Output log's last line.
 */
#include "dali/ForwardingWorker.h"

#include "common/AppSettings.h"
#include "common/output/LogPalette.h"
#include "dali/DaliShell.h"
#include "link/DeviceLink.h"
#include "link/core/Address.h"
#include "link/core/Commands.h"
#include "link/model/DeviceModel.h"

#include <QCoreApplication>

#include <chrono>
#include <thread>

namespace dali {

namespace {

// The pause after each answered frame, before the next one may be sent.
constexpr int FRAME_PAUSE_MS = 10;

} // namespace

ForwardStep DtrStep(std::uint8_t dtrFrame, std::uint8_t value, int requestKind)
{
    return {FWD_DTR, dtrFrame, value, requestKind};
}

ForwardStep OpcodeStep(std::uint8_t mode, unsigned shortAddress, std::uint8_t opcode, int requestKind)
{
    // A negative requestKind means the opcode itself is the kind: OpcodeStep(mode, 5, 0x90)
    // carries kind 0x90.
    return {mode, ForwardAddressByte(shortAddress), opcode, requestKind < 0 ? int(opcode) : requestKind};
}

ForwardingTiming DefaultForwardTiming()
{
    // The real wait blocks on the run token for up to ms, and the pause sleeps the calling worker
    // thread.
    return {
        [](const platform::RunToken& token, int ms) { return token.Wait(ms); },
        [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); },
    };
}

ForwardingTiming& ForwardTiming()
{
    // A single process-wide instance; Send copies it for each frame, so a replacement takes effect
    // from the next frame sent.
    static ForwardingTiming timing = DefaultForwardTiming();
    return timing;
}

std::uint8_t InputDeviceType(std::uint8_t bus, std::uint8_t master, std::uint8_t address)
{
    // An index outside the model's arrays gives device type 0 rather than reading past them.
    if (bus >= BUS_COUNT || master >= MASTER_COUNT || address >= SLAVE_COUNT)
        return 0;
    return g_deviceModel.buses[bus].masters[master].slaves[address].deviceType;
}

// ---- one operation

ForwardingRun::ForwardingRun(platform::WindowWorker::Run& run, std::uint8_t bus, std::uint8_t master,
                             std::uint8_t address, int purposeId, std::string logText)
    : run_(run), bus_(bus), master_(master), address_(address), purposeId_(purposeId), logText_(std::move(logText))
{
}

bool ForwardingRun::Send(const ForwardStep& step)
{
    // Tested before every frame, so a stopped operation sends nothing more.
    if (!run_.ShouldRun())
        return false;
    const platform::RunToken& token = run_.Token();
    const Bytes data = DaliForwardRequest(step.mode, InputDeviceType(bus_, master_, address_), step.first, step.second);
    // T is read once, so the request's time-out and the wait agree: with T = 500 the wait is 1000
    // ms.
    const int T = g_comTimeout.load();
    // Only the first frame (sent_ still 0) carries the log line; later frames carry an empty
    // string.
    SendRequest request = MakeRequest(bus_, MakeDeviceAddress(bus_, master_), CMD_FORWARD_DALI_FRAME, data,
                                      purposeId_, T, sent_ == 0 ? logText_ : std::string(), step.requestKind);
    // Reset before sending, so a Set left from an earlier reply cannot release this wait;
    // resetting after the send could also erase a fast reply's release.
    token.Reset();
    Link().Send(request);
    ++sent_;
    const ForwardingTiming timing = ForwardTiming();
    // A wait that runs out makes Send answer false, and the body is expected to return.
    if (!timing.waitReply(token, 2 * T))
        return false;
    timing.pause(FRAME_PAUSE_MS);
    return true;
}

// ---- the page's worker

ForwardingWorker::ForwardingWorker(QObject* page, platform::AutoResetEvent* event, int purposeId, std::string name)
    : worker_(page, {std::move(name), event, true, settings::TwoReplyTimeouts}), purposeId_(purposeId)
{
}

bool ForwardingWorker::Stop()
{
    return worker_.Stop(platform::WAIT_WITHOUT_LIMIT_MS);
}

void ForwardingWorker::Start(const InputPageTarget& target, const QString& logText, Body body)
{
    // One operation at a time: the running one is stopped, with no wait limit, before the new
    // thread starts.
    Stop();
    // Everything the thread needs is captured by value, including the log text converted to
    // std::string, so the run never touches the target or the QString after Start returns.
    worker_.Start([bus = target.bus, master = target.master, address = target.address, purpose = purposeId_,
                   log = logText.toStdString(), body = std::move(body)](platform::WindowWorker::Run& run) {
        ForwardingRun forwarding(run, bus, master, address, purpose, log);
        body(forwarding);
    });
}

void ForwardingWorker::StopClosing()
{
    // A closing page waits only two reply time-outs for the operation to stop.
    worker_.StopClosing(settings::TwoReplyTimeouts());
}

// ---- replies

ForwardReply ReadForwardReply(const ReplyRecord* reply, std::uint8_t bus, std::uint8_t master)
{
    // Starts as NotOurs, which is also the answer for a null reply.
    ForwardReply r;
    if (!reply)
        return r;
    if (!FromController(*reply, bus, master)) {
        reply->HandBack();  // another controller's frame: the request waits on
        return r;
    }
    r.requestKind = reply->requestKind;
    // From here on the reply is the page's own, so anything that cannot be read stays Refused.
    r.kind = ForwardReplyKind::Refused;
    // At least two bytes are needed, because the status is data[1].
    if (reply->command != CMD_FORWARD_DALI_FRAME || !reply->Accepted() || reply->length < 2)
        return r;
    // The status byte decides the kind; only an answered reply may carry a third byte, which is
    // the device's answer.
    switch (reply->data[1]) {
    case FWD_STATUS_ANSWERED:
        if (reply->length < 3) {
            r.kind = ForwardReplyKind::AnsweredWithoutByte;
        } else {
            r.kind = ForwardReplyKind::Answered;
            r.answer = reply->data[2];
        }
        break;
    case FWD_STATUS_DONE: r.kind = ForwardReplyKind::Done; break;
    case FWD_STATUS_NO_ANSWER: r.kind = ForwardReplyKind::NoAnswer; break;
    default: r.kind = ForwardReplyKind::Waiting; break;
    }
    return r;
}

void AppendForwardOk()
{
    // newLine 0 appends the text to the log's last line, after the request's own text.
    DaliShell().LogOutput(0, LOG_BLACK, LOG_WHITE, QCoreApplication::translate("ForwardingPage", "OK."));
}

void AppendForwardFailure()
{
    DaliShell().LogOutput(0, LOG_BLACK, LOG_YELLOW, QCoreApplication::translate("ForwardingPage", "Failure."));
}

} // namespace dali
