#pragma once
// A project database of its own per test, the project tree pane built without a main window
// and handed to the project windows through a shell of the test's own, and small helpers for ProjectNodeTab rows.
#include "app/DbTestSupport.h"

#include "app/Wiring.h"
#include "common/controls/ViewTree.h"
#include "common/controls/XListctrl.h"
#include "common/frame/CommandIds.h"
#include "common/frame/CommandRouting.h"
#include "project/FileView.h"
#include "project/ProjectShell.h"
#include "project/PropertiesWnd.h"
#include "support/FakeProjectShell.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QTreeWidgetItem>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct NodeRow {
    QString id;
    std::optional<QString> name;
    QString parent = QStringLiteral("0");
    QString type = QStringLiteral("PV");
};

class ProjectTest : public dbtest::DbTest {
protected:
    void SetUp() override
    {
        dbtest::DbTest::SetUp();
        theApp.userRights = 0;
        shell.projectTree = [this]() -> CFileView* { return pane.get(); };
        shell.propertiesPane = [this]() -> CPropertiesWnd* { return properties.get(); };
        shell.timeTree = [this]() -> CViewTree* { return timeTree.get(); };
        shell.deviceSelection = [this] { return device; };
        shell.loadSceneNames = [this] { ++sceneReloads; };
        // The shell's answer to a click: the node's children loaded.
        SetMainWindowRoute({[this](int command) {
                                commands.push_back(command);
                                if (command == ID_EXPAND_PROJECT_NODE && pane)
                                    pane->ExpandSelectedNode();
                                return true;
                            },
                            [] {}});
    }
    void TearDown() override
    {
        pane.reset();
        properties.reset();
        timeTree.reset();
        // The program's wiring back (the main-window route among it); the shell goes with the test.
        WireProgram();
        theApp.userRights = 255;
        dbtest::DbTest::TearDown();
    }

    void AddNode(const NodeRow& r)
    {
        ASSERT_TRUE(g_connection.Execute(
            QStringLiteral("INSERT INTO ProjectNodeTab (NodeId,NodeName,NodeType,NodeIdDepend,NodeMainId) "
                           "VALUES (?,?,?,?,?)"),
            {r.id, r.name ? db::Value(*r.name) : db::Value(), r.type, r.id, r.parent}));
    }

    // The pane made (and its tree filled) as the main frame makes it.
    CFileView* MakePane()
    {
        pane = std::make_unique<CFileView>();
        pane->Create();
        pane->resize(300, 400);
        return pane.get();
    }

    QTreeWidgetItem* Find(const QString& text) const
    {
        const auto items = pane->tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return items.isEmpty() ? nullptr : items.first();
    }

    static QStringList ChildTexts(const QTreeWidgetItem* item)
    {
        QStringList texts;
        for (int i = 0; item && i < item->childCount(); ++i)
            texts << item->child(i)->text(0);
        return texts;
    }

    // Runs fn with the modal dialog that opens next (found when the event loop runs).
    template <typename Dialog>
    static void OnNextModal(std::function<void(Dialog&)> fn)
    {
        QTimer::singleShot(0, [fn = std::move(fn)] {
            auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            fn(*d);
        });
    }

    // Fails the test and closes any modal dialog still open when the event loop next runs
    // (a dialog that should not have opened).
    static void NoModalExpected()
    {
        QTimer::singleShot(0, [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "unexpected dialog " << d->objectName().toStdString();
                d->reject();
            }
        });
    }

    std::unique_ptr<CFileView> pane;
    std::unique_ptr<CPropertiesWnd> properties;
    std::unique_ptr<CViewTree> timeTree;
    SelectedDevice device;
    int sceneReloads = 0;
    std::vector<int> commands;
    testshell::FakeProjectShell shell;
};
