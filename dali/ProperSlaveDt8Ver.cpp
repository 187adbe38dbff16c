/*
 * Drives the DT8 colour-variable page. A fixed table ties each selector to its name, default,
 * access, colour-type mask, variables-row column and description rule, and FillVariableList lists
 * the rows whose mask meets the ticked types, taking stored values over defaults. A read sends a
 * select command, waits for its accepted reply, lets a 100 ms single-shot timer send the register
 * read, and stores the value that comes back. A write follows a confirmed value dialog, and its
 * accepted reply stores the shown value. g_dt8CurrentRow carries the row from each request to
 * OnTimer and ApplyReply.
 */
#include "dali/ProperSlaveDt8Ver.h"

#include "common/AppSettings.h"
#include "common/controls/XListctrl.h"
#include "common/db/Database.h"
#include "dali/DialogValue.h"
#include "dali/GearVariablesRow.h"
#include "dali/SetDt8AutoActive.h"
#include "dali/SetRGBWColour.h"
#include "dali/TcKelvinToMirek.h"
#include "link/Purposes.h"
#include "link/core/Commands.h"

#include <QCheckBox>
#include <QtGlobal>
#include <QCoreApplication>
#include <QLabel>

// Set when a read or write starts and read back by OnTimer and ApplyReply, so a reply lands on the
// row that asked; OnRead and OnSetting start nothing while a sequence runs.
int g_dt8CurrentRow = 0;
// When set, OnSetting calls it with the chosen dialog kind and takes its return as the dialog
// result instead of running a dialog itself.
std::function<int(ProperSlaveDt8Ver::ValueDialog, QWidget*)> ProperSlaveDt8Ver::valueDialog;

