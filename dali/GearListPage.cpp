/*
 * Provides the base of the DALI variable pages: it sets up the hint label, the variable list, the
 * Variable context menu and the double-click read, and runs the page's single sequence of
 * requests. Send marks the sequence running, arms a lost-request timer of ten reply time-outs and
 * passes the request to the link. OnDeviceReply drops replies that come outside a sequence or
 * after closing, and hands back frames from another controller. The page's own replies stop the
 * timer and go to the subclass's ApplyReply. A sequence ends through EndSequence, which the
 * subclass, a time-out, closing or the timer may call. The file also holds the colour helpers,
 * NumberInText and the device-model and database lookups that the subclasses use.
 */
#include "dali/GearListPage.h"

#include "common/AppSettings.h"
#include "common/controls/CommandMenu.h"
#include "common/controls/XListctrl.h"
#include "dali/DaliShell.h"
#include "dali/GearVariablesRow.h"
#include "link/core/Address.h"
#include "link/core/Levels.h"
#include "link/model/DeviceModel.h"
#include "platform/FontScale.h"
#include "platform/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QPointer>
#include <QResizeEvent>
#include <QHeaderView>
#include <QStyle>

#include <memory>

namespace dali {

namespace {
QString Tr(const char* text)
{
    // The translation context is CGearListPage for every text of these pages.
    return QCoreApplication::translate("CGearListPage", text);
}
} // namespace

COLORREF ScrollBarColour()
{
    // The application palette's Midlight colour, converted to a COLORREF.
    return RefFromColor(QApplication::palette().color(QPalette::Midlight));
}

COLORREF TcBackColour(std::uint32_t mirek)
{
    // Mirek goes to Kelvin, Kelvin to a preset index, and that index to the preset colour table.
    return g_kelvinPresetColours[KelvinToIndex(MirekToKelvin(mirek))];
}

COLORREF RgbwafBackColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    // Each arc level is made linear before the three are combined into one colour.
    return MakeColorRef(ArcLevelToLinear(red), ArcLevelToLinear(green), ArcLevelToLinear(blue));
}

// Only a sign and ASCII digits at the very start count, and whitespace is not skipped: "-42abc"
// gives -42, " 5" and "abc" give 0.
int NumberInText(const QString& text)
{
    int i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    long long value = 0;
    // The unicode() < 128 test keeps out digits of other scripts, which isDigit alone would
    // accept.
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i) {
        value = value * 10 + (text[i].unicode() - '0');
        // The value is clamped so it fits in an int: "99999999999" gives 2147483647, and with a
        // minus sign -2147483647.
        if (value > 0x7FFFFFFFLL)
            value = 0x7FFFFFFFLL;
    }
    return static_cast<int>(negative ? -value : value);
}

