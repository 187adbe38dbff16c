/*
 * Shows and edits the stored scene and level variables of one colour-capable output resource. Rows
 * 0 to 15 are the scenes and rows 16 to 21 the power-on, failure, max, min and fade values.
 * LoadVariables fills the list with defaults and then overlays the stored database record. OnRead,
 * OnSetting and OnRemoveColourScene each send one request and record its row in the class-wide
 * currentRow. ApplyReply handles each answer, stores what it carries, and then either ends the
 * sequence or starts one of two 100 ms single-shot timers: the colour timer steps colourStep from
 * reading the colour type to reading its value, and the level timer sends the level write that
 * follows a setting.
 */
#include "dali/SlaveVerDT8Sence.h"

#include "common/AppSettings.h"
#include "common/controls/XListctrl.h"
#include "common/db/Database.h"
#include "dali/GearVariablesRow.h"
#include "dali/SettingComVariable.h"
#include "link/Purposes.h"
#include "link/core/Commands.h"
#include "link/core/Levels.h"
#include "link/core/TextHelpers.h"

#include <QCoreApplication>
#include <QLabel>

#include <optional>
#include <utility>
#include <vector>

// Class-wide, so every instance of the page shares the row a reply belongs to; it is set before
// each request and read back in ApplyReply and in both timers.
int CSlaveVerDT8Sence::currentRow = 0;
// Step of the colour read: 0 reads the colour type, 1 reads the colour value, and anything else
// ends the sequence; ApplyReply advances it as each answer arrives.
int CSlaveVerDT8Sence::colourStep = 0;
// When set, OnSetting calls this instead of opening SettingComVariable, passing the row to edit,
// the row index and the page as parent; its result is compared against QDialog::Accepted.
std::function<int(dali::GearVariableRow&, int, QWidget*)> CSlaveVerDT8Sence::variableDialog;

namespace dali {

// Maps a list row to the gear register it reads or writes: rows 0..15 use SceneRegister of the
// row, rows 16..21 take the table in order (row 18 gives REG_MAX_LEVEL), and any other row gives
// 0.
std::uint8_t GearVariableRegister(int row)
{
    static constexpr std::uint8_t others[] = {REG_POWER_ON_LEVEL, REG_FAILURE_LEVEL, REG_MAX_LEVEL,
                                              REG_MIN_LEVEL,      REG_FADE_TIME,     REG_FADE_RATE};
    if (row >= 0 && row < 16)
        return SceneRegister(static_cast<unsigned>(row));
    return row >= 16 && row < 22 ? others[row - 16] : 0;
}

// Database column holding a row's level, indexed like GearVariableRegister: row 3 gives "Scene3"
// and row 16 gives "PownOnLevel"; out-of-range rows give an empty name.
QString GearLevelColumn(int row)
{
    static const char* others[] = {"PownOnLevel", "FailureLevel", "MaxLevel", "MinLevel", "FadeTime", "FadeRate"};
    if (row >= 0 && row < 16)
        return QStringLiteral("Scene%1").arg(row);
    return row >= 16 && row < 22 ? QString::fromLatin1(others[row - 16]) : QString();
}

// Only the scenes and rows 16 and 17 have a type column; rows 18..21 and out-of-range rows give an
// empty string.
QString GearTypeColumn(int row)
{
    if (row >= 0 && row < 16)
        return QStringLiteral("Scene%1Type").arg(row);
    if (row == 16)
        return QStringLiteral("PowerOnType");
    return row == 17 ? QStringLiteral("FailureType") : QString();
}

// Covers the same rows as GearTypeColumn; this column holds the mirek value or the packed RGBW
// value that goes with the stored type.
QString GearColourColumn(int row)
{
    if (row >= 0 && row < 16)
        return QStringLiteral("Scene%1Colour").arg(row);
    if (row == 16)
        return QStringLiteral("PowerOnColour");
    return row == 17 ? QStringLiteral("FailureColour") : QString();
}

// Level shown before anything is loaded: 255 for every scene, then 254, 254, 254, 85, 0 and 7 for
// rows 16..21; out-of-range rows also give 255.
std::uint8_t GearVariableDefault(int row)
{
    static constexpr std::uint8_t others[] = {254, 254, 254, 85, 0, 7};
    if (row >= 0 && row < 16)
        return 255;
    return row >= 16 && row < 22 ? others[row - 16] : 255;
}

} // namespace dali

