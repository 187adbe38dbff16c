/*
 * Runs a modal dialog that builds one LinkTab row from an input resource, an input event, an
 * output resource and two timed actions. OnInitDialog checks that devices and input resources
 * exist and starts a 10 ms timer. The timer copies the project view's input list, fills the node
 * tree from ProjectNodeTab, and starts a worker that loads the used link numbers, with Add enabled
 * only after that load succeeds. Choosing a tree node fills the output list from OutResourceTab
 * and starts a second worker that fills in names row by row. Handlers move values between the
 * edits and the members through ReadFields and ShowFields, and OnAdd writes the row in one
 * transaction and then reloads the link view.
 */
#include "project/ListLinkDlg.h"

#include "common/AppSettings.h"
#include "common/EventCatalogue.h"
#include "common/controls/MyComboBox.h"
#include "common/controls/XListctrl.h"
#include "common/db/Database.h"
#include "common/db/QueryHelpers.h"
#include "link/core/Levels.h"
#include "link/model/DeviceModel.h"
#include "platform/MessageBox.h"
#include "project/FileView.h"
#include "project/InputViewList.h"
#include "project/LinkStore.h"
#include "project/LinkView.h"
#include "project/PorjectView.h"
#include "project/ProjectShell.h"
#include "project/ProjectWindowsOpen.h"
#include "project/ResourceListForm.h"

#include <QCoreApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>

namespace {

// Column indexes of outputList, in the order of the header list set up in OnInitDialog.
enum OutputColumn {
    OC_ID = 0, OC_RES_ID = 1, OC_NAME = 2, OC_IO = 3, OC_TYPE = 4, OC_RESOURCE = 5, OC_ICON = 6,
    OC_BID = 7, OC_MID = 8, OC_SID = 9, OC_RID = 10, OC_TREE = 11,
};
// Only the input columns read by index; they match the thirteen headers set up in OnInitDialog,
// e.g. BID..RID are columns 9..12.
enum InputColumn { IC_ID = 0, IC_NAME = 1, IC_IO = 3, IC_TYPE = 4, IC_BID = 9, IC_MID = 10, IC_SID = 11, IC_RID = 12 };

// Turns trimmed decimal text into an unsigned value. Empty text, text that is not a number, or a
// value above 32 bits gives nullopt, e.g. " 12 " gives 12 and "4294967296" fails.
std::optional<unsigned> ParseUnsigned(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qulonglong v = t.toULongLong(&ok);
    if (!ok || v > 0xFFFFFFFFull)
        return std::nullopt;
    return static_cast<unsigned>(v);
}

// The validator lets through only digits, including empty text, which ParseUnsigned then rejects.
QLineEdit* DigitEdit(QWidget* parent)
{
    auto* e = new QLineEdit(QStringLiteral("0"), parent);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    return e;
}

QLineEdit* ReadOnlyEdit(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    return e;
}

void SetupList(CXListctrl* list, const QList<QPair<const char*, int>>& columns)
{
    // Columns are inserted in the given order, with headers translated in the dialog's context.
    list->SetFullRowSelect(true);
    list->SetShowSelectionAlways(true);
    for (int i = 0; i < columns.size(); ++i)
        list->InsertColumn(i, QCoreApplication::translate("CListLinkDlg", columns[i].first), CXListctrl::LVCFMT_CENTER,
                           columns[i].second);
}

// The entry shown by a drop-down list, split into its id and text; nullopt without a selection.
std::optional<events::Entry> SelectedEntry(const CMyComboBox* list)
{
    // A currentIndex below 0 means nothing is chosen, which includes a list reset with
    // setCurrentIndex(-1).
    if (list->currentIndex() < 0)
        return std::nullopt;
    return events::SplitEntry(list->currentText());
}

// These two actions store a "first|second" pair from the colour editors (see OnColour) rather than
// a plain value.
bool IsColourAction(long long id) { return id == 18 || id == 19; }

QString ToolTipOf(long long action)
{
    // Only these action ids enable their value edit with a tip. Any other id, including -1 for no
    // selection, gives an empty tip, and ActionChosen then disables the edit.
    switch (action) {
    case 2:
    case 8:
        return CListLinkDlg::tr("Output value range 0-254");
    case 11:
        return CListLinkDlg::tr("Sence number 0-15");
    case 12:
    case 13:
    case 14:
        return CListLinkDlg::tr("0 means all sequence loop run\uFF0C" "1~4 means sequence 1~4 loop run;\n"
                                "10 means all sequence run one\uFF0C" "11~14 means sequence 1~4 run one");
    case 17:
        return CListLinkDlg::tr("Output range 0-100");
    default:
        return QString();
    }
}

std::uint8_t CellByte(const CXListctrl* list, int row, int column)
{
    // Text that is not a number gives 0, and values above 255 wrap in the cast, e.g. "300" gives
    // 44.
    return static_cast<std::uint8_t>(list->GetItemText(row, column).trimmed().toInt());
}

// The value and colour columns of an action: colour actions split their text at the first '|'.
QPair<QString, db::Value> ValueAndColour(long long action, const QString& text)
{
    // e.g. "120|370" gives ("120", "370"); colour text without a bar goes wholly into the colour
    // column with an empty value. Any other action keeps its text as the value, with colour 0.
    if (IsColourAction(action)) {
        const int bar = text.indexOf(QLatin1Char('|'));
        if (bar < 0)
            return {QString(), text};
        return {text.left(bar), text.mid(bar + 1)};
    }
    return {text, db::Value(0)};
}

} // namespace

