// The link editor: its opening refusals, the choices and their rules, the colours, and the
// links Add writes (rows, numbers, order of its refusals).
#include "LinkFixture.h"

#include "common/AppSettings.h"
#include "common/EventCatalogue.h"
#include "common/controls/MyComboBox.h"
#include "common/controls/ViewTree.h"
#include "link/model/DeviceModel.h"
#include "project/FileView.h"
#include "project/InputViewList.h"
#include "project/ListLinkDlg.h"
#include "support/FakeProjectShell.h"
#include "project/ResourceListForm.h"
#include "platform/Language.h"

#include <QDateTime>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

using linktest::PumpUntil;

// Fixture for the link editor tests: SetUp builds the catalogues, two nodes, two outputs on node 2
// and one input row, and each test then opens the editor through Open and drives it by calling its
// handlers directly.
class ListLinkDlgTest : public linktest::LinkViewTest {
protected:
    // The base SetUp runs first, so the connection, device model and project view exist before
    // anything below writes into them.
    void SetUp() override
    {
        linktest::LinkViewTest::SetUp();
        // Scripted boxes are recorded instead of shown, and the first take empties what earlier
        // tests left, so Texts sees only this test's boxes.
        platform::SetMessageBoxScripted(true);
        platform::TakeShownMessageBoxes();
        // The lambdas read deviceItems and pane at call time, so a test can change deviceItems
        // before it builds the dialog.
        shell.deviceTreeItemCount = [this] { return deviceItems; };
        shell.projectTree = [this]() -> CFileView* { return pane.get(); };
        // Both paths are saved here and put back in TearDown, because the catalogue paths are
        // globals that other tests share.
        savedPaths_ = {g_deviceTypePath, g_resourceEventPath};
        g_deviceTypePath = QStringLiteral("test-DeviceType.ini");
        g_resourceEventPath = QStringLiteral("test-ResourceEvent.ini");
        settings::CatalogueCaches& caches = settings::Catalogues();
        // Entries are "id|text" and are deliberately not sorted by id, so helpers find an entry
        // through IndexOf by its id and never by its position.
        const QStringList events = {"1|Follow", "3|Long press", "6|Value follow", "7|Value compare", "2|Short press"};
        // INEVENTTOTAL holds the count (5) and INEVENT1..INEVENT5 hold the entries in list order.
        caches.events.Set("DI_KEY", "INEVENTTOTAL", std::to_string(events.size()).c_str());
        for (int i = 0; i < events.size(); ++i)
            caches.events.Set("DI_KEY", ("INEVENT" + std::to_string(i + 1)).c_str(), events[i].toStdString().c_str());
        const QStringList actions = {"1|Follow input", "3|Off", "5|Recall min level", "10|Follow input value",
                                     "2|Set level", "18|Colour temperature", "19|RGBW colour", "4|Recall max level"};
        // The same layout for the output type: OUTEVENTTOTAL is 8 and OUTEVENT1..8 follow.
        caches.events.Set("AO_DALI_LIGHTING", "OUTEVENTTOTAL", std::to_string(actions.size()).c_str());
        for (int i = 0; i < actions.size(); ++i)
            caches.events.Set("AO_DALI_LIGHTING", ("OUTEVENT" + std::to_string(i + 1)).c_str(),
                              actions[i].toStdString().c_str());
        // Slave 1 gets device type 6 just below, and its output B0M0A1R0 is later expected to show
        // AO_DALI_LIGHTING in the output list's type column.
        caches.deviceType.Set("DEV-06", "R0", "AO|AO_DALI_LIGHTING|Lamp|0");
        caches.deviceTypeLoaded = 1;
        g_deviceModel.buses[0].masters[0].slaves[1].deviceType = 6;

        ASSERT_TRUE(linktest::AddNode(1));
        ASSERT_TRUE(linktest::AddNode(2));
        // The last argument lands in CtrlTree; the output list is expected to leave out the row
        // whose value is 0.
        AddOutput("B0M0A1R0", 2, 0, 0, 1, 0, 3);
        AddOutput("B0M0A2R0", 2, 0, 0, 2, 0, 0);  // level 0: not shown
        // The pane is built after the nodes exist so its tree holds them; node 1 becomes current,
        // which the editor's title "Node 1-1" reflects.
        pane = std::make_unique<CFileView>();
        pane->Create();
        for (int i = 0; i < pane->rootItem->childCount(); ++i)
            if (pane->rootItem->child(i)->data(0, CFileView::NodeIdRole).toInt() == 1)
                pane->tree->setCurrentItem(pane->rootItem->child(i));
        AddInputRow();
    }
    void TearDown() override
    {
        // Objects are released first and the shared globals restored afterwards, in the reverse
        // order of SetUp, with the base TearDown last.
        dlg.reset();
        pane.reset();
        ClearDeviceModel();
        settings::Catalogues().deviceTypeLoaded = 0;
        g_deviceTypePath = savedPaths_.first;
        g_resourceEventPath = savedPaths_.second;
        platform::SetMessageBoxScripted(false);
        linktest::LinkViewTest::TearDown();
    }

