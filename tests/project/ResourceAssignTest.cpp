// The resource assignment dialog on a small installation: what it offers, what Add stores,
// and the list's Delete bringing a resource back.
#include "ResourceFixture.h"

#include "project/PorjectView.h"
#include "project/ProjectWindowsOpen.h"

#include <QLineEdit>
#include <QTreeWidget>

namespace {

// Fixture for the assignment dialog on the base installation. Each test opens one or more dialogs
// through Open, and only the last test also builds a project view.
class ResourceAssign : public ResourceListTest {
protected:
    // The dialog goes first. The global project view pointer is cleared only while it still points
    // at this fixture's view, so it never outlives view.reset(). After that the base fixture
    // clears the device model and tables.
    void TearDown() override
    {
        dialog.reset();
        if (ProjectWindowsOpen().projectView == view.get())
            ProjectWindowsOpen().projectView = nullptr;
        view.reset();
        ResourceListTest::TearDown();
    }

    // The request is set before the dialog is constructed, so the node text and purpose are in
    // place when it starts. Reassigning dialog destroys any dialog an earlier Open made. For
    // example, Open(373) after Open(338) leaves only the inputs dialog. The device tree is filled
    // explicitly after show.
    CAddResouce& Open(int purpose, int node = 7)
    {
        g_addResourceRequest = {QString::number(node), purpose};
        dialog = std::make_unique<CAddResouce>();
        dialog->show();
        EXPECT_TRUE(dialog->isVisible());
        dialog->FillDeviceTree();
        return *dialog;
    }

    // "Devices" maps to the root item itself, because the test at 82 needs the root selected. Any
    // other text must match a tree item exactly at any depth. On no match the failure is recorded
    // and the helper returns without changing the current item.
    void Select(const QString& text)
    {
        QTreeWidgetItem* item = nullptr;
        if (text == QLatin1String("Devices")) {
            item = dialog->rootItem;
        } else {
            const auto items = dialog->tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
            ASSERT_FALSE(items.isEmpty()) << text.toStdString();
            item = items.first();
        }
        dialog->tree->setCurrentItem(item);
    }

    // The selection mark and the selected row are both set before OnResourceClick, as a mouse
    // click would set them. The test at 162 then moves only the mark, to show that Add uses what
    // the click picked.
    void Pick(int row)
    {
        dialog->list->SetSelectionMark(row);
        dialog->list->selectRow(row);
        dialog->OnResourceClick();
    }

    QStringList Offered() const { return Column(*dialog->list, 0); }

    // The table name is pasted into the SQL, and only the CtrId is bound. For example,
    // Use("Tab_A1", "B0M1", 3) runs SELECT R3Use FROM Tab_A1 WHERE CtrId='B0M1'.
    static QString Use(const char* table, const char* ctrId, int n)
    {
        return Scalar(QStringLiteral("SELECT R%1Use FROM %2 WHERE CtrId=?").arg(n).arg(QLatin1String(table)),
                      {QString::fromLatin1(ctrId)});
    }