CListLinkDlg::CListLinkDlg(QWidget* parent)
    : platform::Dialog(parent),
      loader_(this, {"LinkNumbers", nullptr, false, [] { return 2 * g_comTimeout.load(); }}),
      names_(this, {"LinkOutputNames", nullptr, false, [] { return 2 * g_comTimeout.load(); }})
{
    setObjectName(QStringLiteral("CListLinkDlg"));
    auto* top = new QVBoxLayout(this);

    auto* inputGroup = new QGroupBox(tr("Input Resource Event"), this);
    auto* inputLayout = new QHBoxLayout(inputGroup);
    inputList = new CXListctrl(inputGroup);
    inputLayout->addWidget(inputList, 3);
    auto* inputFields = new QGridLayout;
    inputIdEdit = ReadOnlyEdit(inputGroup);
    inputNameEdit = ReadOnlyEdit(inputGroup);
    eventList = new CMyComboBox(inputGroup);
    value1Edit = DigitEdit(inputGroup);
    value2Edit = DigitEdit(inputGroup);
    conditionList = new CMyComboBox(inputGroup);
    // The condition list stays hidden and disabled, yet OnEventChange still fills it and reads
    // conditionId from it.
    conditionList->hide();
    conditionList->setEnabled(false);
    const QList<QPair<QString, QWidget*>> inputRows = {
        {tr("ID"), inputIdEdit}, {tr("Resource Name"), inputNameEdit}, {tr("Event"), eventList},
        {tr("(Down)Value 1"), value1Edit}, {tr("(Up)Value 2"), value2Edit}};
    for (int i = 0; i < inputRows.size(); ++i) {
        inputFields->addWidget(new QLabel(inputRows[i].first, inputGroup), i, 0);
        inputFields->addWidget(inputRows[i].second, i, 1);
    }
    inputLayout->addLayout(inputFields, 1);
    top->addWidget(inputGroup);

    auto* outputGroup = new QGroupBox(tr("Output Resource Action"), this);
    auto* outputLayout = new QGridLayout(outputGroup);
    outputRadio = new QRadioButton(tr("OutputResource"), outputGroup);
    inputRadio = new QRadioButton(tr("InputResource"), outputGroup);
    tree = new QTreeWidget(outputGroup);
    tree->setHeaderHidden(true);
    outputList = new CXListctrl(outputGroup);
    outputIdEdit = ReadOnlyEdit(outputGroup);
    outputNameEdit = ReadOnlyEdit(outputGroup);
    delay1Edit = DigitEdit(outputGroup);
    delay2Edit = DigitEdit(outputGroup);
    action1List = new CMyComboBox(outputGroup);
    action2List = new CMyComboBox(outputGroup);
    actionValue1Edit = new QLineEdit(QStringLiteral("0"), outputGroup);
    actionValue2Edit = new QLineEdit(QStringLiteral("0"), outputGroup);
    colour1Button = new QPushButton(tr("Get Colour Value"), outputGroup);
    colour2Button = new QPushButton(tr("Get Colour Value"), outputGroup);
    outputLayout->addWidget(outputRadio, 0, 1);
    outputLayout->addWidget(inputRadio, 0, 2);
    outputLayout->addWidget(tree, 1, 0, 1, 2);
    outputLayout->addWidget(outputList, 1, 2, 1, 6);
    outputLayout->addWidget(new QLabel(tr("ID"), outputGroup), 2, 0);
    outputLayout->addWidget(outputIdEdit, 2, 1);
    outputLayout->addWidget(new QLabel(tr("Name"), outputGroup), 2, 2);
    outputLayout->addWidget(outputNameEdit, 2, 3, 1, 3);
    const QList<std::tuple<QString, QLineEdit*, QString, CMyComboBox*, QString, QLineEdit*, QPushButton*>> actionRows = {
        {tr("Delay1(S)"), delay1Edit, tr("Action1"), action1List, tr("Value1"), actionValue1Edit, colour1Button},
        {tr("Delay2(S)"), delay2Edit, tr("Action2"), action2List, tr("Value2"), actionValue2Edit, colour2Button}};
    for (int i = 0; i < actionRows.size(); ++i) {
        const auto& [delayLabel, delay, actionLabel, action, valueLabel, value, button] = actionRows[i];
        outputLayout->addWidget(new QLabel(delayLabel, outputGroup), 3 + i, 0);
        outputLayout->addWidget(delay, 3 + i, 1);
        outputLayout->addWidget(new QLabel(actionLabel, outputGroup), 3 + i, 2);
        outputLayout->addWidget(action, 3 + i, 3);
        outputLayout->addWidget(new QLabel(valueLabel, outputGroup), 3 + i, 4);
        outputLayout->addWidget(value, 3 + i, 5);
        outputLayout->addWidget(button, 3 + i, 6);
    }
    top->addWidget(outputGroup, 1);

    auto* bottom = new QHBoxLayout;
    reminder = new QLabel(tr("After added need to perform 'sent to controller' in resource management window."), this);
    addButton = new QPushButton(tr("Add"), this);
    addButton->setDefault(true);
    cancelButton = new QPushButton(tr("Cancel"), this);
    bottom->addWidget(reminder, 1);
    bottom->addWidget(addButton);
    bottom->addWidget(cancelButton);
    top->addLayout(bottom);

    // The fill runs from this single-shot timer, started at the end of OnInitDialog, rather than
    // from within the setup itself.
    fillTimer.setSingleShot(true);
    fillTimer.setInterval(10);
    connect(&fillTimer, &QTimer::timeout, this, [this] { OnTimer(); });
    connect(addButton, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { OnExit(); });
    connect(inputList, &QAbstractItemView::clicked, this, [this] { OnInputClick(); });
    connect(outputList, &QAbstractItemView::clicked, this, [this] { OnOutputClick(); });
    connect(tree, &QTreeWidget::currentItemChanged, this, [this] { OnNodeSelChanged(); });
    connect(tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { OnTreeClick(item); });
    // activated fires only on a user's choice, so the setCurrentIndex calls inside the handlers do
    // not set off further handlers.
    connect(eventList, QOverload<int>::of(&QComboBox::activated), this, [this] { OnEventChange(); });
    connect(conditionList, QOverload<int>::of(&QComboBox::activated), this, [this] { OnConditionChange(); });
    connect(action1List, QOverload<int>::of(&QComboBox::activated), this, [this] { OnAction1Change(); });
    connect(action2List, QOverload<int>::of(&QComboBox::activated), this, [this] { OnAction2Change(); });
    // textChanged also fires on setText; ShowFields blocks it for this edit.
    connect(delay2Edit, &QLineEdit::textChanged, this, [this] { OnDelay2Change(); });
    connect(outputRadio, &QRadioButton::clicked, this, [this] { OnOutputResourceRadio(); });
    connect(colour1Button, &QPushButton::clicked, this, [this] { OnColour1(); });
    connect(colour2Button, &QPushButton::clicked, this, [this] { OnColour2(); });
    // Both workers stop however the dialog finishes.
    connect(this, &QDialog::finished, this, [this] { StopWorkers(); });
}

