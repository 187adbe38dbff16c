/*
 * Implements the dockable resources pane. It lists the resources of the device selected in the
 * device tree, offers a context menu of output commands, edit and settings, and routes device
 * replies to itself and to the open settings pages. FillResourceList reads the selection through
 * ProjectShell, the device-type INI section and the project database, and marks each listed
 * resource FLAG_PRESENT in g_deviceModel. The selected row is the anchor, and TakeAnchorResource
 * copies its resource number into sheetTarget before each command. Create registers one link
 * purpose for output replies and one per resource page, each guarded by a QPointer.
 */
#include "project/PropertiesWnd.h"

#include "common/AppSettings.h"
#include "common/Login.h"
#include "common/controls/CommandMenu.h"
#include "common/controls/PropertySheet.h"
#include "common/controls/XListctrl.h"
#include "common/db/Database.h"
#include "common/db/QueryHelpers.h"
#include "common/frame/CommandIds.h"
#include "common/output/LogPalette.h"
#include "link/LinkShell.h"
#include "link/Purposes.h"
#include "link/core/Commands.h"
#include "link/model/DeviceModel.h"
#include "platform/MessageBox.h"
#include "project/ProjectShell.h"
#include "project/ProjectWindowEvents.h"
#include "project/ResourceEdit.h"
#include "project/ResourcePages.h"

#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QMenu>

#include <memory>

namespace {

// Command ids of the context menu.
constexpr int ID_RESOURCE_EDIT = 32845;
constexpr int ID_RESOURCE_OFF = 32917;
constexpr int ID_RESOURCE_MIN = 33117;
constexpr int ID_RESOURCE_MAX = 32918;
constexpr int ID_RESOURCE_SCENE = 32914;
constexpr int ID_RESOURCE_SETTING = 32844;
constexpr int REQUEST_KIND_OUTPUT_CONTROL = 22;
// While this is the pending destination, OnDeviceReply returns at once for every reply.
constexpr std::uint32_t NO_REPLY_AWAITED = 0xFFFFFFFFu;  // matches no device address

// A text of the pane in the user's language (the Chinese translator, while it is installed).
QString Tr(const char* english, const char* disambiguation = nullptr)
{
    return QCoreApplication::translate("CPropertiesWnd", english, disambiguation);
}

void AppendToOutput(bool ok)
{
    // Success and failure differ only in the colour argument and the text.
    if (ok)
        LinkShell()->LogOutput(0, LOG_BLACK, LOG_WHITE, Tr("OK."));
    else
        LinkShell()->LogOutput(0, LOG_BLACK, LOG_YELLOW, Tr("Failure."));
}

// The descriptor's field i (seven fields, each closed by '|'); empty when missing.
QString DescriptorField(const QStringList& fields, int i)
{
    // QStringList::value gives an empty string for an index past the end, so a descriptor with
    // fewer than seven fields still fills every column.
    return fields.value(i);
}

} // namespace

// ---------------------------------------------------------------- open pages

CPropertyPage** ResourceOpenPages::Slot(int purposeId)
{
    // Maps each resource-page purpose to the member that holds its open page; any other purpose
    // gives null.
    switch (purposeId) {
    case PURPOSE_DALI_SCENES: return &scenes415;
    case PURPOSE_INPUT_PARAMETERS: return &input107;
    case PURPOSE_ADD_GROUP: return &group342;
    case PURPOSE_DALI_KEY: return &key495;
    case PURPOSE_DALI_SENSOR: return &sensor497;
    case PURPOSE_WIFI_PASSWORD: return &wifi589;
    case PURPOSE_DALI_PIR: return &pir590;
    case PURPOSE_MODBUS_CODES: return &modbusCodes591;
    case PURPOSE_MODBUS_BAUDRATE: return &modbusBaud592;
    case PURPOSE_SLAVE_DT8_SCENE: return &dt8Scene105;
    case PURPOSE_DT8_PAGE: return &dt8106;
    case PURPOSE_VOLTAGE_INPUT_PARAMETERS: return &voltage1487;
    default: return nullptr;
    }
}

