/*
 * Keeps a process-wide table from a context-menu name to two menu resource numbers, one per
 * language. When a pane asks for a menu by name, it builds a new QMenu from a fixed item list.
 * CreateContextMenu looks the name up, picks the resource by g_chineseUi and passes it to
 * LoadPopupMenu, which calls Build. Lookups find nothing until PreLoadState has registered the
 * names, and ClearContextMenus empties the table again.
 */
#include "app/commands/ContextMenus.h"

#include "app/LightingApp.h"
#include "common/frame/CommandIds.h"
#include "app/mainframe/MainFrame.h"

#include <QAction>
#include <QHash>
#include <QMenu>


namespace {

// The two resource numbers stored for one name; both are 0 until set.
struct Registered {
    int menu = 0;
    int chineseMenu = 0;
};

QHash<QString, Registered>& Menus()
{
    // A function-local static, so the table exists on first use whatever the order of static
    // initialisation.
    static QHash<QString, Registered> menus;
    return menus;
}

struct Item {
    int id; // 0: separator
    const char* text;
};

// Each non-zero item becomes an action whose object name and "commandId" property carry the id for
// the pane to act on. An id of 0 adds a separator and its text is never read, so nullptr is
// allowed there. The menu is created with parent as its Qt parent.
QMenu* Build(QWidget* parent, const QString& title, std::initializer_list<Item> items)
{
    auto* menu = new QMenu(title, parent);
    for (const Item& item : items) {
        if (item.id == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(QString::fromUtf8(item.text));
        a->setObjectName(CommandObjectName(item.id));
        a->setProperty("commandId", item.id);
    }
    return menu;
}

} // namespace

void RegisterContextMenu(const QString& name, int menu, int chineseMenu)
{
    // QHash::insert overwrites an existing entry for the same name.
    Menus().insert(name, Registered{menu, chineseMenu});
}

bool IsContextMenuRegistered(const QString& name)
{
    return Menus().contains(name);
}

void ClearContextMenus()
{
    Menus().clear();
}

QMenu* LoadPopupMenu(int resource, QWidget* parent)
{
    switch (resource) {
    case IDR_POPUP_EDIT:
        return Build(parent, QStringLiteral("Edit"),
                     {{ID_EDIT_CUT, "Cu&t"}, {ID_EDIT_COPY, "&Copy"}, {ID_EDIT_PASTE, "&Paste"}});
    case IDR_POPUP_EDIT_CN:
        return Build(parent, QString::fromUtf8("编辑"),
                     {{ID_EDIT_CUT, "剪切"}, {ID_EDIT_COPY, "复制"}, {ID_EDIT_PASTE, "粘贴"}});
    case IDR_POPUP_EXPLORER:
        return Build(parent, QStringLiteral("Ovelta"),
                     {{ID_PROJECT_NODE_EDIT, "Edit..."}, {0, nullptr}, {ID_PROJECT_NODE_ADD, "Add"},
                      {ID_PROJECT_NODE_DELETE, "Delete"}});
    case IDR_POPUP_EXPLORER_CN:
        return Build(parent, QStringLiteral("Ovelta"),
                     {{ID_PROJECT_NODE_EDIT, "编辑..."}, {0, nullptr}, {ID_PROJECT_NODE_ADD, "添加"},
                      {ID_PROJECT_NODE_DELETE, "删除"}});
    default:
        return nullptr;
    }
}

QMenu* CreateContextMenu(const QString& name, QWidget* parent)
{
    auto it = Menus().constFind(name);
    if (it == Menus().constEnd())
        return nullptr;
    // For example, "Edit" with g_chineseUi set gives 495 and the Chinese edit menu. An unknown
    // name, or a stored number LoadPopupMenu does not handle, gives null.
    return LoadPopupMenu(g_chineseUi ? it->chineseMenu : it->menu, parent);
}

void CLightingApp::PreLoadState()
{
    RegisterContextMenu(QLatin1String(CONTEXT_MENU_EDIT), IDR_POPUP_EDIT, IDR_POPUP_EDIT_CN);
    RegisterContextMenu(QLatin1String(CONTEXT_MENU_EXPLORER), IDR_POPUP_EXPLORER, IDR_POPUP_EXPLORER_CN);
}