CListLinkDlg::~CListLinkDlg()
{
    fillTimer.stop();
    StopWorkers();
}

void CListLinkDlg::RunModal()
{
    // The dialog lives on the stack, so it and its workers end when DoModal returns.
    CListLinkDlg dlg;
    dlg.DoModal();
}

bool CListLinkDlg::OnInitDialog()
{
    inputRadio->setEnabled(false);
    inputRadio->hide();
    outputRadio->setChecked(true);

    const int deviceItems = ProjectShell().DeviceTreeItemCount();
    // A device-tree count under 2 counts as no devices.
    if (deviceItems < 2) {
        platform::ShowMessageBox(tr("No devices found,Please add the devices first."));
        setResult(QDialog::Accepted);
        return false;
    }
    CPorjectView* project = ProjectWindowsOpen().projectView;
    if (!project || !project->inputList || !project->inputList->list || project->inputList->list->GetItemCount() == 0) {
        platform::ShowMessageBox(tr("No input resource found,Please set the input resource first."));
        setResult(QDialog::Accepted);
        return false;
    }

    // Without a project tree, nodeId and nodeName keep their initial values.
    if (CFileView* fileView = ProjectShell().ProjectTree()) {
        nodeId = fileView->GetSelectedNodeId();
        nodeName = fileView->selectedNodeName;
    }
    setWindowTitle(tr("Add Resource Management Information -%1-%2").arg(nodeName).arg(nodeId));

    // The headers in sight with their Chinese twins (those of the project view's lists the rows
    // come from); the columns of width 0 keep their English names.
    SetupList(inputList, {{QT_TRANSLATE_NOOP("CListLinkDlg", "ID"), 100}, {QT_TRANSLATE_NOOP("CListLinkDlg", "Name"), 100},
                          {"Input Value", 0}, {QT_TRANSLATE_NOOP("CListLinkDlg", "I/O"), 30},
                          {QT_TRANSLATE_NOOP("CListLinkDlg", "type"), 100},
                          {QT_TRANSLATE_NOOP("CListLinkDlg", "Controller ID"), 70},
                          {QT_TRANSLATE_NOOP("CListLinkDlg", "Resource ID"), 50}, {"Controller", 100}, {"No.", 0},
                          {"BID", 0}, {"MID", 0}, {"SID", 0}, {"RID", 0}});
    inputList->WidenColumnsToTexts();                      // whole headings
    inputList->setMinimumWidth(inputList->ColumnsWidth());  // and every column in view
    SetupList(outputList, {{QT_TRANSLATE_NOOP("CListLinkDlg", "ID"), 100}, {"ResID", 0},
                           {QT_TRANSLATE_NOOP("CListLinkDlg", "Name"), 110}, {QT_TRANSLATE_NOOP("CListLinkDlg", "I/O"), 30},
                           {QT_TRANSLATE_NOOP("CListLinkDlg", "Type"), 100},
                           {QT_TRANSLATE_NOOP("CListLinkDlg", "Resource"), 100}, {"ICON", 0}, {"BID", 0}, {"MID", 0},
                           {"SID", 0}, {"RID", 0}, {"TreeID", 0}});

    actionValue1Edit->setToolTip(tr("Value Range 0-254"));
    actionValue2Edit->setToolTip(tr("Value Range 0-254"));

    // Add waits for the link-number load that OnTimer starts.
    addButton->setEnabled(false);
    fillTimer.start();

    value1Edit->setEnabled(false);
    value2Edit->setEnabled(false);
    delay2Edit->setEnabled(false);
    actionValue1Edit->setEnabled(false);
    actionValue2Edit->setEnabled(false);
    action2List->setEnabled(false);
    colour1Button->hide();
    colour2Button->hide();

    // Colour state starts fresh for each dialog, so both colour editors open from their defaults.
    colour = LinkColourState{};
    return true;
}

void CListLinkDlg::OnTimer()
{
    fillTimer.stop();
    FillInputList();
    FillNodeTree();
    StartLoader();
}