bool ResourceOpenPages::AllNull() const
{
    // The const_cast lets Page be called from this const method; the pages are only read.
    auto* self = const_cast<ResourceOpenPages*>(this);
    for (int p : RESOURCE_PAGE_PURPOSES)
        if (self->Page(p))
            return false;
    // True only when no page purpose holds a page and no sheet is recorded.
    return sheet == nullptr;
}

ResourceMenuState ResourceMenuStateFor(std::uint8_t userRights, bool hasAnchor, const QString& io,
                                       const QString& type)
{
    ResourceMenuState s;
    // Only userRights 0 enables Edit, and, when a row is selected, Setting Resource.
    s.edit = userRights == 0;
    if (hasAnchor)
        s.settingResource = userRights == 0;
    // Output commands are disabled for an I/O text ending in 'I', for I/O "COM" and for type
    // "AO_CONTROL"; every other row enables them.
    s.output = !(io.endsWith(QLatin1Char('I')) || io == QLatin1String("COM") || type == QLatin1String("AO_CONTROL"));
    return s;
}

// ---------------------------------------------------------------- the pane

CPropertiesWnd::CPropertiesWnd(QWidget* parent)
    : CDockablePane(tr("Resources-Devices"), IDC_PROPERTIES_WND, QStringLiteral("propertiesWnd"), parent)
{
}

CPropertiesWnd::~CPropertiesWnd() = default;

bool CPropertiesWnd::Create()
{
    // A second call returns early, keeping the list and the registrations made by the first.
    if (resourceList)
        return true;
    resourceList = new CXListctrl(this);
    resourceList->setObjectName(QStringLiteral("resourceList"));
    resourceList->setProperty("controlId", IDC_RESOURCE_LIST);
    resourceList->SetFullRowSelect(true);
    resourceList->SetShowSelectionAlways(true);
    resourceList->setSelectionMode(QAbstractItemView::SingleSelection);
    resourceList->setContextMenuPolicy(Qt::NoContextMenu);  // the pane opens the menu
    struct Column {
        const char* english;
        int width;
    };
    // RID and ICON get width 0, yet RID (column 1) is the cell TakeAnchorResource parses.
    static const Column columns[] = {
        {"ID", 110},       {"RID", 0},          {"Name", 110}, {"I/O", 50},
        {"Type", 110},   {"Resource", 110},  {"ICON", 0},   {"Maximum", 50},
        {"Unit", 50},    {"Proportion", 110},
    };
    int i = 0;
    for (const Column& c : columns)
        resourceList->InsertColumn(i++, Tr(c.english), CXListctrl::LVCFMT_CENTER, c.width);
    resourceList->FitColumnsToView();  // as many columns in the narrow pane as their texts allow
    setWidget(resourceList);
    // A double-click opens the settings sheet for the selected row, with the same rights check as
    // the menu item.
    connect(resourceList, &QAbstractItemView::doubleClicked, this, [this] { OnSettingResource(); });
    ClearOpenPages();
    sheetTarget.resource = 0;

    // The output commands' replies, and the pages of the open sheet.
    QPointer<CPropertiesWnd> self(this);
    // The QPointer makes a reply that arrives after the pane is destroyed do nothing.
    registrations_.push_back(Link().RegisterPurpose(PURPOSE_PROPERTIES_PANE, [self](ReplyRecord* reply) {
        if (self)
            self->OnDeviceReply(reply);
    }));
    for (int purpose : RESOURCE_PAGE_PURPOSES) {
        // A reply reaches a page only while its slot holds a page that reports Initialised;
        // otherwise it is dropped here.
        DeviceReplyHandler reply = [self, purpose](ReplyRecord* r) {
            if (!self || !self->ReachablePage(purpose))
                return;
            if (auto kind = ResourcePageOf(purpose); kind.reply)
                kind.reply(self->openPages.Page(purpose), r);
        };
        DeviceTimeoutHandler timeout;
        // Only purposes for which ResourcePageTakesTimeouts is true get a timeout handler; the
        // others register an empty one.
        if (ResourcePageTakesTimeouts(purpose))
            timeout = [self, purpose] {
                if (!self || !self->ReachablePage(purpose))
                    return;
                if (auto kind = ResourcePageOf(purpose); kind.timeout)
                    kind.timeout(self->openPages.Page(purpose));
            };
        // The third handler applies the same reachability test as the reply and timeout handlers.
        registrations_.push_back(Link().RegisterPurpose(purpose, std::move(reply), std::move(timeout),
                                                        [self, purpose] { return self && self->ReachablePage(purpose); }));
    }
    return true;
}

