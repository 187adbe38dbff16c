// The slot dialog: its controller tree, the move of tables into slots and back, OK and
// Cancel, and the box without devices.
#include "SequenceFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

class SequenceSlotDialogTest : public SequenceTest {
protected:
    // Two device types are spread over two buses. Of the 0xB1 masters only Hall#M1 is free: Stairs
    // gets its flag when MakeView loads its row, and master 3 is not present.
    void SetUp() override
    {
        SequenceTest::SetUp();
        SetBusItemText(0, QStringLiteral("Bus 0#B0"));
        SetBusItemText(1, QStringLiteral("Bus 1#B1"));
        Present(0, 1, 0xB1, QStringLiteral("Hall#M1"));
        Present(0, 2, 0xB1, QStringLiteral("Stairs#M2"));  // holds tables (row below)
        Present(0, 4, 0xB2, QStringLiteral("Relay#M4"));
        Present(1, 0, 0xB2, QStringLiteral("Far#M0"));
        g_deviceModel.buses[0].masters[3].deviceType = 0xB1;  // not present
        // This MachineTab row supplies the name nameEdit shows once Hall#M1 is picked.
        Exec(QStringLiteral("INSERT INTO MachineTab (BusId, MasterId, SlaveId, CtrId, CtrlName) VALUES (0, 1, 255, "
                            "'B0M1', 'Hall controller')"));
        AddController(QStringLiteral("B0M2"), 0, 2, {"S9", "S0", "S0", "S0"});
        MakeView();
        dialog = std::make_unique<CSquCtrlSet>(view.get());
        ASSERT_TRUE(dialog->Prepare());
    }
    void TearDown() override
    {
        dialog.reset();
        SequenceTest::TearDown();
    }
    static QStringList Lines(const QListWidget* l)
    {
        QStringList texts;
        for (int i = 0; i < l->count(); ++i)
            texts << l->item(i)->text();
        return texts;
    }
    // Flattens the tree into "root:bus[master,master] bus[]", so one comparison checks both the
    // buses and the masters offered.
    QString TreeText() const
    {
        QStringList parts;
        for (int b = 0; b < dialog->rootItem->childCount(); ++b) {
            QStringList masters;
            for (int m = 0; m < dialog->rootItem->child(b)->childCount(); ++m)
                masters << dialog->rootItem->child(b)->child(m)->text(0);
            parts << dialog->rootItem->child(b)->text(0) + QLatin1Char('[') + masters.join(QLatin1Char(',')) + QLatin1Char(']');
        }
        return dialog->rootItem->text(0) + QLatin1Char(':') + parts.join(QLatin1Char(' '));
    }
    // Exactly one match is required anywhere in the tree, so a missing or duplicated label fails
    // instead of picking a wrong node.
    void Pick(const QString& text)
    {
        const auto items = dialog->tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        dialog->tree->setCurrentItem(items.first());
    }
    // OnAddSlot acts on the current item of tableList, so the line is made current first.
    void MoveIn(const QString& line)
    {
        const auto items = dialog->tableList->findItems(line, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << line.toStdString();
        dialog->tableList->setCurrentItem(items.first());
        dialog->OnAddSlot();
    }
    std::unique_ptr<CSquCtrlSet> dialog;
};

TEST_F(SequenceSlotDialogTest, TheTreeOffersPresentFreeControllersOfTheModel)
{
    // Bus 1 stays in the tree though it has no free controller of this model.
    EXPECT_EQ(TreeText(), QStringLiteral("Devices:Bus 0#B0[Hall#M1] Bus 1#B1[]"));
    EXPECT_EQ(dialog->tree->currentItem(), dialog->rootItem);
    EXPECT_TRUE(dialog->rootItem->font(0).bold());
    EXPECT_EQ(Lines(dialog->tableList), (QStringList{SequenceLabel(3), SequenceLabel(7), SequenceLabel(9)}));
    EXPECT_FALSE(dialog->removeButton->isEnabled());
    // Four models are offered; index 0 is the one whose controllers the tree lists above.
    EXPECT_EQ(dialog->model->count(), 4);
    EXPECT_EQ(dialog->model->itemText(0), QStringLiteral("PQ-DA2"));

    Pick(QStringLiteral("Hall#M1"));
    EXPECT_EQ(dialog->idEdit->text(), QStringLiteral("B0M1"));
    EXPECT_EQ(dialog->nameEdit->text(), QStringLiteral("Hall controller"));
    MoveIn(SequenceLabel(7));
    // another model: the tree is rebuilt, the ID and name emptied, the slots kept
    dialog->model->setCurrentIndex(1);
    EXPECT_EQ(TreeText(), QStringLiteral("Devices:Bus 0#B0[Relay#M4] Bus 1#B1[Far#M0]"));
    EXPECT_TRUE(dialog->idEdit->text().isEmpty());
    EXPECT_TRUE(dialog->nameEdit->text().isEmpty());
    EXPECT_EQ(Lines(dialog->slotList), (QStringList{SequenceLabel(7)}));
}

TEST_F(SequenceSlotDialogTest, ABusOrTheRootIsNoDevice)
{
    MoveIn(SequenceLabel(3));
    // Neither a bus nor the root sets an ID, so OnOK refuses with a box and stores nothing.
    for (const char* item : {"Bus 0#B0", "Devices"}) {
        Pick(QString::fromLatin1(item));
        EXPECT_TRUE(dialog->idEdit->text().isEmpty()) << item;
        EXPECT_FALSE(dialog->OnOK());
        EXPECT_EQ(dbtest::TakeBoxTexts(), (std::vector<QString>{QStringLiteral("Please select the device!")}));
    }
    // Only the B0M2 row from SetUp remains.
    EXPECT_EQ(Count(QStringLiteral("SequenceCtrlTab")), 1);
}

TEST_F(SequenceSlotDialogTest, OkStoresTheSlotsPaddedAndAppendsTheRow)
{
    Pick(QStringLiteral("Hall#M1"));
    // A controller with no slots is refused before anything is stored.
    EXPECT_FALSE(dialog->OnOK());
    EXPECT_EQ(dbtest::TakeBoxTexts(),
              (std::vector<QString>{QStringLiteral("Please add a valid sequence table to the controller!")}));
    MoveIn(SequenceLabel(7));
    MoveIn(SequenceLabel(3));
    EXPECT_TRUE(dialog->OnOK());
    // Trace: B0M1, bus 0, master 1, slots S7 then S3 in the order they were moved in, and the two
    // unused slots padded with S0, giving B0M101S7S3S0S0.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT CtrId || BusId || MasterId || S1Set || S2Set || S3Set || S4Set FROM "
                                    "SequenceCtrlTab WHERE CtrId='B0M1'")),
              QStringLiteral("B0M101S7S3S0S0"));
    // The new row goes after B0M2 instead of sorting first. Column 5 shows the first slot's label,
    // column 7 the second, and the name is the text before '#' in Hall#M1, not the MachineTab
    // name.
    EXPECT_EQ(ListColumn(SQ_ID), (QStringList{"B0M2", "B0M1"}));
    EXPECT_EQ(view->list->GetItemText(1, 5), SequenceLabel(7));
    EXPECT_EQ(view->list->GetItemText(1, 7), SequenceLabel(3));
    EXPECT_EQ(view->list->GetItemText(1, SQ_NAME), QStringLiteral("Hall"));
    // OnOK also sets the flag, which is why a fresh dialog offers nothing under bus 0.
    EXPECT_TRUE(Flag(0, 1));
    // the controller is no longer offered
    CSquCtrlSet again(view.get());
    ASSERT_TRUE(again.Prepare());
    EXPECT_EQ(again.rootItem->child(0)->childCount(), 0);
}