void CListLinkDlg::StartLoader()
{
    loader_.Stop(platform::WAIT_WITHOUT_LIMIT_MS);
    // numbersLoaded drops to false until this run delivers its result.
    numbersLoaded = false;
    QPointer<CListLinkDlg> self(this);
    loader_.Start([self](platform::WindowWorker::Run& run) {
        const bool loaded = LoadLinkNumbers([&run] { return run.ShouldRun(); });
        run.Deliver([&] {
            if (!self)
                return;
            // A table read in part would hand out numbers in use: Add stays disabled then.
            self->numbersLoaded = loaded;
            self->addButton->setEnabled(loaded);
        });
    });
}

void CListLinkDlg::FillInputList()
{
    inputList->setUpdatesEnabled(false);
    inputList->DeleteAllItems();
    CPorjectView* project = ProjectWindowsOpen().projectView;
    if (project && project->inputList && project->inputList->list) {
        const CXListctrl* source = project->inputList->list;
        for (int row = 0; row < source->GetItemCount(); ++row) {
            const int r = inputList->InsertItem(inputList->GetItemCount(), source->GetItemText(row, 0));
            for (int column = 1; column <= IC_RID; ++column) {
                // Column IC_IO is copied from the source's COL_IO column; every other column c
                // comes from source column c.
                const int from = column == IC_IO ? int(COL_IO) : column;
                inputList->SetItemText(r, column, source->GetItemText(row, from));
            }
        }
    }
    inputList->setUpdatesEnabled(true);
}

void CListLinkDlg::FillNodeTree()
{
    tree->setUpdatesEnabled(false);
    tree->clear();
    const bool hiColour = ProjectShell().HiColourIcons();
    const QVector<QIcon>& images = CFileView::Images(hiColour);
    auto* root = new QTreeWidgetItem(tree, QStringList{tr("Project")});
    root->setIcon(0, images.value(CFileView::ROOT_IMAGE));
    root->setData(0, CFileView::NodeIdRole, 0);
    QFont bold = root->font(0);
    bold.setBold(true);
    root->setFont(0, bold);
    db::Recordset rs;
    // Only top-level "PV" nodes are read here. Each gets a placeholder child with node id 0, so it
    // shows an expander, and LoadChildren replaces that placeholder when the node is first opened.
    if (rs.Open(QStringLiteral("SELECT * FROM ProjectNodeTab WHERE NodeType='PV'AND NodeMainId='0'"))) {
        for (; !rs.IsEOF(); rs.MoveNext()) {
            auto* item = new QTreeWidgetItem(root, QStringList{rs.GetValue("NodeName").ToString()});
            item->setIcon(0, images.value(CFileView::NODE_IMAGE));
            item->setData(0, CFileView::NodeIdRole, static_cast<int>(rs.GetValue("NodeId").ToInt()));
            auto* placeholder = new QTreeWidgetItem(item, QStringList{QString::fromLatin1(CFileView::NODE_PLACEHOLDER)});
            placeholder->setIcon(0, images.value(CFileView::NODE_IMAGE));
            placeholder->setData(0, CFileView::NodeIdRole, 0);
        }
    }
    root->setExpanded(true);
    tree->setCurrentItem(root);
    tree->setUpdatesEnabled(true);
}

void CListLinkDlg::LoadChildren(QTreeWidgetItem* item)
{
    // Loads each node once. An item with no children, or whose first child has a non-zero id, is a
    // leaf or already loaded.
    if (!item || item->childCount() == 0 || item->child(0)->data(0, CFileView::NodeIdRole).toInt() != 0)
        return;
    delete item->takeChild(0);
    const bool hiColour = ProjectShell().HiColourIcons();
    const QVector<QIcon>& images = CFileView::Images(hiColour);
    db::Recordset rs;
    // A failed query leaves the node with neither children nor a placeholder, so it is never
    // queried again.
    if (!rs.Open(QStringLiteral("SELECT * FROM ProjectNodeTab WHERE NodeMainId=?"),
                 {QString::number(item->data(0, CFileView::NodeIdRole).toInt())}))
        return;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        auto* child = new QTreeWidgetItem(item, QStringList{rs.GetValue("NodeName").ToString()});
        child->setIcon(0, images.value(CFileView::NODE_IMAGE));
        child->setData(0, CFileView::NodeIdRole, static_cast<int>(rs.GetValue("NodeId").ToInt()));
        auto* placeholder = new QTreeWidgetItem(child, QStringList{QString::fromLatin1(CFileView::NODE_PLACEHOLDER)});
        placeholder->setIcon(0, images.value(CFileView::NODE_IMAGE));
        placeholder->setData(0, CFileView::NodeIdRole, 0);
    }
}

void CListLinkDlg::ExpandSelected()
{
    // The node's children are loaded before it expands, so the expander never shows the
    // placeholder's own text.
    QTreeWidgetItem* item = tree->currentItem();
    LoadChildren(item);
    if (item)
        item->setExpanded(true);
}

void CListLinkDlg::OnTreeClick(QTreeWidgetItem* item)
{
    if (item)
        tree->setCurrentItem(item);
    tree->setFocus();
    ExpandSelected();
}

void CListLinkDlg::OnNodeSelChanged()
{
    // Fields typed so far are read in before the output list changes and shown again after.
    ReadFields();
    ShowNodeOutputs();
    ShowFields();
}

void CListLinkDlg::OnOutputResourceRadio()
{
    ShowNodeOutputs();
}

void CListLinkDlg::ShowNodeOutputs()
{
    QTreeWidgetItem* item = tree->currentItem();
    shownNode = item ? item->data(0, CFileView::NodeIdRole).toInt() : 0;
    if (shownNode == 0)
        return;  // the root or a placeholder: the list keeps its rows
    FillOutputList();
    outputList->viewport()->update();
}