namespace {

using namespace dali;

// Request kinds are tagged on each Send and echoed back in reply.requestKind. ApplyReply picks its
// branch from the kind together with the reply command, which is why one kind can serve two
// different requests.
constexpr int KIND_LEVEL = 12;        // level read; also the colour scene removal
constexpr int KIND_COLOUR_TYPE = 114;
constexpr int KIND_COLOUR_VALUE = 116;
constexpr int KIND_WRITE = 112;       // colour write and level write

QString Tr(const char* text)
{
    return QCoreApplication::translate("CSlaveVerDT8Sence", text);
}

// The names of rows 16..21.
const char* const kOtherRowNames[] = {
    QT_TRANSLATE_NOOP("CSlaveVerDT8Sence", "Power On Level"), QT_TRANSLATE_NOOP("CSlaveVerDT8Sence", "System Failure Level"),
    QT_TRANSLATE_NOOP("CSlaveVerDT8Sence", "Max Level"),      QT_TRANSLATE_NOOP("CSlaveVerDT8Sence", "Min Level"),
    QT_TRANSLATE_NOOP("CSlaveVerDT8Sence", "Fade Time"),      QT_TRANSLATE_NOOP("CSlaveVerDT8Sence", "Fade Rate"),
};

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

QString LevelValueText(long long value)
{
    return Q(MaskValueToText(std::to_string(value), 255));
}

QString TcCellText(const QString& typeText, std::uint32_t mirek)
{
    return QStringLiteral("%1,%2(%3K)").arg(typeText).arg(mirek).arg(MirekToKelvin(mirek));
}

// With type text T, red 10, green 20, blue 30, white 0 and control 1, the cell reads
// "T,R:10,G:20,B:30,W:0,Control:1".
QString RgbwafCellText(const QString& typeText, const GearVariableRow& r)
{
    return QStringLiteral("%1,R:%2,G:%3,B:%4,W:%5,Control:%6")
        .arg(typeText)
        .arg(r.red)
        .arg(r.green)
        .arg(r.blue)
        .arg(r.white)
        .arg(r.rgbwafControl);
}

// Column values of one reply (none: NULL), stored together.
using ColumnValues = std::vector<std::pair<QString, std::optional<long long>>>;
// Sets each listed column, or clears it when its value is empty, inside one transaction. The first
// failing column returns false before Commit, so the later columns are not attempted and the
// transaction is not committed.
bool StoreColumns(const GearRowKey& key, const ColumnValues& values)
{
    db::Transaction transaction;
    for (const auto& [column, value] : values) {
        const bool ok = value ? SetGearVariable(key, column, *value) : ClearGearVariable(key, column);
        if (!ok)
            return false;
    }
    return transaction.Commit();
}

} // namespace

// Both timers are single shot at 100 ms, so each step of a sequence waits that long after the
// previous reply before sending.
CSlaveVerDT8Sence::CSlaveVerDT8Sence(GearPageSource source, QWidget* parent)
    : CGearListPage(QStringLiteral("General"), PURPOSE_SLAVE_DT8_SCENE, std::move(source), parent)
{
    setObjectName(QStringLiteral("page105"));
    CreateListColumns();
    colourTimer_.setSingleShot(true);
    colourTimer_.setInterval(100);
    levelTimer_.setSingleShot(true);
    levelTimer_.setInterval(100);
    connect(&colourTimer_, &QTimer::timeout, this, [this] { OnColourTimer(); });
    connect(&levelTimer_, &QTimer::timeout, this, [this] { OnLevelWriteTimer(); });
}

