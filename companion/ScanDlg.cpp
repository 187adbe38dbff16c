/*
 * Runs the main scan window: it opens the setup socket, starts a receiver thread, sends discovery
 * probes, lists each gateway that answers, and opens the settings or upload dialog for the current
 * row. Received datagrams go to run.Deliver, whose callback calls OnScanDatagram only while
 * Shared::window is set; RouteDatagram then adds a row, passes the data to the open upload dialog
 * or drops it. The window and the receiver share the link and the Shared block through shared_ptr.
 * OnInitDialog creates every control, so the handlers need it to have run first.
 */
#include "companion/ScanDlg.h"

#include "platform/FontScale.h"

#include "companion/BrivaneApp.h"
#include "companion/BrivaneText.h"
#include "companion/IconButton.h"
#include "companion/IpAddressEdit.h"
#include "companion/NetParamDlg.h"
#include "companion/SetupProtocol.h"
#include "companion/UploadDlg.h"
#include "platform/Dispatcher.h"
#include "platform/WindowLookup.h"

#include <QCheckBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QTableWidget>

#include <algorithm>

using namespace brivane;

namespace {

// A column's untranslated title and its design width in pixels; a width of 0 also turns off the
// title-based minimum.
struct ColumnSpec {
    const char* title;
    int width;
};

// Titles have Chinese twins; the MAC column identifies a row.
const ColumnSpec COLUMNS[CScanDlg::COLUMN_COUNT] = {
    {QT_TRANSLATE_NOOP("CScanDlg", "Net Name"), 95},   {QT_TRANSLATE_NOOP("CScanDlg", "MAC"), 90},
    {QT_TRANSLATE_NOOP("CScanDlg", "Tervamo IP"), 90}, {QT_TRANSLATE_NOOP("CScanDlg", "Tervamo Port"), 60},
    {QT_TRANSLATE_NOOP("CScanDlg", "Software IP"), 90}, {QT_TRANSLATE_NOOP("CScanDlg", "Software Port"), 60},
    {QT_TRANSLATE_NOOP("CScanDlg", "Net Gateway"), 90}, {QT_TRANSLATE_NOOP("CScanDlg", "Subnet Mask"), 90},
    {QT_TRANSLATE_NOOP("CScanDlg", "Type"), 0},         {QT_TRANSLATE_NOOP("CScanDlg", "Version"), 40},
    {QT_TRANSLATE_NOOP("CScanDlg", "Model"), 90},
};

// How long the window's destruction waits for its receiver thread.
constexpr int RECEIVER_STOP_WAIT_MS = 2000;

// Room either side of a column title, for the header's frame and sort indicator.
constexpr int TITLE_MARGIN = 8;

QString Dotted(std::uint32_t address)
{
    return QString::fromStdString(FormatDotted(address));
}

} // namespace

// The receiver is only configured here; OpenSocket starts it once the socket is bound.
CScanDlg::CScanDlg(QWidget* parent) : platform::Dialog(parent), link_(std::make_shared<SetupLink>()),
                                      receiver_(this, {"brivane-receive", nullptr, false, [] { return RECEIVER_STOP_WAIT_MS; }}),
                                      shared_(std::make_shared<Shared>())
{
    shared_->window = this;
    setObjectName(QStringLiteral("CScanDlg"));
}

CScanDlg::~CScanDlg()
{
    // Cleared first so that a delivery still queued from the receiver finds no window; then the
    // endpoint, the socket and the receiver thread are stopped in that order.
    shared_->window = nullptr;
    if (endpoint_)
        endpoint_->Stop();
    link_->Close();
    receiver_.StopClosing(RECEIVER_STOP_WAIT_MS);
    if (g_settingDialog || g_uploadDialog)
        CloseSubDialogs();
}