    void AddOutput(const QString& resId, int node, int bus, int master, int slave, int resource, int level)
    {
        ASSERT_TRUE(g_connection.Execute(
            QStringLiteral("INSERT INTO OutResourceTab (ResId,NodeId,BusId,MasterId,SlaveId,ResourceId,CtrlTree) "
                           "VALUES (?,?,?,?,?,?,?)"),
            {resId, node, bus, master, slave, resource, level}));
    }
    // One DI_KEY input on slave 255, resource 21; its IO column holds "DI" and its unit "unit", so
    // a test can tell which of the two the editor copied.
    void AddInputRow()
    {
        CXListctrl* list = projectView_->inputList->list;
        const int r = list->InsertItem(list->GetItemCount(), QStringLiteral("B0M0R21"));
        list->SetItemText(r, COL_NAME, QStringLiteral("KEY2"));
        list->SetItemText(r, COL_TYPE, QStringLiteral("DI_KEY"));
        list->SetItemText(r, COL_UNIT, QStringLiteral("unit"));
        list->SetItemText(r, COL_IO, QStringLiteral("DI"));
        list->SetItemText(r, COL_BID, QStringLiteral("0"));
        list->SetItemText(r, COL_MID, QStringLiteral("0"));
        list->SetItemText(r, COL_SID, QStringLiteral("255"));
        list->SetItemText(r, COL_RID, QStringLiteral("21"));
    }