// The context is copied from the source here, before LoadVariables and every later Key() or target
// call reads it. The captions are translated only when the Chinese interface flag is on.
void CSlaveVerDT8Sence::OnInitDialog()
{
    context_ = source_.context;
    if (g_chineseUi.load()) {
        hint_->setText(Tr("Right menu operation,or double click to read"));
        if (CPropertySheet* sheet = Sheet()) {
            sheet->SetPageCaption(this, Tr("General"));
            if (CPropertyPage* group = source_.groupPage ? source_.groupPage() : nullptr)
                sheet->SetPageCaption(group, Tr("Group"));
        }
    }
    LoadVariables();
}

QString CSlaveVerDT8Sence::Name(int row) const
{
    return list_->GetItemText(row, COL_VARIABLE);
}

// Identifies the stored record by bus, master, gear, resource, controller id and level; every
// StoreColumns call writes through this key.
GearRowKey CSlaveVerDT8Sence::Key() const
{
    return GearRowKey{context_.bus, context_.master, context_.gear, context_.resource, Q(context_.ctrId),
                      context_.level};
}

// Works in two passes. The first resets every row to its default and rebuilds the list cells, so
// rows with no stored value still show something. The second overlays the first stored record for
// this controller id and resource, and returns early, keeping the defaults, when the query fails
// or finds nothing.
void CSlaveVerDT8Sence::LoadVariables()
{
    list_->DeleteAllItems();
    const COLORREF black = MakeColorRef(0, 0, 0);
    for (int row = 0; row < ROW_COUNT; ++row) {
        GearVariableRow& r = rows_[static_cast<std::size_t>(row)];
        r = GearVariableRow{};
        r.level = GearVariableDefault(row);
        const QString name = row < 16 ? Tr("Scene %1").arg(row) : Tr(kOtherRowNames[row - 16]);
        list_->InsertItem(row, QString::number(row));
        list_->SetItemText(row, COL_VARIABLE, name);
        list_->SetItemToolTipText(row, COL_VARIABLE, name);
        SetCellColours(row, COL_VALUE, LevelValueText(r.level), black, ScrollBarColour());
        list_->SetItemText(row, COL_RELATED, QStringLiteral("RW"));
        const QString colour = GearRowHasColour(row) ? QStringLiteral("MASK") : QString();
        list_->SetItemText(row, COL_COLOUR, colour);
        list_->SetItemToolTipText(row, COL_COLOUR, colour);
    }

    db::Recordset rs;
    if (!rs.Open(QStringLiteral("SELECT * FROM %1 WHERE CtrId=? AND ResourceId=?").arg(QLatin1String(GEAR_VARIABLES_TABLE)),
                 {Q(context_.ctrId), static_cast<int>(context_.resource)}) ||
        rs.IsEOF())
        return;
    for (int row = 0; row < ROW_COUNT; ++row) {
        GearVariableRow& r = rows_[static_cast<std::size_t>(row)];
        const QString levelColumn = GearLevelColumn(row);
        if (!rs.IsNull(levelColumn)) {
            const QString text = rs.GetString(levelColumn);
            SetCellColours(row, COL_VALUE, Q(MaskValueToText(text.toStdString(), 255)), black, ScrollBarColour());
            // Only the low byte of the number in the text is kept as the level.
            r.level = static_cast<std::uint8_t>(NumberInText(text) & 0xFF);
        }
        // The type column packs the colour type in its low byte and, for RGBWAF, the control value
        // in the next byte. A stored 0x0305 gives type 5, and if that equals COLOUR_TYPE_RGBWAF
        // the control is 3.
        if (GearRowHasColour(row) && !rs.IsNull(GearTypeColumn(row))) {
            const long long t = rs.GetInt(GearTypeColumn(row));
            const std::uint8_t type = static_cast<std::uint8_t>(t & 0xFF);
            QString cell = Q(ColourTypeText(type));
            list_->SetItemText(row, COL_COLOUR, cell);
            const QString colourColumn = GearColourColumn(row);
            if (type == COLOUR_TYPE_TC) {
                r.colourType = COLOUR_TYPE_TC;
                if (!rs.IsNull(colourColumn)) {
                    QString text = rs.GetString(colourColumn);
                    r.mirek = static_cast<std::uint32_t>(MaskTextToValue(text.toStdString(), 0xFFFF));
                    // A stored text of exactly MASK is shown as it is; any other text is replaced
                    // by the mirek and its Kelvin value, and the cell is tinted from the mirek.
                    if (text != QLatin1String("MASK"))
                        text = QStringLiteral("%1(%2K)").arg(r.mirek).arg(MirekToKelvin(r.mirek));
                    cell = QStringLiteral("%1,%2").arg(cell, text);
                    const COLORREF back = TcBackColour(r.mirek);
                    SetCellColours(row, COL_COLOUR, cell, InvertColorRef(back), back);
                }
            } else if (type == COLOUR_TYPE_RGBWAF) {
                r.colourType = COLOUR_TYPE_RGBWAF;
                r.rgbwafControl = static_cast<std::uint8_t>((t >> 8) & 0xFF);
                if (!rs.IsNull(colourColumn)) {
                    const auto packed = static_cast<std::int32_t>(rs.GetInt(colourColumn));
                    UnpackRgbw(packed, r.red, r.green, r.blue, r.white);
                    cell = RgbwafCellText(cell, r);
                    const COLORREF back = RgbwafBackColour(r.red, r.green, r.blue);
                    SetCellColours(row, COL_COLOUR, cell, InvertColorRef(back), back);
                }
            }
        }
        list_->SetItemToolTipText(row, COL_COLOUR, list_->GetItemText(row, COL_COLOUR));
    }
}

