/*
 * Tests the name-edit dialog, which is driven by the global g_nameEditRequest (text, purpose) set
 * before each CResourceEdit is built. The tests cover captions in both languages, the order of the
 * node-name checks and their message boxes, the names the dialog proposes, the input length per
 * purpose, time-table names taken from the time tree, and resource names written to
 * Tab_DALI_BALLAST and the properties list. On an accepted OK for "Add" or "Edit", the request
 * text becomes the typed name; a refused OK or Cancel leaves it as it was.
 */
#include "ProjectFixture.h"

#include "common/frame/CommandIds.h"
#include "link/model/DeviceModel.h"
#include "project/ResourceEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class ResourceEditTest : public ProjectTest {
protected:
    // The English UI and an empty request are restored before each test, so neither a caption
    // language nor a request leaks in from an earlier test.
    void SetUp() override
    {
        ProjectTest::SetUp();
        g_chineseUi = 0;
        g_nameEditRequest = DialogRequest{};
    }

    // Opens the dialog for purpose and text, types name and presses OK. True when it closed with OK.
    bool Enter(int purpose, const QString& text, const QString& name)
    {
        g_nameEditRequest = {text, purpose};
        CResourceEdit d;
        d.show();
        // The dialog's initial text is saved before typing, so tests can check what it proposed on
        // show.
        proposed = d.nameEdit->text();
        d.nameEdit->setText(name);
        d.OnOK();
        return d.result() == QDialog::Accepted;
    }

    // The properties pane's list with one anchor row (ResId, R<n>, name).
    void ResourceRow(const QString& resId, const QString& key, const QString& name)
    {
        // Each call makes a new pane, replacing any earlier one. The three columns must exist
        // before cells can be set.
        properties = std::make_unique<CPropertiesWnd>();
        properties->Create();
        CXListctrl* list = properties->resourceList;
        for (int c = 0; c < 3; ++c)
            list->InsertColumn(c, QStringLiteral("c%1").arg(c));
        list->InsertItem(0, resId);
        list->SetItemText(0, 1, key);
        list->SetItemText(0, 2, name);
        // The mark on row 0 is the row the dialog works on: the test at 373 reads resId and
        // resourceKey from it.
        list->SetSelectionMark(0);
    }

    QString proposed;
};

TEST_F(ResourceEditTest, CaptionsInEnglishAndTheChineseTemplate)
{
    // Each language gets its own dialog, because the captions are taken from g_chineseUi when the
    // dialog is shown.
    for (int chinese : {0, 1}) {
        g_chineseUi = chinese;
        g_nameEditRequest = {QStringLiteral("Add"), NAME_EDIT_PROJECT_NODE};
        CResourceEdit d;
        d.show();
        const QStringList texts{d.windowTitle(), d.nameLabel->text(), d.okButton->text(), d.cancelButton->text()};
        EXPECT_EQ(texts, chinese ? QStringList({"编辑", "名称:", "确定", "取消"})
                                 : QStringList({"Edit", "Name", "OK", "Cancel"}));
    }
}

// Two existing nodes give the duplicate cases; one of them holds quotes, which must match as plain
// text. Each name is tried with both "Add" and "Edit". The checks run in order: empty, then '#',
// then a name that exists ignoring letter case. Names made only of blanks, and names with blanks
// around them, are accepted unchanged.
TEST_F(ResourceEditTest, NodeNamesAreCheckedInOrder)
{
    AddNode({"1", QStringLiteral("Floor 1")});
    AddNode({"2", QStringLiteral("It's \"here\"")});
    struct Case {
        QString name;
        bool ok;
        QString box;  // empty: none
    };
    const QString empty = QStringLiteral("Plese input a name!");
    const QString illegal = QStringLiteral("Name contains illegal characters.");
    const QString exists = QStringLiteral("The name already exists, please change another name!");
    const Case cases[] = {
        {QString(), false, empty},
        {QStringLiteral("#"), false, illegal},
        {QStringLiteral("Room#2"), false, illegal},
        {QStringLiteral("floor 1"), false, exists},        // other letter case
        {QStringLiteral("FLOOR 1"), false, exists},
        {QStringLiteral("It's \"here\""), false, exists},  // quotes are bound, not pasted
        {QStringLiteral("   "), true, {}},                  // blanks alone are a name
        {QStringLiteral(" Floor 1 "), true, {}},            // blanks around it stay
        {QStringLiteral("O'Brien \"x\"; --"), true, {}},
    };
    for (const Case& c : cases) {
        for (const char* text : {"Add", "Edit"}) {
            const bool ok = Enter(NAME_EDIT_PROJECT_NODE, QString::fromLatin1(text), c.name);
            EXPECT_EQ(ok, c.ok) << c.name.toStdString() << " " << text;
            // Only an accepted name replaces the request text; a refused one keeps "Add" or
            // "Edit".
            EXPECT_EQ(g_nameEditRequest.text, ok ? c.name : QString::fromLatin1(text)) << c.name.toStdString();
            const auto boxes = platform::TakeShownMessageBoxes();
            // ASSERT stops this case before boxes[0] is read when the count is wrong.
            ASSERT_EQ(boxes.size(), c.box.isEmpty() ? 0u : 1u) << c.name.toStdString();
            if (!boxes.empty()) {
                EXPECT_EQ(boxes[0].text, c.box);
                EXPECT_EQ(boxes[0].caption, platform::DefaultCaption());
                // Only the empty-name box carries the warning icon; the illegal and duplicate
                // boxes have none.
                EXPECT_EQ(boxes[0].icon, c.box == empty ? platform::MbIcon::Warning : platform::MbIcon::None);
            }
        }
    }
}