bool CScanDlg::OnInitDialog()
{
    // Window icon.
    setWindowIcon(BrivaneIcon(148));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    // The program folder.
    SetPaths(MakeProgramPaths());
    // Language.
    LoadLanguage();
    // The caption Ovelta looks for.
    setWindowTitle(WINDOW_LOOKUP_CAPTION);

    // Controls of the top strip.
    auto makeButton = [this](const char* name) {
        auto* b = new CIconButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        b->resize(72, 64);
        return b;
    };
    scanButton_ = makeButton("scanButton");
    settingButton_ = makeButton("settingButton");
    updateButton_ = makeButton("updateButton");
    exitButton_ = makeButton("exitButton");
    connect(scanButton_, &QPushButton::clicked, this, &CScanDlg::OnScan);
    connect(settingButton_, &QPushButton::clicked, this, &CScanDlg::OnSetting);
    connect(updateButton_, &QPushButton::clicked, this, &CScanDlg::OnUpdate);
    connect(exitButton_, &QPushButton::clicked, this, &CScanDlg::OnExit);

    scanIpLabel_ = new QLabel(this);
    scanIpLabel_->setObjectName(QStringLiteral("scanIpLabel"));
    scanIpLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    scanIp_ = new CIpAddressEdit(this);
    scanIp_->setObjectName(QStringLiteral("scanIp"));
    // Shown as it stands in both languages.
    broadcastReply_ = new QCheckBox(QStringLiteral("广播返回"), this);
    broadcastReply_->setObjectName(QStringLiteral("broadcastReply"));
    statusLabel_ = new QLabel(this);
    statusLabel_->setObjectName(QStringLiteral("statusText"));
    portLabel_ = new QLabel(this);
    portLabel_->setObjectName(QStringLiteral("portText"));
    portLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    greenLamp_ = new QLabel(this);
    greenLamp_->setObjectName(QStringLiteral("greenLamp"));
    greenLamp_->setPixmap(BrivaneIcon(158).pixmap(16, 16));
    greyLamp_ = new QLabel(this);
    greyLamp_->setObjectName(QStringLiteral("greyLamp"));
    greyLamp_->setPixmap(BrivaneIcon(159).pixmap(16, 16));
    versionLabel_ = new QLabel(QStringLiteral("V0.3"), this);

    // The device list.
    list_ = new QTableWidget(0, COLUMN_COUNT, this);
    list_->setObjectName(QStringLiteral("deviceList"));
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setShowGrid(true);
    list_->verticalHeader()->setVisible(false);
    list_->horizontalHeader()->setHighlightSections(false);
    for (int c = 0; c < COLUMN_COUNT; ++c) {
        auto* header = new QTableWidgetItem(tr(COLUMNS[c].title));
        header->setTextAlignment(c == 0 ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter);
        list_->setHorizontalHeaderItem(c, header);
        // The design width for this font, and never narrower than the column's title.
        const int titleWidth = COLUMNS[c].width > 0
                                   ? list_->fontMetrics().horizontalAdvance(header->text()) + 2 * TITLE_MARGIN
                                   : 0;
        // The width is the larger of the scaled design width and the title plus a margin each
        // side: a title 70 pixels wide needs 86, so a column designed at 60 grows to 86 unless
        // scaling makes it wider.
        list_->setColumnWidth(c, std::max(platform::ScaledWidth(COLUMNS[c].width, list_->font()), titleWidth));
    }
    list_->setColumnHidden(8, true);
    // Every column in view side by side, the last ones too.
    int columnsWidth = 2 * list_->frameWidth() + list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list_);
    // The minimum width is the frame on both sides, a scroll bar's width and the visible columns,
    // so the hidden Type column does not count.
    for (int c = 0; c < COLUMN_COUNT; ++c)
        if (!list_->isColumnHidden(c))
            columnsWidth += list_->columnWidth(c);
    list_->setMinimumWidth(columnsWidth);
    // The filter on the viewport turns a double-click anywhere in the list into OnSetting.
    list_->viewport()->installEventFilter(this);

    // Icons above the texts.
    scanButton_->SetIcon(149, 149);
    settingButton_->SetIcon(133, 133);
    updateButton_->SetIcon(134, 134);
    exitButton_->SetIcon(155, 155);
    // No setting or upload dialog is open yet.
    g_settingDialog = nullptr;
    g_uploadDialog = nullptr;
    // Texts (the translator gives the Chinese ones).
    scanButton_->setText(tr("Scan"));
    settingButton_->setText(tr("Setting"));
    updateButton_->setText(tr("Update"));
    exitButton_->setText(tr("Exit"));
    scanIpLabel_->setText(tr("Specify scan IP"));
    // The socket; the port text shows 1500 until a bind succeeds.
    g_localPort = DEVICE_SETUP_PORT;
    // The grey lamp shows until the open succeeds; a failed open leaves it showing and closes the
    // link again.
    ShowLamp(false);
    // OpenSocket also reads NETIP into localIpText_, so the scan target computed after it uses the
    // configured address.
    if (OpenSocket())
        ShowLamp(true);
    else
        CloseSocket();
    // The scan target: all gateways (set once NETIP is known).
    scanIp_->SetAddress(ParseDottedLoose(BroadcastTargetFor(localIpText_.toStdString())));
    // The port text: the local port the socket is bound to.
    portLabel_->setText(QStringLiteral("Port:%1").arg(g_localPort.load()));

    // The endpoint through which Ovelta finds, raises and closes this window.
    endpoint_ = new platform::WindowEndpoint(this, WINDOW_LOOKUP_CAPTION, this);
    // A close request through the endpoint first rejects any open settings or upload dialog, then
    // closes this window.
    endpoint_->SetCloseHandler([this] {
        CloseSubDialogs();
        close();
    });
    endpoint_->Listen();

    // The window's size and layout, the fields shown.
    resize(820, 440);
    LayOut();
    UpdateData(false);
    return true;
}