// True for scene rows 0..15. A selection mark of -1 also passes, and OnRemoveColourScene then
// returns on its own range check.
bool CSlaveVerDT8Sence::RemoveEnabled() const
{
    return list_->GetSelectionMark() <= 15;
}

void CSlaveVerDT8Sence::OnRead()
{
    const int row = list_->GetSelectionMark();
    // Nothing is read while another sequence runs, when no valid row is selected, or when the gear
    // address is above 63.
    if (SequenceRunning() || row < 0 || row >= ROW_COUNT || context_.gear > 63)
        return;
    currentRow = row;
    list_->SetItemText(row, COL_VALUE, QString());
    // Both cells are blanked first, so a failed read leaves them empty instead of showing the old
    // value.
    SetCellColours(row, COL_COLOUR, QString(), MakeColorRef(0, 0, 0), RefFromColor(palette().color(QPalette::Base)));
    const std::uint8_t target = *TargetByGroup(context_);
    Send(CMD_READ_GEAR_REGISTERS, ReadRegisters(target, GearVariableRegister(row), 1), KIND_LEVEL,
         LogHead() + Tr(">Read resource variables %1... ").arg(Name(row)));
    // The row the replies are stored in.
    EnsureRow();
}

// Runs 100 ms after each reply that continues the colour read; a closed page ends the sequence
// instead of sending more.
void CSlaveVerDT8Sence::OnColourTimer()
{
    colourTimer_.stop();
    if (closed_)
        return EndSequence();
    const int row = currentRow;
    const std::uint8_t target = *TargetByGroup(context_);
    if (colourStep == 0) {
        // When none of the feature bits in 0xE2 are set, the colour read is skipped and the
        // sequence ends after the level.
        if ((GearFeatures() & 0xE2) == 0)
            return EndSequence();
        Send(CMD_READ_GEAR_REGISTERS, ReadRegisters(target, REG_COLOUR_TYPE, 1), KIND_COLOUR_TYPE,
             LogHead() + Tr(">Read colour type %1... ").arg(Name(row)));
    } else if (colourStep == 1) {
        // The colour type was stored by the type reply. TC reads one register, RGBWAF reads six
        // starting at the control register, and any other type ends the sequence with nothing more
        // to read.
        const std::uint8_t type = rows_[static_cast<std::size_t>(row)].colourType;
        if (type == COLOUR_TYPE_TC)
            Send(CMD_READ_GEAR_REGISTERS, ReadRegisters(target, REG_COLOUR_VALUE, 1), KIND_COLOUR_VALUE,
                 LogHead() + Tr(">Read colour level %1... ").arg(Name(row)));
        else if (type == COLOUR_TYPE_RGBWAF)
            Send(CMD_READ_GEAR_REGISTERS, ReadRegisters(target, REG_RGBWAF_CONTROL, 6), KIND_COLOUR_VALUE,
                 LogHead() + Tr(">Read colour level %1... ").arg(Name(row)));
        else
            EndSequence();
    } else {
        EndSequence();
    }
}

