/*
 * Drives the project tree pane CFileView against ProjectNodeTab: how the tree is built from the
 * table, children loading on a click, Add, Edit and Delete through their handlers and dialogs, the
 * context menu's enabling rules, and the box texts in both languages. Rows are added with AddNode
 * before MakePane builds the pane, and Show puts it on screen so mouse clicks land on real item
 * rectangles. Dialogs and message boxes are answered ahead of time with OnNextModal or queued
 * answers, and Rows and Ids read the table back ordered by NodeId to check what each command
 * stored. commands records the command ids the pane sends to the main window.
 */
#include "ProjectFixture.h"

#include "app/commands/ContextMenus.h"
#include "project/ResourceEdit.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "platform/Language.h"

namespace {

class FileViewTest : public ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        // Every test starts with English texts unless it switches the flag.
        g_chineseUi = 0;
    }

    void Show()
    {
        pane->show();
        // The short wait lets pending events run, so items have their on-screen rectangles before
        // any click.
        QTest::qWait(1);
    }

    void Click(QTreeWidgetItem* item, bool onExpandButton = false)
    {
        ASSERT_NE(item, nullptr);
        const QRect r = pane->tree->visualItemRect(item);
        // Half an indentation left of the item's rectangle is its expand button; with an
        // indentation of 20 the click lands 10 pixels left of the text's left edge.
        const QPoint at = onExpandButton ? QPoint(r.left() - pane->tree->indentation() / 2, r.center().y()) : r.center();
        QTest::mouseClick(pane->tree->viewport(), Qt::LeftButton, {}, at);
    }

    // Add or Edit with the name typed into the dialog (nullopt: Cancel); the dialog's proposal.
    QString RunNameDialog(std::function<void()> command, std::optional<QString> typed)
    {
        QString proposal;
        // The hook records the name the dialog proposes before anything is typed; nullopt presses
        // Cancel, otherwise the typed name is entered and OK pressed.
        OnNextModal<CResourceEdit>([&](CResourceEdit& d) {
            proposal = d.nameEdit->text();
            if (!typed) {
                d.cancelButton->click();
                return;
            }
            d.nameEdit->setText(*typed);
            d.okButton->click();
        });
        // The hook is registered first because the command itself opens the dialog.
        command();
        return proposal;
    }
    QString Add(std::optional<QString> typed) { return RunNameDialog([this] { pane->OnAddNode(); }, typed); }

    struct Row {
        QString id, name, type, chain, parent;
    };
    std::vector<Row> Rows()
    {
        std::vector<Row> rows;
        db::Recordset rs;
        EXPECT_TRUE(rs.Open(QStringLiteral("SELECT * FROM ProjectNodeTab ORDER BY NodeId")));
        // NodeIdDepend is kept as chain and NodeMainId as parent, the two columns Add fills from
        // where the new node sits.
        for (; !rs.IsEOF(); rs.MoveNext())
            rows.push_back({rs.GetString("NodeId"), rs.GetString("NodeName"), rs.GetString("NodeType"),
                            rs.GetString("NodeIdDepend"), rs.GetString("NodeMainId")});
        return rows;
    }
    QStringList Ids()
    {
        QStringList ids;
        for (const Row& r : Rows())
            ids << r.id;
        return ids;
    }

    // Each item carries its node id in NodeIdRole and its glyph index in ImageRole.
    static int Data(const QTreeWidgetItem* item) { return item->data(0, CFileView::NodeIdRole).toInt(); }
    static int Image(const QTreeWidgetItem* item) { return item->data(0, CFileView::ImageRole).toInt(); }
};

