/*
 * Runs one firmware upgrade on a worker thread: it checks and reads the .upda file, detects each
 * target, sends the scrambled image in 32-byte frames, then a check with length and CRC, a reboot,
 * and a wait for version reports. UpgradeReplies is shared between the link's reply callbacks, the
 * dialog and the worker: it accepts replies only from the expected address, counts responses and
 * sets the event that the worker resets before each send and then waits on. A single target gets
 * send-and-wait with retries, while several targets get a broadcast and a pause with no answer
 * expected. States go to UpgradeView, and Run returns the final state.
 */
#include "link/upgrade/UpgradeWorker.h"

#include "link/DeviceLink.h"
#include "link/Purposes.h"
#include "link/core/Address.h"
#include "link/core/Commands.h"
#include "link/core/Firmware.h"
#include "platform/AutoResetEvent.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

// ---------------------------------------------------------------- replies and reports

void UpgradeReplies::SetActive(bool active) { active_.store(active); }

// Clearing reported_ keeps controllers counted in an earlier run from counting toward this one.
void UpgradeReplies::SetTargets(std::uint8_t bus, const std::vector<UpgradeTarget>& targets)
{
    std::lock_guard lock(mutex_);
    bus_ = bus;
    targets_ = targets;
    reported_.clear();
}

int UpgradeReplies::Reported() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(reported_.size());
}

bool UpgradeReplies::OnDeviceReply(const ReplyRecord* reply)
{
    if (reply == nullptr)
        return false;
    // Only the controller the worker is talking to; another's frame goes back to the link.
    if (static_cast<int>(reply->source & 0xFFFF) != expected_.load()) {
        reply->HandBack();
        return false;
    }
    // A reply passes only when its first data byte is REPLY_OK and it has the length set for its
    // command.
    if (reply->length < 1 || reply->data == nullptr || reply->data[0] != REPLY_OK)
        return false;
    switch (reply->command) {
    case CMD_UPGRADE_START:
        if (reply->length != 1)
            return false;
        // Only start replies add to responses_; the other commands just wake the worker.
        responses_.fetch_add(1);
        break;
    case CMD_UPGRADE_DATA:
        if (reply->length != 4)
            return false;
        break;
    case CMD_UPGRADE_CHECK:
    case CMD_UPGRADE_REBOOT:
        if (reply->length != 1)
            return false;
        break;
    default:
        return false;
    }
    // Wakes the worker's WaitEvent for the send in progress.
    event_.Set();
    return true;
}

std::vector<UpgradeReplies::VersionCell> UpgradeReplies::OnVersionReport(const ReplyRecord* reply)
{
    std::vector<VersionCell> cells;
    // Reports are ignored while the dialog is rebuilding its list or has not started a run.
    if (!active_.load() || reply == nullptr || reply->length != 3 || reply->data == nullptr)
        return cells;
    if (reply->SourceDevice() >= MASTER_COUNT || reply->data[2] != 0xC0)
        return cells;
    // The id has the same form as the list's ids, such as "B2M13"; a data byte of 7 gives the
    // version "07".
    const QString id = QStringLiteral("B%1M%2").arg(reply->SourceBus()).arg(reply->SourceDevice());
    const QString version = QStringLiteral("%1").arg(reply->data[1], 2, 10, QLatin1Char('0'));
    bool all = false;
    {
        std::lock_guard lock(mutex_);
        for (const UpgradeTarget& target : targets_) {
            if (target.id != id)
                continue;
            cells.push_back({target.row, version});
            // A controller counts once, however often it reports.
            if (reported_.insert(id).second)
                responses_.fetch_add(1);
        }
        // True once the number of reporting targets reaches the number of targets; with no targets
        // it is never true.
        all = !targets_.empty() && static_cast<int>(reported_.size()) >= static_cast<int>(targets_.size());
    }
    if (all)
        event_.Set();
    return cells;
}

// ---------------------------------------------------------------- the worker

UpgradeWorker::UpgradeWorker(UpgradeJob job, UpgradeReplies& replies, UpgradeView& view,
                             std::function<bool()> shouldRun)
    : job_(std::move(job)), replies_(replies), view_(view), shouldRun_(std::move(shouldRun))
{
    // Without a stop check, the run always continues to the end.
    if (!shouldRun_)
        shouldRun_ = [] { return true; };
}

QString UpgradeWorker::ResponseText(int responses)
{
    return tr("response %1,if successful , please view the log and device version number .").arg(responses);
}

void UpgradeWorker::Sleep(int ms) const
{
    std::this_thread::sleep_for(std::chrono::milliseconds(Scaled(ms)));
}

bool UpgradeWorker::WaitEvent(int ms) const { return replies_.Event().Wait(Scaled(ms)); }

void UpgradeWorker::Report(int state)
{
    view_.State(state, status_, percentText_, percent_);
}

void UpgradeWorker::SetStatus(const QString& text)
{
    status_ = text;
    Report(UPGRADE_STATE_PROGRESS);
}