void CScanDlg::ShowLamp(bool open)
{
    greenLamp_->setVisible(open);
    greyLamp_->setVisible(!open);
}

void CScanDlg::CloseSubDialogs()
{
    if (g_uploadDialog)
        g_uploadDialog->reject();
    if (g_settingDialog)
        g_settingDialog->reject();
}

void CScanDlg::LayOut()
{
    if (!list_)
        return;  // before the start-up made the controls
    const int w = width();
    const int h = height();
    const int top = 8;
    int x = 4;
    // Buttons are 72 by 64 and 76 apart starting at x 4, so after the loop x is 308 and the lamps,
    // status and version sit to the right of the fourth button.
    for (CIconButton* b : {scanButton_, settingButton_, updateButton_, exitButton_}) {
        b->setGeometry(x, top, 72, 64);
        x += 76;
    }
    // The right-hand controls are placed from 8 pixels inside the window's right edge, so they
    // follow the window's width.
    const int right = w - 8;
    scanIp_->setGeometry(right - 150, top, 150, 22);
    scanIpLabel_->setGeometry(right - 150 - 130, top, 124, 22);
    broadcastReply_->setGeometry(right - 150, top + 28, 150, 22);
    greenLamp_->setGeometry(x + 10, top + 4, 16, 16);
    greyLamp_->setGeometry(x + 10, top + 4, 16, 16);
    statusLabel_->setGeometry(x + 32, top + 2, 120, 20);
    portLabel_->setGeometry(right - 150 - 130, top + 56, 124, 20);
    versionLabel_->setGeometry(x + 10, top + 56, 60, 20);
    // The list below the strip, as high as the rest of the window.
    list_->setGeometry(2, stripHeight_, w - 4, h - stripHeight_);
}

void CScanDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    LayOut();
}

void CScanDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter ends the dialog as the framework's default OK does; Escape cancels.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool CScanDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Mouse events of a table arrive at its viewport, so the filter sits there; returning true
    // keeps the table from handling the double-click itself.
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        OnSetting();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Only the load direction does anything, copying the status text to its label; UpdateData(true) in
// OnSetting and OnUpdate changes nothing.
void CScanDlg::UpdateData(bool save)
{
    if (!save)
        statusLabel_->setText(status_);
}

