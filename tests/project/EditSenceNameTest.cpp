/*
 * Checks the scene name dialog CEditSenceName against ProjectNodeTab: its captions in both
 * languages, the sixteen names it shows for the selected tree node, what Save writes, and that
 * every save bumps sceneReloads. Every dialog goes through Run, which queues an answer so DoModal
 * calls the test's lambda once the dialog is up and then presses Cancel, expecting Rejected.
 * Stored reads the sixteen NodeSence columns of one row straight from the database, writing NULL
 * as "<null>" so an unset column can be told from empty text. Defaults gives the sixteen "Sence n"
 * texts the dialog proposes for a row never saved.
 */
#include "ProjectFixture.h"

#include "platform/ModalDialogs.h"
#include "project/EditSenceName.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace {

class EditSenceNameTest : public ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        // English captions unless a test switches the flag itself.
        g_chineseUi = 0;
        AddNode({"1", QStringLiteral("Floor 1")});
        AddNode({"2", QStringLiteral("Floor 2")});
        // The pane is made after both rows exist, so its tree holds Floor 1 and Floor 2.
        MakePane();
    }

    void Select(const QString& text)
    {
        // An empty text clears the selection instead of looking up an item.
        pane->tree->setCurrentItem(text.isEmpty() ? nullptr : Find(text));
    }

    // Runs the dialog modally; fn gets it on screen, then Cancel closes it.
    static void Run(const std::function<void(CEditSenceName&)>& fn)
    {
        // fn is captured by reference, which holds because DoModal runs the queued answer before
        // Run returns.
        platform::QueueDialogAnswer<CEditSenceName>([&fn](CEditSenceName& d) {
            fn(d);
            d.cancelButton->click();
        });
        CEditSenceName dialog;
        EXPECT_EQ(dialog.DoModal(), QDialog::Rejected);
        // Zero pending answers proves this dialog used up the queued one.
        EXPECT_EQ(platform::PendingDialogAnswers(), 0);
    }

    QStringList Edits(const CEditSenceName& d) const
    {
        QStringList texts;
        for (const QLineEdit* e : d.sceneEdits)
            texts << e->text();
        return texts;
    }

    QStringList Stored(const QString& nodeId)
    {
        QStringList texts;
        db::Recordset rs;
        // The node id is bound as a parameter rather than pasted into the SQL text.
        EXPECT_TRUE(rs.Open(QStringLiteral("SELECT * FROM ProjectNodeTab WHERE NodeId=?"), {nodeId}));
        for (int n = 0; n < 16; ++n)
            texts << (rs.IsNull(QStringLiteral("NodeSence%1").arg(n)) ? QStringLiteral("<null>")
                                                                       : rs.GetString(QStringLiteral("NodeSence%1").arg(n)));
        return texts;
    }

    static QStringList Defaults()
    {
        QStringList texts;
        for (int n = 0; n < 16; ++n)
            texts << QStringLiteral("Sence %1").arg(n);
        return texts;
    }
};

TEST_F(EditSenceNameTest, CaptionsInEnglishAndTheChineseTemplate)
{
    for (int chinese : {0, 1}) {
        g_chineseUi = chinese;
        Run([&](CEditSenceName& d) {
            EXPECT_EQ(d.windowTitle(), chinese ? QString::fromUtf8("编辑场景名称") : QStringLiteral("Edit Sence Name"));
            EXPECT_EQ(d.sceneLabels[0]->text(), chinese ? QString::fromUtf8("场景0") : QStringLiteral("Scene 0"));
            EXPECT_EQ(d.sceneLabels[15]->text(), chinese ? QString::fromUtf8("场景15") : QStringLiteral("Scene 15"));
            EXPECT_EQ(d.saveButton->text(), chinese ? QString::fromUtf8("保存") : QStringLiteral("Save"));
            EXPECT_EQ(d.cancelButton->text(), chinese ? QString::fromUtf8("退出") : QStringLiteral("Cancel"));
        });
    }
}

TEST_F(EditSenceNameTest, NamesNeverSavedOpenAsDefaultsAndAPlainSaveStoresThem)
{
    // Node 1's row has all sixteen columns NULL, so the dialog opens on the defaults; Save without
    // edits writes them to that row only and reloads once.
    Select(QStringLiteral("Floor 1"));
    Run([&](CEditSenceName& d) {
        EXPECT_EQ(d.nodeId, 1);
        EXPECT_EQ(Edits(d), Defaults());
        EXPECT_EQ(Stored("1"), QStringList(16, QStringLiteral("<null>")));
        d.saveButton->click();
    });
    EXPECT_EQ(Stored("1"), Defaults());
    EXPECT_EQ(Stored("2"), QStringList(16, QStringLiteral("<null>")));  // that row only
    EXPECT_EQ(sceneReloads, 1);
}

TEST_F(EditSenceNameTest, EditedNamesAreStoredAsTypedAndEmptyStaysEmpty)
{
    Select(QStringLiteral("Floor 2"));
    // Save leaves the dialog open, so the edit after it and the second Save both count, giving two
    // reloads; quotes, semicolons and surrounding spaces go in unchanged.
    Run([&](CEditSenceName& d) {
        d.sceneEdits[0]->setText(QStringLiteral("It's \"on\"; --"));
        d.sceneEdits[3]->clear();
        d.sceneEdits[15]->setText(QStringLiteral("  night  "));
        d.saveButton->click();
        d.sceneEdits[1]->setText(QStringLiteral("Again"));
        EXPECT_TRUE(d.isVisible());
        d.saveButton->click();  // the dialog stays open: a second save
        EXPECT_EQ(sceneReloads, 2);
    });
    QStringList expected = Defaults();
    expected[0] = QStringLiteral("It's \"on\"; --");
    expected[1] = QStringLiteral("Again");
    expected[3] = QString();
    expected[15] = QStringLiteral("  night  ");
    // A fresh dialog on the same node reads back what the second save stored, including the text
    // kept from the first.
    Run([&](CEditSenceName& again) { EXPECT_EQ(Edits(again), expected); });
    // A cleared edit is stored as empty text, not as NULL.
    EXPECT_EQ(Stored("2")[3], QString());  // empty text, not NULL
}

TEST_F(EditSenceNameTest, NoNodeAndTheRootStoreNothingButReload)
{
    struct Case {
        bool emptyPane;  // no selection was ever read: -1
        int expectedNode;
    };
    // A cleared tree with no root gives node -1 and the root "Project" item gives node 0; in both
    // the edits open empty, and Save writes no row but still reloads once.
    for (const Case c : {Case{true, -1}, Case{false, 0}}) {
        if (c.emptyPane) {
            pane->tree->clear();
            pane->rootItem = nullptr;
        } else {
            MakePane();
            Select(QStringLiteral("Project"));
        }
        const int before = sceneReloads;
        Run([&](CEditSenceName& d) {
            EXPECT_EQ(d.nodeId, c.expectedNode);
            EXPECT_EQ(Edits(d), QStringList(16, QString()));
            for (QLineEdit* e : d.sceneEdits)
                e->setText(QStringLiteral("x"));
            d.saveButton->click();
        });
        EXPECT_EQ(sceneReloads, before + 1);
        EXPECT_EQ(Stored("1"), QStringList(16, QStringLiteral("<null>")));
        EXPECT_EQ(Stored("2"), QStringList(16, QStringLiteral("<null>")));
    }
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());
}

} // namespace