namespace dali {

const std::vector<Dt8Variable>& Dt8Variables()
{
    // List order follows this table. The Kelvin rows keep mirek values: the default 142 is
    // described as 1000000/142 = 7042.254K, and 500 as 2000.000K.
    static const std::vector<Dt8Variable> table = {
        {15, QT_TRANSLATE_NOOP("ProperSlaveDt8Ver", "RGBWAF Control"), 0, false, 0x80, "RGBWAFControl", Dt8Rule::RgbwafControl},
        {128, QT_TRANSLATE_NOOP("ProperSlaveDt8Ver", "Tc Coolest"), 142, true, 0x20, "Coolest", Dt8Rule::Kelvin},
        {129, QT_TRANSLATE_NOOP("ProperSlaveDt8Ver", "Tc Physical Coolest"), 142, true, 0x20, "PhysicalCoolest", Dt8Rule::Kelvin},
        {130, QT_TRANSLATE_NOOP("ProperSlaveDt8Ver", "Tc Warmest"), 500, true, 0x20, "Warmest", Dt8Rule::Kelvin},
        {131, QT_TRANSLATE_NOOP("ProperSlaveDt8Ver", "Tc Physical Warmest"), 500, true, 0x20, "PhysicalWarmest", Dt8Rule::Kelvin},
        {300, QT_TRANSLATE_NOOP("ProperSlaveDt8Ver", "Gear Features/Status"), 1, true, 0xF0, "GearFeaturesStatus", Dt8Rule::GearFeatures},
        {301, QT_TRANSLATE_NOOP("ProperSlaveDt8Ver", "Colour Status"), 0, false, 0xF0, "ColourStatus", Dt8Rule::ColourStatus},
        {302, QT_TRANSLATE_NOOP("ProperSlaveDt8Ver", "Colour Type Features"), 219, false, 0xF0, "ColourTypeFeatures", Dt8Rule::ColourTypeFeatures},
        {303, QT_TRANSLATE_NOOP("ProperSlaveDt8Ver", "Assigned Colour Channel 0"), 1, true, 0x80, "AssignedColourChn0", Dt8Rule::AssignedColour},
        {304, QT_TRANSLATE_NOOP("ProperSlaveDt8Ver", "Assigned Colour Channel 1"), 2, true, 0x80, "AssignedColourChn1", Dt8Rule::AssignedColour},
        {305, QT_TRANSLATE_NOOP("ProperSlaveDt8Ver", "Assigned Colour Channel 2"), 3, true, 0x80, "AssignedColourChn2", Dt8Rule::AssignedColour},
        {306, QT_TRANSLATE_NOOP("ProperSlaveDt8Ver", "Assigned Colour Channel 3"), 4, true, 0x80, "AssignedColourChn3", Dt8Rule::AssignedColour},
    };
    return table;
}

// Linear search; null when no entry has the selector, which leaves a row without a column or a
// description.
const Dt8Variable* Dt8VariableOf(int selector)
{
    for (const Dt8Variable& v : Dt8Variables())
        if (v.selector == selector)
            return &v;
    return nullptr;
}

// Parses the number once and decodes its bits by rule; for the control byte 0x45 the channel flags
// read 1,0,1,0,0,0, and bits 6..7 = 1 pick the second control text.
QString DescribeDt8Value(Dt8Rule rule, const QString& valueText)
{
    const int n = NumberInText(valueText);
    auto bit = [n](int b) { return (n >> b) & 1; };
    switch (rule) {
    case Dt8Rule::RgbwafControl: {
        static const char* control[] = {"control:Chnannel control", "control:Colour control",
                                        "control:Normalised colour control", "control:reserved"};
        const int b = n & 0xFF;
        return QString::asprintf("chn0:%d,chn1:%d,chn2:%d,chn3:%d,chn4:%d,chn 5:%d", b & 1, (b >> 1) & 1, (b >> 2) & 1,
                                 (b >> 3) & 1, (b >> 4) & 1, (b >> 5) & 1) +
               QString::fromLatin1(control[(b >> 6) & 3]);
    }
    // Empty text gives no description, so a cell cleared for a read shows nothing; only the low 16
    // bits count, 0xFFFF reads as MASK and 0 as 1000000 K.
    case Dt8Rule::Kelvin: {
        if (valueText.isEmpty())
            return {};
        const int v = n & 0xFFFF;
        if (v == 0xFFFF)
            return QStringLiteral("MASK");
        return QString::asprintf("%.3fK", v == 0 ? 1000000.0 : 1000000.0 / v);
    }
    case Dt8Rule::GearFeatures:
        return QString::asprintf("Auto active:%d,calib suppor:%d,calib recovery suppor:%d", bit(0), bit(6), bit(7));
    case Dt8Rule::ColourStatus:
        return QString::asprintf("xy out:%d,Tc out:%d,calib run:%d,calib OK:%d, xy:%d,Tc:%d,primaryN:%d,RGBWAF:%d",
                                 bit(0), bit(1), bit(2), bit(3), bit(4), bit(5), bit(6), bit(7));
    // Bits 0 and 1 are flags, while bits 2..4 and 5..7 are three-bit counts: the default 219
    // (0xDB) gives xy:1,Tc:1,primaryN:6,RGBWAF:6.
    case Dt8Rule::ColourTypeFeatures: {
        const int b = n & 0xFF;
        return QString::asprintf("xy:%d,Tc:%d,primaryN:%d,RGBWAF:%d", b & 1, (b >> 1) & 1, (b >> 2) & 7, (b >> 5) & 7);
    }
    // Values 0..6 index the names, so the defaults 1..4 show Red, Green, Blue and White; anything
    // outside that range falls back to the first name.
    case Dt8Rule::AssignedColour: {
        if (valueText.isEmpty())
            return {};
        static const char* colours[] = {"Not colour", "Red", "Green", "Blue", "White", "Amber", "Freecolour"};
        return QString::fromLatin1(n >= 0 && n <= 6 ? colours[n] : colours[0]);
    }
    }
    return {};
}

// Selector and value go as big-endian 16-bit words after the fixed header, and only the low 16
// bits of each are sent: selector 303 with value 2 ends in 0x01, 0x2F, 0x00, 0x02.
Bytes Dt8VariableWrite(std::uint8_t target, int selector, int value)
{
    return {target,
            REG_DT8_SELECT,
            0x00,
            0x02,
            0x04,
            static_cast<std::uint8_t>((selector >> 8) & 0xFF),
            static_cast<std::uint8_t>(selector & 0xFF),
            static_cast<std::uint8_t>((value >> 8) & 0xFF),
            static_cast<std::uint8_t>(value & 0xFF)};
}

} // namespace dali