    // The editor opened and filled, the link numbers loaded.
    CListLinkDlg& Open()
    {
        // Add stays disabled until the link numbers are loaded: OnTimer starts the loader, and the
        // two pumps wait for it to stop and then for Add to turn on. Open returns even if the load
        // failed, so each test checks the result itself.
        dlg = std::make_unique<CListLinkDlg>();
        dlg->show();
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_FALSE(dlg->addButton->isEnabled());
        dlg->OnTimer();
        EXPECT_TRUE(PumpUntil([&] { return !dlg->LoaderRunning(); }));
        EXPECT_TRUE(PumpUntil([&] { return dlg->addButton->isEnabled() || !dlg->LoaderRunning(); }));
        return *dlg;
    }
    // Entries are matched on the id parsed from "id|text". It returns -1 when no entry has the id,
    // and setCurrentIndex(-1) then leaves the combo with no choice.
    static int IndexOf(const CMyComboBox* list, long long id)
    {
        for (int i = 0; i < list->count(); ++i)
            if (events::SplitEntry(list->itemText(i)).id == id)
                return i;
        return -1;
    }
    void ClickInput(int row = 0)
    {
        // The selection mark is set first and the handler is then called directly, as a real click
        // would do in this order.
        dlg->inputList->SetSelectionMark(row);
        dlg->OnInputClick();
    }
    void ChooseEvent(long long id)
    {
        dlg->eventList->setCurrentIndex(IndexOf(dlg->eventList, id));
        dlg->OnEventChange();
    }
    // Looks for the node among the children of the single top-level item; if no child has the id,
    // the current item stays. The pump waits for the name loader so the output list is filled.
    void ShowNode(int node)
    {
        QTreeWidgetItem* root = dlg->tree->topLevelItem(0);
        for (int i = 0; i < root->childCount(); ++i)
            if (root->child(i)->data(0, CFileView::NodeIdRole).toInt() == node)
                dlg->tree->setCurrentItem(root->child(i));
        ASSERT_TRUE(PumpUntil([&] { return !dlg->NamesRunning(); }));
    }
    void ClickOutput(int row = 0)
    {
        dlg->outputList->SetSelectionMark(row);
        dlg->OnOutputClick();
    }
    void ChooseAction1(long long id)
    {
        dlg->action1List->setCurrentIndex(IndexOf(dlg->action1List, id));
        dlg->OnAction1Change();
    }
    void ChooseAction2(long long id)
    {
        dlg->action2List->setCurrentIndex(IndexOf(dlg->action2List, id));
        dlg->OnAction2Change();
    }
    long long Act(const CMyComboBox* list) const
    {
        // -1 stands for "nothing chosen", which lets tests compare an empty combo with refused
        // pairings.
        return list->currentIndex() < 0 ? -1 : events::SplitEntry(list->currentText()).id;
    }
    // One whole link: input row 0, the event, node 1's row 0, action 1 (copied into action 2).
    void Prepare(long long event, long long action)
    {
        ClickInput();
        ChooseEvent(event);
        // The outputs added in SetUp lie on node 2, so this is the node whose row 0 exists.
        ShowNode(2);
        ClickOutput();
        ChooseAction1(action);
    }
    QStringList Texts()
    {
        // Taking the boxes also clears them, so each call returns only the boxes shown since the
        // previous call.
        QStringList texts;
        for (const platform::MessageBoxRecord& r : platform::TakeShownMessageBoxes())
            texts << r.text;
        return texts;
    }
    QString Cell(int lid, const char* column)
    {
        // The column name is pasted into the SQL text and only the link id is bound, so callers
        // pass fixed column names.
        return Scalar(QStringLiteral("SELECT %1 FROM LinkTab WHERE LId=?").arg(QLatin1String(column)), {lid});
    }

    testshell::FakeProjectShell shell;
    // Three device-tree items lets the editor open; the refusal test lowers it to 1.
    int deviceItems = 3;
    std::unique_ptr<CFileView> pane;
    std::unique_ptr<CListLinkDlg> dlg;
    QPair<QString, QString> savedPaths_;
};

// The list left without an anchor row.
void Unanchor(CXListctrl* list)
{
    // Clearing the selection alone would leave the current index behind, so both are cleared to
    // leave no row that Add could use.
    list->clearSelection();
    list->selectionModel()->clearCurrentIndex();
}

// A refused opening still returns Accepted from DoModal and leaves the dialog hidden; each refusal
// shows exactly one box. The device count is checked while input rows still exist, then the rows
// are removed with the count restored.
TEST_F(ListLinkDlgTest, OpeningRefusalsCloseTheDialog)
{
    deviceItems = 1;  // one device-tree item, even with input rows
    dlg = std::make_unique<CListLinkDlg>();
    EXPECT_EQ(dlg->DoModal(), QDialog::Accepted);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(Texts(), QStringList{"No devices found,Please add the devices first."});

    deviceItems = 3;
    projectView_->inputList->list->DeleteAllItems();
    dlg = std::make_unique<CListLinkDlg>();
    EXPECT_EQ(dlg->DoModal(), QDialog::Accepted);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(Texts(), QStringList{"No input resource found,Please set the input resource first."});
}