// The reason is appended to the current status, for example the id of the silent controller.
int UpgradeWorker::EndUnanswered(const QString& why)
{
    status_ += why;
    Report(UPGRADE_STATE_ENDED);
    return UPGRADE_STATE_ENDED;
}

void UpgradeWorker::SetPercent(int percent)
{
    percent_ = percent;
    percentText_ = QStringLiteral("%1%").arg(percent_);
}

void UpgradeWorker::Send(std::uint16_t destination, std::uint8_t command,
                         const std::vector<std::uint8_t>& data, int timeoutMs)
{
    // Requests go to the job's bus and are tagged with the purpose that the dialog's registration
    // routes back.
    Link().Send(MakeRequest(job_.bus, destination, command, data, PURPOSE_FIRMWARE_UPGRADE, timeoutMs));
}

int UpgradeWorker::FileError(const QString& text)
{
    view_.Message(text);
    Report(UPGRADE_STATE_FILE_ERROR);
    return UPGRADE_STATE_FILE_ERROR;
}

UpgradeWorker::PhaseResult UpgradeWorker::SingleOrAll(std::uint8_t command, const std::vector<std::uint8_t>& data,
                                                      bool resetResponses)
{
    const std::uint8_t bus = job_.bus;
    const int timeout = job_.comTimeoutMs;
    // One target: up to UPGRADE_TRIES sends, each awaited for twice the timeout with a pause after
    // a silent try; a stop during the wait gives Stopped even when an answer came.
    if (job_.targets.size() == 1) {
        const std::uint16_t address = MakeDeviceAddress(bus, job_.targets.front().master);
        replies_.ExpectFrom(address);
        for (int attempt = 0; attempt < UPGRADE_TRIES; ++attempt) {
            if (!Running())
                return PhaseResult::Stopped;
            if (resetResponses)
                replies_.ResetResponses();
            replies_.Event().Reset();
            Send(address, command, data, timeout);
            const bool answered = WaitEvent(2 * timeout);
            if (!Running())
                return PhaseResult::Stopped;
            if (answered)
                return PhaseResult::Ok;
            Sleep(UPGRADE_STEP_PAUSE_MS);
        }
        return PhaseResult::Silent;
    }
    // Several targets: replies are refused, one broadcast goes out with no timeout, and after the
    // pause the result is Ok without any answer.
    replies_.ExpectFrom(-1);
    if (resetResponses)
        replies_.ResetResponses();
    Send(MakeDeviceAddress(bus, DEVICE_ALL_MASTERS), command, data, 0);
    Sleep(UPGRADE_BROADCAST_PAUSE_MS);
    return PhaseResult::Ok;
}

