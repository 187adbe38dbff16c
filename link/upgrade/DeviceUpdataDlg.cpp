/*
 * Lists the controllers of one configured bus and one model from the project database, lets the
 * user tick some and pick an .upda file, and runs the firmware upgrade on a background worker
 * thread. OnInitDialog builds the columns and the bus tree, and any later change of bus or model
 * rebuilds the list through FillDeviceList. OnOK stops any earlier run, gathers the ticked rows
 * and starts an UpgradeWorker; its WorkerView passes states and cell colours back to the dialog
 * through the worker's run. Link replies and version reports reach the worker through the shared
 * UpgradeReplies. Closing, rejecting or destroying the dialog stops the worker first.
 */
#include "link/upgrade/DeviceUpdataDlg.h"

#include "common/AppSettings.h"
#include "common/controls/XListctrl.h"
#include "common/db/Database.h"
#include "link/DeviceLink.h"
#include "link/LinkShell.h"
#include "link/LinkWindowsOpen.h"
#include "link/Purposes.h"
#include "link/core/Address.h"
#include "link/core/Levels.h"
#include "link/model/DeviceModel.h"
#include "platform/Dispatcher.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "link/ReplyEvents.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Column indexes follow the order in which OnInitDialog inserts the columns; COL_ID holds both the
// checkbox and the id text that OnOK parses.
enum Column { COL_ID, COL_NAME, COL_MODEL, COL_VALUE, COL_STATUS, COL_VERSION, COL_MAC, COL_LOCATION };

// Indexed by the model combo's position, so the combo's four names must stay in the same order as
// these entries.
constexpr std::uint8_t MODEL_TYPES[4] = {0xB1, 0xB2, 0xB3, 0xB4};

// Reads the configured buses from the project database when the device tree gives none.
std::vector<UpgradeBusItem> BusesFromDatabase()
{
    std::vector<UpgradeBusItem> buses;
    db::Recordset rs;
    // Rows with CtrlTree 1 are the bus entries; a failed open returns an empty list, which makes
    // OnInitDialog refuse to run the dialog.
    if (!rs.Open(QStringLiteral("SELECT * FROM MachineTab WHERE CtrlTree=? ORDER BY BusId"), {db::Value(1)}))
        return buses;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        const int bus = static_cast<int>(rs.GetInt(QStringLiteral("BusId")));
        // CtrlName "Hall" with BusId 2 gives "Hall#B2"; FillDeviceList reads the bus number back
        // from the text after '#'.
        buses.push_back({bus, rs.GetString(QStringLiteral("CtrlName")) + QStringLiteral("#B%1").arg(bus)});
    }
    return buses;
}

// The number after letter in an id such as "B2M13"; -1 when there is none.
int NumberAfter(const QString& id, QChar letter)
{
    const int at = id.indexOf(letter);
    if (at < 0)
        return -1;
    int value = 0, digits = 0;
    // Reads at most six digits and stops at the first non-digit: "B2M13" gives 13 for 'M' and 2
    // for 'B', and "B2M" gives -1 for 'M'.
    for (int i = at + 1; i < id.size() && id[i].isDigit() && digits < 6; ++i, ++digits)
        value = value * 10 + id[i].digitValue();
    return digits ? value : -1;
}

} // namespace

UpgradeDialogSources& CurrentUpgradeDialogSources()
{
    // A function-local static, built once on the first call; buses stays empty, so OnInitDialog
    // reads the database unless the wiring or a test assigns it.
    static UpgradeDialogSources sources = [] {
        UpgradeDialogSources s;
        // The gear count and the status byte of the device model.
        s.slaveCount = [](int bus, int master) {
            // A bus or master out of range gives 0, so such a row shows "Slave total 0".
            return bus >= 0 && bus < BUS_COUNT && master >= 0 && master < MASTER_COUNT
                       ? int(g_deviceModel.buses[bus].masters[master].slaveCount)
                       : 0;
        };
        s.status = [](int bus, int master) {
            // A nonzero byte is shown as "Failure" by FillDeviceList; out of range gives 0, shown
            // as OK.
            return bus >= 0 && bus < BUS_COUNT && master >= 0 && master < MASTER_COUNT
                       ? int(g_deviceModel.buses[bus].masters[master].status.load())
                       : 0;
        };
        return s;
    }();
    return sources;
}