bool CScanDlg::OpenSocket()
{
    // Any earlier socket is closed first, so each call rebinds with the settings read now.
    CloseSocket();
    localIpText_ = QString::fromStdString(ReadSoftwareSetting("NETIP", "192.168.0.6"));
    if (ReadSoftwareSetting("NETMAC", "").empty())
        Inform(tr("Network port parameter error,please set the port."));
    g_pcMac = ParseMacSetting(ReadSoftwareSetting("NETMAC", "FF-FF-FF-FF-FF-FF"));

    switch (link_->Open(localIpText_.toStdString())) {
    case SetupLink::OpenResult::Ok: break;
    case SetupLink::OpenResult::BroadcastRefused:
        Inform(tr("Setting network port parameter error or disconnect, please check and re-open the software."));
        return false;
    case SetupLink::OpenResult::BindRefused:
        Inform(tr("Network port parameter error or disconnect, please check and re-open the software."));
        return false;
    }
    g_localPort = link_->LocalPort();
    // The receiver thread starts only on the first successful open; later opens reuse it on the
    // same link object.
    if (!receiverStarted_) {
        receiverStarted_ = true;
        std::shared_ptr<Shared> shared = shared_;
        std::shared_ptr<SetupLink> link = link_;
        // The lambda holds its own shared_ptrs, so the link and Shared stay alive as long as the
        // thread needs them; only Shared::window tells whether a delivery still has a window.
        receiver_.Start([shared, link](platform::WindowWorker::Run& run) {
            RunReceiver(*link, [&run] { return run.ShouldRun(); }, [&run, shared](const ReceivedDatagram& d) {
                run.Deliver([shared, &d] {
                    if (shared->window)
                        shared->window->OnScanDatagram(d);
                });
            });
        });
    }
    return true;
}

void CScanDlg::CloseSocket()
{
    link_->Close();
}

bool CScanDlg::SocketOpen() const
{
    return link_->IsOpen();
}

bool CScanDlg::SendDatagram(int tag, const std::uint8_t* data, int length, const QString& dottedIp, int port)
{
    // A negative length is sent as an empty payload instead of being converted to a huge size_t.
    return link_->SendDatagram(tag, data, length < 0 ? 0 : static_cast<std::size_t>(length), dottedIp.toStdString(),
                               port);
}

void CScanDlg::OnScan()
{
    // The program folder's batch file, not waited for.
    RunBatchFile(Paths().batchPath);
    // The discovery probe (with the PC's MAC) to the scan target.
    const auto probe = BuildDiscoveryProbe(broadcastReply_->isChecked(), g_pcMac);
    // The batch file is started just before and not waited for, so it may still be running when
    // replies arrive; the probe carries the check box's state and the PC's MAC.
    SendDatagram(TAG_SCAN, probe.data(), static_cast<int>(probe.size()), scanIp_->Text(), Config().setupPort);
    // Replies come after this handler has returned, into the emptied list.
    list_->setRowCount(0);
    // Clearing the current cell makes SelectionAnchor return -1 until a row is chosen again.
    list_->setCurrentCell(-1, -1);
    status_ = QStringLiteral("Find:0");
    UpdateData(false);
}

void CScanDlg::OnSetting()
{
    UpdateData(true);
    // The anchor is the table's current row, -1 when there is none, as right after a scan.
    const int anchor = SelectionAnchor();
    if (anchor < 0) {
        Inform(tr("Please select the device you want to set."));
        return;
    }
    // The dialog lives on this stack frame; g_settingDialog points at it only while exec runs and
    // is null again once the dialog has returned.
    CNetParamDlg dialog(this, Row(anchor), this);
    g_settingDialog = &dialog;
    dialog.exec();
    g_settingDialog = nullptr;
}

void CScanDlg::OnUpdate()
{
    UpdateData(true);
    const int anchor = SelectionAnchor();
    if (anchor < 0) {
        Inform(tr("Please select the device you want to set."));
        return;
    }
    // While g_uploadDialog is set, RouteDatagram is told an upload is open and hands
    // acknowledgements to this dialog.
    CUploadDlg dialog(this, Row(anchor), this);
    g_uploadDialog = &dialog;
    dialog.exec();
    g_uploadDialog = nullptr;
}

void CScanDlg::OnExit()
{
    // The program ends with exit code 0 at once; the socket and the receiver are
    // released on the way out instead of being left to the system.
    done(QDialog::Rejected);
}