// After a normal load no box is shown. Column 3 of the input list must hold the I/O text "DI" and
// column 4 the type.
TEST_F(ListLinkDlgTest, OpensWithTitleFilledListsAndAddEnabledAfterTheLoad)
{
    CListLinkDlg& d = Open();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Add Resource Management Information -Node 1-1"));
    EXPECT_TRUE(d.addButton->isEnabled());
    EXPECT_TRUE(d.inputRadio->isHidden());
    EXPECT_EQ(d.actionValue1Edit->toolTip(), QStringLiteral("Value Range 0-254"));
    ASSERT_EQ(d.inputList->GetItemCount(), 1);
    EXPECT_EQ(d.inputList->GetItemText(0, 3), QStringLiteral("DI"));  // the I/O column, not the unit
    EXPECT_EQ(d.inputList->GetItemText(0, 4), QStringLiteral("DI_KEY"));
    ASSERT_EQ(d.tree->topLevelItemCount(), 1);
    EXPECT_EQ(d.tree->topLevelItem(0)->childCount(), 2);
    EXPECT_TRUE(Texts().isEmpty());
}

// Both the global flag and the translator are switched per case, and the dialog is reset before
// the next language so each title comes from a freshly built editor; the saved language is
// restored at the end.
TEST_F(ListLinkDlgTest, TitleAndColourButtonsFollowTheLanguage)
{
    const int saved = g_chineseUi;
    struct Case {
        int chinese;
        const char* title;
        const char* colour;
    };
    const Case cases[] = {
        {0, "Add Resource Management Information -Node 1-1", "Get Colour Value"},
        {1, "添加资源管理信息-Node 1-1", "获取颜色值"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chinese);
        g_chineseUi = c.chinese;
        ASSERT_TRUE(platform::SetChineseTranslator(c.chinese != 0));
        CListLinkDlg& d = Open();
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(d.colour2Button->text(), QString::fromUtf8(c.colour));
        dlg.reset();
    }
    g_chineseUi = saved;
    platform::SetChineseTranslator(saved != 0);
}

TEST_F(ListLinkDlgTest, AFailedLoadKeepsAddDisabled)
{
    // Without LinkNumTab the number load fails; the 20 extra event rounds give a late enable the
    // chance to happen before Add is checked.
    ASSERT_TRUE(g_connection.Execute(QStringLiteral("DROP TABLE LinkNumTab")));
    dlg = std::make_unique<CListLinkDlg>();
    dlg->show();
    ASSERT_TRUE(dlg->isVisible());
    dlg->OnTimer();
    ASSERT_TRUE(PumpUntil([&] { return !dlg->LoaderRunning(); }));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(dlg->addButton->isEnabled());
    EXPECT_FALSE(dlg->numbersLoaded);
    Texts();
}

// Selecting the tree root or a placeholder child keeps the previous node's rows, and only a real
// node (node 1, no outputs) replaces them.
TEST_F(ListLinkDlgTest, OutputListOfANodeRootAndPlaceholderKeepIt)
{
    Open();
    ShowNode(2);
    ASSERT_EQ(dlg->outputList->GetItemCount(), 1);  // the row of level 0 is left out
    EXPECT_EQ(dlg->outputList->GetItemText(0, 0), QStringLiteral("B0M0A1R0"));
    EXPECT_EQ(dlg->outputList->GetItemText(0, 4), QStringLiteral("AO_DALI_LIGHTING"));
    dlg->tree->setCurrentItem(dlg->tree->topLevelItem(0));
    EXPECT_EQ(dlg->outputList->GetItemCount(), 1);
    dlg->tree->setCurrentItem(dlg->tree->topLevelItem(0)->child(0)->child(0));  // a placeholder
    EXPECT_EQ(dlg->outputList->GetItemCount(), 1);
    ShowNode(1);
    EXPECT_EQ(dlg->outputList->GetItemCount(), 0);
}

