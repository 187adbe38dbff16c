// The context-menu builder: the table's order, names and separators, the enable rules run at
// the build and again at each opening, a command run by its action, and where a menu opens
// for the mouse and for the keyboard.
#include "common/controls/CommandMenu.h"

#include <QAction>
#include <QCursor>
#include <QListWidget>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(CommandMenu, TheTableInOrderWithItsRulesAtTheBuildAndAtEachOpening)
{
    QWidget parent;
    bool rowsPresent = false;
    int ran = 0;
    std::unique_ptr<QMenu> menu(menus::BuildMenu(
        &parent, QStringLiteral("listMenu"),
        {{7, QStringLiteral("Select All"), {}, [&] { ++ran; }},
         menus::Separator(),
         {8, QStringLiteral("Delete"), [&] { return rowsPresent; }, {}},
         {9, QStringLiteral("Check"), [&] { return !rowsPresent; }, {}}}));
    EXPECT_EQ(menu->objectName(), QStringLiteral("listMenu"));

    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 4);
    struct Row {
        const char* text;  // nullptr: a separator
        int id;
        bool enabled;
    } rows[] = {{"Select All", 7, true}, {nullptr, 0, true}, {"Delete", 8, false}, {"Check", 9, true}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actions[i]->isSeparator(), rows[i].text == nullptr);
        if (!rows[i].text)
            continue;
        EXPECT_EQ(actions[i]->text(), QString::fromLatin1(rows[i].text));
        EXPECT_EQ(actions[i]->objectName(), QStringLiteral("command%1").arg(rows[i].id));
        EXPECT_EQ(actions[i]->data().toInt(), rows[i].id);
        EXPECT_EQ(actions[i]->isEnabled(), rows[i].enabled);
    }

    // The rules run again as the menu opens.
    rowsPresent = true;
    emit menu->aboutToShow();
    EXPECT_TRUE(actions[2]->isEnabled());
    EXPECT_FALSE(actions[3]->isEnabled());

    actions[0]->trigger();
    actions[2]->trigger();  // a command without a run does nothing
    EXPECT_EQ(ran, 1);
}

TEST(CommandMenu, ActionNamesFollowThePatternOrStayUnnamed)
{
    QMenu named, unnamed;
    menus::AddCommands(&named, {{5, QStringLiteral("Read"), {}, {}}}, QStringLiteral("variableCommand%1"));
    menus::AddCommands(&unnamed, {{5, QStringLiteral("Read"), {}, {}}}, QString());
    EXPECT_EQ(named.actions().front()->objectName(), QStringLiteral("variableCommand5"));
    EXPECT_TRUE(unnamed.actions().front()->objectName().isEmpty());
    EXPECT_EQ(unnamed.actions().front()->data().toInt(), 5);
}

TEST(CommandMenu, TheMouseOpensAtItsPointTheKeyboardAtTheCurrentItem)
{
    QListWidget list;
    list.resize(200, 300);
    for (int i = 0; i < 5; ++i)
        list.addItem(QStringLiteral("row %1").arg(i));
    list.show();

    EXPECT_EQ(menus::ContextMenuPoint(&list, QPoint(12, 34), &list), list.mapToGlobal(QPoint(12, 34)));
    // The keyboard without a current item: at the cursor.
    EXPECT_EQ(menus::ContextMenuPoint(&list, menus::NO_POSITION, &list), QCursor::pos());
    list.setCurrentRow(3);
    const QPoint centre = list.viewport()->mapToGlobal(list.visualItemRect(list.item(3)).center());
    EXPECT_EQ(menus::ContextMenuPoint(&list, menus::NO_POSITION, &list), centre);
    EXPECT_EQ(menus::ContextMenuPoint(list.viewport(), menus::NO_POSITION, &list), centre);
}

} // namespace
