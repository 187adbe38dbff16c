/*
 * Edits a controller's name and location in the Edit dialog. The same dialog also names a
 * controller found by the scan before it is registered. g_addMasterRequest.purpose picks the
 * source of the fields in OnInitDialog and the action in OnOK. The text of g_addMasterRequest
 * fills the ID field, and in the non-scan case it is also the CtrId used to look up and update the
 * stored row. The caller must set the request before the dialog opens.
 */
#include "devices/mastscan/AddingMaster.h"

#include "common/AppSettings.h"
#include "common/controls/XListctrl.h"
#include "common/db/Database.h"
#include "common/frame/MainWindow.h"
#include "devices/ClassView.h"
#include "devices/DeviceWindowsOpen.h"
#include "devices/mastscan/MasterScanLogic.h"
#include "devices/mastscan/ScanMaster.h"
#include "link/Purposes.h"
#include "platform/MessageBox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace mastscan;

CAddingMaster::CAddingMaster(QWidget* parent) : platform::Dialog(parent)
{
    setWindowTitle(tr("Edit"));
    auto* top = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    top->addLayout(form);
    // Makes a line edit owned by the dialog, read-only when asked.
    const auto edit = [this](bool readOnly) {
        auto* e = new QLineEdit(this);
        e->setReadOnly(readOnly);
        return e;
    };
    idEdit = edit(true);
    nameEdit = edit(false);
    modelEdit = edit(true);
    busEdit = edit(false);
    locationEdit = edit(false);
    remarkEdit = edit(false);
    versionEdit = edit(true);
    macEdit = edit(true);
    nameEdit->setObjectName(QStringLiteral("nameEdit"));
    locationEdit->setObjectName(QStringLiteral("locationEdit"));
    form->addRow(tr("ID"), idEdit);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(nameEdit);
    // The "*" beside the name marks the one field OnOK requires.
    nameRow->addWidget(new QLabel(QStringLiteral("*"), this));
    form->addRow(tr("Name"), nameRow);
    form->addRow(tr("Model"), modelEdit);
    form->addRow(tr("Version"), versionEdit);
    form->addRow(tr("MAC"), macEdit);
    form->addRow(tr("Location"), locationEdit);
    // The bus and remark edits are created but disabled and hidden, and no path reads them.
    busEdit->setEnabled(false);
    busEdit->hide();
    remarkEdit->setEnabled(false);
    remarkEdit->hide();
    auto* buttons = new QHBoxLayout;
    top->addLayout(buttons);
    okButton = new QPushButton(tr("OK"), this);
    cancelButton = new QPushButton(tr("Cancel"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    connect(okButton, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { reject(); });
}

bool CAddingMaster::OnInitDialog()
{
    // The ID is shown as given in the request, whatever the purpose.
    idEdit->setText(g_addMasterRequest.text);
    if (g_addMasterRequest.purpose == PURPOSE_SCAN_MASTER) {
        // A scanned controller starts with the default name "Controller".
        nameEdit->setText(QStringLiteral("Controller"));
        CScanMaster* scan = DeviceWindowsOpen().scanMaster;
        const int row = scan ? scan->SelectionMark() : -1;
        // With no scan dialog, or no selection mark in it, the model, MAC and version stay empty.
        if (row >= 0) {
            typeCode = scan->list->GetItemText(row, CScanMaster::COL_TD);
            modelEdit->setText(scan->list->GetItemText(row, CScanMaster::COL_MODEL));
            macEdit->setText(scan->list->GetItemText(row, CScanMaster::COL_MAC));
            versionEdit->setText(scan->list->GetItemText(row, CScanMaster::COL_VERSION));
        }
        return true;
    }
    db::Recordset rs;
    // If the query fails, the dialog opens with only the ID filled.
    if (!rs.Open(QStringLiteral("SELECT * FROM MachineTab WHERE CtrId=?"), {db::Value(g_addMasterRequest.text)}))
        return true;
    // When several rows share the CtrId, the fields end up holding the last row's values.
    for (; !rs.IsEOF(); rs.MoveNext()) {
        nameEdit->setText(rs.GetString("CtrlName"));
        typeCode = rs.GetString("CtrlModel");
        QString model;
        const QByteArray section = "DEV-" + typeCode.toLatin1();
        // Unlike the gateway list, a type missing from the ini leaves the model blank.
        settings::ReadIniString(section.constData(), "MODEL", "", model, 256, g_deviceTypePath);
        modelEdit->setText(model);
        versionEdit->setText(rs.GetString("CtrlVersion"));
        macEdit->setText(rs.GetString("CtrlMAC"));
        locationEdit->setText(rs.GetString("CtrlLocation"));
    }
    return true;
}

void CAddingMaster::OnOK()
{
    const QString name = nameEdit->text();
    const QString location = locationEdit->text();
    // CheckName rejects an empty name and any name containing '#'. The dialog stays open so the
    // user can correct it.
    switch (CheckName(name)) {
    case NameCheck::Empty:
        platform::ShowMessageBox(tr("Please input the Name."), QString());
        return;
    case NameCheck::IllegalCharacter:
        platform::ShowMessageBox(tr("Name contains illegal characters."));
        return;
    case NameCheck::Ok:
        break;
    }
    if (g_addMasterRequest.purpose == PURPOSE_SCAN_MASTER) {
        // The scan row is re-read at the selection mark when OK is pressed. If the mark is gone,
        // nothing is registered, but the dialog still closes.
        if (CScanMaster* scan = DeviceWindowsOpen().scanMaster; scan && scan->SelectionMark() >= 0)
            CScanMaster::RegisterScannedController(scan, scan->SelectionMark(), name, location, nullptr);
    } else if (g_addMasterRequest.purpose == 2) {
        if (CClassView* tree = CClassView::Current())
            tree->RenameSelectedItem(name);
        // The tree item is renamed even if the database update reports a row count other than 1.
        UpdateControllerName(g_addMasterRequest.text, name, location);
    }
    // Any other purpose only closes the dialog.
    accept();
}

void RunAddMasterDialog()
{
    // The dialog is modal on the main window and reads g_addMasterRequest in OnInitDialog.
    CAddingMaster dialog(MainWindow());
    dialog.exec();
}