TEST_F(FileViewTest, TheTreeFromTheDatabase)
{
    AddNode({"1", QStringLiteral("Floor 1")});
    AddNode({"2", QStringLiteral("Floor 2")});
    AddNode({"3", QStringLiteral("Imported"), "0", "XX"});  // not "PV": not at the top
    AddNode({"5", std::nullopt, "1"});
    AddNode({"6", QStringLiteral("Gear"), "1", "XX"});      // shown under its parent
    MakePane();
    QTreeWidgetItem* root = pane->rootItem;
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(pane->tree->topLevelItemCount(), 1);
    EXPECT_EQ(root->text(0), QStringLiteral("Project"));
    EXPECT_TRUE(root->font(0).bold());
    EXPECT_EQ(Image(root), CFileView::ROOT_IMAGE);
    EXPECT_EQ(Data(root), 0);
    EXPECT_TRUE(root->isExpanded());
    EXPECT_EQ(pane->tree->currentItem(), root);
    // Only "PV" rows with parent "0" sit under the root; row 3 also has parent "0" but type "XX",
    // so it is left out.
    EXPECT_EQ(ChildTexts(root), QStringList({"Floor 1", "Floor 2"}));
    for (int i = 0; i < root->childCount(); ++i) {
        const QTreeWidgetItem* node = root->child(i);
        EXPECT_EQ(Image(node), CFileView::NODE_IMAGE);
        // Each top node gets one "NULL" placeholder child with id 0 until it is loaded, Floor 2
        // too although it has no children.
        ASSERT_EQ(node->childCount(), 1);
        EXPECT_EQ(node->child(0)->text(0), QStringLiteral("NULL"));
        EXPECT_EQ(Data(node->child(0)), 0);
        EXPECT_EQ(Image(node->child(0)), CFileView::NODE_IMAGE);
    }
    EXPECT_EQ(Data(root->child(0)), 1);
    EXPECT_EQ(Data(root->child(1)), 2);
    // The root is current at start, so the selected node is 0, named "Project".
    EXPECT_EQ(pane->GetSelectedNodeId(), 0);
    EXPECT_EQ(pane->selectedNodeName, QStringLiteral("Project"));
    EXPECT_TRUE(commands.empty());  // nothing goes to the main window while the pane is made

    // In Chinese the root reads "项目".
    g_chineseUi = 1;
    // Refilling rebuilds the tree, so the root picks up the language switch.
    pane->FillProjectTree();
    EXPECT_EQ(pane->rootItem->text(0), QString::fromUtf8("项目"));
}

TEST_F(FileViewTest, ChildrenLoadOnceWhenANodeIsClicked)
{
    AddNode({"1", QStringLiteral("Floor 1")});
    AddNode({"2", QStringLiteral("Floor 2")});
    AddNode({"5", std::nullopt, "1"});
    AddNode({"6", QStringLiteral("Gear"), "1", "XX"});
    MakePane();
    Show();
    QTreeWidgetItem* floor1 = Find(QStringLiteral("Floor 1"));
    // From the keyboard the placeholder stays until a click.
    pane->tree->setCurrentItem(floor1);
    // Selecting from the keyboard loads nothing; only a mouse click replaces the placeholder.
    EXPECT_EQ(ChildTexts(floor1), QStringList({"NULL"}));
    Click(floor1);
    // Node 5 has a NULL name and shows as empty text; Gear, type "XX", is listed under its parent
    // and gets its own placeholder.
    EXPECT_EQ(ChildTexts(floor1), QStringList({"", "Gear"}));
    EXPECT_EQ(Data(floor1->child(1)), 6);
    EXPECT_EQ(ChildTexts(floor1->child(1)), QStringList({"NULL"}));
    Click(floor1);
    // A second click does not load the children again, though each click still sends
    // ID_EXPAND_PROJECT_NODE.
    EXPECT_EQ(ChildTexts(floor1), QStringList({"", "Gear"}));
    EXPECT_EQ(commands, (std::vector<int>{ID_EXPAND_PROJECT_NODE, ID_EXPAND_PROJECT_NODE}));

    // The expand button of an empty node: its placeholder goes and it is reported as a leaf at once.
    commands.clear();
    QTreeWidgetItem* floor2 = Find(QStringLiteral("Floor 2"));
    // On Floor 2 the expand button also selects it, so the expand command is followed by a
    // selection change.
    Click(floor2, true);
    EXPECT_EQ(pane->tree->currentItem(), floor2);
    EXPECT_EQ(floor2->childCount(), 0);
    EXPECT_EQ(commands, (std::vector<int>{ID_EXPAND_PROJECT_NODE, ID_PROJECT_SEL_CHANGED}));
}

