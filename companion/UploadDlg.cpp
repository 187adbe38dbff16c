/*
 * Runs a firmware upload to the gateway of one device-list row. OnOK starts a worker that runs
 * RunUpload through a set of callbacks: frames go out on the main window's shared link, and the
 * worker waits on its token, which OnUploadAck sets when it is handed a matching acknowledgement.
 * Reports come back through the worker to OnUploadDone on the user-interface thread, which updates
 * the texts and progress and may start a timer that advances the bar. A Session shared with the
 * worker holds the image-present flag the acknowledgement check reads, and resetting session_
 * marks the dialog as no longer uploading.
 */
#include "companion/UploadDlg.h"

#include "companion/BrivaneApp.h"
#include "link/core/TextHelpers.h"
#include "companion/SetupProtocol.h"
#include "platform/Dispatcher.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimerEvent>

#include <chrono>
#include <thread>

using namespace brivane;

namespace brivane {
// The event handed to the upload worker at construction; g_uploadState keeps the state of the last
// report and starts as failed.
platform::AutoResetEvent g_uploadAckEvent;
std::atomic<int> g_uploadState{UPLOAD_FAILED};
}

namespace {
// Progress bar scale; the bar is set to the full 120 at the end of every upload.
constexpr int PROGRESS_MAX = 120;
// How long closing the dialog waits for the upload worker to end.
constexpr int UPLOAD_STOP_WAIT_MS = 1000;
}

// Cancel goes through reject and therefore through done, which stops any upload.
CUploadDlg::CUploadDlg(CScanDlg* mainWindow, const CScanDlg::RowTexts& row, QWidget* parent)
    : platform::Dialog(parent), main_(mainWindow), row_(row),
      worker_(this, {"brivane-upload", &g_uploadAckEvent, true, [] { return UPLOAD_STOP_WAIT_MS; }})
{
    setObjectName(QStringLiteral("CUploadDlg"));

    pathEdit_ = new QLineEdit(this);
    pathEdit_->setObjectName(QStringLiteral("path"));
    pathEdit_->setReadOnly(true);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QStringLiteral("browseButton"));
    browse->setAutoDefault(false);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setRange(0, PROGRESS_MAX);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    statusEdit_ = new QLineEdit(this);
    statusEdit_->setObjectName(QStringLiteral("status"));
    statusEdit_->setReadOnly(true);
    percentEdit_ = new QLineEdit(this);
    percentEdit_->setObjectName(QStringLiteral("percent"));
    percentEdit_->setReadOnly(true);
    percentEdit_->setAlignment(Qt::AlignRight);
    percentEdit_->setVisible(false);
    okButton_ = new QPushButton(tr("Update"), this);
    okButton_->setObjectName(QStringLiteral("okButton"));
    okButton_->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("File:"), this), 0, 0);
    grid->addWidget(pathEdit_, 0, 1);
    grid->addWidget(browse, 0, 2);
    grid->addWidget(progress_, 1, 0, 1, 3);
    grid->addWidget(statusEdit_, 2, 0, 1, 2);
    grid->addWidget(percentEdit_, 2, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton_);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 3, 0, 1, 3);
    resize(420, 160);

    connect(browse, &QPushButton::clicked, this, &CUploadDlg::OnBrowse);
    connect(okButton_, &QPushButton::clicked, this, &CUploadDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool CUploadDlg::OnInitDialog()
{
    setWindowTitle(tr("Update"));
    // The gateway of the row.
    deviceIp_ = row_[2].toStdString();
    std::uint8_t type = 0;
    // Column 8 holds the device type as hex text, read into one byte; column 2 is the gateway
    // address used both for sending and for filtering acknowledgements.
    HexTextToBytes(row_[8].toStdString(), &type, 1);
    deviceType_ = type;
    return true;
}

CUploadDlg::~CUploadDlg()
{
    // Dropping the session first makes Uploading false and makes OnUploadAck ignore
    // acknowledgements before the worker is stopped.
    session_.reset();
    worker_.StopClosing(UPLOAD_STOP_WAIT_MS);
}

void CUploadDlg::done(int result)
{
    // Closing ends the worker at once: it sends no further frame and frees its image.
    StopUpload();
    StopSelfCheckTimer();
    platform::Dialog::done(result);
}

void CUploadDlg::StopUpload()
{
    // Without a session there is nothing to stop, so a second call returns at once.
    if (!session_)
        return;
    // The worker holds its own reference to the session, so the flag it writes stays valid after
    // this reset.
    session_.reset();
    worker_.Stop(UPLOAD_STOP_WAIT_MS);  // the stop wakes a wait for an acknowledgement
}

void CUploadDlg::StopSelfCheckTimer()
{
    if (selfCheckTimer_) {
        killTimer(selfCheckTimer_);
        selfCheckTimer_ = 0;
    }
}

bool CUploadDlg::Uploading() const
{
    return session_ && worker_.IsActive();
}

int CUploadDlg::Progress() const
{
    return progress_->value();
}

void CUploadDlg::UpdateData(bool save)
{
    if (save)
        return; // the path, status and percent texts are read-only
    pathEdit_->setText(path_);
    statusEdit_->setText(status_);
    percentEdit_->setText(percent_);
}

void CUploadDlg::OnBrowse()
{
    const QString chosen = ChooseFirmwareFile(main_ ? static_cast<QWidget*>(main_) : this);
    if (chosen.isEmpty())
        return;
    // The file is read (and its length taken) when the upload starts.
    path_ = chosen;
    percent_ = QStringLiteral("0%");
    progress_->setValue(0);
    UpdateData(false);
}

void CUploadDlg::OnOK()
{
    // A press while a run is active is ignored; OK stays disabled until OnUploadDone sees a final
    // state.
    if (Uploading())
        return;
    okButton_->setEnabled(false);
    UpdateData(true);
    percent_ = QStringLiteral("0%");
    progress_->setValue(0);
    UpdateData(false);
    Inform(tr("Device update process, do not disconnect the power!"));

    auto session = std::make_shared<Session>();
    session_ = session;

    // Everything the worker needs is copied into its closure; the link is a shared pointer, so the
    // socket stays alive as long as the worker holds it.
    const UploadJob job{path_, deviceType_};
    const UploadTiming timing = Timing();
    const std::string deviceIp = deviceIp_;
    const std::shared_ptr<SetupLink> link = main_->Link();
    const int port = Config().setupPort;
    CUploadDlg* dialog = this;
    worker_.Start(
        [session, job, timing, deviceIp, link, port, dialog](platform::WindowWorker::Run& self) {
            UploadPorts ports;
            ports.shouldRun = [&self] { return self.ShouldRun(); };
            ports.send = [&self, link, deviceIp, port](const std::vector<std::uint8_t>& frame) {
                // Once stopping, no frame goes out and the send reports failure.
                if (!self.ShouldRun())
                    return false;
                // Clearing the token before each send keeps an acknowledgement of an earlier frame
                // from ending the wait for this one.
                self.Token().Reset();
                return link->SendDatagram(TAG_UPLOAD, frame.data(), frame.size(), deviceIp, port);
            };
            ports.waitAck = [&self](int ms) { return self.Token().Wait(ms); };
            ports.setImagePresent = [session](bool present) { session->imagePresent = present; };
            ports.report = [&self, dialog](const UploadReport& r) {
                self.Deliver([&] { dialog->OnUploadDone(r); });
            };
            ports.message = [&self](const QString& text) {
                if (self.ShouldRun())
                    Inform(text);
            };
            // Sleeps in slices of at most 10 ms and checks for a stop between them; 25 ms runs as
            // 10, 10 and 5.
            ports.sleep = [&self](int ms) {
                using Clock = std::chrono::steady_clock;
                const auto end = Clock::now() + std::chrono::milliseconds(ms);
                while (self.ShouldRun()) {
                    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
                    if (left.count() <= 0)
                        break;
                    std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(10)));
                }
            };
            RunUpload(job, ports, timing);
            // Cleared once RunUpload returns, so a later data acknowledgement is refused.
            session->imagePresent = false;
        });
}