// Event 7 brings four conditions with "1| =" first and the value enabled; event 3 brings one blank
// condition, disables the value and enables delay 1.
TEST_F(ListLinkDlgTest, ConditionsAndPairingRules)
{
    Open();
    ClickInput();
    ASSERT_EQ(dlg->inputType, QStringLiteral("DI_KEY"));
    ASSERT_EQ(dlg->eventList->count(), 5);
    ChooseEvent(7);
    EXPECT_EQ(dlg->conditionList->count(), 4);
    EXPECT_EQ(dlg->conditionList->currentText(), QStringLiteral("1| ="));
    EXPECT_TRUE(dlg->value1Edit->isEnabled());
    ChooseEvent(3);
    EXPECT_EQ(dlg->conditionList->count(), 1);
    EXPECT_EQ(dlg->conditionList->currentText(), QStringLiteral("0|  "));
    EXPECT_FALSE(dlg->value1Edit->isEnabled());
    EXPECT_TRUE(dlg->delay1Edit->isEnabled());

    ShowNode(2);
    ClickOutput();
    struct Case {
        long long event, action, kept;
    } cases[] = {{1, 5, -1}, {1, 1, 1}, {3, 10, -1}, {3, 1, -1}, {6, 10, 10}, {6, 3, -1}, {3, 3, 3}};
    for (const Case& c : cases) {
        ChooseEvent(c.event);
        ChooseAction1(c.action);
        EXPECT_EQ(Act(dlg->action1List), c.kept) << c.event << " " << c.action;
        EXPECT_EQ(Act(dlg->action2List), c.kept) << "copied, list 2 disabled: " << !dlg->action2List->isEnabled();
        ChooseAction2(c.action);
        EXPECT_EQ(Act(dlg->action2List), c.kept);
    }
    // Switching to event 1 disables delay 1 and drops both actions.
    ChooseEvent(1);
    EXPECT_FALSE(dlg->delay1Edit->isEnabled());
    EXPECT_EQ(Act(dlg->action1List), -1);  // a new event clears both actions

    // a new input click clears the event and both actions
    ChooseEvent(3);
    ChooseAction1(3);
    ClickInput();
    EXPECT_EQ(dlg->eventList->currentIndex(), -1);
    EXPECT_EQ(Act(dlg->action1List), -1);
}

TEST_F(ListLinkDlgTest, Delay2EnablesListTwoAndColourButtonTwo)
{
    Open();
    ClickInput();
    ChooseEvent(3);
    EXPECT_FALSE(dlg->action2List->isEnabled());
    // A delay 2 above zero enables list 2 and colour button 2, "0" disables them again, and empty
    // text is refused with a box.
    dlg->delay2Edit->setText(QStringLiteral("5"));
    EXPECT_TRUE(dlg->action2List->isEnabled());
    EXPECT_TRUE(dlg->colour2Button->isEnabled());
    dlg->delay2Edit->setText(QStringLiteral("0"));
    EXPECT_FALSE(dlg->action2List->isEnabled());
    EXPECT_FALSE(dlg->colour2Button->isEnabled());
    dlg->delay2Edit->setText(QStringLiteral(""));
    EXPECT_EQ(Texts(), QStringList{"Enter a positive integer."});
}

// Each OnAdd stops at the first unmet check, and each step then satisfies one more: a device, the
// output row, the input row, the event, action 1, action 2, and finally a free link number.
// Filling every number word with 0xFFFF leaves no free number. The seven boxes arrive in that
// order and LinkTab is not touched; the words are zeroed again afterwards.
TEST_F(ListLinkDlgTest, AddRefusesInTheOrderOfItsChecksAndWritesNothing)
{
    Open();
    const int before = Count(QStringLiteral("LinkTab"));
    dlg->OnAdd();
    ClickInput();
    ShowNode(2);
    ClickOutput();
    Unanchor(dlg->outputList);
    dlg->OnAdd();
    dlg->outputList->SetSelectionMark(0);
    Unanchor(dlg->inputList);
    dlg->OnAdd();
    dlg->inputList->SetSelectionMark(0);
    dlg->OnAdd();
    ChooseEvent(3);
    dlg->OnAdd();
    ChooseAction1(3);
    dlg->action2List->setCurrentIndex(-1);
    dlg->OnAdd();
    g_linkNumberWords.fill(0xFFFF);
    dlg->OnAdd();
    EXPECT_EQ(Texts(), (QStringList{"Please select equipment resources!", "Please select the device output resources!",
                                    "Please select the device input resources!", "Please select an input event",
                                    "Please select action 1 output", "Please select action 2 output",
                                    " ID Data is out"}));
    EXPECT_EQ(Count(QStringLiteral("LinkTab")), before);
    g_linkNumberWords.fill(0);
}