CGearListPage::CGearListPage(const QString& caption, int purposeId, GearPageSource source, QWidget* parent)
    : CPropertyPage(caption, parent), source_(std::move(source)), context_(source_.context), purposeId_(purposeId)
{
    hint_ = new QLabel(Tr("Right menu operation,or double click to read"), this);
    hint_->setObjectName(QStringLiteral("text1385"));
    hint_->move(10, 10);
    hint_->adjustSize();
    // The list is made with the page's window.
    list_ = new CXListctrl(this);
    list_->setObjectName(QStringLiteral("list1386"));
    list_->SubclassHeader();
    list_->SetFullRowSelect(true);
    list_->SetShowSelectionAlways(true);
    list_->EnableToolTips(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setShowGrid(true);
    list_->installEventFilter(this);
    // Both the list and its viewport are filtered, so that a context menu request from either
    // reaches eventFilter.
    list_->viewport()->installEventFilter(this);
    connect(list_, &QAbstractItemView::doubleClicked, this, [this] { OnListDblClk(); });
    lostRequest_.setSingleShot(true);
    // When a request gets neither a reply nor a time-out, this timer ends the sequence.
    connect(&lostRequest_, &QTimer::timeout, this, [this] { EndSequence(); });
    // Room for the three visible columns beside the list's margins, and for a dozen rows.
    const int columns = platform::ScaledWidth(130 + 70 + 240, list_->font());
    setMinimumSize(10 + columns + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 6,
                   55 + list_->horizontalHeader()->sizeHint().height() +
                       12 * list_->verticalHeader()->defaultSectionSize() + 6);
    // A value or description longer than its column (the DT8 features, an RGBWAF colour)
    // shows whole: its column widens and the page with it.
    connect(list_->model(), &QAbstractItemModel::dataChanged, this, [this] { KeepTextsWhole(); });
    connect(list_->model(), &QAbstractItemModel::rowsInserted, this, [this] { KeepTextsWhole(); });
}

void CGearListPage::KeepTextsWhole()
{
    // The columns widen first; the page's minimum width then only grows and never shrinks.
    list_->WidenColumnsToTexts();
    const int width = 10 + list_->ColumnsWidth();
    if (width > minimumWidth())
        setMinimumWidth(width);
}

CGearListPage::~CGearListPage() = default;

void CGearListPage::CreateListColumns()
{
    const int center = CXListctrl::LVCFMT_CENTER;
    // The Dtr and Related columns are given width 0, so they stay hidden.
    list_->InsertColumn(COL_DTR, Tr("Dtr"), center, 0);
    list_->InsertColumn(COL_VARIABLE, Tr("Variable"), center, 130);
    list_->InsertColumn(COL_VALUE, Tr("Value"), center, 70);
    list_->InsertColumn(COL_RELATED, Tr("Related"), center, 0);
    list_->InsertColumn(COL_COLOUR, Tr("Colour"), center, 240);
}

void CGearListPage::resizeEvent(QResizeEvent* event)
{
    CPropertyPage::resizeEvent(event);
    if (list_)
        list_->setGeometry(5, 50, width() - 10, height() - 55);
}

bool CGearListPage::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == list_ || watched == list_->viewport()) && event->type() == QEvent::ContextMenu) {
        auto* e = static_cast<QContextMenuEvent*>(event);
        OpenContextMenu(e->reason() == QContextMenuEvent::Mouse, e->globalPos());
        // The event is consumed so that the list does not handle the same context menu a second
        // time.
        return true;
    }
    return CPropertyPage::eventFilter(watched, event);
}

bool CGearListPage::ReadEnabled() const
{
    // Only gear numbers 0 to 63 can be read; the double-click uses the same bound.
    return context_.gear <= 63;
}

QMenu* CGearListPage::MakeContextMenu()
{
    // With no rows there is no menu, and the caller gets null.
    if (list_->GetItemCount() == 0)
        return nullptr;
    // Each item is given as id, text, an enabled test and an action; the last argument patterns
    // the items' object names.
    QMenu* menu = menus::BuildMenu(
        this, QStringLiteral("variableMenu"),
        {{ID_VARIABLE_READ, Tr("Read"), [this] { return ReadEnabled(); }, [this] { OnRead(); }},
         {ID_VARIABLE_SETTING, Tr("Setting"), [this] { return SettingEnabled(); }, [this] { OnSetting(); }},
         {ID_VARIABLE_REMOVE_COLOUR_SCENE, Tr("RemoveColourScene"), [this] { return RemoveEnabled(); },
          [this] { OnRemoveColourScene(); }}},
        QStringLiteral("variableCommand%1"));
    menu->setTitle(Tr("Variable"));
    return menu;
}

void CGearListPage::OpenContextMenu(bool fromMouse, const QPoint& globalPos)
{
    if (list_->GetItemCount() == 0)
        return;
    if (fromMouse) {
        // With no anchor row (mark negative), row 0 is selected.
        const int row = list_->GetSelectionMark() < 0 ? 0 : list_->GetSelectionMark();
        list_->SetSelectionMark(row);
        list_->selectRow(row);
    }
    list_->setFocus();
    // The unique_ptr deletes the menu once exec returns, since the caller owns what
    // MakeContextMenu gives.
    std::unique_ptr<QMenu> menu(MakeContextMenu());
    if (menu)
        menu->exec(globalPos);
}