void CListLinkDlg::FillOutputList()
{
    // The names worker reads and writes rows by index, so it is stopped before the rows go.
    names_.Stop(platform::WAIT_WITHOUT_LIMIT_MS);
    outputList->setUpdatesEnabled(false);
    outputList->DeleteAllItems();
    outputList->selectionModel()->clearCurrentIndex();
    db::Recordset rs;
    // Rows come with the higher CtrlTree levels first, then by slave, master, bus and resource.
    if (rs.Open(QStringLiteral("SELECT * FROM OutResourceTab WHERE NodeId=? ORDER BY CtrlTree DESC,SlaveId ASC,"
                               "MasterId ASC,BusId ASC,ResourceId ASC"),
                {shownNode})) {
        // Each cell is cut to a byte before the row is added.
        for (; !rs.IsEOF(); rs.MoveNext())
            AddOutputRow(static_cast<std::uint8_t>(rs.GetValue("BusId").ToInt()),
                         static_cast<std::uint8_t>(rs.GetValue("MasterId").ToInt()),
                         static_cast<std::uint8_t>(rs.GetValue("SlaveId").ToInt()),
                         static_cast<std::uint8_t>(rs.GetValue("ResourceId").ToInt()),
                         static_cast<std::uint8_t>(rs.GetValue("CtrlTree").ToInt()));
    }
    outputList->setUpdatesEnabled(true);
    if (outputList->GetItemCount() > 0)
        StartNameWorker();
}

void CListLinkDlg::AddOutputRow(std::uint8_t bus, std::uint8_t master, std::uint8_t address, std::uint8_t resource,
                                std::uint8_t level)
{
    QString id;
    std::uint8_t type = 0;
    // The device type comes from g_deviceModel only when the indexes are in range; otherwise it
    // stays 0.
    const bool busOk = bus < BUS_COUNT;
    const bool masterOk = busOk && master < MASTER_COUNT;
    // The level picks the id form, e.g. bus 2, master 1, address 4, resource 3 give "B2R3",
    // "B2M1R3" or "B2M1A4R3" for levels 1 to 3; any other level adds no row.
    switch (level) {
    case 1:
        id = QStringLiteral("B%1R%2").arg(bus).arg(resource);
        type = busOk ? g_deviceModel.buses[bus].deviceType : 0;
        break;
    case 2:
        id = QStringLiteral("B%1M%2R%3").arg(bus).arg(master).arg(resource);
        type = masterOk ? g_deviceModel.buses[bus].masters[master].deviceType : 0;
        break;
    case 3:
        id = QStringLiteral("B%1M%2A%3R%4").arg(bus).arg(master).arg(address).arg(resource);
        type = masterOk && address < SLAVE_COUNT ? g_deviceModel.buses[bus].masters[master].slaves[address].deviceType : 0;
        break;
    default:
        return;
    }
    const int row = outputList->InsertItem(outputList->GetItemCount(), id);
    outputList->SetItemText(row, OC_RES_ID, QStringLiteral("R%1").arg(resource));
    // The INI section is DEV- plus the type as two upper-case hex digits, e.g. type 10 gives
    // "DEV-0A", and the key is R plus the resource number.
    const QByteArray section = QStringLiteral("DEV-%1").arg(type, 2, 16, QLatin1Char('0')).toUpper().toUtf8();
    QString descriptor;
    settings::ReadIniString(section.constData(), QStringLiteral("R%1").arg(resource).toUtf8().constData(), "", descriptor,
                            256, g_deviceTypePath);
    // The descriptor's first four "|" fields fill the I/O, Type, Resource and ICON columns; a
    // missing field leaves its cell empty.
    const QStringList fields = descriptor.split(QLatin1Char('|'));
    for (int f = 0; f < 4; ++f)
        outputList->SetItemText(row, OC_IO + f, fields.value(f));
    outputList->SetItemText(row, OC_BID, QString::number(bus));
    outputList->SetItemText(row, OC_MID, QString::number(master));
    outputList->SetItemText(row, OC_SID, QString::number(address));
    outputList->SetItemText(row, OC_RID, QString::number(resource));
    outputList->SetItemText(row, OC_TREE, QString::number(level));
}

void CListLinkDlg::StartNameWorker()
{
    names_.Stop(platform::WAIT_WITHOUT_LIMIT_MS);
    QPointer<CListLinkDlg> self(this);
    names_.Start([self](platform::WindowWorker::Run& run) {
        // One row per step: copy the row's cells on delivery, look up its name, then deliver the
        // name. The loop ends once the row index passes the end of the list or the run is stopped.
        for (int row = 0; run.ShouldRun(); ++row) {
            bool exists = false;
            int t = 0;
            std::uint8_t b = 0, m = 0, a = 0, r = 0;
            run.Deliver([&] {
                if (!self || row >= self->outputList->GetItemCount())
                    return;
                exists = true;
                const CXListctrl* list = self->outputList;
                t = CellByte(list, row, OC_TREE);
                b = CellByte(list, row, OC_BID);
                m = CellByte(list, row, OC_MID);
                a = CellByte(list, row, OC_SID);
                r = CellByte(list, row, OC_RID);
            });
            if (!exists)
                return;
            QString name;
            // Levels 1 and 2 pass 32 and 64 in place of the master and slave numbers they do not
            // use; any other level leaves the name empty.
            if (t == 1)
                name = projectdb::GetResourceName(b, 32, 64, r);
            else if (t == 2)
                name = projectdb::GetResourceName(b, m, 64, r);
            else if (t == 3)
                name = projectdb::GetResourceName(b, m, a, r);
            run.Deliver([&] {
                // FillOutputList stops this worker before it clears the rows, so the index still
                // names the row that was read.
                if (self && row < self->outputList->GetItemCount())
                    self->outputList->SetItemText(row, OC_NAME, name);
            });
        }
    });
}