    std::unique_ptr<CAddResouce> dialog;
    std::unique_ptr<CPorjectView> view;
};

// With purpose 338 the controller (DEV-A1) offers its two COM and two AO entries, and the gateway
// offers its AO entry R0. With purpose 373 they offer only the DI entries R20, R21 and R1. Gaps
// such as R2 have no ini entry and are never listed.
TEST_F(ResourceAssign, OutputsAndInputsNeverMixAndComCountsAsOutput)
{
    Open(338);
    Select(QStringLiteral("Controller 1-0#M1"));
    EXPECT_EQ(Offered(), QStringList({"B0M1R0", "B0M1R1", "B0M1R3", "B0M1R19"}));
    // Column 2 shows the third '|' field of each ini entry.
    EXPECT_EQ(Column(*dialog->list, 2), QStringList({"RS485_MASTER", "RS485_SLAVE", "DALI_GROUP0", "DALI_BROADCAST"}));
    Select(QStringLiteral("Gateway 0#B0"));
    EXPECT_EQ(Offered(), QStringList({"B0R0"}));
    Open(373);
    Select(QStringLiteral("Controller 1-0#M1"));
    EXPECT_EQ(Offered(), QStringList({"B0M1R20", "B0M1R21"}));
    Select(QStringLiteral("Gateway 0#B0"));
    EXPECT_EQ(Offered(), QStringList({"B0R1"}));
}

// With the root selected, the list is empty, the target has level 0 and the CtrId is the root
// text. Add then shows the select-a-resource box. A tree of one item makes DoModal return Rejected
// without ever showing the dialog.
TEST_F(ResourceAssign, TheRootListsNothingAndFewerThanTwoTreeItemsRefuse)
{
    Open(338);
    Select(QStringLiteral("Controller 1-0#M1"));
    Select(QStringLiteral("Devices"));
    EXPECT_EQ(dialog->list->GetItemCount(), 0);
    EXPECT_EQ(dialog->target.level, 0);
    EXPECT_EQ(dialog->ctrId, QStringLiteral("Devices"));
    dialog->OnAddResource();
    EXPECT_EQ(dbtest::TakeBoxTexts(), std::vector<QString>{QStringLiteral("Please select equipment resources !")});

    // The fixture's count is 6; 1 is below the two items the dialog needs.
    shell.deviceTreeItemCount = [] { return 1; };
    CAddResouce empty;
    EXPECT_EQ(empty.DoModal(), QDialog::Rejected);
    EXPECT_FALSE(empty.isVisible());
    EXPECT_EQ(dbtest::TakeBoxTexts(), std::vector<QString>{QStringLiteral("No devices found,Please add the devices first.")});
}

// For gear of types 0xE0, 0x08 and 0xFF, a CtrlResource of '4' limits the offer to R0..R3, even
// though each type declares 16. Gear of another type, and a count of 0, both fall back to all
// RESCOURE entries.
TEST_F(ResourceAssign, CountRuleOfTheMachineTableResourceCount)
{
    QFile f(g_deviceTypePath);
    ASSERT_TRUE(f.open(QIODevice::Append));
    // The appended sections give 0xE0 and 0xFF sixteen entries each, so a short list can only come
    // from the count rule.
    for (const char* section : {"[DEV-E0]\nRESCOURE=16\n", "[DEV-FF]\nRESCOURE=16\n"}) {
        f.write(section);
        for (int n = 0; n < 16; ++n)
            f.write(QStringLiteral("R%1=AO|AO_DALI_LIGHTING|L%1|x|254|Arc|LOGARITHMIC|\n").arg(n).toUtf8());
    }
    f.close();
    Exec("INSERT INTO Tab_DALI_KEY (CtrId) VALUES ('B0M1A0')");
    Exec("INSERT INTO MachineTab (BusId,MasterId,SlaveId,CtrId,CtrlTree,CtrlResource) VALUES (0,1,0,'B0M1A0',3,'4')");
    Exec("INSERT INTO MachineTab (BusId,MasterId,SlaveId,CtrId,CtrlTree,CtrlResource) VALUES (0,1,1,'B0M1A1',3,'4')");
    for (std::uint8_t type : {std::uint8_t(0xE0), std::uint8_t(0x08), std::uint8_t(0xFF)}) {
        g_deviceModel.buses[0].masters[1].slaves[0].deviceType = type;
        Open(338);
        Select(QStringLiteral("Light 0-0-0#A0"));
        EXPECT_EQ(Offered(), QStringList({"B0M1A0R0", "B0M1A0R1", "B0M1A0R2", "B0M1A0R3"})) << int(type);
    }
    // Another type: every resource below RESCOURE.
    Select(QStringLiteral("Light 0-0-1#A1"));
    // B0M1A1 is type 0x06, so its MachineTab count of 4 is ignored.
    EXPECT_EQ(dialog->list->GetItemCount(), 16);
    // A resource count of 0: RESCOURE again.
    Exec("UPDATE MachineTab SET CtrlResource='0' WHERE CtrId='B0M1A0'");
    // The type goes back to 0x08, a counting type, so that only the zero count can explain the 16
    // rows.
    g_deviceModel.buses[0].masters[1].slaves[0].deviceType = 0x08;
    Select(QStringLiteral("Light 0-0-0#A0"));
    EXPECT_EQ(dialog->list->GetItemCount(), 16);
}

// One case per tree level. Gear stores SlaveId and CtrlTree 3. A controller stores SlaveId 255 and
// CtrlTree 2. The bus stores MasterId 126, SlaveId 255 and CtrlTree 1. Each stored row also sets
// R<n>Use to 1 in the device's own table and drops the resource from the offer.
TEST_F(ResourceAssign, StoredRowsOfGearControllerAndBusController)
{
    Open(338, 7);
    struct Case {
        const char* item;
        int row;
        const char* resId;
        const char* table;
        const char* ctrId;
        int n;
        const char* stored;  // BusId|MasterId|SlaveId|ResourceId|CtrlTree|CtrId|NodeId
    } cases[] = {
        {"Light 0-0-0#A0", 1, "B0M1A0R1", "Tab_DALI_BALLAST", "B0M1A0", 1, "0|1|0|1|3|B0M1A0|7"},
        {"Controller 1-0#M1", 2, "B0M1R3", "Tab_A1", "B0M1", 3, "0|1|255|3|2|B0M1|7"},
        {"Gateway 0#B0", 0, "B0R0", "Tab_A0", "B0", 0, "0|126|255|0|1|B0|7"},
    };
    for (const Case& c : cases) {
        Select(QString::fromLatin1(c.item));
        // Rows index the offered list: on the controller row 2 is B0M1R3, since R2 has no entry.
        Pick(c.row);
        EXPECT_EQ(dialog->pickedEdit->text(), QString::fromLatin1(c.resId));
        dialog->OnAddResource();
        // The columns are joined with '|' in SQL, so the whole stored row is compared at once.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT BusId||'|'||MasterId||'|'||SlaveId||'|'||ResourceId||'|'||CtrlTree||'|'||"
                                        "CtrId||'|'||NodeId FROM OutResourceTab WHERE ResId=?"),
                         {QString::fromLatin1(c.resId)}),
                  QString::fromLatin1(c.stored))
            << c.resId;
        EXPECT_EQ(Use(c.table, c.ctrId, c.n), QStringLiteral("1")) << c.resId;
        EXPECT_FALSE(Offered().contains(QString::fromLatin1(c.resId))) << c.resId;
    }
    // Outputs never reach InResourceTab, and a successful Add shows no box.
    EXPECT_EQ(Count(QStringLiteral("InResourceTab")), 0);
    EXPECT_TRUE(dbtest::TakeBoxTexts().empty());
}