std::uint8_t CDeviceUpdataDlg::ModelDeviceType(int index)
{
    // Any index outside 0..3, including -1 from an empty combo, falls back to the first entry.
    return index >= 0 && index < 4 ? MODEL_TYPES[index] : MODEL_TYPES[0];
}

CDeviceUpdataDlg::CDeviceUpdataDlg(QWidget* parent)
    : platform::Dialog(parent),
      worker_(this, {"upgrade", &g_upgradeEvent, true, [] { return 2 * g_comTimeout.load(); }})
{
    setWindowTitle(tr("The controller online upgrade"));
    busTree_ = new QTreeWidget(this);
    busTree_->setHeaderHidden(true);
    modelCombo_ = new QComboBox(this);
    for (const char* name : {"PQ-DA2", "PQ-RL6", "PQ-RL3", "PQ-AV7"})
        modelCombo_->addItem(QString::fromLatin1(name));
    list_ = new CXListctrl(this);
    list_->SubclassHeader();
    countLabel_ = new QLabel(QStringLiteral("0/0"), this);
    pathEdit_ = new QLineEdit(this);
    browseButton_ = new QPushButton(QStringLiteral("..."), this);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    percentLabel_ = new QLabel(this);
    percentLabel_->hide();
    statusLabel_ = new QLabel(this);
    statusLabel_->setWordWrap(true);
    okButton_ = new QPushButton(tr("OK"), this);
    auto* cancel = cancelButton_ = new QPushButton(tr("Cancel"), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(busTree_, 0, 0, 4, 1);
    auto* modelRow = new QHBoxLayout;
    modelRow->addWidget(new QLabel(tr("Model:"), this));
    modelRow->addWidget(modelCombo_);
    modelRow->addStretch();
    modelRow->addWidget(countLabel_);
    grid->addLayout(modelRow, 0, 1);
    grid->addWidget(list_, 1, 1);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(tr("File :"), this));
    fileRow->addWidget(pathEdit_);
    fileRow->addWidget(browseButton_);
    grid->addLayout(fileRow, 2, 1);
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(progress_);
    progressRow->addWidget(percentLabel_);
    grid->addLayout(progressRow, 3, 1);
    grid->addWidget(statusLabel_, 4, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton_);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 5, 0, 1, 2);

    // timer25_ copies percent_, which OnUpgradeState stores, to the bar once a second, so the bar
    // can lag the worker's reports by up to a second.
    timer25_ = new QTimer(this);
    timer25_->setInterval(1000);
    connect(timer25_, &QTimer::timeout, this, [this] { progress_->setValue(percent_); });
    timer20_ = new QTimer(this);
    timer20_->setInterval(1000);
    // timer20_ steps the bar by one each second and wraps from 100 back to 0; it runs only during
    // the self-test wait.
    connect(timer20_, &QTimer::timeout, this, [this] { progress_->setValue((progress_->value() + 1) % 101); });

    connect(okButton_, &QPushButton::clicked, this, &CDeviceUpdataDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CDeviceUpdataDlg::reject);
    connect(browseButton_, &QPushButton::clicked, this, &CDeviceUpdataDlg::OnChooseFile);
    // Changing bus or model rebuilds the list, which drops every tick.
    connect(busTree_, &QTreeWidget::currentItemChanged, this, [this] { FillDeviceList(); });
    connect(modelCombo_, &QComboBox::currentIndexChanged, this, [this] { FillDeviceList(); });
    // Ticks change through clicks on rows or the header checkbox, so the count is redone after
    // both.
    connect(list_, &QAbstractItemView::clicked, this, [this] { CountTicked(); });
    connect(list_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this] { CountTicked(); });

    // The replies object and the worker both use g_upgradeEvent, the event WaitEvent blocks on.
    replies_ = std::make_shared<UpgradeReplies>(g_upgradeEvent);
    // Firmware-upgrade replies from the link go to OnDeviceReply for as long as registration_
    // holds the handle.
    registration_ = Link().RegisterPurpose(PURPOSE_FIRMWARE_UPGRADE, [this](ReplyRecord* reply) { OnDeviceReply(reply); });
}

CDeviceUpdataDlg::~CDeviceUpdataDlg()
{
    // Stopping the worker first keeps WorkerView from calling into the dialog after this point;
    // releasing the registration afterwards stops link replies from reaching it.
    worker_.StopClosing(2 * g_comTimeout.load());
    registration_.reset();
}