// A successful Add clears the output selection mark, so a second Add without a new click is
// refused; after a re-click the next link gets LId 2.
TEST_F(ListLinkDlgTest, FirstLinksGetOneAndTwoAndASecondAddNeedsANewOutputRow)
{
    Open();
    Prepare(2, 4);
    dlg->OnAdd();
    EXPECT_TRUE(Texts().isEmpty());
    EXPECT_EQ(dlg->outputList->GetSelectionMark(), -1);
    dlg->OnAdd();
    EXPECT_EQ(Texts(), QStringList{"Please select the device output resources!"});
    ClickOutput();
    ChooseAction1(3);
    dlg->OnAdd();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT group_concat(LId, ' ') FROM (SELECT LId FROM LinkTab ORDER BY LId)")),
              QStringLiteral("1 2"));
    // Word 0 reads 3 after numbers 1 and 2, one bit each, both in LinkNumTab row 0 and in the
    // global word array.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT LinkNumBit FROM LinkNumTab WHERE Num=0")), QStringLiteral("3"));
    EXPECT_EQ(g_linkNumberWords[0], 3);
    // Event 2 carries a blank condition with id 0; action 4 goes into both action ids because
    // delay 2 stayed 0 and list 2 took the copy.
    EXPECT_EQ(Cell(1, "SrcEvenId"), QStringLiteral("2"));
    EXPECT_EQ(Cell(1, "SrcEven"), QStringLiteral("Short press"));
    EXPECT_EQ(Cell(1, "SrcCondId"), QStringLiteral("0"));
    EXPECT_EQ(Cell(1, "SrcCond"), QStringLiteral("  "));
    EXPECT_EQ(Cell(1, "SrcIO"), QStringLiteral("DI"));
    EXPECT_EQ(Cell(1, "SrcSlaveId"), QStringLiteral("255"));
    EXPECT_EQ(Cell(1, "DesId"), QStringLiteral("B0M0A1R0"));
    EXPECT_EQ(Cell(1, "DesActId1"), QStringLiteral("4"));
    EXPECT_EQ(Cell(1, "DesActId2"), QStringLiteral("4"));  // copied into list 2, delay 2 left 0
    EXPECT_EQ(Cell(1, "DesDelay2"), QStringLiteral("0"));
    EXPECT_EQ(Cell(1, "DesVolue1"), QStringLiteral("0"));
    EXPECT_EQ(Cell(1, "DesColor1"), QStringLiteral("0"));
    EXPECT_EQ(Cell(2, "DesAct1"), QStringLiteral("Off"));
    // Add also reloads the node's links view, which now shows both links.
    EXPECT_EQ(view->list->GetItemCount(), 2);  // the links view reloaded for the node
}