void CListLinkDlg::StopWorkers()
{
    // Both stops wait at most twice the current communication time-out.
    const int wait = 2 * g_comTimeout.load();
    loader_.Stop(wait);
    names_.Stop(wait);
}

void CListLinkDlg::ReadFields()
{
    inputId = inputIdEdit->text();
    inputName = inputNameEdit->text();
    outputId = outputIdEdit->text();
    outputName = outputNameEdit->text();
    // The digit-only edits in order; the first one that holds no unsigned integer is reported
    // and it and the ones after it keep the values read before.
    unsigned* targets[] = {&value1, &value2, &delay1, &delay2};
    QLineEdit* edits[] = {value1Edit, value2Edit, delay1Edit, delay2Edit};
    // e.g. with value2Edit empty, value1 is taken and value2, delay1 and delay2 keep their old
    // values after the warning.
    for (int i = 0; i < 4; ++i) {
        const std::optional<unsigned> v = ParseUnsigned(edits[i]->text());
        if (!v) {
            platform::ShowMessageBox(tr("Enter a positive integer."), std::nullopt, platform::MbIcon::Warning);
            edits[i]->setFocus();
            break;
        }
        *targets[i] = *v;
    }
    // The action values are copied as text without any check here.
    actionValue1 = actionValue1Edit->text();
    actionValue2 = actionValue2Edit->text();
}

void CListLinkDlg::ShowFields()
{
    inputIdEdit->setText(inputId);
    inputNameEdit->setText(inputName);
    outputIdEdit->setText(outputId);
    outputNameEdit->setText(outputName);
    // The blocker lasts to the end of the function and keeps setText on delay2Edit from calling
    // OnDelay2Change, which would run ReadFields again.
    const QSignalBlocker block(delay2Edit);
    value1Edit->setText(QString::number(value1));
    value2Edit->setText(QString::number(value2));
    delay1Edit->setText(QString::number(delay1));
    delay2Edit->setText(QString::number(delay2));
    actionValue1Edit->setText(actionValue1);
    actionValue2Edit->setText(actionValue2);
}

void CListLinkDlg::OnInputClick()
{
    // Reading first keeps what was typed from being overwritten by ShowFields.
    ReadFields();
    const int row = inputList->GetSelectionMark();
    // A click away from any row only redisplays the fields.
    if (row >= 0 && row < inputList->GetItemCount()) {
        inputId = inputList->GetItemText(row, IC_ID);
        inputName = inputList->GetItemText(row, IC_NAME);
        inputIo = inputList->GetItemText(row, IC_IO);
        inputType = inputList->GetItemText(row, IC_TYPE);
        // A new input row refills the events for its type and clears the event choice and both
        // action choices; eventId keeps its last value.
        eventList->clear();
        eventList->addItems(events::InputEvents(inputType));
        eventList->setCurrentIndex(-1);
        action1List->setCurrentIndex(-1);
        action2List->setCurrentIndex(-1);
    }
    ShowFields();
}

void CListLinkDlg::OnEventChange()
{
    const std::optional<events::Entry> entry = SelectedEntry(eventList);
    if (!entry)
        return;
    eventId = entry->id;
    conditionList->clear();
    // Event 7 offers four conditions; any other event gets the single entry 0.
    if (eventId == 7)
        conditionList->addItems({QStringLiteral("1| ="), QStringLiteral("2| >="), QStringLiteral("3| <="),
                                 QStringLiteral("4| <= >=")});
    else
        conditionList->addItem(QStringLiteral("0|  "));
    conditionList->setCurrentIndex(0);
    // setCurrentIndex does not fire activated, so conditionId is read here directly.
    OnConditionChange();
    action1List->setCurrentIndex(-1);
    action2List->setCurrentIndex(-1);
    // A new event zeroes the delays and values, and action 2 stays off until delay 2 is non-zero
    // (OnDelay2Change).
    delay1 = delay2 = value1 = value2 = 0;
    ApplyEventRules();
    action2List->setEnabled(false);
    ShowFields();
}

void CListLinkDlg::ApplyEventRules()
{
    // e.g. event 1 enables neither delays nor values, event 6 only values, event 7 both, and any
    // other event only delays.
    const bool delays = eventId != 1 && eventId != 6;
    const bool values = eventId == 6 || eventId == 7;
    delay1Edit->setEnabled(delays);
    delay2Edit->setEnabled(delays);
    value1Edit->setEnabled(values);
    value2Edit->setEnabled(values);
}

void CListLinkDlg::OnConditionChange()
{
    if (const std::optional<events::Entry> entry = SelectedEntry(conditionList))
        conditionId = entry->id;
}

void CListLinkDlg::OnOutputClick()
{
    ReadFields();
    const int row = outputList->GetSelectionMark();
    // A click away from any row leaves the action lists as they were.
    if (row >= 0 && row < outputList->GetItemCount()) {
        outputId = outputList->GetItemText(row, OC_ID);
        outputName = outputList->GetItemText(row, OC_NAME);
        outputType = outputList->GetItemText(row, OC_TYPE);
        // Both action lists get the same actions for the output's type.
        const QStringList actions = events::OutputActions(outputType);
        action1List->clear();
        action2List->clear();
        action1List->addItems(actions);
        action2List->addItems(actions);
        action1List->setCurrentIndex(-1);
        action2List->setCurrentIndex(-1);
    }
    ShowFields();
}