bool CDeviceUpdataDlg::OnInitDialog()
{
    auto& sources = CurrentUpgradeDialogSources();
    // A test or the wiring can supply the bus items; otherwise they come from MachineTab.
    const std::vector<UpgradeBusItem> buses = sources.buses ? sources.buses() : BusesFromDatabase();
    if (buses.empty()) {
        platform::ShowMessageBox(tr("No devices found,Please add the devices first."));
        return false;
    }
    const struct { const char* text; int width; } columns[] = {
        {"ID", 80}, {"Name", 100}, {"Model", 100}, {"Value", 0},
        {"Status", 0}, {"Version", 50}, {"MAC", 80}, {"Location", 120}};
    int c = 0;
    for (const auto& column : columns)
        list_->InsertColumn(c++, tr(column.text), CXListctrl::LVCFMT_LEFT, column.width);
    list_->SetHeaderCheckbox(COL_ID, true);
    list_->setMinimumWidth(list_->ColumnsWidth());  // every column in view

    auto* root = new QTreeWidgetItem(QStringList{LinkShell()->DeviceTreeRootText()});
    busTree_->addTopLevelItem(root);
    for (const UpgradeBusItem& bus : buses)
        root->addChild(new QTreeWidgetItem(QStringList{bus.text}));
    root->setExpanded(true);
    // As wide as its names, beside the list that keeps all its columns in view.
    busTree_->resizeColumnToContents(0);
    // Column width plus both frame edges plus a scrollbar's width, so a bus name stays readable
    // when a vertical scrollbar appears.
    busTree_->setMinimumWidth(busTree_->columnWidth(0) + 2 * busTree_->frameWidth() +
                              busTree_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, busTree_));
    // Selecting the root triggers FillDeviceList; unless the root's text carries a "#B" code, the
    // list stays empty until a bus is chosen.
    busTree_->setCurrentItem(root);
    modelCombo_->setCurrentIndex(0);
    progress_->setRange(0, 100);
    return true;
}

void CDeviceUpdataDlg::FillDeviceList()
{
    // Version reports are ignored while rows are rebuilt, since their row numbers no longer match;
    // OnOK turns them on again.
    replies_->SetActive(false);
    list_->DeleteAllItems();
    deviceType_ = ModelDeviceType(modelCombo_->currentIndex());
    const QTreeWidgetItem* item = busTree_->currentItem();
    const QString text = item ? item->text(0) : QString();
    const int hash = text.indexOf(QLatin1Char('#'));
    // "Hall#B2" gives the code "B2" and bus 2; text without '#' or 'B' leaves the list empty.
    const QString code = hash >= 0 ? text.mid(hash + 1) : QString();
    if (code.startsWith(QLatin1Char('B'))) {
        const int bus = NumberAfter(code, QLatin1Char('B'));
        if (bus >= 0 && bus < BUS_COUNT) {
            bus_ = static_cast<std::uint8_t>(bus);
            auto& sources = CurrentUpgradeDialogSources();
            db::Recordset rs;
            // Rows with CtrlTree 2 are the controllers, ordered by MasterId within the chosen bus.
            rs.Open(QStringLiteral("SELECT * FROM MachineTab WHERE CtrlTree=? AND BusId=? ORDER BY MasterId"),
                    {db::Value(2), db::Value(bus)});
            for (; !rs.IsEOF(); rs.MoveNext()) {
                const QString model = rs.GetString(QStringLiteral("CtrlModel"));
                bool ok = false;
                // CtrlModel must be exactly two hex digits equal to deviceType_: "B2" parses to
                // 0xB2 and is kept only when deviceType_ is 0xB2.
                if (model.size() != 2 || model.toUInt(&ok, 16) != deviceType_ || !ok)
                    continue;
                const int master = static_cast<int>(rs.GetInt(QStringLiteral("MasterId")));
                // Rows are appended in MasterId order; the CtrId text is what OnOK later parses
                // for the master number.
                const int row = list_->InsertItem(list_->GetItemCount(), rs.GetString(QStringLiteral("CtrId")));
                // Rows start unticked with value 0; CountTicked and OnOK count only the value 1.
                list_->SetCheckbox(row, COL_ID, 0);
                list_->SetItemText(row, COL_NAME, rs.GetString(QStringLiteral("CtrlName")));
                QString modelName;
                // The model name comes from section "DEV-<CtrlModel>", key MODEL, of the
                // device-type ini file, with "unknown" when it is missing.
                settings::ReadIniString(("DEV-" + model.toStdString()).c_str(), "MODEL", "unknown", modelName, 255,
                                     g_deviceTypePath);
                list_->SetItemText(row, COL_MODEL, modelName);
                const int slaves = sources.slaveCount ? sources.slaveCount(bus, master) : 0;
                list_->SetItemText(row, COL_VALUE, QStringLiteral("Slave total %1").arg(slaves));
                const bool failed = sources.status && sources.status(bus, master) != 0;
                const QString status = failed ? tr("Failure") : tr("OK");
                list_->SetItemTextColour(row, COL_STATUS, &status, CLR_DEFAULT, failed ? g_failColour : g_okColour);
                list_->SetItemText(row, COL_VERSION, rs.GetString(QStringLiteral("CtrlVersion")));
                list_->SetItemText(row, COL_MAC, rs.GetString(QStringLiteral("CtrlMAC")));
                list_->SetItemText(row, COL_LOCATION, rs.GetString(QStringLiteral("CtrlLocation")));
            }
        }
    }
    // Also runs when no bus matched, so the label then reads "0/0".
    CountTicked();
}