TEST_F(FileViewTest, AddGivesTheNextPvIdAndItsChain)
{
    MakePane();
    Show();
    // An empty table: node 1 under the root.
    EXPECT_EQ(Add(QStringLiteral("Floor 1")), QStringLiteral("_1"));
    ASSERT_EQ(Rows().size(), 1u);
    const Row first = Rows()[0];
    EXPECT_EQ(first.id, "1");
    EXPECT_EQ(first.name, "Floor 1");
    EXPECT_EQ(first.type, "PV");
    EXPECT_EQ(first.parent, "0");
    EXPECT_EQ(first.chain, "1");
    QTreeWidgetItem* floor1 = Find(QStringLiteral("Floor 1"));
    ASSERT_NE(floor1, nullptr);
    EXPECT_EQ(floor1->parent(), pane->rootItem);
    EXPECT_EQ(Data(floor1), 1);
    EXPECT_EQ(pane->tree->currentItem(), floor1);
    EXPECT_EQ(commands, std::vector<int>{ID_PROJECT_SEL_CHANGED});  // the project view opens for it
    // pendingNodeId is back to 0 once the add is done.
    EXPECT_EQ(pane->pendingNodeId, 0);

    // Cancel changes nothing.
    pane->tree->setCurrentItem(pane->rootItem);
    Add(std::nullopt);
    EXPECT_EQ(Rows().size(), 1u);
    EXPECT_EQ(pane->rootItem->childCount(), 1);
}

TEST_F(FileViewTest, AddThreeLevelsDeep)
{
    AddNode({"2", QStringLiteral("Block")});
    AddNode({"5", QStringLiteral("Floor"), "2"});
    AddNode({"6", QStringLiteral("Annex")});
    MakePane();
    Show();
    // Clicking Block's expand button loads its children so Floor can be found; clicking Floor then
    // makes it the parent for Add.
    Click(Find(QStringLiteral("Block")), true);  // opened: its children show
    Click(Find(QStringLiteral("Floor")));
    // The new id is one above the highest, 6 from Annex, not tied to the parent.
    EXPECT_EQ(Add(QStringLiteral("Room")), QStringLiteral("_7"));
    const Row room = Rows().back();
    EXPECT_EQ(room.id, "7");
    EXPECT_EQ(room.parent, "5");
    // The chain joins the ids from the top with backslashes: Block 2, Floor 5, then the new 7.
    EXPECT_EQ(room.chain, "2\\5\\7");
    EXPECT_EQ(ChildTexts(Find(QStringLiteral("Floor"))), QStringList({"Room"}));
}

TEST_F(FileViewTest, DeletedIdsComeBackOnlyFromTheTop)
{
    for (const char* id : {"1", "2", "3"})
        AddNode({id, QStringLiteral("N%1").arg(id)});
    MakePane();
    Show();
    auto remove = [&](const char* name) {
        // The click loads the node so no placeholder child blocks the delete; Yes answers the
        // confirmation.
        Click(Find(QString::fromLatin1(name)));  // loads it: no children left
        platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
        pane->OnDeleteNode();
    };
    remove("N3");
    pane->tree->setCurrentItem(pane->rootItem);
    // With 1 and 2 left the next id is 3 again; after 1 is removed the highest is 3, so Add gives
    // 4 and the gap at 1 stays empty.
    EXPECT_EQ(Add(QStringLiteral("Again")), QStringLiteral("_3"));
    remove("N1");
    pane->tree->setCurrentItem(pane->rootItem);
    EXPECT_EQ(Add(QStringLiteral("Next")), QStringLiteral("_4"));
    EXPECT_EQ(Ids(), QStringList({"2", "3", "4"}));
}

TEST_F(FileViewTest, OtherRowsAreNoIdButTheirIdMakesAddFail)
{
    AddNode({"1", QStringLiteral("Floor 1")});
    AddNode({"2", QStringLiteral("Imported"), "0", "XX"});
    MakePane();
    Show();
    pane->tree->setCurrentItem(pane->rootItem);
    // The proposal counts only PV rows, so id 2 is offered although the "XX" row already holds it.
    EXPECT_EQ(Add(QStringLiteral("Floor 2")), QStringLiteral("_2"));
    // The key refuses the row: a provider box, and no item without a row.
    EXPECT_EQ(dbtest::TakeBoxTexts().size(), 1u);
    EXPECT_EQ(ChildTexts(pane->rootItem), QStringList({"Floor 1"}));
    EXPECT_EQ(Rows().size(), 2u);
    // The refused insert leaves the existing row's name as it was.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT NodeName FROM ProjectNodeTab WHERE NodeId='2'")), "Imported");
    EXPECT_EQ(pane->tree->currentItem(), pane->rootItem);
}

