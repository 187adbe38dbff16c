/*
 * A modal name-entry dialog whose purpose and "Add"/"Edit" text come from the global
 * g_nameEditRequest, which RunResourceEditDialog fills just before the dialog is built.
 * OnInitDialog proposes a starting name from one of three places: the properties pane's anchor
 * row, the project tree's current node or pending id, or the timing tree's current item. OnOK
 * refuses empty names and names containing '#', then handles each purpose. A resource name is
 * written to the device type table and the list row. A project or timing name goes back through
 * the request's text for the opener to read after DoModal.
 */
#include "project/ResourceEdit.h"

#include "common/AppSettings.h"
#include "common/controls/ViewTree.h"
#include "common/controls/XListctrl.h"
#include "common/db/QueryHelpers.h"
#include "common/db/Schema.h"
#include "link/model/DeviceModel.h"
#include "platform/MessageBox.h"
#include "project/FileView.h"
#include "project/ProjectShell.h"
#include "project/PropertiesWnd.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

// A single shared request, so a second name dialog opened while one runs would overwrite the first
// one's purpose and text.
DialogRequest g_nameEditRequest;

// The request is filled before the dialog exists, so OnInitDialog, run from DoModal, sees this
// purpose and text; afterwards the request's text may hold the entered name.
int RunResourceEditDialog(QWidget* parent, const QString& text, int purpose)
{
    g_nameEditRequest.text = text;
    g_nameEditRequest.purpose = purpose;
    CResourceEdit dialog(parent);
    return dialog.DoModal();
}

namespace {

// The sizes of the receiving columns: R<n>Name, NodeName and TimeNameTab.TimeName.
constexpr int RESOURCE_NAME_LENGTH = 50;
constexpr int NODE_NAME_LENGTH = 255;
constexpr int TIME_NAME_LENGTH = 255;

// The properties list's anchor row, or -1.
int AnchorRow(CXListctrl** list)
{
    // With no properties pane both outputs are empty (null list, row -1); callers test only row >=
    // 0, which implies a non-null list.
    CPropertiesWnd* pane = ProjectShell().PropertiesPane();
    *list = pane ? pane->resourceList : nullptr;
    return *list ? (*list)->GetSelectionMark() : -1;
}

} // namespace