namespace {

using namespace dali;

// Request kinds tagged on each Send, so ApplyReply can tell a select, a value read and a write
// apart.
constexpr int KIND_SELECT = 0x84;
constexpr int KIND_READ_VALUE = 0x86;
constexpr int KIND_WRITE = 0x83;

// Uses the same context as the QT_TRANSLATE_NOOP marks in the table, so the listed names find
// their translations.
QString Tr(const char* text)
{
    return QCoreApplication::translate("ProperSlaveDt8Ver", text);
}

} // namespace

ProperSlaveDt8Ver::ProperSlaveDt8Ver(GearPageSource source, QWidget* parent)
    : CGearListPage(QStringLiteral("DT8"), PURPOSE_DT8_PAGE, std::move(source), parent)
{
    setObjectName(QStringLiteral("page106"));
    tcBox_ = new QCheckBox(QStringLiteral("TC"), this);
    tcBox_->setObjectName(QStringLiteral("check1387"));
    tcBox_->move(10, 28);
    rgbwBox_ = new QCheckBox(QStringLiteral("RGBW"), this);
    rgbwBox_->setObjectName(QStringLiteral("check1388"));
    rgbwBox_->move(80, 28);
    // Either box rebuilds the list from the variables row for the newly ticked colour types.
    connect(tcBox_, &QCheckBox::clicked, this, [this] { FillVariableList(GetSelectedColourTypes()); });
    connect(rgbwBox_, &QCheckBox::clicked, this, [this] { FillVariableList(GetSelectedColourTypes()); });
    CreateListColumns();
    // One-shot 100 ms gap between the accepted select and the value read that OnTimer sends.
    readTimer_.setSingleShot(true);
    readTimer_.setInterval(100);
    connect(&readTimer_, &QTimer::timeout, this, [this] { OnTimer(); });
}

void ProperSlaveDt8Ver::OnInitDialog()
{
    context_ = source_.context;
    if (g_chineseUi.load())
        hint_->setText(Tr("Right menu operation,or double click to read"));
    // For gear addresses 0..63 the ticks follow the gear's feature byte, bit 1 for Tc and any of
    // bits 5..7 for RGBW; other targets tick both boxes, and OnRead refuses them.
    if (context_.gear <= 63) {
        const std::uint8_t features = GearFeatures();
        tcBox_->setChecked((features & 0x02) != 0);
        rgbwBox_->setChecked((features & 0xE0) != 0);
    } else {
        tcBox_->setChecked(true);
        rgbwBox_->setChecked(true);
    }
    FillVariableList(GetSelectedColourTypes());
}

std::uint8_t ProperSlaveDt8Ver::GetSelectedColourTypes() const
{
    return static_cast<std::uint8_t>((tcBox_->isChecked() ? COLOUR_TYPE_TC : 0) |
                                     (rgbwBox_->isChecked() ? COLOUR_TYPE_RGBWAF : 0));
}

// The selector is the number the list shows for the row, as inserted by FillVariableList.
int ProperSlaveDt8Ver::Selector(int row) const
{
    return NumberInText(list_->GetItemText(row, COL_DTR));
}

QString ProperSlaveDt8Ver::GetVariableColumn(int row) const
{
    const Dt8Variable* v = Dt8VariableOf(Selector(row));
    return v ? QString::fromLatin1(v->column) : QString();
}