TEST_F(FileViewTest, AddUnderAnUnloadedNodeShowsTheNewNodeOnce)
{
    AddNode({"1", QStringLiteral("Floor 1")});
    AddNode({"2", QStringLiteral("Room 1"), "1"});
    MakePane();
    Show();
    QTreeWidgetItem* floor = Find(QStringLiteral("Floor 1"));
    pane->tree->setCurrentItem(floor);  // from the keyboard: still its placeholder
    // Adding under Floor 1 while it still shows its placeholder loads Room 1 as well, and the new
    // chain is "1\\3".
    EXPECT_EQ(Add(QStringLiteral("Room 2")), QStringLiteral("_3"));
    EXPECT_EQ(ChildTexts(floor), QStringList({"Room 1", "Room 2"}));
    EXPECT_EQ(Rows().back().chain, "1\\3");
    Click(floor);
    // A later click adds no second Room 2.
    EXPECT_EQ(ChildTexts(floor), QStringList({"Room 1", "Room 2"}));
}

TEST_F(FileViewTest, RenameStoresTheNameOfThatNode)
{
    AddNode({"1", QStringLiteral("Floor 1")});
    AddNode({"10", QStringLiteral("Floor 10")});
    MakePane();
    Show();
    QTreeWidgetItem* floor = Find(QStringLiteral("Floor 1"));
    pane->tree->setCurrentItem(floor);
    const QString typed = QStringLiteral("Hall 'A' \"1\"");
    // The dialog proposes the current name; the typed text, quotes included, goes to the item, the
    // selected name and row 1, while Floor 10's row keeps its name.
    EXPECT_EQ(RunNameDialog([this] { pane->OnEditNode(); }, typed), QStringLiteral("Floor 1"));
    EXPECT_EQ(floor->text(0), typed);
    EXPECT_EQ(pane->selectedNodeName, typed);
    EXPECT_EQ(Rows()[0].name, typed);
    EXPECT_EQ(Rows()[1].name, "Floor 10");
    // Another node's name in other letter case is refused inside the dialog; Cancel then.
    OnNextModal<CResourceEdit>([](CResourceEdit& d) {
        d.nameEdit->setText(QStringLiteral("floor 10"));
        d.okButton->click();
        EXPECT_TRUE(d.isVisible());
        d.cancelButton->click();
    });
    pane->OnEditNode();
    EXPECT_EQ(floor->text(0), typed);
    EXPECT_EQ(dbtest::TakeBoxTexts(),
              std::vector<QString>{QStringLiteral("The name already exists, please change another name!")});
}

TEST_F(FileViewTest, DeleteRefusalsAndTheQuestion)
{
    AddNode({"1", QStringLiteral("Floor 1")});
    AddNode({"2", QStringLiteral("Room"), "1"});
    AddNode({"3", QStringLiteral("Leaf")});
    AddNode({"4", QStringLiteral("Other")});
    MakePane();
    Show();
    const QString hasChild = QStringLiteral("You can not delete a node has a child!");
    const QString hasData =
        QStringLiteral("You cannot delete nodes resource data has been added, please delete the resource data!");

    // A child, even the placeholder of a node not opened yet.
    pane->tree->setCurrentItem(Find(QStringLiteral("Floor 1")));
    pane->OnDeleteNode();
    auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, hasChild);
    EXPECT_EQ(boxes[0].icon, platform::MbIcon::Warning);
    EXPECT_EQ(boxes[0].caption, platform::DefaultCaption());

    // A row of the node in each of the three tables.
    Click(Find(QStringLiteral("Leaf")));
    const QString inserts[] = {
        QStringLiteral("INSERT INTO InResourceTab (ResId,NodeId) VALUES ('B0R1',3)"),
        QStringLiteral("INSERT INTO LinkTab (LId,NodeId) VALUES (1,3)"),
        QStringLiteral("INSERT INTO OutResourceTab (ResId,NodeId) VALUES ('B0R2',3)"),
    };
    const QString tables[] = {"InResourceTab", "LinkTab", "OutResourceTab"};
    // Each insert ties node 3 to one table; the delete is refused with the resource text, and that
    // table is emptied before the next.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(g_connection.Execute(inserts[i]));
        pane->OnDeleteNode();
        EXPECT_EQ(dbtest::TakeBoxTexts(), std::vector<QString>{hasData}) << tables[i].toStdString();
        ASSERT_TRUE(g_connection.Execute(QStringLiteral("DELETE FROM %1").arg(tables[i])));
    }
    EXPECT_EQ(Ids(), QStringList({"1", "2", "3", "4"}));

    // No changes nothing; Yes removes that row only.
    platform::QueueMessageBoxAnswer(platform::MbAnswer::No);
    pane->OnDeleteNode();
    boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("You sure you want to delete it?"));
    EXPECT_EQ(boxes[0].icon, platform::MbIcon::Question);
    EXPECT_EQ(boxes[0].buttons, platform::MbButtons::YesNo);
    EXPECT_EQ(Ids(), QStringList({"1", "2", "3", "4"}));
    EXPECT_NE(Find(QStringLiteral("Leaf")), nullptr);
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    pane->OnDeleteNode();
    EXPECT_EQ(Ids(), QStringList({"1", "2", "4"}));
    EXPECT_EQ(Find(QStringLiteral("Leaf")), nullptr);
    EXPECT_EQ(ChildTexts(pane->rootItem), QStringList({"Floor 1", "Other"}));
}

