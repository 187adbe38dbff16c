/*
 * Provides the two RS485 property pages of a device's resource sheet. CModbusBaudrate reads and
 * writes four serial settings as combo indexes. CModbusMasterCode edits a code list kept in modbus
 * storage under target.idText, and downloads that list on a worker thread. Each page gets its
 * replies through OnDeviceReply and hands back any reply from another source. During a download
 * the worker reads rows and sets codeRow only inside run.Deliver. It sends the delete-all frame
 * first, then one frame per row, and waits on the worker token before each next frame;
 * OnDeviceReply sets that token only when a frame is accepted.
 */
#include "devices/modbus/ModbusPages.h"

#include "common/AppSettings.h"
#include "common/controls/ColumnFields.h"
#include "common/controls/XListctrl.h"
#include "common/output/LogPalette.h"
#include "devices/DeviceShell.h"
#include "link/DeviceLink.h"
#include "link/Purposes.h"
#include "link/ReplyEvents.h"
#include "link/core/Commands.h"
#include "platform/MessageBox.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

// Both pages translate under the single context "CModbusPages", whatever class calls this.
QString Tr(const char* text)
{
    return QCoreApplication::translate("CModbusPages", text);
}

void Log(const QString& text, int back = LOG_WHITE)
{
    // Writes on output channel 0 with black text; only the background colour varies.
    DeviceShell().LogOutput(0, LOG_BLACK, back, text);
}

// A null sheet is skipped. The fixed English texts are applied only when the UI is not Chinese.
void SheetButtons(CPropertySheet* sheet)
{
    if (!sheet)
        return;
    sheet->OkButton()->setText(QStringLiteral("OK"));
    sheet->CancelButton()->setText(QStringLiteral("Cancel"));
    sheet->ApplyButton()->setText(QStringLiteral("Apply"));
}

QComboBox* Combo(QWidget* parent, const QStringList& items)
{
    auto* c = new QComboBox(parent);
    c->setEditable(true);  // typed text too; it travels as index -1
    c->addItems(items);
    return c;
}

QLineEdit* DigitsEdit(QWidget* parent, const QString& text)
{
    auto* e = new QLineEdit(text, parent);
    // Allows only digits, and allows empty text, which toInt later turns into 0.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    return e;
}

// The labels of the four serial settings, in the order of their combos.
const char* const kSerialLabels[4] = {"Baudrate", "Data Bit", "Parity", "Stop Bit"};

int SelectedIndex(const QComboBox* c)
{
    // The item the combo shows; a typed text selects the item it names exactly, else none.
    return c->findText(c->currentText(), Qt::MatchExactly);
}

} // namespace

// ------------------------------------------------------------------ serial settings

CModbusBaudrate::CModbusBaudrate(ResourcePageTarget t, QWidget* parent)
    : CPropertyPage(Tr("Baudrate"), parent), target(std::move(t))
{
    // Rows 0 to 3 hold label and combo pairs; row 4 holds the Read and Save buttons.
    auto* grid = new QGridLayout(this);
    baudCombo = Combo(this, modbus::BaudItems());
    dataBitCombo = Combo(this, modbus::DataBitItems());
    parityCombo = Combo(this, modbus::ParityItems());
    stopBitCombo = Combo(this, modbus::StopBitItems());
    // Kept in the same order as kSerialLabels, so index i pairs each combo with its label here, in
    // OnSave and in OnDeviceReply.
    QComboBox* combos[] = {baudCombo, dataBitCombo, parityCombo, stopBitCombo};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(Tr(kSerialLabels[i]), this), i, 0);
        grid->addWidget(combos[i], i, 1);
    }
    readButton = new QPushButton(Tr("Read"), this);
    saveButton = new QPushButton(Tr("Save"), this);
    grid->addWidget(readButton, 4, 0);
    grid->addWidget(saveButton, 4, 1);
    connect(readButton, &QPushButton::clicked, this, [this] { OnRead(); });
    connect(saveButton, &QPushButton::clicked, this, [this] { OnSave(); });
}