bool CPropertiesWnd::ReachablePage(int purposeId)
{
    CPropertyPage* page = openPages.Page(purposeId);
    // A slot holding a page that is not yet Initialised counts the same as an empty slot.
    return page && page->Initialised();
}

int CPropertiesWnd::OpenPagePurpose(const CPropertyPage* page) const
{
    // A null page, or a page not found in any slot, gives 0.
    if (!page)
        return 0;
    auto& pages = const_cast<ResourceOpenPages&>(openPages);
    for (int p : RESOURCE_PAGE_PURPOSES)
        if (pages.Page(p) == page)
            return p;
    return 0;
}

void CPropertiesWnd::UpdateTitle(const QString& path)
{
    SetCaption(Tr("Resources -") + path);
}

void CPropertiesWnd::ClearOpenPages()
{
    // After the reset ReachablePage finds no page, so no reply or timeout reaches a page.
    openPages = ResourceOpenPages{};
}

void CPropertiesWnd::FillResourceList()
{
    if (!resourceList)
        return;
    // The list is emptied first, so every early return below leaves it empty.
    resourceList->DeleteAllItems();
    const SelectedDevice sel = ProjectShell().DeviceSelection();
    // sheetTarget and devicePath take the selection before any early return.
    sheetTarget.bus = sel.target.bus;
    sheetTarget.master = sel.target.master;
    sheetTarget.address = sel.target.slave;
    devicePath = sel.path;
    // Selecting the root of the device tree lists nothing.
    if (devicePath == sel.rootText)
        return;

    const DeviceTarget& t = sel.target;
    std::uint8_t type = 0;
    ResourceState* resources = nullptr;
    int available = 0;
    // An out-of-range bus, master or slave index, or an unknown level, leaves the list empty.
    if (t.bus >= BUS_COUNT)
        return;
    BusState& bus = g_deviceModel.buses[t.bus];
    switch (t.level) {
    case DEVICE_LEVEL_BUS:
        type = bus.deviceType;
        resources = bus.resources;
        available = BUS_RESOURCES;
        break;
    case DEVICE_LEVEL_MASTER:
        if (t.master >= MASTER_COUNT)
            return;
        type = bus.masters[t.master].deviceType;
        resources = bus.masters[t.master].resources;
        // A master offers 32 resource slots, a bus BUS_RESOURCES and a slave SLAVE_RESOURCES; the
        // count read below is capped at this.
        available = 32;
        break;
    case DEVICE_LEVEL_SLAVE:
        if (t.master >= MASTER_COUNT || t.slave >= SLAVE_COUNT)
            return;
        type = bus.masters[t.master].slaves[t.slave].deviceType;
        resources = bus.masters[t.master].slaves[t.slave].resources;
        available = SLAVE_RESOURCES;
        break;
    default:
        return;
    }
    // Every slot's present flag is cleared first, so only the resources listed below end up
    // marked.
    for (int n = 0; n < available; ++n)
        resources[n].flags &= static_cast<std::uint8_t>(~FLAG_PRESENT);

    // The type as two zero-padded upper-case hex digits, e.g. type 0x0a gives section "DEV-0A".
    const QByteArray section = QStringLiteral("DEV-%1").arg(type, 2, 16, QLatin1Char('0')).toUpper().toLatin1();
    const QString table = projectdb::GetTypeTableName(type);
    db::Recordset rs;
    // Nothing is listed when the device has no row in its type table under its tree path (CtrId).
    if (!rs.Open(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE CtrId=?"), {devicePath}) ||
        rs.IsEOF())
        return;

    QString text;
    settings::ReadIniString(section.constData(), "RESCOURE", "0", text, 256, g_deviceTypePath);
    // The declared resource count; a missing key reads as "0" and lists nothing.
    const int declared = text.trimmed().toInt();
    int count = declared;
    int features[7] = {};
    // A features read that returns 1 with a nonzero first value no greater than the declared count
    // overrides it: declared 8 and features[0] 4 lists R0 to R3, while features[0] 12 keeps 8.
    if (projectdb::ReadDeviceFeatures(devicePath, type, features) == 1 && features[0] != 0 &&
        features[0] <= declared)
        count = features[0];
    // The count is then capped at the slots of the level, e.g. 40 declared on a master lists 32.
    count = std::min(count, available);

    for (int n = 0; n < count; ++n) {
        QString descriptor;
        const QByteArray key = QByteArray("R") + QByteArray::number(n);
        settings::ReadIniString(section.constData(), key.constData(), "", descriptor, 256, g_deviceTypePath);
        // A resource without a descriptor is skipped, leaving a gap in the R numbers and its
        // present flag clear.
        if (descriptor.isEmpty())
            continue;
        const QStringList f = descriptor.split(QLatin1Char('|'));
        const QString column = QStringLiteral("R%1Name").arg(n);
        std::optional<QString> name;
        // The database name is used only when the table has an R<n>Name column; otherwise
        // descriptor field 2 names the row.
        if (rs.FieldIndex(column) >= 0)
            name = rs.GetText(column);
        // Column 0 is the device path with R<n> appended; it heads every log line of the output
        // commands.
        const int row = resourceList->InsertItem(resourceList->GetItemCount(), devicePath + QStringLiteral("R%1").arg(n));
        resourceList->SetItemText(row, 1, QStringLiteral("R%1").arg(n));
        resourceList->SetItemText(row, 2, name ? *name : DescriptorField(f, 2));
        resourceList->SetItemText(row, 3, DescriptorField(f, 0));
        resourceList->SetItemText(row, 4, DescriptorField(f, 1));
        resourceList->SetItemText(row, 5, DescriptorField(f, 2));
        resourceList->SetItemText(row, 6, DescriptorField(f, 3));
        resourceList->SetItemText(row, 7, DescriptorField(f, 4));
        resourceList->SetItemText(row, 8, DescriptorField(f, 5));
        resourceList->SetItemText(row, 9, DescriptorField(f, 6));
        resources[n].flags |= FLAG_PRESENT;
    }
}

int CPropertiesWnd::AnchorRow() const
{
    if (!resourceList)
        return -1;
    const int row = resourceList->GetSelectionMark();
    // A mark outside the current rows counts as no anchor.
    return row >= 0 && row < resourceList->GetItemCount() ? row : -1;
}

QString CPropertiesWnd::AnchorText(int column) const
{
    const int row = AnchorRow();
    return row < 0 ? QString() : resourceList->GetItemText(row, column);
}

bool CPropertiesWnd::TakeAnchorResource()
{
    if (AnchorRow() < 0)
        return false;
    // Column 1 holds "R<n>", and mid(1) drops the R, e.g. "R12" gives 12.
    sheetTarget.resource = static_cast<std::uint8_t>(AnchorText(1).mid(1).toInt());
    return true;
}

// ---------------------------------------------------------------- context menu

QMenu* CPropertiesWnd::MakeContextMenu()
{
    // An empty list gets no menu.
    if (!resourceList || resourceList->GetItemCount() == 0)
        return nullptr;
    // The enable states are fixed when the menu is built, from the user's rights and the anchor
    // row's I/O and Type columns.
    const ResourceMenuState s = ResourceMenuStateFor(Login().userRights, AnchorRow() >= 0, AnchorText(3), AnchorText(4));
    auto command = [this](int id, const char* english, bool enabled, void (CPropertiesWnd::*handler)()) {
        // Each command's enable test returns the captured state, and its action calls the member
        // handler on this pane.
        return menus::Command{id, Tr(english), [enabled] { return enabled; }, [this, handler] { (this->*handler)(); }};
    };
    return menus::BuildMenu(this, QStringLiteral("resourceMenu"),
                            {command(ID_RESOURCE_EDIT, "Edit...", s.edit, &CPropertiesWnd::OnEdit),
                             menus::Separator(),
                             command(ID_RESOURCE_OFF, "Off", s.output, &CPropertiesWnd::OnOff),
                             command(ID_RESOURCE_MIN, "Recall Min Level", s.output, &CPropertiesWnd::OnRecallMinLevel),
                             command(ID_RESOURCE_MAX, "Recall Max Level", s.output, &CPropertiesWnd::OnRecallMaxLevel),
                             command(ID_RESOURCE_SCENE, "Goto Scene...", s.output, &CPropertiesWnd::OnGotoScene),
                             menus::Separator(),
                             command(ID_RESOURCE_SETTING, "Setting Resource...", s.settingResource,
                                     &CPropertiesWnd::OnSettingResource)},
                            QStringLiteral("resourceCommand%1"));
}

void CPropertiesWnd::contextMenuEvent(QContextMenuEvent* event)
{
    if (!resourceList || resourceList->GetItemCount() == 0)
        return;
    if (event->reason() == QContextMenuEvent::Mouse) {
        // A mouse request with no anchor selects row 0, so the commands have a row to act on.
        const int row = AnchorRow() < 0 ? 0 : AnchorRow();
        resourceList->SetSelectionMark(row);
        resourceList->selectRow(row);
    }
    resourceList->setFocus();
    // The unique_ptr deletes the menu once exec returns.
    std::unique_ptr<QMenu> menu(MakeContextMenu());
    if (menu)
        menu->exec(event->globalPos());
}

// ---------------------------------------------------------------- output commands

void CPropertiesWnd::SendOutputControl(const std::vector<std::uint8_t>& data, const QString& log,
                                       const QString& logNoReply)
{
    // Masters above 31 are sent with timeout 0 and the log text that already ends in "Send OK.".
    const bool noReply = sheetTarget.master > 31;
    // For example, bus 1 and master 5 give 0x0105; OnDeviceReply compares this with the low 16
    // bits of a reply's source.
    const std::uint32_t destination = (static_cast<std::uint32_t>(sheetTarget.bus) << 8) | sheetTarget.master;
    SendRequest request = MakeRequest(sheetTarget.bus, destination, CMD_OUTPUT_CONTROL, data, PURPOSE_PROPERTIES_PANE,
                                      noReply ? 0 : g_comTimeout.load(), (noReply ? logNoReply : log).toStdString(),
                                      REQUEST_KIND_OUTPUT_CONTROL);
    // A request that awaits no reply takes none (its line already says "Send OK.").
    pendingDestination_ = noReply ? NO_REPLY_AWAITED : destination;
    // A nonzero result from Send counts as accepted; SendLevel reads it right after this call.
    lastSendAccepted_ = Link().Send(request) != 0;
}

void CPropertiesWnd::SendLevel(int level)
{
    if (!TakeAnchorResource())
        return;
    const QString head = AnchorText(0);
    const QString log = head + Tr("> Setting output %1 ...").arg(level);
    const QString logNoReply = head + Tr("> Setting output %1 ... Send OK.").arg(level);
    // The payload is address, resource, 255, 0, level, 0; OnGotoScene sends 1 in place of 255 and
    // the scene in place of the level.
    SendOutputControl({sheetTarget.address, sheetTarget.resource, 255, 0, static_cast<std::uint8_t>(level), 0}, log,
                      logNoReply);
    // Only an accepted send tells the project view's output list the new level, and it does so
    // without waiting for a device reply.
    if (lastSendAccepted_)
        emit ProjectEvents().outputValueSent(sheetTarget.bus, sheetTarget.master, sheetTarget.address,
                                             sheetTarget.resource, level);
}

// Off sends level 0, minimum sends 1 and maximum sends 254.
void CPropertiesWnd::OnOff() { SendLevel(0); }
void CPropertiesWnd::OnRecallMinLevel() { SendLevel(1); }
void CPropertiesWnd::OnRecallMaxLevel() { SendLevel(254); }

void CPropertiesWnd::OnGotoScene()
{
    const QString title = Tr("Goto sence");
    // An empty answer from the scene picker means it was cancelled.
    const QString answer = ProjectShell().RunScenePicker(title, ID_RESOURCE_SCENE);
    if (answer.isEmpty())
        return;
    bool ok = false;
    const int scene = answer.toInt(&ok);
    // Only whole numbers 0 to 15 are sent; "16" or "3a" is dropped without a message.
    if (!ok || scene < 0 || scene > 15)
        return;
    // With no anchor row, the chosen scene is not sent.
    if (!TakeAnchorResource())
        return;
    const QString head = AnchorText(0);
    const QString log = head + Tr("> Goto sence") + answer + QStringLiteral(" ... ");
    const QString logNoReply = head + Tr("> Goto sence ") + answer + Tr(" ... Send OK.");
    SendOutputControl({sheetTarget.address, sheetTarget.resource, 1, 0, static_cast<std::uint8_t>(scene), 0}, log,
                      logNoReply);
}

void CPropertiesWnd::OnDeviceReply(ReplyRecord* reply)
{
    // Only the device the command went to answers it; another's frame goes back to the link.
    if (!reply)
        return;
    // While the latest send awaits no reply, every reply is ignored rather than handed back.
    if (pendingDestination_ == NO_REPLY_AWAITED)
        return;
    if ((reply->source & 0xFFFF) != pendingDestination_) {
        reply->HandBack();
        return;
    }
    // OK is logged only for an output-control reply whose first data byte is REPLY_OK; any other
    // reply from that device logs Failure.
    AppendToOutput(reply->command == CMD_OUTPUT_CONTROL && reply->length >= 1 && reply->data &&
                   reply->data[0] == REPLY_OK);
}

// ---------------------------------------------------------------- edit and settings

namespace {

bool RefuseOperator()
{
    // A user that rights::CheckAdministrator refuses stops both edit and settings here.
    return !rights::CheckAdministrator();
}

} // namespace

void CPropertiesWnd::OnEdit()
{
    if (RefuseOperator())
        return;
    const QString caller = QStringLiteral("CPropertiesWnd");
    // The list is refilled once the name dialog returns, so it shows any name changed there.
    ProjectShell().RunResourceEdit(window(), caller, NAME_EDIT_RESOURCE);
    FillResourceList();
}

void CPropertiesWnd::OnSettingResource()
{
    if (RefuseOperator())
        return;
    // Pages of an earlier sheet are forgotten first, even when no row is selected.
    ClearOpenPages();
    if (!TakeAnchorResource())
        return;
    const QString caption = Tr("Resource Parameters - ") + AnchorText(2) + QStringLiteral(" - ") + AnchorText(0);
    // The sheet has no parent, and the unique_ptr destroys it at the end of this method.
    auto sheet = std::make_unique<CPropertySheet>(caption, nullptr);
    openPages.sheet = sheet.get();
    sheetTarget.groupNumber = 16;
    sheetTarget.resourceType = AnchorText(4);
    // The group number comes from the Type and Resource columns, and the page list depends on
    // both.
    sheetTarget.groupNumber = ResourceGroupNumber(sheetTarget.resourceType, AnchorText(5));

    const std::vector<int> kinds = ResourcePagesForType(sheetTarget.resourceType, sheetTarget.groupNumber);
    // A type with no pages shows a message and leaves no sheet recorded.
    if (kinds.empty()) {
        ClearOpenPages();
        platform::ShowMessageBox(Tr("The resources are not parameters can be set."));
        return;
    }
    std::vector<std::pair<int, CPropertyPage*>> pages;
    for (int purpose : kinds) {
        const ResourcePageKind kind = ResourcePageOf(purpose);
        // A purpose whose page cannot be made is left out of the sheet, and its slot stays null.
        CPropertyPage* page = kind.make ? kind.make(*this) : nullptr;
        if (!page)
            continue;
        *openPages.Slot(purpose) = page;
        sheet->AddPage(page);
        pages.emplace_back(purpose, page);
    }

    // Replies for these purposes can reach the pages only during this run, while their slots are
    // filled.
    ProjectShell().RunSheet(*sheet);

    // Nothing reaches a page once the sheet is closed: the pointers go first, then each page
    // stops its own work, and only then are the pages destroyed.
    ClearOpenPages();
    // closing runs for each page that was made, in the order the pages were added.
    for (const auto& [purpose, page] : pages)
        if (auto kind = ResourcePageOf(purpose); kind.closing)
            kind.closing(page);
    // The list is refilled before the sheet and its pages are destroyed.
    FillResourceList();
    sheet.reset();
}