// The captions start in Chinese; OnInitDialog swaps in English texts when the interface is not
// Chinese.
CResourceEdit::CResourceEdit(QWidget* parent) : platform::Dialog(parent)
{
    setObjectName(QStringLiteral("resourceEdit"));
    setWindowTitle(QString::fromUtf8("编辑"));
    nameLabel = new QLabel(QString::fromUtf8("名称:"), this);
    nameLabel->setObjectName(QStringLiteral("nameLabel"));
    nameEdit = new QLineEdit(this);
    nameEdit->setObjectName(QStringLiteral("nameEdit"));
    okButton = new QPushButton(QString::fromUtf8("确定"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setDefault(true);
    cancelButton = new QPushButton(QString::fromUtf8("取消"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));

    auto* row = new QHBoxLayout;
    row->addWidget(nameLabel);
    row->addWidget(nameEdit, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    setMinimumWidth(300);

    // OK goes through OnOK's checks rather than accepting directly; Cancel rejects and leaves the
    // request untouched.
    connect(okButton, &QPushButton::clicked, this, &CResourceEdit::OnOK);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Any purpose other than resource or timing table gets the node length, e.g.
// NAME_EDIT_PROJECT_NODE gives 255 and NAME_EDIT_RESOURCE gives 50.
int CResourceEdit::MaxNameLength(int purpose)
{
    switch (purpose) {
    case NAME_EDIT_RESOURCE:
        return RESOURCE_NAME_LENGTH;
    case NAME_EDIT_TIME_TABLE:
        return TIME_NAME_LENGTH;
    default:
        return NODE_NAME_LENGTH;
    }
}

bool CResourceEdit::OnInitDialog()
{
    if (!g_chineseUi) {
        setWindowTitle(QStringLiteral("Edit"));
        nameLabel->setText(QStringLiteral("Name"));
        okButton->setText(QStringLiteral("OK"));
        cancelButton->setText(QStringLiteral("Cancel"));
    }
    const int purpose = g_nameEditRequest.purpose;
    nameEdit->setMaxLength(MaxNameLength(purpose));
    // Columns 2, 1 and 0 of the anchor row give the current name, the "R<n>" key that
    // StoreResourceName parses, and the ResId; without an anchor row all three stay empty.
    if (purpose == NAME_EDIT_RESOURCE) {
        CXListctrl* list = nullptr;
        const int row = AnchorRow(&list);
        if (row >= 0) {
            name = list->GetItemText(row, 2);
            resourceKey = list->GetItemText(row, 1);
            resId = list->GetItemText(row, 0);
        }
    } else if (purpose == NAME_EDIT_PROJECT_NODE) {
        CFileView* pane = ProjectShell().ProjectTree();
        if (g_nameEditRequest.text == QLatin1String("Add")) {
            // "Add" proposes an underscore and the tree's pending node id, e.g. pending id 7 gives
            // "_7"; without the project tree it gives "_0".
            name = QStringLiteral("_%1").arg(pane ? pane->pendingNodeId : 0);
        } else if (g_nameEditRequest.text == QLatin1String("Edit")) {
            if (QTreeWidgetItem* item = pane && pane->tree ? pane->tree->currentItem() : nullptr)
                name = item->text(0);
        }
    } else if (purpose == NAME_EDIT_TIME_TABLE && g_nameEditRequest.text == QLatin1String("Edit")) {
        CViewTree* tree = ProjectShell().TimeTree();
        if (QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr) {
            const QString text = item->text(0);
            // The text is split at its first '#', e.g. "Hall#12" gives the name "Hall" and the key
            // "12"; any later '#' stays in the key.
            const int hash = text.indexOf(QLatin1Char('#'));
            // An item text without '#' proposes an empty name.
            name = hash < 0 ? QString() : text.left(hash);
            resourceKey = hash < 0 ? QString() : text.mid(hash + 1);
        }
    }
    nameEdit->setText(name);
    return true;
}

// The device type is looked up through the selected device's level; an out-of-range index or
// unknown level returns false, so OnOK keeps the dialog open.
bool CResourceEdit::StoreResourceName()
{
    const SelectedDevice device = ProjectShell().DeviceSelection();
    const DeviceTarget& t = device.target;
    std::uint8_t type = 0;
    switch (t.level) {
    case DEVICE_LEVEL_BUS:
        if (t.bus >= BUS_COUNT)
            return false;
        type = g_deviceModel.buses[t.bus].deviceType;
        break;
    case DEVICE_LEVEL_MASTER:
        if (t.bus >= BUS_COUNT || t.master >= MASTER_COUNT)
            return false;
        type = g_deviceModel.buses[t.bus].masters[t.master].deviceType;
        break;
    case DEVICE_LEVEL_SLAVE:
        if (t.bus >= BUS_COUNT || t.master >= MASTER_COUNT || t.slave >= SLAVE_COUNT)
            return false;
        type = g_deviceModel.buses[t.bus].masters[t.master].slaves[t.slave].deviceType;
        break;
    default:
        return false;
    }
    const QString table = projectdb::GetTypeTableName(type);
    // The column comes from the resource number: only R<n> with n below the table's count.
    static const QRegularExpression key(QStringLiteral("^R(\\d{1,3})$"));
    // Only "R" with one to three digits passes, e.g. "R7" gives 7; "r7" or "R1234" fails. The
    // number must also be below the table's resource column count: with 8 columns, R0 to R7 are
    // accepted.
    const QRegularExpressionMatch m = key.match(resourceKey);
    if (!m.hasMatch())
        return false;
    const int resource = m.captured(1).toInt();
    if (resource >= db::ResourceColumnCount(table))
        return false;
    // Only the checked number is put into the SQL text; the name and the device path are bound
    // parameters.
    if (!projectdb::ExecuteSql(QStringLiteral("UPDATE %1 SET R%2Name=? WHERE CtrId=?").arg(table).arg(resource),
                               {name, device.path}))
        return false;
    CXListctrl* list = nullptr;
    // The anchor row is looked up again at store time, and its name cell changes only after the
    // database update succeeded.
    const int row = AnchorRow(&list);
    if (row >= 0)
        list->SetItemText(row, 2, name);
    return true;
}

void CResourceEdit::OnOK()
{
    name = nameEdit->text();
    if (name.isEmpty()) {
        platform::ShowMessageBox(tr("Plese input a name!"), std::nullopt, platform::MbIcon::Warning);
        return;
    }
    // '#' is the separator that OnInitDialog splits timing tree texts on.
    if (name.contains(QLatin1Char('#'))) {
        platform::ShowMessageBox(tr("Name contains illegal characters."), std::nullopt);
        return;
    }
    switch (g_nameEditRequest.purpose) {
    case NAME_EDIT_RESOURCE:
        // Stays open when no device is selected or the name could not be stored.
        if (!StoreResourceName())
            return;
        break;
    case NAME_EDIT_PROJECT_NODE:
        // The check applies to both Add and Edit, so keeping a node's current name is refused as a
        // duplicate.
        if (projectdb::RecordExists(QStringLiteral("SELECT * FROM ProjectNodeTab WHERE NodeName=?"), {name})) {
            platform::ShowMessageBox(tr("The name already exists, please change another name!"), std::nullopt);
            return;
        }
        if (g_nameEditRequest.text == QLatin1String("Add") || g_nameEditRequest.text == QLatin1String("Edit"))
            g_nameEditRequest.text = name;
        break;
    case NAME_EDIT_TIME_TABLE:
        if (g_nameEditRequest.text == QLatin1String("Edit"))
            g_nameEditRequest.text = name;
        break;
    default:
        break;
    }
    // DoModal then returns Accepted, and the opener reads the request's text.
    accept();
}