void CGearListPage::OnListDblClk()
{
    if (context_.gear > 63) {
        platform::ShowMessageBox(Tr("The resource does not support to read!"), std::nullopt, platform::MbIcon::Warning);
        return;
    }
    OnRead();
}

int CGearListPage::LostRequestMs()
{
    // For example, a reply time-out of 300 ms gives 3000 ms.
    return 10 * g_comTimeout.load();
}

void CGearListPage::BeginSequence()
{
    running_ = true;
}

void CGearListPage::EndSequence()
{
    running_ = false;
    // The timer is stopped here so that a stale time-out cannot end a later sequence.
    lostRequest_.stop();
}

void CGearListPage::Send(std::uint8_t command, const Bytes& data, int requestKind, const QString& logText)
{
    // After OnClosing, nothing more is sent and no sequence starts.
    if (closed_)
        return;
    BeginSequence();
    // The bus is the high byte and the controller the low byte: bus 1, master 2 gives 0x0102.
    const std::uint32_t destination = (static_cast<std::uint32_t>(context_.bus) << 8) | context_.master;
    SendRequest request = MakeRequest(context_.bus, destination, command, data, purposeId_, g_comTimeout.load(),
                                      logText.toStdString(), requestKind);
    // The timer restarts with every request, so the ten time-outs count from the latest one.
    lostRequest_.start(LostRequestMs());
    Link().Send(request);
}

void CGearListPage::OnDeviceReply(ReplyRecord* reply)
{
    // Replies that come with no sequence running, or after closing, are ignored.
    if (!reply || !running_ || closed_)
        return;
    // Only the page's own controller answers its requests; another's frame changes nothing and
    // goes back to the link, so that the request's own reply or its time-out ends it.
    if (!FromController(*reply, context_.bus, context_.master)) {
        reply->HandBack();
        return;
    }
    // The lost-request timer stops on the page's own reply; ApplyReply then either ends the
    // sequence or sends its next request, which arms the timer again.
    lostRequest_.stop();
    ApplyReply(*reply);
}

void CGearListPage::OnDeviceTimeout()
{
    EndSequence();
}

void CGearListPage::OnClosing()
{
    closed_ = true;
    EndSequence();
}

void CGearListPage::AppendOk(const QString& text)
{
    // newLine 0 appends the text to the Output log's last line, the request's own line.
    DaliShell().LogOutput(0, 0, 1, text + Tr(" ...OK."));
}

void CGearListPage::AppendFailure()
{
    DaliShell().LogOutput(0, 0, 12, Tr("Failure."));
}

std::uint8_t CGearListPage::MasterDeviceType() const
{
    // A bus or controller outside the model gives 0.
    if (context_.bus >= BUS_COUNT || context_.master >= MASTER_COUNT)
        return 0;
    return g_deviceModel.buses[context_.bus].masters[context_.master].deviceType;
}

std::uint8_t CGearListPage::GearFeatures() const
{
    // Any index outside the model gives 0, the value with no DT8 features.
    if (context_.bus >= BUS_COUNT || context_.master >= MASTER_COUNT || context_.gear >= SLAVE_COUNT)
        return 0;
    return g_deviceModel.buses[context_.bus].masters[context_.master].slaves[context_.gear].dt8Features;
}

Target CGearListPage::WriteTarget() const
{
    // The write target depends on the controller's device type in the model.
    return TargetByMasterType(context_, MasterDeviceType());
}

bool CGearListPage::EnsureRow() const
{
    // The key comes from the page's context, with CtrId converted from std::string; it returns
    // false when the database lookup or insert fails.
    return EnsureGearRow(GearRowKey{context_.bus, context_.master, context_.gear, context_.resource,
                                    QString::fromStdString(context_.ctrId), context_.level});
}

void CGearListPage::SetCellColours(int row, int column, const QString& text, COLORREF textColour, COLORREF backColour)
{
    list_->SetItemTextColour(row, column, &text, textColour, backColour);
}

} // namespace dali