// Rebuilds the list from scratch. The variables row is looked up once by CtrId and ResourceId, and
// without it every row shows its table default.
void ProperSlaveDt8Ver::FillVariableList(std::uint8_t colourTypes)
{
    list_->DeleteAllItems();
    db::Recordset rs;
    const bool haveRecord =
        rs.Open(QStringLiteral("SELECT * FROM %1 WHERE CtrId=? AND ResourceId=?").arg(QLatin1String(GEAR_VARIABLES_TABLE)),
                {QString::fromStdString(context_.ctrId), static_cast<int>(context_.resource)}) &&
        !rs.IsEOF();
    for (const Dt8Variable& v : Dt8Variables()) {
        // A row is listed when its mask shares a bit with the ticked types, so with no box ticked
        // the list stays empty.
        if ((v.typeMask & colourTypes) == 0)
            continue;
        const int row = list_->GetItemCount();
        list_->InsertItem(row, QString::number(v.selector));
        const QString name = Tr(v.name);
        list_->SetItemText(row, COL_VARIABLE, name);
        list_->SetItemToolTipText(row, COL_VARIABLE, name);
        QString value = QString::number(v.defaultValue);
        if (haveRecord) {
            // The column comes from the selector just inserted for this row; a NULL column keeps
            // the default.
            const QString column = GetVariableColumn(row);
            if (!column.isEmpty() && !rs.IsNull(column))
                value = rs.GetString(column);
        }
        if (v.writable)
            SetCellColours(row, COL_VALUE, value, MakeColorRef(0, 0, 0), ScrollBarColour());
        else
            list_->SetItemText(row, COL_VALUE, value);
        list_->SetItemText(row, COL_RELATED, v.writable ? QStringLiteral("RW") : QStringLiteral("R"));
        DescribeVariable(row);
    }
}

void ProperSlaveDt8Ver::DescribeVariable(int row)
{
    const Dt8Variable* v = Dt8VariableOf(Selector(row));
    const QString text = v ? DescribeDt8Value(v->rule, list_->GetItemText(row, COL_VALUE)) : QString();
    list_->SetItemText(row, COL_COLOUR, text);
    list_->SetItemToolTipText(row, COL_COLOUR, text);
}

// Disabled only for a selected read-only row; with nothing selected it stays enabled, and
// OnSetting then returns at once.
bool ProperSlaveDt8Ver::SettingEnabled() const
{
    const int row = list_->GetSelectionMark();
    return !(row >= 0 && list_->GetItemText(row, COL_RELATED) == QLatin1String("R"));
}

void ProperSlaveDt8Ver::OnRead()
{
    const int row = list_->GetSelectionMark();
    // Nothing starts during another sequence, without a valid selection, or for gear above 63.
    if (SequenceRunning() || row < 0 || row >= list_->GetItemCount() || context_.gear > 63)
        return;
    g_dt8CurrentRow = row;
    const int selector = Selector(row);
    // The value cell is emptied until the reply fills it in: Kelvin and channel rows then describe
    // nothing, while the bit rules describe 0.
    list_->SetItemText(row, COL_VALUE, QString());
    DescribeVariable(row);
    // Step one of a read: the select is tagged KIND_SELECT, and its accepted reply starts
    // readTimer_.
    Send(CMD_DALI_COMMAND, DaliCommand(context_.gear, REG_DT8_SELECT, selector & 0xFFFF), KIND_SELECT, QString());
    EnsureRow();
}

void ProperSlaveDt8Ver::OnTimer()
{
    readTimer_.stop();
    const int row = g_dt8CurrentRow;
    const Target target = WriteTarget();
    // A closed page, no write target or a row gone from the list ends the sequence instead of
    // reading.
    if (closed_ || !target || row < 0 || row >= list_->GetItemCount())
        return EndSequence();
    Send(CMD_READ_GEAR_REGISTERS, ReadRegisters(*target, REG_DT8_VALUE, 1), KIND_READ_VALUE,
         source_.idText + Tr(">Read colour variables %1... ").arg(list_->GetItemText(row, COL_VARIABLE)));
}