// The cell is first set to the plain type text on the default background. TC and RGBWAF then
// overwrite it with the value text, on a background taken from the colour and with text in the
// inverted colour.
void CSlaveVerDT8Sence::ShowColour(int row)
{
    const GearVariableRow& r = rows_[static_cast<std::size_t>(row)];
    const QString typeText = Q(ColourTypeText(r.colourType));
    SetCellColours(row, COL_COLOUR, typeText, MakeColorRef(0, 0, 0), ScrollBarColour());
    if (r.colourType == COLOUR_TYPE_TC) {
        const COLORREF back = TcBackColour(r.mirek);
        SetCellColours(row, COL_COLOUR, TcCellText(typeText, r.mirek), InvertColorRef(back), back);
    } else if (r.colourType == COLOUR_TYPE_RGBWAF) {
        const COLORREF back = RgbwafBackColour(r.red, r.green, r.blue);
        SetCellColours(row, COL_COLOUR, RgbwafCellText(typeText, r), InvertColorRef(back), back);
    }
}

// The dialog edits the row in place, so the list and the later writes use its new values; a
// cancelled dialog returns before anything is sent.
void CSlaveVerDT8Sence::OnSetting()
{
    const int row = list_->GetSelectionMark();
    if (SequenceRunning() || row < 0 || row >= ROW_COUNT)
        return;
    GearVariableRow& r = rows_[static_cast<std::size_t>(row)];
    int result = 0;
    if (variableDialog) {
        result = variableDialog(r, row, this);
    } else {
        SettingComVariable dialog(&r, row, this);
        result = dialog.exec();
    }
    if (result != QDialog::Accepted)
        return;
    currentRow = row;
    list_->SetItemText(row, COL_VALUE, LevelValueText(r.level));
    // Rows without colour skip the colour write and go straight to the level write.
    if (!GearRowHasColour(row)) {
        // The level write follows at once; the sequence runs from here.
        BeginSequence();
        levelTimer_.start();
        return;
    }
    ShowColour(row);
    const Target target = WriteTarget();
    // With no write target, the colour cell already shows the edited values, but nothing is sent
    // and no sequence starts.
    if (!target)
        return;
    Bytes data;
    QString what = QStringLiteral(" =") + Q(ColourTypeText(r.colourType));
    if (r.colourType == COLOUR_TYPE_TC) {
        data = ColourTemperatureWrite(*target, static_cast<std::uint16_t>(r.mirek));
        what += QStringLiteral(",") + Q(MaskValueToText(std::to_string(r.mirek), 0xFFFF));
    } else if (r.colourType == COLOUR_TYPE_RGBWAF) {
        data = RgbwafWrite(*target, r.rgbwafControl, r.red, r.green, r.blue, r.white);
        what += QStringLiteral(",R:%1,G:%2,B:%3,W:%4,Control:%5")
                    .arg(r.red)
                    .arg(r.green)
                    .arg(r.blue)
                    .arg(r.white)
                    .arg(r.rgbwafControl);
    } else {
        // A colour type that is neither TC nor RGBWAF sends ActivateWrite instead of colour
        // values.
        data = ActivateWrite(*target);
    }
    Send(CMD_WRITE_GEAR_REGISTERS, data, KIND_WRITE,
         LogHead() + Tr(">Setting resource variables colour %1%2... ").arg(Name(row), what));
    EnsureRow();
}

