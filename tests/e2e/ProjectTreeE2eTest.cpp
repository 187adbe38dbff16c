// The project tree as a new user meets it in a program folder as "make run" prepares it:
// nodes added, refused names and deletes, the tree found again at the next start, and an
// operator's greyed menu.
#include "app/LightingApp.h"
#include "app/commands/DocTemplate.h"
#include "app/commands/TestSeam.h"
#include "app/mainframe/ChildFrame.h"
#include "app/mainframe/MainFrame.h"
#include "app/users/UserStore.h"
#include "common/controls/ViewTree.h"
#include "common/db/Database.h"
#include "platform/MessageBox.h"
#include "project/FileView.h"
#include "project/FromViewList.h"
#include "project/PorjectView.h"
#include "project/ResourceEdit.h"

#include "ProgramFolderFixture.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

namespace {

using namespace e2e;

class ProjectTreeE2e : public ProgramFolderFixture {
protected:
    void Start(const char* login)
    {
        ASSERT_TRUE(QDir::setCurrent(folder_));
        qputenv(TEST_LOGIN_VARIABLE, login);
        ASSERT_EQ(theApp.StartUp(), StartResult::Continue);
        ASSERT_NE(g_mainFrame, nullptr);
        pane = g_mainFrame->fileView;
        ASSERT_NE(pane, nullptr);
    }

    // What the fixture's clean-up does, so that the program can start again in this test.
    void Stop()
    {
        qunsetenv(TEST_LOGIN_VARIABLE);
        delete g_mainFrame;
        ReleaseDocTemplates();
        g_connection.Close();
        theApp.StopWorkerThreads();
        theApp.userRights = 255;
        theApp.userName.clear();
        theApp.userPassword.clear();
        theApp.activeViewKind = 5;
        theApp.newDocumentCount = 0;
        pane = nullptr;
    }

    QTreeWidgetItem* Find(const QString& text) const
    {
        const auto items = pane->tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return items.isEmpty() ? nullptr : items.first();
    }

    // A right click on the item; the popup's items as "text+" (enabled) or "text-", and the
    // item with commandId chosen (0: the popup closed without a choice).
    QStringList RightClick(QTreeWidgetItem* item, int choose, std::function<void(CResourceEdit&)> dialog = {})
    {
        QStringList states;
        QTimer::singleShot(0, [&, choose, dialog] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!popup) {
                ADD_FAILURE() << "no popup";
                return;
            }
            QAction* chosen = nullptr;
            for (QAction* a : popup->actions()) {
                if (a->isSeparator())
                    continue;
                states << a->text() + (a->isEnabled() ? "+" : "-");
                if (a->property("commandId").toInt() == choose && a->isEnabled())
                    chosen = a;
            }
            popup->hide();
            if (dialog)
                QTimer::singleShot(0, [dialog] {
                    auto* d = qobject_cast<CResourceEdit*>(QApplication::activeModalWidget());
                    if (!d) {
                        ADD_FAILURE() << "no name dialog";
                        return;
                    }
                    dialog(*d);
                });
            if (chosen)
                chosen->trigger();
        });
        const QRect r = pane->tree->visualItemRect(item);
        pane->OnContextMenu(pane->tree->viewport()->mapTo(pane->tree, r.center()));
        return states;
    }

    static std::function<void(CResourceEdit&)> Type(const QString& name, QString* proposal = nullptr)
    {
        return [name, proposal](CResourceEdit& d) {
            if (proposal)
                *proposal = d.nameEdit->text();
            d.nameEdit->setText(name);
            d.okButton->click();
            if (d.isVisible())
                d.cancelButton->click();  // refused: the user gives up
        };
    }

    static QStringList Texts()
    {
        QStringList texts;
        for (const platform::MessageBoxRecord& r : platform::TakeShownMessageBoxes())
            texts << r.text;
        return texts;
    }

    void BeforeCleanUp() override { pane = nullptr; }

    CFileView* pane = nullptr;
};

