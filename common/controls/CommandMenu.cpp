/*
 * Turns a table of Command entries into QMenu actions. AddCommands adds one action per entry, or a
 * separator for an empty text, and connects run to triggered. It gathers the enable rules and
 * applies them at once, then again on every aboutToShow. BuildMenu wraps this in a new named menu,
 * and BuildResourceListMenu feeds it a fixed resource table bound to the caller's enabled and run.
 * ContextMenuPoint and ExecMenu then place the menu, run it and schedule its deletion.
 */
#include "common/controls/CommandMenu.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QVector>

namespace menus {

void AddCommands(QMenu* menu, const std::vector<Command>& commands, const QString& actionName)
{
    // Pairs of action and rule, captured by copy into the update lambda so they outlive this call;
    // the lambda is connected with the menu as context, so it goes away with the menu.
    QVector<QPair<QAction*, std::function<bool()>>> rules;
    for (const Command& c : commands) {
        if (c.text.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(c.text);
        action->setData(c.id);
        if (!actionName.isEmpty())
            action->setObjectName(actionName.arg(c.id));
        if (c.run)
            QObject::connect(action, &QAction::triggered, menu, [run = c.run] { run(); });
        if (c.enabled)
            rules.push_back({action, c.enabled});
    }
    // With no rules, every action stays enabled and no aboutToShow handler is connected.
    if (rules.isEmpty())
        return;
    const auto update = [rules] {
        for (const auto& [action, enabled] : rules)
            action->setEnabled(enabled());
    };
    QObject::connect(menu, &QMenu::aboutToShow, menu, update);
    // Runs now as well, so code reading an action's enabled state before the first opening already
    // sees the rule's result.
    update();
}

QMenu* BuildMenu(QWidget* parent, const QString& objectName, const std::vector<Command>& commands,
                 const QString& actionName)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(objectName);
    AddCommands(menu, commands, actionName);
    return menu;
}

QMenu* BuildResourceListMenu(QWidget* parent, const std::function<bool(int id)>& enabled,
                             const std::function<void(int id)>& run)
{
    struct Entry {
        int id;
        const char* text;
    };
    // {0, nullptr} marks a separator; the order of this table is the menu's order.
    static const Entry entries[] = {{RES_SELECT_ALL, "Select All"}, {RES_ADD, "Add..."},
                                    {RES_DELETE, "Delete"},         {0, nullptr},
                                    {RES_SHOW_GROUP, "Show Group"}, {0, nullptr},
                                    {RES_CONTROL, "Control..."},    {RES_CHECK, "Check"}};
    std::vector<Command> commands;
    for (const Entry& e : entries) {
        if (!e.text) {
            commands.push_back(Separator());
            continue;
        }
        // Copied so that each lambda binds its own id rather than the loop entry.
        const int id = e.id;
        commands.push_back({id, QCoreApplication::translate("CFromViewList", e.text), [enabled, id] { return enabled(id); },
                            [run, id] { run(id); }});
    }
    // Uses the default actionName, so the actions are named command followed by their id.
    return BuildMenu(parent, QStringLiteral("RESCOURE"), commands);
}

QPoint ContextMenuPoint(const QWidget* from, const QPoint& pos, const QAbstractItemView* view)
{
    if (pos != NO_POSITION)
        return from->mapToGlobal(pos);
    // visualRect is in viewport coordinates, so the centre is mapped to the screen from the
    // viewport, not from the view.
    if (view && view->currentIndex().isValid())
        return view->viewport()->mapToGlobal(view->visualRect(view->currentIndex()).center());
    return QCursor::pos();
}

void ExecMenu(QMenu* menu, const QPoint& at)
{
    menu->exec(at);
    // Deferred deletion: the menu and its actions are freed once control returns to the event
    // loop, not while the caller still holds the pointer.
    menu->deleteLater();
}

} // namespace menus