TEST_F(ResourceAssign, TheFlagLandsOnThePickedResourceAfterTheAnchorMoved)
{
    Open(338);
    Select(QStringLiteral("Controller 1-0#M1"));
    // The list holds R0, R1, R3 and R19, so row 2 is R3 and the mark moved to row 3 is R19.
    Pick(2);  // B0M1R3
    dialog->list->SetSelectionMark(3);  // the keyboard moves the anchor, no click
    dialog->OnAddResource();
    EXPECT_EQ(Use("Tab_A1", "B0M1", 3), QStringLiteral("1"));
    EXPECT_NE(Use("Tab_A1", "B0M1", 19), QStringLiteral("1"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT ResId FROM OutResourceTab")), QStringLiteral("B0M1R3"));
    // After Add nothing is picked: a second press asks for a resource.
    dialog->OnAddResource();
    EXPECT_EQ(dbtest::TakeBoxTexts(), std::vector<QString>{QStringLiteral("Please select equipment resources !")});
    // The refused second press stores nothing, so exactly one row remains.
    EXPECT_EQ(Count(QStringLiteral("OutResourceTab")), 1);
}

// The view is set to node 7, the same node the dialog assigns to, so the added resource appears in
// the view's output list.
TEST_F(ResourceAssign, AddedShowsInTheNodesListAndDeleteBringsItBack)
{
    view = std::make_unique<CPorjectView>();
    view->OnInitialUpdate();
    view->SetNode(7);
    Open(338, 7);
    Select(QStringLiteral("Light 0-0-0#A0"));
    Pick(0);
    dialog->OnAddResource();
    CFromViewList& list = *view->outputList;
    EXPECT_EQ(Column(*list.list, COL_RES_ID), QStringList({"B0M1A0R0"}));
    EXPECT_FALSE(Offered().contains(QStringLiteral("B0M1A0R0")));

    list.list->selectRow(0);
    // The answer is queued before OnDelete, so its confirmation box returns Yes without user
    // input.
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    list.OnDelete();
    EXPECT_EQ(list.list->GetItemCount(), 0);
    EXPECT_EQ(Count(QStringLiteral("OutResourceTab")), 0);
    EXPECT_EQ(Use("Tab_DALI_BALLAST", "B0M1A0", 0), QStringLiteral("0"));
    // The dialog refills only when asked; after the refill the freed resource is offered again.
    dialog->FillResourceList();
    EXPECT_TRUE(Offered().contains(QStringLiteral("B0M1A0R0")));
    // Waits until the list's workers and timers have stopped, so none of them runs after TearDown.
    ASSERT_TRUE(WaitUntil([&] { return Idle(list); }));
}

} // namespace