// For "Add", the proposal is '_' plus the pane's pending node id, so 5 gives "_5". For "Edit", the
// proposal is the current tree item's text, and keeping that name counts as a duplicate. Any other
// request text is accepted but left unchanged.
TEST_F(ResourceEditTest, NodeProposalsAndItsOwnNameRefused)
{
    AddNode({"4", QStringLiteral("Hall")});
    MakePane();
    pane->pendingNodeId = 5;
    EXPECT_FALSE(Enter(NAME_EDIT_PROJECT_NODE, QStringLiteral("Add"), QStringLiteral("Hall")));
    EXPECT_EQ(proposed, QStringLiteral("_5"));
    auto* hall = new QTreeWidgetItem(QStringList{QStringLiteral("Hall")});
    pane->tree->addTopLevelItem(hall);
    pane->tree->setCurrentItem(hall);
    // Its own current name is an existing name.
    EXPECT_FALSE(Enter(NAME_EDIT_PROJECT_NODE, QStringLiteral("Edit"), QStringLiteral("Hall")));
    EXPECT_EQ(proposed, QStringLiteral("Hall"));
    // One box per refusal, for Hall under Add and Hall under Edit.
    EXPECT_EQ(dbtest::TakeBoxTexts().size(), 2u);
    // Another text than "Add" or "Edit" is left as it was.
    EXPECT_TRUE(Enter(NAME_EDIT_PROJECT_NODE, QStringLiteral("Other"), QStringLiteral("Lobby")));
    EXPECT_EQ(g_nameEditRequest.text, QStringLiteral("Other"));
}

// QLineEdit cuts text longer than its maxLength on setText, so the length after 300 characters
// shows the limit. That limit is 255 for nodes and time tables and 50 for resource names.
TEST_F(ResourceEditTest, TheEditTakesWhatItsColumnHolds)
{
    const QString longName(300, QLatin1Char('x'));
    struct Case {
        int purpose;
        int limit;
    };
    for (const Case c : {Case{NAME_EDIT_PROJECT_NODE, 255}, Case{NAME_EDIT_TIME_TABLE, 255}, Case{NAME_EDIT_RESOURCE, 50}}) {
        g_nameEditRequest = {QStringLiteral("Edit"), c.purpose};
        CResourceEdit d;
        d.show();
        d.nameEdit->setText(longName);
        EXPECT_EQ(d.nameEdit->text().size(), c.limit) << c.purpose;
    }
}

// The proposal is the current time-tree item's text before '#', and empty when there is none. Only
// "Edit" copies the typed name into the request. '#' is refused, and a duplicate name passes,
// since no uniqueness check runs here.
TEST_F(ResourceEditTest, TimeTableNamesFromTheTimeTree)
{
    timeTree = std::make_unique<CViewTree>(TIME_TREE_ID);
    auto* table = new QTreeWidgetItem(QStringList{QStringLiteral("Morning#T3")});
    auto* bare = new QTreeWidgetItem(QStringList{QStringLiteral("TimingControl")});
    timeTree->addTopLevelItem(table);
    timeTree->addTopLevelItem(bare);
    struct Case {
        QTreeWidgetItem* item;
        QString text, typed, proposal, result;
        bool ok;
    };
    const Case cases[] = {
        {table, "Edit", "Evening", "Morning", "Evening", true},
        {bare, "Edit", "Night", "", "Night", true},  // no '#': an empty proposal
        {table, "Add", "Noon", "", "Add", true},      // only "Edit" takes the name
        {table, "Edit", "Ev#1", "Morning", "Edit", false},
        {table, "Edit", "Morning", "Morning", "Morning", true},  // no uniqueness test here
    };
    for (const Case& c : cases) {
        timeTree->setCurrentItem(c.item);
        EXPECT_EQ(Enter(NAME_EDIT_TIME_TABLE, c.text, c.typed), c.ok) << c.typed.toStdString();
        EXPECT_EQ(proposed, c.proposal) << c.typed.toStdString();
        EXPECT_EQ(g_nameEditRequest.text, c.result) << c.typed.toStdString();
    }
    // The part after '#' in "Morning#T3" becomes the dialog's resource key.
    g_nameEditRequest = {QStringLiteral("Edit"), NAME_EDIT_TIME_TABLE};
    CResourceEdit d;
    timeTree->setCurrentItem(table);
    d.show();
    EXPECT_EQ(d.resourceKey, QStringLiteral("T3"));
}