void CModbusBaudrate::OnInitDialog()
{
    // With the Chinese UI only this page's caption is retranslated; otherwise the sheet's buttons
    // get English texts.
    if (g_chineseUi.load()) {
        if (Sheet())
            Sheet()->SetPageCaption(this, Tr("Baudrate"));
    } else {
        SheetButtons(Sheet());
    }
    // The baud rate starts at modbus::BAUD_DEFAULT and the other three settings at their first
    // item, until a Read replaces them.
    baudCombo->setCurrentIndex(modbus::BAUD_DEFAULT);
    dataBitCombo->setCurrentIndex(0);
    parityCombo->setCurrentIndex(0);
    stopBitCombo->setCurrentIndex(0);
}

void CModbusBaudrate::OnRead()
{
    // The read request carries only the resource byte; the selected values come back through
    // OnDeviceReply.
    const std::uint8_t data[] = {target.resource};
    // The timeout is read from g_comTimeout when each request is built, so a changed setting
    // applies to the next click.
    Link().Send(MakeRequest(target.bus, target.Destination(), CMD_READ_MODBUS_SERIAL, data, PURPOSE_MODBUS_BAUDRATE,
                            g_comTimeout.load(), Tr(">Read baudrate ... ").toStdString()));
}

void CModbusBaudrate::OnSave()
{
    // All four indexes are taken first so the check below reports the first bad setting in label
    // order. For example, a typed "9" in the data bit combo that matches no item gives -1, and the
    // message names "Data Bit".
    const std::array<int, 4> indexes{SelectedIndex(baudCombo), SelectedIndex(dataBitCombo), SelectedIndex(parityCombo),
                                     SelectedIndex(stopBitCombo)};
    // A combo that names no item (a read index outside its items, a typed text) has nothing to send.
    for (int i = 0; i < 4; ++i)
        if (indexes[i] < 0) {
            platform::ShowMessageBox(Tr("The %1 can not be empty, save failure.").arg(Tr(kSerialLabels[i])));
            return;
        }
    // The payload is built from the resource and the four indexes; nothing is sent unless all four
    // name an item.
    const auto data = modbus::SerialSaveData(target.resource, indexes);
    Link().Send(MakeRequest(target.bus, target.Destination(), CMD_WRITE_MODBUS_SERIAL, data, PURPOSE_MODBUS_BAUDRATE,
                            g_comTimeout.load(), Tr(">Save baudrate ... ").toStdString()));
}

void CModbusBaudrate::OnDeviceReply(ReplyRecord* reply)
{
    if (!reply)
        return;
    // Only replies from this page's own destination are handled; any other reply is handed back so
    // it can still reach its own page.
    if (reply->source != target.Destination()) {
        reply->HandBack();
        return;
    }
    // A rejected reply leaves the combos as they were.
    if (!reply->Accepted()) {
        Log(Tr("Failure."));
        return;
    }
    // Only a serial read reply changes the combos; a save reply just logs OK.
    if (reply->requestKind == modbus::REQUEST_KIND_READ_SERIAL) {
        const auto sel = modbus::SerialReadSelection(*reply);
        // A reply that SerialReadSelection cannot turn into four indexes counts as a failure, and
        // the combos stay unchanged.
        if (!sel) {
            Log(Tr("Failure."));
            return;
        }
        QComboBox* combos[] = {baudCombo, dataBitCombo, parityCombo, stopBitCombo};
        // A read index beyond a combo's item count clears that combo. For example, index 7 with 5
        // items gives -1, and OnSave then refuses to save until the user picks an item.
        for (int i = 0; i < 4; ++i)
            combos[i]->setCurrentIndex((*sel)[i] < combos[i]->count() ? (*sel)[i] : -1);
    }
    Log(Tr("OK."));
}

void CModbusBaudrate::OnDeviceTimeout()
{
    // The timeout only shows a message; no combo or list state changes.
    platform::ShowMessageBox(Tr("Response timeout , failed !"));
}

// ------------------------------------------------------------------ code list