// Sends the level as a DALI command to the row's register. It is reached either directly from
// OnSetting for rows without colour or after the colour write's reply; its own reply then stores
// the level and ends the sequence.
void CSlaveVerDT8Sence::OnLevelWriteTimer()
{
    levelTimer_.stop();
    const int row = currentRow;
    const Target target = WriteTarget();
    if (closed_ || !target || row < 0 || row >= ROW_COUNT)
        return EndSequence();
    const GearVariableRow& r = rows_[static_cast<std::size_t>(row)];
    Send(CMD_DALI_COMMAND, DaliCommand(*target, GearVariableRegister(row), r.level), KIND_WRITE,
         LogHead() + Tr(">Setting resource variables value %1%2... ")
                         .arg(Name(row), QStringLiteral(" =") + LevelValueText(r.level)));
    // Colour rows already called EnsureRow when the colour write was sent.
    if (!GearRowHasColour(row))
        EnsureRow();
}

// Resets the row's level and colour type to 255 in memory only, and for rows 16 and up nothing is
// sent or stored. For a scene it sends the removal value to the scene register tagged KIND_LEVEL,
// and the reply clears the stored type and colour columns.
void CSlaveVerDT8Sence::OnRemoveColourScene()
{
    const int row = list_->GetSelectionMark();
    if (SequenceRunning() || row < 0 || row >= ROW_COUNT)
        return;
    currentRow = row;
    GearVariableRow& r = rows_[static_cast<std::size_t>(row)];
    r.level = 255;
    r.colourType = 255;
    if (row >= 16)
        return;
    const Target target = WriteTarget();
    if (!target)
        return;
    Send(CMD_DALI_COMMAND, DaliCommand(*target, SceneRegister(static_cast<unsigned>(row)), SCENE_REMOVE_VALUE),
         KIND_LEVEL, LogHead() + Tr(">Remove resource %1 ... ").arg(Name(row)));
}

void CSlaveVerDT8Sence::StoreLevel(int row, long long value)
{
    StoreColumns(Key(), {{GearLevelColumn(row), value}});
}

