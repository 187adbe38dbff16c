#pragma once
// The firmware upload into one gateway as the upload worker runs it: file checks, then
// the start, data, check and reset frames, each sent at most four times and waiting for
// the gateway's acknowledgement. Plain code: the dialog gives it its ports (send, wait,
// report, message), so a test can run it without a window.
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace brivane {

// The fixed delays of the upload; tests compress them.
struct UploadTiming {
    int ackWaitMs = 5000;       // wait for each acknowledgement
    int pauseMs = 10;           // pauses between steps and tries
    int selfCheckMs = 10000;    // the gateway's self check after the reset
    int selfCheckTickMs = 500;  // the dialog's progress timer during the self check
};
UploadTiming& Timing();

enum UploadState { UPLOAD_FAILED = 0, UPLOAD_COMPLETE = 1, UPLOAD_RUNNING = 2 };

// What the worker hands to the dialog with each "upload done" command.
struct UploadReport {
    int state = UPLOAD_FAILED;
    QString status;
    QString percentText;
    int progress = -1;                 // new position of the bar, -1 = unchanged
    bool startSelfCheckTimer = false;  // start the dialog's self-check timer
};

struct UploadPorts {
    std::function<bool()> shouldRun;                         // false once the dialog is closed
    std::function<bool(const std::vector<std::uint8_t>&)> send;  // resets the event, then sends
    std::function<bool(int ms)> waitAck;                     // true when acknowledged in time
    std::function<void(bool)> setImagePresent;               // the image is held (data acks count)
    std::function<void(const UploadReport&)> report;         // synchronous, on the UI thread
    std::function<void(const QString&)> message;             // information box
    std::function<void(int ms)> sleep;                       // returns early once stopped
};

struct UploadJob {
    QString path;
    std::uint8_t deviceType = 0;
};

// Runs one upload to its end. The last report has state 0 (failed) or 1 (complete);
// a stopped upload ends without a report and without sending anything more.
void RunUpload(const UploadJob& job, const UploadPorts& ports, const UploadTiming& timing);

} // namespace brivane