CModbusMasterCode::CModbusMasterCode(ResourcePageTarget t, QWidget* parent)
    : CPropertyPage(Tr("Code List"), parent), target(std::move(t)),
      sendWorker_(this, {"ModbusCodeSend", &g_modbusCodeEvent, false, settings::TwoReplyTimeouts})
{
    // Seven columns wide: the column fields on row 0, the list on row 1 and the four buttons on
    // row 2.
    auto* grid = new QGridLayout(this);
    // Number starts at 1 and Next at 0; both accept digits only, so an empty edit reads as 0.
    numberEdit = DigitsEdit(this, QStringLiteral("1"));
    dataEdit = new QLineEdit(this);
    nextEdit = DigitsEdit(this, QStringLiteral("0"));
    modeCombo = new QComboBox(this);
    remarkEdit = new QLineEdit(this);
    list = new CXListctrl(this);
    list->SetFullRowSelect(true);
    // Each field under its label, above the column it fills (placed once the columns exist).
    fields = new CColumnFields(list, this);
    grid->addWidget(fields, 0, 0, 1, 7);
    grid->addWidget(list, 1, 0, 1, 7);
    addButton = new QPushButton(Tr("Add"), this);
    deleteButton = new QPushButton(Tr("Delete"), this);
    editButton = new QPushButton(Tr("Edit"), this);
    sendButton = new QPushButton(Tr("Send"), this);
    grid->addWidget(addButton, 2, 0);
    grid->addWidget(deleteButton, 2, 1);
    grid->addWidget(editButton, 2, 2);
    grid->addWidget(sendButton, 2, 3);
    connect(addButton, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(deleteButton, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(editButton, &QPushButton::clicked, this, [this] { OnEdit(); });
    connect(sendButton, &QPushButton::clicked, this, [this] { OnSend(); });
    // Clicking a row copies it into the edit fields, ready for Edit.
    connect(list, &QAbstractItemView::clicked, this, [this] { OnListClick(); });
}

CModbusMasterCode::~CModbusMasterCode()
{
    // Stops the download worker before the page goes, with a wait bound of
    // settings::TwoReplyTimeouts().
    StopSendThread();
}

void CModbusMasterCode::OnInitDialog()
{
    // ModeNum has width 0 and stays hidden; it keeps the numeric mode, so neither OnListClick nor
    // the send thread has to map the shown mode text back. Status has no edit field; only the
    // download fills it.
    const struct {
        const char* text;
        int width;
    } columns[] = {{"Number", 50}, {"Data(HEX)", 250}, {"Next", 50}, {"Mode", 50},
                   {"Status", 50}, {"Remark", 150},    {"ModeNum", 0}};
    for (const auto& c : columns)
        list->InsertColumn(list->GetColumnCount(), Tr(c.text), 0, c.width);
    list->WidenColumnsToTexts();
    fields->Add(COL_NUMBER, numberEdit, Tr("Number"));
    fields->Add(COL_DATA, dataEdit, Tr("Data(HEX)"));
    fields->Add(COL_NEXT, nextEdit, Tr("Next"));
    fields->Add(COL_MODE, modeCombo, Tr("Mode"));
    fields->Add(COL_REMARK, remarkEdit, Tr("Remark"));
    // With the Chinese UI, every page of the sheet gets its caption retranslated from its current
    // caption text; otherwise the sheet's buttons get English texts.
    if (g_chineseUi.load()) {
        if (Sheet())
            for (int i = 0; i < Sheet()->PageCount(); ++i)
                if (CPropertyPage* p = Sheet()->Page(i))
                    Sheet()->SetPageCaption(p, Tr(p->Caption().toUtf8().constData()));
    } else {
        SheetButtons(Sheet());
    }
    // Only index 0 has a text, so stored codes with any other mode show an empty Mode cell while
    // ModeNum keeps their number.
    modeCombo->addItem(Tr("Normal"));
    modeCombo->setCurrentIndex(0);
    // Must come after the mode item is added, because FillCodeList reads the mode texts from the
    // combo.
    FillCodeList();
}

void CModbusMasterCode::FillCodeList()
{
    // Rebuilt from storage each time, so the list shows exactly what LoadCodes returns for
    // target.idText, in that order.
    list->DeleteAllItems();
    for (const modbus::CodeEntry& e : modbus::LoadCodes(target.idText)) {
        const int row = list->InsertItem(list->GetItemCount(), QString::number(e.number));
        list->SetItemText(row, COL_DATA, e.hexText);
        list->SetItemText(row, COL_NEXT, QString::number(e.next));
        // itemText gives an empty string for a mode index the combo does not hold.
        list->SetItemText(row, COL_MODE, modeCombo->itemText(e.mode));
        list->SetItemText(row, COL_REMARK, e.remark);
        list->SetItemText(row, COL_MODENUM, QString::number(e.mode));
    }
}

void CModbusMasterCode::OnListClick()
{
    // A selection mark of -1 means no row, and the fields keep their text.
    const int row = list->GetSelectionMark();
    if (row < 0)
        return;
    numberEdit->setText(list->GetItemText(row, COL_NUMBER));
    dataEdit->setText(list->GetItemText(row, COL_DATA));
    nextEdit->setText(list->GetItemText(row, COL_NEXT));
    remarkEdit->setText(list->GetItemText(row, COL_REMARK));
    modeCombo->setCurrentIndex(list->GetItemText(row, COL_MODENUM).toInt());
}

modbus::CodeEntry CModbusMasterCode::Fields() const
{
    modbus::CodeEntry e;
    // An empty Number edit stores 0, because toInt gives 0 on empty text.
    e.number = numberEdit->text().toInt();
    e.hexText = dataEdit->text();
    e.next = nextEdit->text().toInt();
    // With no mode selected, mode 0 is stored.
    e.mode = modeCombo->currentIndex() < 0 ? 0 : modeCombo->currentIndex();
    e.remark = remarkEdit->text();
    return e;
}

void CModbusMasterCode::Store(bool editing)
{
    // Holds the number of the selected row when editing, so StoreCode can tell the entry being
    // replaced from the other numbers.
    std::optional<int> edited;
    if (editing) {
        const int row = list->GetSelectionMark();
        if (row < 0) {
            platform::ShowMessageBox(Tr("Please select one!"));
            return;
        }
        edited = list->GetItemText(row, COL_NUMBER).toInt();
    }
    std::vector<int> numbers;
    for (int r = 0; r < list->GetItemCount(); ++r)
        numbers.push_back(list->GetItemText(r, COL_NUMBER).toInt());
    // Gets the numbers of all rows in list order; a StoreResult of NumberExists is shown with a
    // warning icon.
    const modbus::StoreResult result = modbus::StoreCode(target.idText, Fields(), numbers, edited);
    const QString message = modbus::StoreMessage(result, g_chineseUi.load() != 0);
    // An empty message from StoreMessage shows no box at all.
    if (!message.isEmpty())
        platform::ShowMessageBox(message, std::nullopt,
                                 result == modbus::StoreResult::NumberExists ? platform::MbIcon::Warning
                                                                             : platform::MbIcon::None);
    // The list is reloaded from storage only on Stored; any other result leaves the list and the
    // fields as they are.
    if (result == modbus::StoreResult::Stored)
        FillCodeList();
}

void CModbusMasterCode::OnAdd()
{
    Store(false);
}

void CModbusMasterCode::OnEdit()
{
    Store(true);
}

void CModbusMasterCode::OnDelete()
{
    const int row = list->GetSelectionMark();
    if (row < 0) {
        platform::ShowMessageBox(Tr("Please select one!"));
        return;
    }
    // Nothing is deleted unless the user answers OK.
    if (platform::ShowMessageBox(Tr("Are you sure to delete?"), std::nullopt, platform::MbIcon::None,
                                 platform::MbButtons::OkCancel) != platform::MbAnswer::Ok)
        return;
    // Deletes by the row's number in storage, then removes just that row instead of reloading the
    // list.
    modbus::DeleteCode(target.idText, list->GetItemText(row, COL_NUMBER).toInt());
    list->DeleteItem(row);
}

void CModbusMasterCode::OnSend()
{
    // Clears every Status cell so results of an earlier download do not mix with the new one.
    for (int r = 0; r < list->GetItemCount(); ++r)
        list->SetItemText(r, COL_STATUS, QString());
    // Ends any running download first, waiting without limit, so at most one download runs at a
    // time.
    sendWorker_.Stop(platform::WAIT_WITHOUT_LIMIT_MS);
    // The thread gets the page as a QPointer, not as a raw this.
    QPointer<CModbusMasterCode> self(this);
    sendWorker_.Start([self](platform::WindowWorker::Run& run) { ModbusCodeSendThreadProc(run, self); });
}

void CModbusMasterCode::OnDeviceReply(ReplyRecord* reply)
{
    if (!reply)
        return;
    if (reply->source != target.Destination()) {
        reply->HandBack();
        return;
    }
    // Set by the send thread before each frame, so it names the row that this reply belongs to.
    const int row = codeRow.load();
    // An accepted reply marks its row "Send OK", except for the delete-all frame, and sets the
    // token that wakes the thread for the next frame.
    if (modbus::IsCodeAccepted(*reply)) {
        Log(Tr("OK."));
        if (row != modbus::DELETE_ALL_ROW)
            list->SetItemText(row, COL_STATUS, Tr("Send OK"));
        sendWorker_.Token().Set();
        return;
    }
    Log(Tr("Failure."));
    // A failed frame is marked on its row, except for the delete-all frame. The token is not set,
    // so the thread's wait runs out after 2*T and the download ends.
    if (row < modbus::DELETE_ALL_ROW)
        list->SetItemText(row, COL_STATUS, Tr("Failure"));
}

void CModbusMasterCode::OnDeviceTimeout()
{
    platform::ShowMessageBox(Tr("Response timeout , failed !"));
}

void CModbusMasterCode::StopSendThread()
{
    // Waits for the worker up to settings::TwoReplyTimeouts().
    sendWorker_.StopClosing(settings::TwoReplyTimeouts());
}

void ModbusCodeSendThreadProc(platform::WindowWorker::Run& run, QPointer<CModbusMasterCode> page)
{
    // This is the same token that OnDeviceReply sets through sendWorker_.Token().
    const platform::RunToken& token = run.Token();
    ResourcePageTarget target;
    // The page is touched only inside run.Deliver. The target is copied out here so the sends
    // below need no page access, and codeRow marks the delete-all frame.
    run.Deliver([page, &target] {
        target = page->target;
        page->codeRow = modbus::DELETE_ALL_ROW;
    });
    // T is read once for the whole download; each wait allows 2*T, twice the request timeout.
    const int T = g_comTimeout.load();
    // Resetting before each send keeps an earlier Set from counting as the reply to this frame.
    token.Reset();
    Link().Send(MakeRequest(target.bus, target.Destination(), CMD_MODBUS_MASTER_CODES, modbus::DeleteAllData(),
                            PURPOSE_MODBUS_CODES, T, (target.idText + Tr(">Delete all modbus code ... ")).toStdString()));
    if (!token.Wait(2 * T))
        return;
    // Ends when the worker is told to stop, the rows run out, a frame cannot be built, or a reply
    // wait runs out.
    for (int row = 0; run.ShouldRun(); ++row) {
        bool exists = false;
        modbus::CodeEntry e;
        run.Deliver([page, row, &exists, &e] {
            // The row count is read afresh each step, so the loop ends at whatever the list holds
            // when that row is reached.
            CXListctrl* l = page->list;
            if (row >= l->GetItemCount())
                return;
            exists = true;
            e.number = l->GetItemText(row, CModbusMasterCode::COL_NUMBER).toInt();
            e.hexText = l->GetItemText(row, CModbusMasterCode::COL_DATA);
            e.next = l->GetItemText(row, CModbusMasterCode::COL_NEXT).toInt();
            e.mode = l->GetItemText(row, CModbusMasterCode::COL_MODENUM).toInt();
            // codeRow is set in the same delivery that reads the row, before the frame is sent, so
            // the reply marks the right row.
            page->codeRow = row;
        });
        if (!exists)
            return;
        const auto frame = modbus::CodeFrame(e.number, e.next, e.mode, e.hexText.toStdString());
        if (!frame) {
            // More bytes than the frame's count can say: not sent, and the download ends here.
            run.Deliver([page, row] { page->list->SetItemText(row, CModbusMasterCode::COL_STATUS, Tr("Failure")); });
            return;
        }
        // Reset again for each row, for the same reason as before the delete-all frame.
        token.Reset();
        Link().Send(MakeRequest(target.bus, target.Destination(), CMD_MODBUS_MASTER_CODES, *frame, PURPOSE_MODBUS_CODES, T,
                                (target.idText + Tr(">Add modbus code number %1 ... ").arg(e.number)).toStdString()));
        if (!token.Wait(2 * T))
            return;
    }
}