void CDeviceUpdataDlg::CountTicked()
{
    int ticked = 0;
    for (int row = 0; row < list_->GetItemCount(); ++row)
        ticked += list_->GetCheckbox(row, COL_ID) == 1;
    countLabel_->setText(QStringLiteral("%1/%2").arg(ticked).arg(list_->GetItemCount()));
}

void CDeviceUpdataDlg::OnChooseFile()
{
    // The filter offers only .upda files; the worker checks the extension again, because the path
    // can also be typed.
    const QString path = platform::GetOpenFileName(this, QString(), QString(), QStringLiteral("(*.upda) (*.upda)"));
    if (!path.isEmpty())
        pathEdit_->setText(path);
}

bool CDeviceUpdataDlg::UpgradeRunning() const { return worker_.IsActive(); }

// What the worker shows goes to the dialog only while it is open.
class CDeviceUpdataDlg::WorkerView final : public UpgradeView {
public:
    WorkerView(platform::WindowWorker::Run& run, CDeviceUpdataDlg* dialog, std::function<int(int)> scale)
        : run_(run), dialog_(dialog), scale_(std::move(scale))
    {
    }
    void State(int state, const QString& status, const QString& percentText, int percent) override
    {
        // The arguments are captured by reference and are valid only for the duration of this
        // call.
        run_.Deliver([&] { dialog_->OnUpgradeState(state, status, percentText, percent); });
    }
    void Cell(int row, std::uint32_t colour) override
    {
        run_.Deliver([&] { dialog_->list_->SetItemTextColour(row, COL_VERSION, nullptr, CLR_DEFAULT, colour); });
    }
    void LogEvent(const QString& line) override
    {
        // Logging goes through platform::Invoke rather than the run, so it does not depend on the
        // dialog being open.
        platform::Invoke([&] { LinkShell()->LogDialogEvent(line); });
    }
    void Message(const QString& text) override { platform::ShowMessageBox(text); }
    // Without a scale, every delay and wait keeps its length in milliseconds.
    int Scale(int ms) override { return scale_ ? scale_(ms) : ms; }

private:
    platform::WindowWorker::Run& run_;
    CDeviceUpdataDlg* dialog_;
    std::function<int(int)> scale_;
};

