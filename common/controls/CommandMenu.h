#pragma once
// A context menu from a table of commands: each with its text, its enable rule and what it
// runs, in the table's order, separators where the table has them. The rules run as the menu
// is built and again each time it opens. ContextMenuPoint says where a context menu opens: at
// the mouse, or for the keyboard at the selection.
#include "common/frame/CmdUI.h"

#include <QPoint>
#include <QString>

#include <functional>
#include <vector>

class QAbstractItemView;
class QMenu;
class QWidget;

namespace menus {

struct Command {
    int id = 0;                     // with an empty text: a separator
    QString text;
    std::function<bool()> enabled;  // empty: always enabled
    std::function<void()> run;      // empty: does nothing
};

inline Command Separator() { return {}; }

// The rule of an update handler (void T::OnUpdateX(CCmdUI&) const) for command id.
template <class T>
std::function<bool()> UpdateRule(const T* self, int id, void (T::*rule)(CCmdUI&) const)
{
    return [self, id, rule] {
        CCmdUI ui(id);
        (self->*rule)(ui);
        return ui.enabled;
    };
}

// Command id running self's member run, enabled by the update handler rule.
template <class T>
Command MemberCommand(T* self, int id, const QString& text, void (T::*rule)(CCmdUI&) const, void (T::*run)())
{
    return {id, text, UpdateRule<T>(self, id, rule), [self, run] { (self->*run)(); }};
}

// Adds the commands to menu. Each action holds its command id as its data and is named
// actionName.arg(id) (the actions stay unnamed when actionName is empty).
void AddCommands(QMenu* menu, const std::vector<Command>& commands,
                 const QString& actionName = QStringLiteral("command%1"));
// A new menu owned by parent, named objectName, holding the commands.
QMenu* BuildMenu(QWidget* parent, const QString& objectName, const std::vector<Command>& commands,
                 const QString& actionName = QStringLiteral("command%1"));

// The resource lists' popup (the project view's lists and the DALI group pane): Select All,
// Add..., Delete | Show Group | Control..., Check, in the texts of CFromViewList, named
// "RESCOURE"; enabled(id) and run(id) are the list's own.
enum ResourceListCommand {
    RES_ADD = 32885,
    RES_DELETE = 32886,
    RES_SELECT_ALL = 33156,
    RES_SHOW_GROUP = 33178,
    RES_CONTROL = 33152,
    RES_CHECK = 33124,
};
QMenu* BuildResourceListMenu(QWidget* parent, const std::function<bool(int id)>& enabled,
                             const std::function<void(int id)>& run);

// What a keyboard-opened context menu passes for its position.
inline constexpr QPoint NO_POSITION(-1, -1);
// Where a context menu opens: pos in `from` on the screen (a mouse click) or, for NO_POSITION
// (the keyboard), the centre of view's current item; without a current item, at the cursor.
QPoint ContextMenuPoint(const QWidget* from, const QPoint& pos, const QAbstractItemView* view);
// Runs menu modally at `at`, then lets it go.
void ExecMenu(QMenu* menu, const QPoint& at);

} // namespace menus