TEST_F(SequenceSlotDialogTest, FourSlotsAtMostAndAMovedBackLineGoesLast)
{
    AddTable(QStringLiteral("S12"), 12, QStringLiteral("Show"));
    dialog.reset();
    // The pane is rebuilt so its labels, which the table list shows, include S12.
    pane = std::make_unique<CTimeControlView>();
    ASSERT_TRUE(pane->Create());
    dialog = std::make_unique<CSquCtrlSet>(view.get());
    ASSERT_TRUE(dialog->Prepare());
    const QStringList all = Lines(dialog->tableList);
    ASSERT_EQ(all.size(), 4);
    dialog->OnAddSlot();  // nothing selected
    EXPECT_EQ(dbtest::TakeBoxTexts(),
              (std::vector<QString>{QStringLiteral("Please select the sequence table you want to add!")}));
    for (const QString& line : all)
        MoveIn(line);
    EXPECT_EQ(Lines(dialog->slotList), all);
    // Once four slots are filled, Add is disabled.
    EXPECT_FALSE(dialog->addButton->isEnabled());
    EXPECT_TRUE(dialog->removeButton->isEnabled());
    dialog->slotList->setCurrentRow(1);
    // The removed line goes back to the table list, the slots close up, and moving it in again
    // appends it last.
    dialog->OnRemoveSlot();
    EXPECT_TRUE(dialog->addButton->isEnabled());
    EXPECT_EQ(Lines(dialog->slotList), (QStringList{all[0], all[2], all[3]}));
    MoveIn(all[1]);
    EXPECT_EQ(Lines(dialog->slotList), (QStringList{all[0], all[2], all[3], all[1]}));
    // moved back twice: each goes to the end of the table list
    dialog->slotList->setCurrentRow(0);
    dialog->OnRemoveSlot();
    dialog->slotList->setCurrentRow(0);
    dialog->OnRemoveSlot();
    // all[0] and then all[2] leave row 0 and land at the end of the table list in that order.
    EXPECT_EQ(Lines(dialog->tableList), (QStringList{all[0], all[2]}));
    dialog->slotList->clearSelection();
    dialog->slotList->setCurrentItem(nullptr);
    dialog->OnRemoveSlot();
    EXPECT_EQ(dbtest::TakeBoxTexts(),
              (std::vector<QString>{QStringLiteral("Please select the sequence table you want to delete!!")}));
}