TEST_F(ListLinkDlgTest, ColourActionsStoreTheirValuesAndColours)
{
    // The temperature hook checks what the editor passes for output B0M0A1R0 and returns level 200
    // and mirek 500, which end up in DesVolue1 and DesColor1.
    shell.linkTemperature = [](LinkColourBlock& b) {
        EXPECT_EQ(b.callerId, 408);
        EXPECT_EQ(b.resourceName, QStringLiteral("B0M0A1R0"));
        EXPECT_EQ(b.gear, 1);
        b.level = 200;
        b.mirek = 500;
        return true;
    };
    bool escape = false;
    // The RGBW hook checks that the initial colour packs red, green and blue as r + 256g + 65536b.
    // With escape set it returns false and leaves the block as it was given.
    shell.linkRgbw = [&escape](LinkColourBlock& b, std::uint32_t initial) {
        EXPECT_EQ(initial, b.red + 256u * b.green + 65536u * b.blue);
        if (escape)
            return false;  // the block keeps what was put in
        b.level = 254;
        b.control = 0x40;
        b.red = 255;
        b.green = 0;
        b.blue = 0;
        b.white = 128;
        return true;
    };
    Open();
    Prepare(3, 18);
    EXPECT_FALSE(dlg->colour1Button->isHidden());
    dlg->OnColour1();
    dlg->OnAdd();
    EXPECT_EQ(Cell(1, "DesVolue1"), QStringLiteral("200"));
    EXPECT_EQ(Cell(1, "DesColor1"), QStringLiteral("500"));

    ClickOutput();
    ChooseAction1(19);
    dlg->OnColour1();
    const LinkColourState picked = dlg->colour;
    escape = true;
    ChooseAction2(19);
    dlg->OnColour2();  // left with Esc: the colour state stays
    EXPECT_EQ(dlg->colour.red, picked.red);
    EXPECT_EQ(dlg->colour.white, picked.white);
    dlg->OnAdd();
    // 16638 is 0x40FE, holding control 0x40 and level 254 in its two bytes; -2147483393 is
    // 0x800000FF as a signed 32-bit value, with white 128 in the top byte and red 255 in the
    // lowest. DesColor2 gets the same because the escaped second dialog left the colour state
    // unchanged.
    EXPECT_EQ(Cell(2, "DesVolue1"), QStringLiteral("16638"));
    EXPECT_EQ(Cell(2, "DesColor1"), QStringLiteral("-2147483393"));
    EXPECT_EQ(Cell(2, "DesColor2"), QStringLiteral("-2147483393"));

    // a colour action without a picked colour
    ClickOutput();
    ChooseAction1(18);
    dlg->OnAdd();
    EXPECT_EQ(Cell(3, "DesVolue1"), QString());
    EXPECT_EQ(Cell(3, "DesColor1"), QStringLiteral("0"));
}

// With both hooks returning false, the editor still writes its own values into the action value
// field: "16638|-16843010" for RGBW and "254|500" for temperature.
TEST_F(ListLinkDlgTest, WithoutColourDialogsTheEditorsColourIsKept)
{
    // no colour dialogs in this program
    shell.linkTemperature = [](LinkColourBlock&) { return false; };
    shell.linkRgbw = [](LinkColourBlock&, std::uint32_t) { return false; };
    Open();
    Prepare(3, 19);
    dlg->OnColour1();
    EXPECT_EQ(dlg->actionValue1Edit->text(), QStringLiteral("16638|-16843010"));  // 254 × 4, 0x40
    ChooseAction1(18);
    dlg->OnColour1();
    EXPECT_EQ(dlg->actionValue1Edit->text(), QStringLiteral("254|500"));
}

// The trigger aborts every insert into LinkTab. Neither table nor the number words change, and the
// output mark stays 0, unlike the -1 a successful Add leaves.
TEST_F(ListLinkDlgTest, AProviderErrorRecordsNoNumber)
{
    Open();
    Prepare(2, 4);
    // a description of its own, so that no earlier box of the same text holds this one back
    const QString refusal = QStringLiteral("refused %1").arg(QDateTime::currentMSecsSinceEpoch());
    ASSERT_TRUE(g_connection.Execute(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON LinkTab BEGIN SELECT RAISE(ABORT, '%1'); END").arg(refusal)));
    dlg->OnAdd();
    EXPECT_EQ(Count(QStringLiteral("LinkTab")), 0);
    EXPECT_EQ(Count(QStringLiteral("LinkNumTab")), 0);
    EXPECT_EQ(g_linkNumberWords[0], 0);
    EXPECT_EQ(dlg->outputList->GetSelectionMark(), 0);  // nothing else of the dialog changed
    EXPECT_FALSE(Texts().isEmpty());  // the provider's box
}

// Closing the editor shows the reminder to send to the controller and hides the dialog.
TEST_F(ListLinkDlgTest, CancelAndCloseRemind)
{
    Open();
    dlg->show();
    dlg->close();
    EXPECT_EQ(Texts(), QStringList{"Please execute the 'Send to controller 'menu in the  window after."});
    EXPECT_FALSE(dlg->isVisible());
}

} // namespace