TEST_F(FileViewTest, TheRootIsNeitherRenamedNorDeleted)
{
    MakePane();
    pane->tree->setCurrentItem(pane->rootItem);
    // Neither handler may open a dialog for the root, and no box appears.
    NoModalExpected();
    pane->OnEditNode();
    pane->OnDeleteNode();
    QTest::qWait(1);
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
    EXPECT_EQ(pane->rootItem->text(0), QStringLiteral("Project"));
    EXPECT_EQ(pane->tree->topLevelItemCount(), 1);
}

TEST_F(FileViewTest, MenuRules)
{
    AddNode({"1", QStringLiteral("Floor 1")});
    AddNode({"2", QStringLiteral("Holds")});
    ASSERT_TRUE(g_connection.Execute(QStringLiteral("INSERT INTO OutResourceTab (ResId,NodeId) VALUES ('B0R1',2)")));
    MakePane();
    auto states = [this] {
        std::unique_ptr<QMenu> menu(pane->BuildContextMenu());
        QStringList s;
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                s << a->text() + (a->isEnabled() ? "+" : "-");
        return s;
    };
    struct Case {
        int rights;
        QString item;  // empty: nothing selected
        QStringList states;
    };
    // With rights 0: the root can only take Add, Holds has an OutResourceTab row so Add is off,
    // and with nothing selected all three are on; with rights 1 all are off.
    const Case cases[] = {
        {0, "Project", {"Edit...-", "Add+", "Delete-"}},
        {0, "Floor 1", {"Edit...+", "Add+", "Delete+"}},
        {0, "Holds", {"Edit...+", "Add-", "Delete+"}},
        {0, "", {"Edit...+", "Add+", "Delete+"}},
        {1, "Floor 1", {"Edit...-", "Add-", "Delete-"}},
        {1, "Project", {"Edit...-", "Add-", "Delete-"}},
        {1, "", {"Edit...-", "Add-", "Delete-"}},
    };
    for (const Case& c : cases) {
        theApp.userRights = static_cast<std::uint8_t>(c.rights);
        pane->tree->setCurrentItem(c.item.isEmpty() ? nullptr : Find(c.item));
        EXPECT_EQ(states(), c.states) << c.rights << " " << c.item.toStdString();
    }
    // The Chinese menu.
    theApp.userRights = 0;
    g_chineseUi = 1;
    // The Chinese texts keep the same states as the English ones.
    pane->tree->setCurrentItem(Find(QStringLiteral("Floor 1")));
    EXPECT_EQ(states(), QStringList({"编辑...+", "添加+", "删除+"}));
}

TEST_F(FileViewTest, OperatorsAreRefusedByTheHandlers)
{
    AddNode({"1", QStringLiteral("Floor 1")});
    MakePane();
    Show();
    Click(Find(QStringLiteral("Floor 1")));
    // With rights 1 each handler refuses with the same box, opens no dialog and changes nothing.
    theApp.userRights = 1;
    NoModalExpected();
    pane->OnAddNode();
    pane->OnEditNode();
    pane->OnDeleteNode();
    QTest::qWait(1);
    const std::vector<QString> refusal(3, QStringLiteral("No operation privileges, please to administrator login."));
    EXPECT_EQ(dbtest::TakeBoxTexts(), refusal);
    EXPECT_EQ(Ids(), QStringList({"1"}));
    EXPECT_EQ(Find(QStringLiteral("Floor 1"))->text(0), QStringLiteral("Floor 1"));
}