void CListLinkDlg::ActionChosen(CMyComboBox* list, long long& id, QLineEdit* edit, QPushButton* button, QString& text)
{
    const std::optional<events::Entry> entry = SelectedEntry(list);
    if (!entry)
        return;
    id = entry->id;
    // Action 1 goes only with event 1 and action 10 only with event 6, in both directions; a
    // refused choice clears the list, e.g. event 6 with action 3.
    const bool refused = (eventId == 1 && id != 1) || (eventId == 6 && id != 10) || (id == 1 && eventId != 1) ||
                         (id == 10 && eventId != 6);
    if (refused)
        list->setCurrentIndex(-1);
    // Choosing action 1 copies its index to action 2, so both start the same, and a refused action
    // 1 clears action 2 as well.
    if (list == action1List)
        action2List->setCurrentIndex(list->currentIndex());
    button->hide();
    // The value text returns to "0" on every choice.
    text = QStringLiteral("0");
    // A cleared list counts as no action, so its edit is disabled and no colour button shows.
    const long long selected = list->currentIndex() < 0 ? -1 : id;
    const QString tip = ToolTipOf(selected);
    if (!tip.isEmpty()) {
        edit->setEnabled(true);
        edit->setToolTip(tip);
    } else if (IsColourAction(selected)) {
        edit->setEnabled(false);
        button->show();
    } else {
        edit->setEnabled(false);
    }
}

void CListLinkDlg::OnAction1Change()
{
    if (action1List->currentIndex() < 0)
        return;
    ReadFields();
    ActionChosen(action1List, action1Id, actionValue1Edit, colour1Button, actionValue1);
    ShowFields();
    // Action 2 is then handled again with the index copied from action 1; OnAction2Change returns
    // at once if that index is -1.
    OnAction2Change();
}

void CListLinkDlg::OnAction2Change()
{
    if (action2List->currentIndex() < 0)
        return;
    ReadFields();
    ActionChosen(action2List, action2Id, actionValue2Edit, colour2Button, actionValue2);
    ShowFields();
}

void CListLinkDlg::OnDelay2Change()
{
    ReadFields();
    // Action 2 and its colour button can be used only with a non-zero second delay.
    const bool on = delay2 != 0;
    action2List->setEnabled(on);
    colour2Button->setEnabled(on);
}

void CListLinkDlg::OnColour1()
{
    OnColour(action1Id, actionValue1);
}

void CListLinkDlg::OnColour2()
{
    OnColour(action2Id, actionValue2);
}

void CListLinkDlg::OnColour(long long actionId, QString& text)
{
    const int row = outputList->GetSelectionMark();
    LinkColourBlock block;
    block.callerId = 408;
    // With no output row chosen, the block is sent without bus, master, gear or name.
    if (row >= 0 && row < outputList->GetItemCount()) {
        block.bus = CellByte(outputList, row, OC_BID);
        block.master = CellByte(outputList, row, OC_MID);
        block.gear = CellByte(outputList, row, OC_SID);
        block.resourceName = outputList->GetItemText(row, OC_ID);
    }
    if (actionId == 18) {
        block.level = colour.level;
        block.mirek = colour.mirek;
        ProjectShell().RunLinkTemperature(block);
        // taken back whatever the result: without values handed back the block is the editor's own
        colour.level = block.level;
        colour.mirek = block.mirek;
        // e.g. level 100 and mirek 370 give "100|370".
        text = QStringLiteral("%1|%2").arg(colour.level).arg(colour.mirek);
    } else if (actionId == 19) {
        // Levels above 254 are held at 254 before being converted.
        auto limit = [](std::uint8_t v) { return static_cast<std::uint8_t>(v > 254 ? 254 : v); };
        block.level = limit(colour.level);
        block.red = ArcLevelToLinear(limit(colour.red));
        block.green = ArcLevelToLinear(limit(colour.green));
        block.blue = ArcLevelToLinear(limit(colour.blue));
        block.white = ArcLevelToLinear(limit(colour.white));
        block.control = colour.control;
        // Packs the three colours a byte each, e.g. 10, 20 and 30 give 10 + 5120 + 1966080 =
        // 1971210.
        const std::uint32_t initial = block.red + 256u * block.green + 65536u * block.blue;
        const bool handedBack = ProjectShell().RunLinkRgbw(block, initial);
        // Without values handed back the block still holds the linear values put in; read as arc
        // levels they would change the colour, so the state stays as it was.
        if (handedBack) {
            colour.red = block.red;
            colour.green = block.green;
            colour.blue = block.blue;
            colour.white = block.white;
            colour.control = block.control;
            colour.level = block.level;
        }
        // The first part packs level and control, e.g. level 200 with control 1 gives 456; the
        // second packs red, green, blue and white a byte each.
        const int first = colour.level + 256 * colour.control;
        const auto second = static_cast<std::int32_t>(colour.red + 256u * colour.green + 65536u * colour.blue +
                                                      16777216u * colour.white);
        text = QStringLiteral("%1|%2").arg(first).arg(second);
    }
    ShowFields();
}