void CUploadDlg::OnUploadAck(const QString& senderIp, int senderPort, int length, const std::uint8_t* data)
{
    if (!session_ || length < 0)
        return;
    // Only the gateway being upgraded acknowledges.
    if (senderIp.toStdString() != deviceIp_ || senderPort != Config().setupPort)
        return;
    // Setting the token ends the worker's waitAck; an acknowledgement that fails the check is
    // dropped and the worker keeps waiting.
    if (IsAcceptedUploadAck(data, static_cast<std::size_t>(length), session_->imagePresent.load()))
        worker_.Token().Set();
}

void CUploadDlg::OnUploadDone(const UploadReport& report)
{
    // Every report's state, running or final, is kept in the shared g_uploadState.
    g_uploadState = report.state;
    status_ = report.status;
    percent_ = report.percentText;
    // A negative progress leaves the bar where it is.
    if (report.progress >= 0)
        progress_->setValue(report.progress);
    // Started only once; later reports asking for it change nothing.
    if (report.startSelfCheckTimer && !selfCheckTimer_)
        selfCheckTimer_ = startTimer(Timing().selfCheckTickMs);
    // A running report only refreshes the texts; the rest is for the final report.
    if (report.state == UPLOAD_RUNNING) {
        UpdateData(false);
        return;
    }
    StopSelfCheckTimer();
    // The bar is filled whether the upload completed or failed.
    progress_->setValue(PROGRESS_MAX);
    UpdateData(false);
    if (report.state == UPLOAD_COMPLETE)
        Inform(tr("Upgrade complete!"));
    else
        Inform(tr("Upgrade  fails!"));
    // Re-enabled here so another upload can be started.
    okButton_->setEnabled(true);
    UpdateData(false);
}

void CUploadDlg::timerEvent(QTimerEvent* event)
{
    // The nonzero check keeps a timer id from matching after the self-check timer was killed and
    // reset to 0; each tick adds one step, stopping at 120.
    if (event->timerId() == selfCheckTimer_ && selfCheckTimer_) {
        if (progress_->value() < PROGRESS_MAX)
            progress_->setValue(progress_->value() + 1);
        return;
    }
    // Timers other than the self-check timer go to the base class.
    QDialog::timerEvent(event);
}