TEST_F(SequenceSlotDialogTest, CancelStoresNothing)
{
    const QString before = TableSnapshot(QStringLiteral("SequenceCtrlTab"));
    Pick(QStringLiteral("Hall#M1"));
    MoveIn(SequenceLabel(3));
    // A picked controller and a filled slot are discarded by Cancel: the table, the list and the
    // flag stay unchanged.
    dialog->cancelButton->click();
    EXPECT_EQ(TableSnapshot(QStringLiteral("SequenceCtrlTab")), before);
    EXPECT_EQ(view->list->GetItemCount(), 1);
    EXPECT_FALSE(Flag(0, 1));
}

TEST_F(SequenceSlotDialogTest, AFailedInsertKeepsTheOldAssignment)
{
    AddController(QStringLiteral("B0M1"), 0, 1, {"S3", "S0", "S0", "S0"});
    // Setting the flags to present alone clears the sequence bit, so the rebuilt tree offers Hall
    // again although its row exists.
    g_deviceModel.buses[0].masters[1].flags = FLAG_PRESENT;  // offered although stored (a stale flag)
    dialog->FillControllerTree();
    FailOn(QStringLiteral("INSERT"), QStringLiteral("SequenceCtrlTab"));
    const QString before = TableSnapshot(QStringLiteral("SequenceCtrlTab"));
    Pick(QStringLiteral("Hall#M1"));
    MoveIn(SequenceLabel(7));
    // The failed insert makes OnOK return false and leaves the rows, the one-row list and the
    // cleared flag unchanged.
    EXPECT_FALSE(dialog->OnOK());
    EXPECT_EQ(TableSnapshot(QStringLiteral("SequenceCtrlTab")), before);
    EXPECT_EQ(view->list->GetItemCount(), 1);
    EXPECT_FALSE(Flag(0, 1));
}

TEST_F(SequenceSlotDialogTest, ATreeWithItsRootAloneGivesTheNoDeviceBox)
{
    // A device tree of one item holds only its root, so Prepare fails after a plain OK box.
    timeShell.deviceTreeItems = 1;
    CSquCtrlSet empty(view.get());
    EXPECT_FALSE(empty.Prepare());
    const auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("No devices found,Please add the devices first."));
    EXPECT_EQ(boxes[0].icon, platform::MbIcon::None);
    EXPECT_EQ(boxes[0].buttons, platform::MbButtons::Ok);
    EXPECT_EQ(boxes[0].caption, platform::DefaultCaption());
}
