/*
 * Runs one firmware upload as a fixed exchange through the given ports. The file is checked and
 * parsed, then the start, data, check and reset frames go out in that order, and each waits for an
 * acknowledgement before the next one. The report r collects status, percent and final state:
 * refresh sends running reports with a bar position, and done sends the last one with the bar left
 * where it is. A missed acknowledgement repeats the same frame up to MAX_SENDS sends, and then a
 * time-out report ends the run. shouldRun is checked before every send and after every wait, so a
 * stopped upload returns with no further report or frame.
 */
#include "companion/UploadEngine.h"

#include "companion/SetupProtocol.h"
#include "link/core/Firmware.h"

#include <QCoreApplication>
#include <QFile>

namespace brivane {
namespace {

// How many sends of one frame, or of one data block, happen before the device counts as silent;
// the count starts again with each acknowledged block.
constexpr int MAX_SENDS = 4;

} // namespace

// A single timing shared by every caller: a function-local static, built on the first call and
// changed in place through the returned reference.
UploadTiming& Timing()
{
    static UploadTiming timing;
    return timing;
}

void RunUpload(const UploadJob& job, const UploadPorts& ports, const UploadTiming& timing)
{
    // Starts as failed, so every early return through done reports a failure unless a later step
    // changes the state.
    UploadReport r;
    r.state = UPLOAD_FAILED;
    // The last report is skipped once the run is stopped, and it carries progress -1 and no timer
    // start, so the bar keeps its last position.
    auto done = [&] {
        if (!ports.shouldRun())
            return;
        UploadReport last = r;
        last.progress = -1;
        last.startSelfCheckTimer = false;
        ports.report(last);
    };
    auto refresh = [&](int progress, bool startTimer = false) {
        UploadReport now = r;
        now.state = UPLOAD_RUNNING;
        now.progress = progress;
        now.startSelfCheckTimer = startTimer;
        ports.report(now);
    };
    // Ends the run as a time-out; image-present is switched off before the report, so data
    // acknowledgements stop counting.
    auto timedOut = [&] {
        r.status = QCoreApplication::translate("CUploadDlg", "Device is not responding, timeout!");
        r.state = UPLOAD_FAILED;
        ports.setImagePresent(false);
        done();
    };

    // The file: name, then the whole file read once.
    if (!job.path.endsWith(QStringLiteral(".upda"), Qt::CaseSensitive)) {
        // Only a name ending in .upda, in exactly that case, is opened; every file fault gives a
        // message box and then a failed last report.
        ports.message(QCoreApplication::translate("CUploadDlg", "File error!"));
        done();
        return;
    }
    QFile file(job.path);
    if (!file.open(QIODevice::ReadOnly)) {
        ports.message(QCoreApplication::translate("CUploadDlg", "File error!"));
        done();
        return;
    }
    // One byte more than the largest file the frames can count, so that a longer one shows.
    const QByteArray bytes = file.read(static_cast<qint64>(UPGRADE_FILE_HEADER_SIZE + UPGRADE_IMAGE_MAX + 1));
    // A short read does not show in the array's size, so the file's error state decides whether
    // the read failed.
    const bool readFailed = file.error() != QFileDevice::NoError;
    file.close();
    if (readFailed) {
        ports.message(QCoreApplication::translate("CUploadDlg", "File error!"));
        done();
        return;
    }
    UpgradeImage image;
    // ReadUpgradeFile checks the bytes against the device type and fills image; each failure maps
    // to one message, and a CRC mismatch shows the same text as an unreadable file.
    switch (ReadUpgradeFile(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                            static_cast<std::size_t>(bytes.size()), job.deviceType, image)) {
    case UpgradeFileStatus::Ok: break;
    case UpgradeFileStatus::WrongDeviceType:
        ports.message(QCoreApplication::translate("CUploadDlg", "Error ! File is not the device."));
        done();
        return;
    case UpgradeFileStatus::TooShort:
    case UpgradeFileStatus::EmptyImage:
    case UpgradeFileStatus::LengthNotMultipleOf32:
    case UpgradeFileStatus::TooLong:
        ports.message(QCoreApplication::translate("CUploadDlg", "File read error!"));
        done();
        return;
    case UpgradeFileStatus::CrcMismatch:
        ports.message(QCoreApplication::translate("CUploadDlg", "File error!"));
        done();
        return;
    }
    const std::uint32_t length = static_cast<std::uint32_t>(image.image.size());
    const long long percentBase = static_cast<long long>(length); // file length - 4, never 0 here
    // From here until the check frame is acknowledged, or until a time-out, the held image makes
    // data acknowledgements count.
    ports.setImagePresent(true);

    // Sends frame until a send is acknowledged, at most MAX_SENDS times, with status shown
    // before each send; pauseAfterMiss sleeps the pause between two sends. False when the
    // upgrade stopped or the device never answered (then already reported).
    auto sendUntilAcked = [&](const auto& frame, const char* status, bool pauseAfterMiss) {
        for (int tries = 0;;) {
            if (!ports.shouldRun())
                return false;
            r.status = QCoreApplication::translate("CUploadDlg", status);
            refresh(-1);
            ports.send(frame);
            // The wait also returns early on a stop; the second shouldRun check keeps that from
            // being taken as a miss and reported as a time-out.
            const bool acked = ports.waitAck(timing.ackWaitMs);
            if (!ports.shouldRun())
                return false;
            if (acked)
                return true;
            if (++tries >= MAX_SENDS) {
                timedOut();
                return false;
            }
            if (pauseAfterMiss)
                ports.sleep(timing.pauseMs);
        }
    };

    // Start.
    if (!sendUntilAcked(BuildStartFrame(job.deviceType, length), QT_TRANSLATE_NOOP("CUploadDlg", "Ready to upgrade..."), false))
        return;
    // The start frame retries without a pause, so this pause is what separates it from the first
    // data block.
    ports.sleep(timing.pauseMs);

    // Data.
    int tries = 0;
    std::uint32_t offset = 0;
    long long acknowledged = 0;
    // A missed block keeps offset, so the next pass sends the same bytes again; an acknowledged
    // block moves offset on by UPGRADE_BLOCK_SIZE and clears tries.
    while (offset < length) {
        if (!ports.shouldRun())
            return;
        r.status = QCoreApplication::translate("CUploadDlg", " Upgrading, please wait...");
        // The percent counts acknowledged blocks against the image length rather than using the
        // offset.
        const int percent = static_cast<std::uint8_t>((acknowledged * 3200) / percentBase);
        r.percentText = QStringLiteral("%1%").arg(percent);
        refresh(percent);
        ports.send(BuildDataFrame(job.deviceType, offset, image.image.data() + offset));
        const bool acked = ports.waitAck(timing.ackWaitMs);
        if (!ports.shouldRun())
            return;
        if (acked) {
            offset += UPGRADE_BLOCK_SIZE;
            ++acknowledged;
            tries = 0;
        } else if (++tries >= MAX_SENDS) {
            timedOut();
            return;
        }
        // The pause follows every send, whether it was acknowledged or not.
        ports.sleep(timing.pauseMs);
    }
    // After the loop offset is at least length; when the image ends on a block boundary, offset
    // equals length and this shows 100%.
    const int percent = static_cast<int>(static_cast<long long>(offset) * 100 / percentBase);
    r.percentText = QStringLiteral("%1%").arg(percent);
    refresh(percent);
    ports.sleep(timing.pauseMs);

    // Check.
    if (!sendUntilAcked(BuildCheckFrame(length, image.crcHigh, image.crcLow), QT_TRANSLATE_NOOP("CUploadDlg", "Checking..."), true))
        return;
    // Once the check is acknowledged the image is no longer needed: data acknowledgements stop
    // counting and its memory is released.
    ports.setImagePresent(false);
    image.image.clear();
    image.image.shrink_to_fit();
    ports.sleep(timing.pauseMs);

    // Reset, then the device's self check.
    if (!sendUntilAcked(BuildResetFrame(), QT_TRANSLATE_NOOP("CUploadDlg", "Reset..."), false))
        return;
    r.status = QCoreApplication::translate("CUploadDlg", "Device is self check, please wait...");
    // true asks the dialog to start its self-check timer, which moves the bar while this thread
    // sleeps through the self check.
    refresh(-1, true);
    ports.sleep(timing.selfCheckMs);
    // A stop during the self check ends the run without the complete report.
    if (!ports.shouldRun())
        return;
    r.status = QCoreApplication::translate("CUploadDlg", "Upgrade is complete!");
    r.state = UPLOAD_COMPLETE;
    done();
}

} // namespace brivane