constexpr int EDIT = 32871;
constexpr int ADD = 32846;
constexpr int DELETE = 32847;

TEST_F(ProjectTreeE2e, ANewUsersFirstNodes)
{
    ASSERT_NO_FATAL_FAILURE(PrepareRunFolder());
    WritePorts();
    ASSERT_NO_FATAL_FAILURE(Start("admin:vurlo"));
    pane->ShowPane(true, false, true);
    Texts();

    // Add under "Project": "Floor 1" typed in place of the proposal.
    QString proposal;
    EXPECT_EQ(RightClick(pane->rootItem, ADD, Type(QStringLiteral("Floor 1"), &proposal)),
              QStringList({"Edit...-", "Add+", "Delete-"}));
    EXPECT_EQ(proposal, QStringLiteral("_1"));
    QTreeWidgetItem* floor = Find(QStringLiteral("Floor 1"));
    ASSERT_NE(floor, nullptr);

    // "Room 2" under it: the project view opens for it with its three tabs.
    RightClick(floor, ADD, Type(QStringLiteral("Room 2"), &proposal));
    EXPECT_EQ(proposal, QStringLiteral("_2"));
    QTreeWidgetItem* room = Find(QStringLiteral("Room 2"));
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->parent(), floor);
    ASSERT_NE(theApp.projectFrame, nullptr);
    EXPECT_EQ(theApp.projectFrame->GetTitle(), QStringLiteral("Project View-Room 2"));
    EXPECT_EQ(g_mainFrame->mdiArea->activeSubWindow(), theApp.projectFrame);
    CPorjectView* view = theApp.projectView;
    ASSERT_NE(view, nullptr);
    QStringList tabs;
    for (int i = 0; i < view->count(); ++i)
        tabs << view->tabText(i);
    EXPECT_EQ(tabs, QStringList({"Output Resource", "Input Resource", "Resource Management"}));
    EXPECT_EQ(view->outputList->nodeId, 2);
    EXPECT_TRUE(Texts().isEmpty());

    // Refused: Room 2 renamed "floor 1", Floor 1 deleted.
    RightClick(room, EDIT, Type(QStringLiteral("floor 1")));
    EXPECT_EQ(room->text(0), QStringLiteral("Room 2"));
    EXPECT_EQ(Texts(), QStringList{"The name already exists, please change another name!"});
    RightClick(floor, DELETE);
    EXPECT_EQ(Texts(), QStringList{"You can not delete a node has a child!"});

    // Room 2 deleted after the question.
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    RightClick(room, DELETE);
    EXPECT_EQ(Texts(), QStringList{"You sure you want to delete it?"});
    EXPECT_EQ(Find(QStringLiteral("Room 2")), nullptr);

    // An operator for later.
    ASSERT_TRUE(users::InsertUser(QStringLiteral("op"), QStringLiteral("op-pass"), 0, 1));
    Stop();

    // The next start shows the tree as it was left.
    ASSERT_NO_FATAL_FAILURE(Start("admin:vurlo"));
    EXPECT_EQ(pane->rootItem->childCount(), 1);
    floor = Find(QStringLiteral("Floor 1"));
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->child(0)->text(0), QStringLiteral("NULL"));
    pane->tree->setCurrentItem(floor);
    pane->ExpandSelectedNode();
    EXPECT_EQ(floor->childCount(), 0);
    Stop();

    // An operator finds the three items greyed.
    ASSERT_NO_FATAL_FAILURE(Start("op:op-pass"));
    EXPECT_EQ(theApp.userRights, 1);
    pane->ShowPane(true, false, true);
    EXPECT_EQ(RightClick(Find(QStringLiteral("Floor 1")), 0), QStringList({"Edit...-", "Add-", "Delete-"}));
    EXPECT_EQ(RightClick(pane->rootItem, 0), QStringList({"Edit...-", "Add-", "Delete-"}));
}

} // namespace