void ProperSlaveDt8Ver::OnSetting()
{
    const int row = list_->GetSelectionMark();
    if (SequenceRunning() || row < 0 || row >= list_->GetItemCount())
        return;
    const int selector = Selector(row);
    const int shown = NumberInText(list_->GetItemText(row, COL_VALUE));
    ValueDialog which;
    // Only the Tc limits (128..131), gear features (300) and channel colours (303..306) have a
    // dialog; the others return without one. g_dialogValue carries the value in and the answer
    // out.
    if (selector >= 128 && selector <= 131) {
        which = ValueDialog::Converter;
        g_dialogValue = shown;
    } else if (selector == 300) {
        which = ValueDialog::AutoActive;
        g_dialogValue = shown & 1;
    } else if (selector >= 303 && selector <= 306) {
        which = ValueDialog::ChannelColour;
        g_dialogValue = shown;
    } else {
        return;
    }
    int result = 0;
    if (valueDialog) {
        result = valueDialog(which, this);
    } else if (which == ValueDialog::Converter) {
        TcKelvinToMirek dialog(this);
        result = dialog.exec();
    } else if (which == ValueDialog::AutoActive) {
        CSetDt8AutoActive dialog(this);
        result = dialog.exec();
    } else {
        CSetRGBWColour dialog(this);
        result = dialog.exec();
    }
    // Only a confirmed value is shown, sent and stored: the value handed in may be the page's
    // default and would overwrite the gear's own setting.
    if (result != QDialog::Accepted || list_->GetItemText(row, COL_RELATED) != QLatin1String("RW"))
        return;
    // For auto-active only bit 0 changes and bits 1..7 of the shown value stay: shown 193 with
    // answer 0 gives 192.
    const int value = which == ValueDialog::AutoActive ? ((shown & 0xFE) | (g_dialogValue & 1)) : g_dialogValue;
    list_->SetItemText(row, COL_VALUE, QString::number(value));
    DescribeVariable(row);
    SaveVariable(row);
}

// Only the selectors OnSetting has dialogs for are written; the description is refreshed either
// way.
void ProperSlaveDt8Ver::SaveVariable(int row)
{
    g_dt8CurrentRow = row;
    const int selector = Selector(row);
    if ((selector >= 128 && selector <= 131) || selector == 300 || (selector >= 303 && selector <= 306))
        SendVariableWrite(static_cast<std::uint8_t>(row), selector);
    DescribeVariable(row);
}

void ProperSlaveDt8Ver::SendVariableWrite(std::uint8_t row, int selector)
{
    const Target target = WriteTarget();
    if (!target)
        return;
    const QString valueText = list_->GetItemText(row, COL_VALUE);
    Send(CMD_WRITE_GEAR_REGISTERS, Dt8VariableWrite(*target, selector, NumberInText(valueText)), KIND_WRITE,
         source_.idText + Tr(">Setting resource colour %1 =%2... ").arg(list_->GetItemText(row, COL_VARIABLE), valueText));
    EnsureRow();
}

// Writes into the variables row keyed by the page context, with the gear address as slave; a row
// without a known column stores nothing.
void ProperSlaveDt8Ver::StoreValue(int row, long long value)
{
    const QString column = GetVariableColumn(row);
    if (column.isEmpty())
        return;
    SetGearVariable(GearRowKey{context_.bus, context_.master, context_.gear, context_.resource,
                               QString::fromStdString(context_.ctrId), context_.level},
                    column, value);
}

void ProperSlaveDt8Ver::ApplyReply(const ReplyRecord& reply)
{
    const int row = g_dt8CurrentRow;
    const bool rowListed = row >= 0 && row < list_->GetItemCount();
    const int kind = reply.requestKind;
    // A value read shows and stores register 0 of the reply; a read reply without that value falls
    // through to failure.
    if (rowListed && reply.command == CMD_READ_GEAR_REGISTERS && kind == KIND_READ_VALUE) {
        if (const auto value = RegisterValue(reply, 0)) {
            list_->SetItemText(row, COL_VALUE, QString::number(*value));
            StoreValue(row, *value);
            DescribeVariable(row);
            list_->SetItemToolTipText(row, COL_COLOUR, list_->GetItemText(row, COL_COLOUR));
            AppendOk(QString::number(*value));
            EndSequence();
            return;
        }
    } else if (rowListed && reply.command == CMD_DALI_COMMAND && kind == KIND_SELECT && Accepted(reply)) {
        // An accepted select only schedules the read; the sequence stays open until the read reply
        // arrives.
        readTimer_.start();
        return;
    } else if (rowListed && reply.command == CMD_WRITE_GEAR_REGISTERS && kind == KIND_WRITE && Accepted(reply)) {
        // An accepted write stores the value the list shows, which OnSetting set before sending.
        StoreValue(row, NumberInText(list_->GetItemText(row, COL_VALUE)));
        list_->SetItemToolTipText(row, COL_COLOUR, list_->GetItemText(row, COL_COLOUR));
        AppendOk(QString());
        EndSequence();
        return;
    }
    // Every other reply, including one for a row no longer listed, fails the step and ends the
    // sequence.
    AppendFailure();
    EndSequence();
}