void CListLinkDlg::OnAdd()
{
    ReadFields();
    auto warn = [](const QString& text) { platform::ShowMessageBox(text, std::nullopt, platform::MbIcon::Warning); };
    // Fields are read in first, so the ids checked are those last shown.
    if (inputId.isEmpty() || outputId.isEmpty())
        return warn(tr("Please select equipment resources!"));
    const int outRow = outputList->GetSelectionMark();
    if (outRow < 0 || outRow >= outputList->GetItemCount())
        return warn(tr("Please select the device output resources!"));
    const int inRow = inputList->GetSelectionMark();
    if (inRow < 0 || inRow >= inputList->GetItemCount())
        return warn(tr("Please select the device input resources!"));
    // A negative result ends the add with a warning before the event and actions are checked.
    const int n = FindFreeLinkNumber();
    if (n < 0)
        return warn(tr(" ID Data is out"));
    const std::optional<events::Entry> event = SelectedEntry(eventList);
    if (!event || eventList->currentText().isEmpty())
        return warn(tr("Please select an input event"));
    const std::optional<events::Entry> act1 = SelectedEntry(action1List);
    if (!act1 || action1List->currentText().isEmpty())
        return warn(tr("Please select action 1 output"));
    const std::optional<events::Entry> act2 = SelectedEntry(action2List);
    if (!act2 || action2List->currentText().isEmpty())
        return warn(tr("Please select action 2 output"));
    // Without a chosen condition, a default Entry is stored.
    const events::Entry condition = SelectedEntry(conditionList).value_or(events::Entry{});

    bool written = false;
    {
        // All writes share one transaction; any failing step leaves ok false, and the commit is
        // then skipped.
        db::Transaction tx;
        bool ok = true;
        db::Recordset rs;
        ok = rs.Open(QStringLiteral("SELECT * FROM LinkTab WHERE LId=?"), {n});
        // An existing row with this number is deleted first, and the add fails unless exactly one
        // row was deleted.
        if (ok && !rs.IsEOF())
            ok = projectdb::ExecuteSql(QStringLiteral("DELETE  FROM LinkTab WHERE  LId=?"), {n}) == 1;
        if (ok)
            ok = rs.AddNew();
        // The colour actions split their text into value and colour here (see ValueAndColour).
        const auto [value1Text, colour1Value] = ValueAndColour(action1Id, actionValue1);
        const auto [value2Text, colour2Value] = ValueAndColour(action2Id, actionValue2);
        // Input cells come from the selected input row, and output cells from the selected output
        // row as text; the rest come from the members that ReadFields and the handlers set.
        const QList<QPair<const char*, db::Value>> fields = {
            {"LId", n},
            {"NodeId", nodeId},
            {"SrcId", inputId},
            {"SrcName", inputName},
            {"SrcIO", inputIo},
            {"SrcType", inputType},
            {"SrcBusId", CellByte(inputList, inRow, IC_BID)},
            {"SrcMasterId", CellByte(inputList, inRow, IC_MID)},
            {"SrcSlaveId", CellByte(inputList, inRow, IC_SID)},
            {"SrcResourceId", CellByte(inputList, inRow, IC_RID)},
            {"SrcEvenId", event->id},
            {"SrcEven", event->text},
            {"SrcCondId", condition.id},
            {"SrcCond", condition.text},
            {"SrcDownVol", value1},
            {"SrcUpVol", value2},
            {"SrcVolue", value2},
            {"DesId", outputId},
            {"DesName", outputName},
            {"DesBusId", outputList->GetItemText(outRow, OC_BID)},
            {"DesMasterId", outputList->GetItemText(outRow, OC_MID)},
            {"DesSlaveId", outputList->GetItemText(outRow, OC_SID)},
            {"DesResourceId", outputList->GetItemText(outRow, OC_RID)},
            {"DesIO", outputList->GetItemText(outRow, OC_IO)},
            {"DesType", outputList->GetItemText(outRow, OC_TYPE)},
            {"DesDelay1", delay1},
            {"DesDelay2", delay2},
            {"DesActId1", act1->id},
            {"DesAct1", act1->text},
            {"DesVolue1", value1Text},
            {"DesColor1", colour1Value},
            {"DesActId2", act2->id},
            {"DesAct2", act2->text},
            {"DesVolue2", value2Text},
            {"DesColor2", colour2Value},
        };
        // The loop stops at the first field that fails.
        for (const auto& [column, value] : fields) {
            if (!ok)
                break;
            ok = rs.SetField(column, value);
        }
        if (ok)
            ok = rs.Update();
        // The number is marked used in LinkNumTab within the same transaction.
        if (ok)
            ok = CLinkView::UpdateLinkNumber(n, true);
        written = ok && tx.Commit();
    }
    if (!written)
        return;  // rolled back; the provider's box told the user, nothing is recorded
    CPorjectView* project = ProjectWindowsOpen().projectView;
    if (project && project->linkView)
        project->linkView->SetNode(nodeId);
    // The in-memory word array gets n's bit set as well, alongside LinkNumTab.
    g_linkNumberWords[LinkNumberWord(n)] |= static_cast<std::uint16_t>(1u << LinkNumberBit(n));
    // The output choice is cleared, while the input, event and action choices stay for the next
    // link.
    outputList->clearSelection();
    outputList->selectionModel()->clearCurrentIndex();
    outputList->viewport()->repaint();
}

void CListLinkDlg::OnExit()
{
    // The reminder shows once per dialog; Cancel, reject() and the close box all come here.
    if (!reminded_) {
        reminded_ = true;
        platform::ShowMessageBox(tr("Please execute the 'Send to controller 'menu in the  window after."));
    }
    QDialog::reject();
}

void CListLinkDlg::reject()
{
    OnExit();
}

void CListLinkDlg::closeEvent(QCloseEvent* event)
{
    // The close event is ignored, and the reject in OnExit ends the dialog instead.
    event->ignore();
    OnExit();
}