// Handles each reply to this page's requests for the class-wide currentRow. shown becomes the text
// logged on success, a false accepted logs a failure and ends the sequence, and goesOn decides
// whether a timer starts the next step.
void CSlaveVerDT8Sence::ApplyReply(const ReplyRecord& reply)
{
    const int row = currentRow;
    if (row < 0 || row >= ROW_COUNT) {
        EndSequence();
        return;
    }
    GearVariableRow& r = rows_[static_cast<std::size_t>(row)];
    const bool colourRow = GearRowHasColour(row);
    const int kind = reply.requestKind;
    QString shown;
    bool accepted = true;
    bool goesOn = false;

    // Read replies cover the level read, the colour type read and the colour value read, told
    // apart by the request kind.
    if (reply.command == CMD_READ_GEAR_REGISTERS && Accepted(reply) &&
        (kind == KIND_LEVEL || kind == KIND_COLOUR_TYPE || kind == KIND_COLOUR_VALUE)) {
        if (kind == KIND_LEVEL) {
            if (const auto v = RegisterValue(reply, 0)) {
                r.level = static_cast<std::uint8_t>(*v & 0xFF);
                list_->SetItemText(row, COL_VALUE, LevelValueText(*v));
                // Resets the colour read to its first step; only colour rows go on to it.
                colourStep = 0;
                StoreLevel(row, *v);
                shown = list_->GetItemText(row, COL_VALUE);
                goesOn = colourRow;
            } else {
                accepted = false;
            }
        } else if (kind == KIND_COLOUR_TYPE) {
            if (const auto t = RegisterValue(reply, 0)) {
                r.colourType = static_cast<std::uint8_t>(*t & 0xFF);
                list_->SetItemText(row, COL_COLOUR, Q(ColourTypeText(r.colourType)));
                colourStep = 1;
                // The type is stored only for colour rows, but the read continues to the value
                // step either way.
                if (colourRow)
                    StoreColumns(Key(), {{GearTypeColumn(row), *t}});
                shown = list_->GetItemText(row, COL_COLOUR);
                goesOn = true;
            } else {
                accepted = false;
            }
        } else if (r.colourType == COLOUR_TYPE_TC) {
            if (const auto m = RegisterValue(reply, 0)) {
                r.mirek = *m;
                if (colourRow)
                    StoreColumns(Key(), {{GearColourColumn(row), *m}});
                const COLORREF back = TcBackColour(r.mirek);
                SetCellColours(row, COL_COLOUR, TcCellText(list_->GetItemText(row, COL_COLOUR), r.mirek),
                               InvertColorRef(back), back);
                colourStep = 2;
                shown = list_->GetItemText(row, COL_COLOUR);
            } else {
                accepted = false;
            }
        } else if (r.colourType == COLOUR_TYPE_RGBWAF) {
            // The six registers arrive two bytes apart: the control comes from byte 3, and red,
            // green, blue and white from bytes 7, 9, 11 and 13; byte 5 is not used.
            if (RegisterValues(reply, 6)) {
                r.rgbwafControl = reply.data[3];
                r.red = reply.data[7];
                r.green = reply.data[9];
                r.blue = reply.data[11];
                r.white = reply.data[13];
                if (colourRow)
                    StoreColumns(Key(), {{GearTypeColumn(row), RgbwafTypeColumn(r.rgbwafControl)},
                                         {GearColourColumn(row), PackRgbw(r.red, r.green, r.blue, r.white)}});
                const COLORREF back = RgbwafBackColour(r.red, r.green, r.blue);
                SetCellColours(row, COL_COLOUR, RgbwafCellText(list_->GetItemText(row, COL_COLOUR), r),
                               InvertColorRef(back), back);
                colourStep = 2;
                shown = list_->GetItemText(row, COL_COLOUR);
            } else {
                accepted = false;
            }
        } else {
            // A colour value reply when the stored type is neither TC nor RGBWAF stores nothing
            // and ends the read.
            colourStep = 2;
            shown = list_->GetItemText(row, COL_COLOUR);
        }
    } else if (reply.command == CMD_READ_GEAR_REGISTERS && Accepted(reply)) {
        // Another request kind: only the tooltip and the result.
    } else if (reply.command == CMD_DALI_COMMAND && Accepted(reply)) {
        // A level write stores the level just sent; a scene removal clears the type and colour
        // columns but leaves the stored level.
        if (kind == KIND_WRITE)
            StoreLevel(row, r.level);
        else if (kind == KIND_LEVEL && row < 16)
            StoreColumns(Key(), {{GearTypeColumn(row), std::nullopt}, {GearColourColumn(row), std::nullopt}});
    } else if (reply.command == CMD_WRITE_GEAR_REGISTERS && Accepted(reply) && kind == KIND_WRITE && colourRow) {
        // After a colour write, the type and colour columns take the written values, or are both
        // cleared for other colour types, and the level write follows.
        if (r.colourType == COLOUR_TYPE_TC)
            StoreColumns(Key(), {{GearColourColumn(row), static_cast<long long>(r.mirek)},
                                 {GearTypeColumn(row), TYPE_COLUMN_TC}});
        else if (r.colourType == COLOUR_TYPE_RGBWAF)
            StoreColumns(Key(), {{GearColourColumn(row), PackRgbw(r.red, r.green, r.blue, r.white)},
                                 {GearTypeColumn(row), RgbwafTypeColumn(r.rgbwafControl)}});
        else
            StoreColumns(Key(), {{GearColourColumn(row), std::nullopt}, {GearTypeColumn(row), std::nullopt}});
        goesOn = true;
    } else {
        accepted = false;
    }

    if (!accepted) {
        // A refusal, or a reply too short for what it should carry.
        AppendFailure();
        EndSequence();
        return;
    }
    list_->SetItemToolTipText(row, COL_COLOUR, list_->GetItemText(row, COL_COLOUR));
    AppendOk(shown);
    if (!goesOn) {
        EndSequence();
        return;
    }
    // After a colour write the level write comes next; after a read the colour timer sends the
    // step in colourStep. For a colour row: the level read sets step 0, so the timer reads the
    // type; that reply sets step 1, so the timer reads the value; that reply ends the sequence.
    if (reply.command == CMD_WRITE_GEAR_REGISTERS)
        levelTimer_.start();
    else
        colourTimer_.start();
}