// Gear B0M1A3 is set to type 0x06 and restored at the end. Its R2 name starts as "Old". Missing
// device, empty name, '#' and a key with no matching column are all refused and change neither the
// table nor the list cell. Accepted names, quotes and repeats included, go to both. The request
// text stays "CPropertiesWnd" throughout.
TEST_F(ResourceEditTest, ResourceNamesGoToTheGearRowAndTheList)
{
    ASSERT_TRUE(g_connection.Execute(QStringLiteral("INSERT INTO Tab_DALI_BALLAST (CtrId,R2Name) VALUES (?,?)"),
                                     {QStringLiteral("B0M1A3"), QStringLiteral("Old")}));
    ASSERT_TRUE(g_connection.Execute(QStringLiteral("INSERT INTO Tab_DALI_BALLAST (CtrId) VALUES (?)"),
                                     {QStringLiteral("B0M1A4")}));
    SlaveState& gear = g_deviceModel.buses[0].masters[1].slaves[3];
    const std::uint8_t savedType = gear.deviceType;
    gear.deviceType = 0x06;
    ResourceRow(QStringLiteral("B0M1A3R2"), QStringLiteral("R2"), QStringLiteral("Old"));
    const QString twice = QStringLiteral("Same");
    struct Case {
        DeviceTarget target;
        QString key, typed;
        bool ok;
        QString stored, cell;
    };
    const Case cases[] = {
        {RootTarget(), "R2", "New", false, "Old", "Old"},                    // no device: stays open
        {SlaveTarget(0, 1, 3), "R2", "", false, "Old", "Old"},               // empty
        {SlaveTarget(0, 1, 3), "R2", "a#b", false, "Old", "Old"},            // '#'
        {SlaveTarget(0, 1, 3), "R99", "New", false, "Old", "Old"},           // no such column
        {SlaveTarget(0, 1, 3), "R2", "Desk 'lamp'", true, "Desk 'lamp'", "Desk 'lamp'"},
        {SlaveTarget(0, 1, 3), "R2", twice, true, twice, twice},             // names need not be unique
    };
    for (const Case& c : cases) {
        // The selected device and its CtrId are set anew for each case, because the first case
        // uses the root.
        device = {c.target, QStringLiteral("B0M1A3")};
        // The key column names the table column, R<n>Name, so "R99" checks a column that does not
        // exist.
        properties->resourceList->SetItemText(0, 1, c.key);
        const bool ok = Enter(NAME_EDIT_RESOURCE, QStringLiteral("CPropertiesWnd"), c.typed);
        EXPECT_EQ(ok, c.ok) << c.typed.toStdString() << " " << c.key.toStdString();
        EXPECT_EQ(Scalar(QStringLiteral("SELECT R2Name FROM Tab_DALI_BALLAST WHERE CtrId='B0M1A3'")), c.stored);
        EXPECT_EQ(properties->resourceList->GetItemText(0, 2), c.cell);
        EXPECT_EQ(g_nameEditRequest.text, QStringLiteral("CPropertiesWnd"));
        // Leftover boxes are drained so they do not carry into the next case.
        dbtest::TakeBoxTexts();
    }
    // Only the selected device's row changed.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM Tab_DALI_BALLAST WHERE R2Name IS NULL")), QStringLiteral("1"));
    g_nameEditRequest = {QStringLiteral("CPropertiesWnd"), NAME_EDIT_RESOURCE};
    CResourceEdit d;
    d.show();
    // A fresh dialog proposes the list cell's current text, along with its key and ResId.
    EXPECT_EQ(d.nameEdit->text(), twice);
    EXPECT_EQ(d.resourceKey, QStringLiteral("R2"));
    EXPECT_EQ(d.resId, QStringLiteral("B0M1A3R2"));
    gear.deviceType = savedType;
}

TEST_F(ResourceEditTest, CancelChangesNothing)
{
    g_nameEditRequest = {QStringLiteral("Add"), NAME_EDIT_PROJECT_NODE};
    CResourceEdit d;
    // The hook runs inside DoModal: it types a name and clicks Cancel, so the typed text is never
    // applied.
    OnNextModal<CResourceEdit>([](CResourceEdit& dlg) {
        dlg.nameEdit->setText(QStringLiteral("Typed"));
        dlg.cancelButton->click();
    });
    EXPECT_EQ(d.DoModal(), int(QDialog::Rejected));
    EXPECT_EQ(g_nameEditRequest.text, QStringLiteral("Add"));
}

} // namespace