int UpgradeWorker::Run()
{
    status_.clear();
    percentText_.clear();
    percent_ = 0;
    const int timeout = job_.comTimeoutMs;

    // The extension, exact.
    const std::string ext = ".upda";
    // The check is exact and case-sensitive, so "fw.UPDA" is refused.
    if (job_.path.size() < ext.size() || job_.path.compare(job_.path.size() - ext.size(), ext.size(), ext) != 0)
        return FileError(tr("file eeror!"));

    // The file, read once.
    std::vector<std::uint8_t> file;
    {
        std::ifstream in(job_.path, std::ios::binary);
        if (!in)
            return FileError(tr("Read file eeror!"));
        file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad())
            return FileError(tr("Read file eeror!"));
    }
    UpgradeImage image;
    switch (ReadUpgradeFile(file.data(), file.size(), job_.deviceType, image)) {
    case UpgradeFileStatus::Ok:
        break;
    case UpgradeFileStatus::WrongDeviceType:
        return FileError(tr("Error ! Upgrade file is not the device."));
    case UpgradeFileStatus::CrcMismatch:
        return FileError(tr("File eeror!"));
    default:  // too short, empty, too long, not a multiple of 32
        return FileError(tr("Read file eeror!"));
    }
    image_ = std::move(image.image);
    crcHigh_ = image.crcHigh;
    crcLow_ = image.crcLow;
    const std::uint32_t n = static_cast<std::uint32_t>(image_.size());
    // The image length in three bytes, most significant first: 70000 is 0x011170, giving 0x01,
    // 0x11 and 0x70.
    const std::uint8_t nHigh = (n >> 16) & 0xFF, nMid = (n >> 8) & 0xFF, nLow = n & 0xFF;
    const int ticked = static_cast<int>(job_.targets.size());
    if (ticked == 0) {  // the dialog refuses this before starting
        Report(UPGRADE_STATE_ENDED);
        return UPGRADE_STATE_ENDED;
    }

    // Must come before the reboot so that version reports can be matched to rows.
    replies_.SetTargets(job_.bus, job_.targets);

    // Detect, one controller at a time.
    replies_.ResetResponses();
    for (int j = 0; j < ticked; ++j) {
        const UpgradeTarget& target = job_.targets[static_cast<std::size_t>(j)];
        const std::uint16_t address = MakeDeviceAddress(job_.bus, target.master);
        replies_.ExpectFrom(address);
        // Shows how far detection has got: with four targets, the first gives 25 and the last 100.
        percent_ = (j * 100 + 100) / ticked;
        bool answered = false;
        for (int attempt = 0; attempt < UPGRADE_TRIES && !answered; ++attempt) {
            if (!Running())
                return UPGRADE_STATE_ENDED;
            SetStatus(tr("Detecting Device..."));
            replies_.Event().Reset();
            // Start carries the device type and the three length bytes; the wait allows a fifth
            // more than the request's own timeout.
            Send(address, CMD_UPGRADE_START, {job_.deviceType, nHigh, nMid, nLow}, 4 * timeout);
            answered = WaitEvent(5 * timeout);
            if (!Running())
                return UPGRADE_STATE_ENDED;
        }
        // The first silent controller ends the whole run, and controllers already detected keep
        // their colour.
        if (!answered) {
            view_.Cell(target.row, UPGRADE_CELL_SILENT);
            return EndUnanswered(target.id + tr("The device does not respond ,timeout!"));
        }
        view_.Cell(target.row, UPGRADE_CELL_DETECTED);
        view_.LogEvent(target.id + tr(" Online Upgrade."));
    }

    // Data, one frame per 32 bytes.
    replies_.ResetResponses();
    // ReadUpgradeFile rejects a size that is not a multiple of 32, so every frame carries a full
    // block.
    for (std::uint32_t offset = 0; offset < n; offset += 32) {
        if (!Running())
            return UPGRADE_STATE_ENDED;
        std::vector<std::uint8_t> data(3 + 32);
        // The frame's offset in three bytes, most significant first, followed by the 32 scrambled
        // bytes.
        data[0] = (offset >> 16) & 0xFF;
        data[1] = (offset >> 8) & 0xFF;
        data[2] = offset & 0xFF;
        ScrambleUpgradeBlock(job_.deviceType, offset, image_.data() + offset, 32, data.data() + 3);
        status_ = tr("Upgrade, please wait...");
        // Computed in 64 bits so that offset times 100 cannot overflow: offset 35000 of 70000
        // gives 50.
        SetPercent(static_cast<int>(static_cast<std::uint64_t>(offset) * 100 / n));
        Report(UPGRADE_STATE_PROGRESS);
        const PhaseResult sent = SingleOrAll(CMD_UPGRADE_DATA, data, false);
        if (sent == PhaseResult::Stopped)
            return UPGRADE_STATE_ENDED;
        if (sent == PhaseResult::Silent)
            return EndUnanswered(tr("The device does not respond ,timeout!"));
        Sleep(UPGRADE_STEP_PAUSE_MS);
    }
    if (!Running())
        return UPGRADE_STATE_ENDED;

    // Final percent.
    SetPercent(100);
    Report(UPGRADE_STATE_PROGRESS);
    Sleep(UPGRADE_STEP_PAUSE_MS);

    // Check.
    SetStatus(tr("Checking..."));
    // The check repeats the length and carries the two CRC bytes read from the file.
    switch (SingleOrAll(CMD_UPGRADE_CHECK, {nHigh, nMid, nLow, crcHigh_, crcLow_}, false)) {
    case PhaseResult::Stopped:
        return UPGRADE_STATE_ENDED;
    case PhaseResult::Silent:
        return EndUnanswered(tr("The device does not respond , overtime!"));
    case PhaseResult::Ok:
        break;
    }

    // The image is no longer needed.
    image_.clear();
    image_.shrink_to_fit();
    Sleep(UPGRADE_STEP_PAUSE_MS);
    percentText_.clear();

    // Reboot.
    if (!Running())
        return UPGRADE_STATE_ENDED;
    SetStatus(tr("Reboot..."));
    // The reboot resets responses before each try.
    switch (SingleOrAll(CMD_UPGRADE_REBOOT, {}, true)) {
    case PhaseResult::Stopped:
        return UPGRADE_STATE_ENDED;
    case PhaseResult::Silent:
        return EndUnanswered(tr("The device does not respond , timeout !"));
    case PhaseResult::Ok:
        break;
    }
    // From here replies are refused; only version reports through OnVersionReport count.
    replies_.ExpectFrom(-1);

    // The new firmware's reports. Reports that came before the wait began still count.
    Sleep(UPGRADE_REBOOT_PAUSE_MS);
    if (!Running())
        return UPGRADE_STATE_ENDED;
    percent_ = 0;
    SetStatus(tr("The device is self-test, please wait..."));
    // The event is reset before Reported is read, so reports that came in during the pause count
    // and a report arriving now still ends the wait.
    replies_.Event().Reset();
    bool all = replies_.Reported() >= ticked;
    if (!all)
        all = WaitEvent(UPGRADE_FINAL_WAIT_MS) || replies_.Reported() >= ticked;
    if (!Running())
        return UPGRADE_STATE_ENDED;
    const int responses = replies_.Reported();
    if (all) {
        status_ = tr("The upgrade is complete ,") + ResponseText(responses);
        Report(UPGRADE_STATE_COMPLETE);
        return UPGRADE_STATE_COMPLETE;
    }
    status_ = tr("Wait timeout\uFF0C") + ResponseText(responses);
    Report(UPGRADE_STATE_ENDED);
    return UPGRADE_STATE_ENDED;
}