void CScanDlg::OnScanDatagram(const ReceivedDatagram& d)
{
    // The sender's four address bytes become dotted text, because routing and the row texts work
    // on strings.
    const QString ip = QStringLiteral("%1.%2.%3.%4").arg(d.senderIp[0]).arg(d.senderIp[1]).arg(d.senderIp[2]).arg(d.senderIp[3]);
    RouteDatagram(ip, d.senderPort, d.length, d.data.data());
}

void CScanDlg::RouteDatagram(const QString& senderIp, int senderPort, int length, const std::uint8_t* data)
{
    // A negative length is dropped before it would be cast to size_t.
    if (length < 0)
        return;
    // The decision weighs the sender, the length, this PC's IP, the tag of the last request sent
    // and whether an upload dialog is open; g_uploadDialog is checked again before the call.
    const Route route = brivane::RouteDatagram(senderIp.toStdString(), senderPort, static_cast<std::size_t>(length),
                                               localIpText_.toStdString(), g_lastRequestTag.load(),
                                               g_uploadDialog != nullptr, Config().setupPort);
    switch (route) {
    case Route::Drop: break;
    case Route::AddDevice: AddDevice(senderIp, senderPort, length, data); break;
    case Route::UploadAck:
        if (g_uploadDialog)
            g_uploadDialog->OnUploadAck(senderIp, senderPort, length, data);
        break;
    }
}

bool CScanDlg::FindMac(const QString& mac) const
{
    // A linear search over the MAC column, comparing the text in the form FormatMacColumn gave the
    // row.
    for (int r = 0; r < list_->rowCount(); ++r) {
        const QTableWidgetItem* item = list_->item(r, 1);
        if (item && item->text() == mac)
            return true;
    }
    return false;
}

void CScanDlg::AddDevice(const QString& senderIp, int senderPort, int length, const std::uint8_t* data)
{
    // A reply that does not parse is ignored, and so is one whose MAC is already listed, so
    // repeated replies add one row per gateway.
    const auto reply = ParseDiscoveryReply(data, length < 0 ? 0 : static_cast<std::size_t>(length));
    if (!reply)
        return;
    const QString mac = QString::fromStdString(FormatMacColumn(reply->mac));
    if (FindMac(mac))
        return;
    const int row = list_->rowCount();
    list_->insertRow(row);
    // Example: the third new gateway is inserted at row 2 and the status reads Find:3.
    status_ = QStringLiteral("Find:%1").arg(row + 1);
    // Each call names its column, so the order of filling does not matter; column 8 holds the
    // device type as two upper-case hex digits, 0x0A reading 0A, and the name arrives as GBK bytes
    // converted for display.
    auto set = [&](int column, const QString& text) {
        auto* item = new QTableWidgetItem(text);
        item->setTextAlignment(column == 0 ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter);
        list_->setItem(row, column, item);
    };
    set(1, mac);
    set(9, QString::number(reply->version));
    set(4, Dotted(reply->pcIp));
    set(5, QString::number(reply->pcPort));
    set(2, Dotted(reply->deviceIp));
    set(3, QString::number(reply->devicePort));
    set(6, Dotted(reply->defaultGateway));
    set(8, QStringLiteral("%1").arg(reply->deviceType, 2, 16, QLatin1Char('0')).toUpper());
    set(10, ReadModelName(reply->deviceType));
    set(0, GbkToText(reply->name));
    set(7, Dotted(reply->mask));
    // The new row is scrolled into view by its MAC cell, which is filled for every added row.
    list_->scrollToItem(list_->item(row, 1));
    UpdateData(false);
}

int CScanDlg::SelectionAnchor() const
{
    return list_->currentRow();
}

CScanDlg::RowTexts CScanDlg::Row(int row) const
{
    RowTexts texts;
    for (int c = 0; c < COLUMN_COUNT; ++c) {
        // Out-of-range rows and empty cells both give empty texts, so Row(-1) yields COLUMN_COUNT
        // empty strings.
        const QTableWidgetItem* item = row >= 0 && row < list_->rowCount() ? list_->item(row, c) : nullptr;
        texts[c] = item ? item->text() : QString();
    }
    return texts;
}

int CScanDlg::RowCount() const
{
    return list_->rowCount();
}
