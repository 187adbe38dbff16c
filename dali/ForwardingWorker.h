#pragma once
// The worker of the pages that talk to DALI input devices (keys, presence detectors, light and
// motion sensors) by forwarded DALI frames (command 4): one frame per request, each waited for.
//
// One operation (a read, a save, ...) is one run of the page's ForwardingWorker. Its body sends
// the frames with ForwardingRun::Send, which per frame resets the run's event, sends the one
// command 4, waits up to 2 T for the reply handler to release it and pauses 10 ms; a wait that
// runs out ends the operation (Send answers false, the body returns). The run flag is tested
// before every frame. Only the first frame of an operation carries the log line. The body reads
// the page's controls through ForwardingRun::Read (on the user-interface thread, only while the
// page exists and the run is current); the reply handler, on the user-interface thread, is the
// only writer of the controls during an operation and releases the wait with Release().
//
// ReadForwardReply sorts a reply for the handler: taken only from the page's own controller,
// refused when not accepted or too short to read.
#include "dali/DaliConventions.h"
#include "platform/AutoResetEvent.h"
#include "platform/WindowWorker.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>

class CPropertyPage;
class QObject;

namespace dali {

// What a forwarding page works on, as the properties pane hands it over when the page is made.
struct InputPageTarget {
    std::uint8_t bus = 0;
    std::uint8_t master = 0;
    std::uint8_t address = 0;   // the input device's short address
    std::uint8_t resource = 0;  // the resource number (a key's key number)
    QString idText;             // the ID text (column 0) of the pane's anchor row
    // The scene levels page of the same sheet, or null (for its tab caption). Empty: null.
    std::function<CPropertyPage*()> scenePage;

    std::uint32_t Destination() const { return (static_cast<std::uint32_t>(bus) << 8) | master; }
    CPropertyPage* ScenePage() const { return scenePage ? scenePage() : nullptr; }
};

// One forwarded frame: the mode byte, the two frame bytes and the request kind it is sent with.
struct ForwardStep {
    std::uint8_t mode = FWD_DTR;
    std::uint8_t first = 0;
    std::uint8_t second = 0;
    int requestKind = FWD_KIND_DTR;
};
// DTRn := value (mode 0x80; dtrFrame 0xA3, 0xC3 or 0xC5); kind 0xA3 unless given.
ForwardStep DtrStep(std::uint8_t dtrFrame, std::uint8_t value, int requestKind = FWD_KIND_DTR);
// The opcode to the device at its short address (2a + 1) with the mode given; kind = the opcode
// unless given.
ForwardStep OpcodeStep(std::uint8_t mode, unsigned shortAddress, std::uint8_t opcode, int requestKind = -1);

// How the workers wait and pause: tests replace it to decide a wait's outcome without the clock
// and to compress the 10 ms pauses.
struct ForwardingTiming {
    std::function<bool(const platform::RunToken& token, int ms)> waitReply;
    std::function<void(int ms)> pause;
};
ForwardingTiming& ForwardTiming();
// The default timing (the real wait and sleep), e.g. to put back after a test.
ForwardingTiming DefaultForwardTiming();

// The device-type byte of a frame: SlaveState.deviceType of (bus, master, address) in the
// device model; 0 for an address outside the model.
std::uint8_t InputDeviceType(std::uint8_t bus, std::uint8_t master, std::uint8_t address);

// What one operation hands its body; valid for the whole body (owned by the worker's thread).
class ForwardingRun {
public:
    // False once the operation was asked to stop (a new operation, the page closing).
    bool ShouldRun() const { return run_.ShouldRun(); }
    // Runs fn on the user-interface thread while the page exists and the run is current; false
    // when it did not run (the body should end).
    bool Read(const std::function<void()>& fn) const { return run_.Deliver(fn); }
    // Sends one frame (see the file's head); false when the run was stopped before it or the
    // reply did not come within 2 T: the operation ends.
    bool Send(const ForwardStep& step);
    // Frames sent so far by this run.
    int SentCount() const { return sent_; }
    const platform::RunToken& Token() const { return run_.Token(); }

private:
    friend class ForwardingWorker;
    ForwardingRun(platform::WindowWorker::Run& run, std::uint8_t bus, std::uint8_t master, std::uint8_t address,
                  int purposeId, std::string logText);

    platform::WindowWorker::Run& run_;
    std::uint8_t bus_, master_, address_;
    int purposeId_;
    std::string logText_;
    int sent_ = 0;
};

class ForwardingWorker {
public:
    using Body = std::function<void(ForwardingRun& run)>;

    // page: the page the runs deliver to; event: the page kind's reply event; purposeId: the
    // purpose of its requests. The page's destruction stops a running operation (2 T).
    ForwardingWorker(QObject* page, platform::AutoResetEvent* event, int purposeId, std::string name);

    // A new operation on the target's device: a running one is stopped first (up to 30 s, its
    // wait released at once), then body runs on a new thread. The operation's first frame carries
    // logText (already the whole line: the row's ID text and the page's text, as the page wants).
    void Start(const InputPageTarget& target, const QString& logText, Body body);
    // A new operation's stop of the running one (up to 30 s). True when none runs any more.
    bool Stop();
    // The page is told it closes: the running operation is stopped with 2 T.
    void StopClosing();
    bool IsActive() const { return worker_.IsActive(); }
    // The reply handler's release of the waiting frame (nothing once the run is over).
    void Release() const { worker_.Token().Set(); }

private:
    platform::WindowWorker worker_;
    int purposeId_;
};

// ---- replies
enum class ForwardReplyKind {
    NotOurs,              // from another device than the page's controller: ignored entirely
    Refused,              // not command 4, not accepted, or without the status byte
    Answered,             // 0xA5 with the device's answer
    AnsweredWithoutByte,  // 0xA5 but no answer byte
    Done,                 // 0xFF: the frame was sent, no answer belongs to it
    NoAnswer,             // 0x55: the device did not answer in time
    Waiting,              // any other status: the controller still waits
};
struct ForwardReply {
    ForwardReplyKind kind = ForwardReplyKind::NotOurs;
    std::uint8_t answer = 0;  // Answered only
    int requestKind = 0;      // the kind of the request it answers
};
ForwardReply ReadForwardReply(const ReplyRecord* reply, std::uint8_t bus, std::uint8_t master);

// The forwarding pages' results on the Output log's last line: "OK." black on white,
// "Failure." black on yellow (Chinese twins through the translator).
void AppendForwardOk();
void AppendForwardFailure();

} // namespace dali