void CDeviceUpdataDlg::OnOK()
{
    // Any earlier run is stopped, waiting up to twice the communication timeout, before a new one
    // begins.
    StopUpgradeThread();
    std::vector<UpgradeTarget> targets;
    for (int row = 0; row < list_->GetItemCount(); ++row) {
        if (list_->GetCheckbox(row, COL_ID) != 1)
            continue;
        const QString id = list_->GetItemText(row, COL_ID);
        // "B2M13" gives master 13; a ticked row whose id has no 'M' or whose master is
        // MASTER_COUNT or more is skipped without a message.
        const int master = NumberAfter(id, QLatin1Char('M'));
        if (master >= 0 && master < MASTER_COUNT)
            targets.push_back({row, static_cast<std::uint8_t>(master), id});
    }
    if (targets.empty()) {
        platform::ShowMessageBox(tr("Please select the device you want to upgrade ."));
        return;
    }
    // Only a run with more than one target asks for confirmation, and any answer other than Yes
    // cancels it.
    if (targets.size() > 1 &&
        platform::ShowMessageBox(tr("Are you sure to upgrade multiple devices at the same time again？"), std::nullopt,
                                 platform::MbIcon::Question, platform::MbButtons::YesNo) != platform::MbAnswer::Yes)
        return;
    platform::ShowMessageBox(tr("Upgrade process, do not disconnect the power!"));

    UpgradeJob job;
    job.path = pathEdit_->text().toStdString();
    job.deviceType = deviceType_;
    job.bus = bus_;
    job.targets = std::move(targets);
    // The timeout is captured once here, so changing g_comTimeout later does not affect a run
    // already under way.
    job.comTimeoutMs = g_comTimeout.load();

    CDeviceUpdataDlg* dialog = this;
    // The job, scale and shared replies are moved or copied into the thread; the dialog is reached
    // only through WorkerView and the run.
    worker_.Start([job = std::move(job), scale = scale_, replies = replies_,
                   dialog](platform::WindowWorker::Run& run) mutable {
        WorkerView view(run, dialog, std::move(scale));
        // The run flag of the thread is the worker's.
        UpgradeWorker worker(std::move(job), *replies, view, [&run] { return run.ShouldRun(); });
        worker.Run();
    });
    // From here the bar follows percent_, the controls stay disabled until OnUpgradeState gets a
    // state other than progress, and version reports can colour rows.
    timer25_->start();
    SetControlsEnabled(false);
    replies_->SetActive(true);
}

void CDeviceUpdataDlg::SetControlsEnabled(bool enabled)
{
    modelCombo_->setEnabled(enabled);
    busTree_->setEnabled(enabled);
    okButton_->setEnabled(enabled);
}

void CDeviceUpdataDlg::OnUpgradeState(int state, const QString& status, const QString& percentText, int percent)
{
    statusLabel_->setText(status);
    percentLabel_->setText(percentText);
    percent_ = percent;
    timer20_->stop();
    // Compares against the translated text the worker sets before its final wait, so both strings
    // must stay identical.
    if (status == tr("The device is self-test, please wait...")) {
        // The final wait steps the bar once a second.
        timer25_->stop();
        progress_->setValue(0);
        timer20_->start();
    }
    // Progress ends here; completion, timeout and file error all set the bar to 100 and enable the
    // controls again, and only completion and timeout show a message, since a file error is
    // already shown by the worker.
    if (state == UPGRADE_STATE_PROGRESS)
        return;
    timer25_->stop();
    progress_->setValue(100);
    if (state == UPGRADE_STATE_COMPLETE)
        platform::ShowMessageBox(tr("The upgrade is complete ,") + UpgradeWorker::ResponseText(replies_->Reported()));
    else if (state == UPGRADE_STATE_ENDED)
        platform::ShowMessageBox(tr("Wait timeout ,") + UpgradeWorker::ResponseText(replies_->Reported()));
    SetControlsEnabled(true);
}

void CDeviceUpdataDlg::OnDeviceReply(ReplyRecord* reply) { replies_->OnDeviceReply(reply); }

void CDeviceUpdataDlg::OnVersionReport(ReplyRecord* reply)
{
    // Each cell gives a row of a reporting target and the reported version, which replaces the
    // Version text in the upgraded colour.
    for (const auto& cell : replies_->OnVersionReport(reply))
        list_->SetItemTextColour(cell.row, COL_VERSION, &cell.text, CLR_DEFAULT, UPGRADE_CELL_UPGRADED);
    list_->viewport()->update();
}

void CDeviceUpdataDlg::StopUpgradeThread()
{
    // The stop sets the upgrade event: a wait ends and the worker sees the cleared run flag.
    worker_.Stop(2 * g_comTimeout.load());
}

void CDeviceUpdataDlg::closeEvent(QCloseEvent* event)
{
    StopUpgradeThread();
    // The worker stops before the dialog closes, so it cannot report to a hidden dialog.
    QDialog::closeEvent(event);
}

void CDeviceUpdataDlg::reject()
{
    StopUpgradeThread();
    QDialog::reject();
}

void RunControllerUpdateDialog(QWidget* parent)
{
    // The dialog lives on the stack; the open-window pointer and the version hook point to it only
    // while DoModal runs and are cleared before it is destroyed.
    CDeviceUpdataDlg dialog(parent);
    LinkWindowsOpen().updateDialog = &dialog;
    Link().SetVersionHook([&dialog](ReplyRecord* reply) { dialog.OnVersionReport(reply); });
    dialog.DoModal();
    Link().SetVersionHook({});
    LinkWindowsOpen().updateDialog = nullptr;
}