TEST_F(FileViewTest, AddIsRefusedUnderANodeWithResources)
{
    AddNode({"1", QStringLiteral("Holds")});
    // A LinkTab row on node 1 makes Add under it stop before any dialog.
    ASSERT_TRUE(g_connection.Execute(QStringLiteral("INSERT INTO LinkTab (LId,NodeId) VALUES (4,1)")));
    MakePane();
    Show();
    Click(Find(QStringLiteral("Holds")));
    NoModalExpected();
    pane->OnAddNode();
    QTest::qWait(1);
    EXPECT_EQ(Ids(), QStringList({"1"}));
}

TEST_F(FileViewTest, AMouseMenuSelectsTheItemUnderThePoint)
{
    AddNode({"1", QStringLiteral("Floor 1")});
    MakePane();
    Show();
    QTreeWidgetItem* floor = Find(QStringLiteral("Floor 1"));
    EXPECT_EQ(pane->tree->currentItem(), pane->rootItem);
    // OnContextMenu runs the menu until it closes, so a zero timer checks the popup once it is up
    // and closes it.
    QTimer::singleShot(0, [] {
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->objectName(), QStringLiteral("projectTreeMenu"));
        popup->close();
    });
    // OnContextMenu takes a point in tree coordinates, hence the mapping from the viewport; the
    // item under that point becomes current.
    const QPoint at = pane->tree->viewport()->mapTo(pane->tree, pane->tree->visualItemRect(floor).center());
    pane->OnContextMenu(at);
    EXPECT_EQ(pane->tree->currentItem(), floor);
}

TEST_F(FileViewTest, GlyphStripsAndThePaneFrame)
{
    // Both strips hold 11 glyphs, and the root and node indexes are filled in each.
    EXPECT_EQ(CFileView::Images(true).size(), 11);
    EXPECT_EQ(CFileView::Images(false).size(), 11);
    EXPECT_FALSE(CFileView::Images(true)[CFileView::ROOT_IMAGE].isNull());
    EXPECT_FALSE(CFileView::Images(false)[CFileView::NODE_IMAGE].isNull());
    MakePane();
    Show();
    // The tree sits one pixel inside the pane's client.
    QWidget* client = pane->widget();
    // The tree fills the client less one pixel on each side and takes its focus.
    EXPECT_EQ(pane->tree->geometry(), client->rect().adjusted(1, 1, -1, -1));
    EXPECT_EQ(client->focusProxy(), pane->tree);
}

} // namespace

namespace {

TEST_F(FileViewTest, ChineseTextsOfTheBoxes)
{
    AddNode({"1", QStringLiteral("Floor 1")});
    MakePane();
    g_chineseUi = 1;
    platform::SetChineseTranslator(true);
    pane->tree->setCurrentItem(Find(QStringLiteral("Floor 1")));
    // Floor 1 still has its placeholder, so this delete brings up the child box first.
    pane->OnDeleteNode();
    // An empty name, "a#" and a name differing only in case are each refused inside the dialog
    // before Cancel.
    OnNextModal<CResourceEdit>([](CResourceEdit& d) {
        d.nameEdit->clear();
        d.okButton->click();
        d.nameEdit->setText(QStringLiteral("a#"));
        d.okButton->click();
        d.nameEdit->setText(QStringLiteral("floor 1"));
        d.okButton->click();
        d.cancelButton->click();
    });
    pane->OnEditNode();
    theApp.userRights = 1;
    // Rights 1 makes Add give the last box, so five texts come back in the order they were raised.
    pane->OnAddNode();
    // Both language settings are put back so later tests read English.
    platform::SetChineseTranslator(false);
    g_chineseUi = 0;
    EXPECT_EQ(dbtest::TakeBoxTexts(),
              (std::vector<QString>{QString::fromUtf8("不能删除有子项的节点!"), QString::fromUtf8("名称不能为空!"),
                                    QString::fromUtf8("名称含有非法字符."),
                                    QString::fromUtf8("该名称已存在,请更换另一个名称!"),
                                    QString::fromUtf8("没有操作权限,请以管理员登录.")}));
}

} // namespace
