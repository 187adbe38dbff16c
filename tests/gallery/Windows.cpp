/*
 * Walks the running program's main window and its dialogs and hands each window, menu and context
 * menu it reaches to the album under a readable name. WalkOvelta works through the global main
 * frame: it shows each tree pane, selects the tree's items one by one, and right-clicks them, then
 * shows the remaining panes. WalkDialogs opens each dialog of an opener table that applies while
 * the program runs, brings each of its tabs to the front, and right-clicks its lists. Every step
 * that changes the interface is followed by Settle, so queued work has run before the next step
 * looks at the widgets.
 */
#include "gallery/Windows.h"

#include "app/LightingApp.h"
#include "app/mainframe/MainFrame.h"
#include "common/controls/ViewTree.h"
#include "dali/DaliControlWnd.h"
#include "dali/DaliGroupShow.h"
#include "devices/ClassView.h"
#include "project/FileView.h"
#include "project/PropertiesWnd.h"
#include "app/output/OutputWnd.h"
#include "timecontrol/TimeControlView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QDialog>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

namespace gallery {

namespace {

// Runs pending events five times, because one pass can post further events, such as deferred
// shows, layouts and repaints.
void Settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

QString Caption(const QWidget* w)
{
    // A window with no title is named by its class, so every picture still has a caption.
    return w->windowTitle().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->windowTitle();
}

// The menus of the menu bar as they drop down.
void MenuBar(Album& album, const QString& state)
{
    // Only menu-bar actions that are visible and carry a menu are used; '&' mnemonic markers are
    // dropped, so "&File" gives "Menu File (start)".
    for (QAction* a : g_mainFrame->frameMenuBar->actions())
        if (a->menu() && a->isVisible())
            album.Menu(a->menu(), QStringLiteral("Menu %1 (%2)").arg(a->text().remove(QLatin1Char('&')), state));
}

// A right click on the first row of each item view shown in `window` (its viewport's middle
// when it has none) and on the output control form.
void ContextMenus(Album& album, QWidget* window, const QString& state)
{
    // Header views are item views too, so they are left out; views that are hidden, or that belong
    // to another top-level window, have no place to click here.
    QList<QWidget*> targets;
    for (QAbstractItemView* v : window->findChildren<QAbstractItemView*>()) {
        if (qobject_cast<QHeaderView*>(v) || !v->isVisible() || v->window() != window)
            continue;
        targets << v;
    }
    // The output control form is not an item view, so it is added by hand, only on the main window
    // and only while it is shown.
    if (window == g_mainFrame && g_mainFrame->daliControlWnd && g_mainFrame->daliControlWnd->outCtrl &&
        g_mainFrame->daliControlWnd->outCtrl->isVisible())
        targets << g_mainFrame->daliControlWnd->outCtrl;
    for (QWidget* t : targets) {
        QWidget* target = t;
        QPoint pos = t->rect().center();
        // An item view gets the event on its viewport, where its rows are drawn, at the middle of
        // its first row; if that point lies outside the viewport, for example when the row is
        // scrolled away, it gets the viewport's middle.
        if (auto* v = qobject_cast<QAbstractItemView*>(t)) {
            target = v->viewport();
            const QModelIndex first = v->model() ? v->model()->index(0, 0, v->rootIndex()) : QModelIndex();
            const QRect r = first.isValid() ? v->visualRect(first) : QRect();
            pos = r.isValid() && target->rect().contains(r.center()) ? r.center() : target->rect().center();
        }
        QString name = t->objectName();
        // The name is prefixed with the nearest ancestor below the window that has a title or
        // object name; an unnamed tree inside a pane titled "Files" gives "Files/QTreeWidget".
        for (QWidget* p = t->parentWidget(); p && p != window; p = p->parentWidget())
            if (!p->windowTitle().isEmpty() || !p->objectName().isEmpty()) {
                name = (p->windowTitle().isEmpty() ? p->objectName() : p->windowTitle()) + QLatin1Char('/') +
                       (name.isEmpty() ? QString::fromLatin1(t->metaObject()->className()) : name);
                break;
            }
        ContextMenuAt(album, target, pos, QStringLiteral("Context menu %1 (%2)").arg(name, state));
        Settle();
    }
}

// The top items of a tree and their children, at most `most`, selected one after another.
QList<QTreeWidgetItem*> Items(QTreeWidget* tree, int most)
{
    // Items are taken depth first: a top item, each of its children, and at most two grandchildren
    // per child, stopping once `most` is reached. For example, one top item with three children of
    // five grandchildren each gives 10 items.
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < tree->topLevelItemCount() && items.size() < most; ++i) {
        QTreeWidgetItem* top = tree->topLevelItem(i);
        items << top;
        for (int c = 0; c < top->childCount() && items.size() < most; ++c) {
            items << top->child(c);
            for (int g = 0; g < top->child(c)->childCount() && g < 2 && items.size() < most; ++g)
                items << top->child(c)->child(g);
        }
    }
    return items;
}

} // namespace

// The timer can fire only while sendEvent is still running, that is, inside an event loop that the
// target's handler runs for its menu. It polls for the active popup every 10 ms, up to 100 tries,
// and is stopped once sendEvent returns.
bool ContextMenuAt(Album& album, QWidget* target, const QPoint& pos, const QString& name)
{
    bool shown = false;
    int tries = 0;
    QTimer timer;
    timer.setSingleShot(true);
    // The lambda holds references to the locals, which stay valid because the timer is stopped
    // before the function returns.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            if (++tries < 100)
                timer.start(10);
            return;
        }
        shown = true;
        album.Menu(menu, name);
        // Closing the menu ends its event loop, which lets sendEvent return.
        menu->close();
    });
    timer.start(0);
    // `pos` is in the target's coordinates; the global position is derived from it, as a real
    // mouse event carries both.
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, target->mapToGlobal(pos));
    QCoreApplication::sendEvent(target, &event);
    timer.stop();
    return shown;
}

void WalkOvelta(Album& album)
{
    CMainFrame* frame = g_mainFrame;
    Settle();
    album.Window(frame, QStringLiteral("Main window"));
    MenuBar(album, QStringLiteral("start"));

    struct Tree {
        CDockablePane* pane;
        QTreeWidget* tree;
    };
    // These three panes are walked through their trees; the others are only shown further down.
    const Tree trees[] = {
        {frame->fileView, frame->fileView->tree},
        {frame->classView, frame->classView->tree},
        {frame->timeControlView, frame->timeControlView->tree},
    };
    for (const Tree& t : trees) {
        // The pane is shown first, so its tree's items have rectangles to click.
        t.pane->ShowPane(true, false, true);
        Settle();
        const QString pane = Caption(t.pane);
        album.Window(t.pane, QStringLiteral("Pane %1").arg(pane));
        // The menu bar and every context menu of the frame are taken once per tree, after its
        // first item is selected.
        bool menus = true;
        for (QTreeWidgetItem* item : Items(t.tree, 12)) {
            // The parents open as the user opens them to reach the item.
            for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
                p->setExpanded(true);
            t.tree->setCurrentItem(item);
            Settle();
            const QString state = pane + QStringLiteral(": ") + item->text(0);
            album.Window(frame, QStringLiteral("Main window, %1").arg(state));
            const QRect r = t.tree->visualItemRect(item);
            // visualItemRect gives an empty rectangle for an item that is not drawn, and such an
            // item gets no right click.
            if (r.isValid())
                ContextMenuAt(album, t.tree->viewport(), r.center(), QStringLiteral("Context menu %1").arg(state));
            Settle();
            if (menus) {
                // The views that came up with the tree's first items: their menus and lists.
                MenuBar(album, state);
                ContextMenus(album, frame, state);
                menus = false;
            }
        }
        // After the items, every view is right-clicked once more, this time under the pane's name.
        ContextMenus(album, frame, pane);
    }
    // The panes shown only by their commands.
    for (CDockablePane* p : {static_cast<CDockablePane*>(frame->propertiesWnd), static_cast<CDockablePane*>(frame->daliGroupShow),
                             static_cast<CDockablePane*>(frame->daliControlWnd), static_cast<CDockablePane*>(frame->outputWnd)}) {
        // A pane that the frame does not have is skipped.
        if (!p)
            continue;
        p->ShowPane(true, false, true);
        Settle();
        album.Window(p, QStringLiteral("Pane %1").arg(Caption(p)));
    }
    ContextMenus(album, frame, QStringLiteral("every pane shown"));
    album.Window(frame, QStringLiteral("Main window, every pane shown"));
}

// `open` calls its callback with the dialog once that dialog is up; if the callback never runs,
// the entry is reported as missing.
void WalkDialogs(Album& album, const std::vector<openers::WindowOpener>& table)
{
    for (const openers::WindowOpener& entry : table) {
        if (entry.when != openers::When::Running)
            continue;
        bool shown = false;
        entry.open([&](QDialog& d) {
            shown = true;
            Settle();
            const QString name = QStringLiteral("%1: %2").arg(QString::fromLatin1(entry.name), d.windowTitle());
            album.Window(&d, name);
            // Its pages and tabs, each clicked to the front and back again.
            for (QTabWidget* tabs : d.findChildren<QTabWidget*>()) {
                if (!tabs->isVisible())
                    continue;
                // The front tab is remembered and restored, so the context menus that follow see
                // the dialog as it opened. Disabled tabs are skipped, because a user cannot click
                // them.
                const int front = tabs->currentIndex();
                for (int i = 0; i < tabs->count(); ++i) {
                    if (i == front || !tabs->isTabEnabled(i))
                        continue;
                    tabs->setCurrentIndex(i);
                    Settle();
                    album.Window(&d, QStringLiteral("%1 - %2").arg(name, tabs->tabText(i).remove(QLatin1Char('&'))));
                }
                tabs->setCurrentIndex(front);
                Settle();
            }
            ContextMenus(album, &d, name);
        });
        if (!shown)
            album.Missing(QString::fromLatin1(entry.name));
        // Settling after each entry lets the closed dialog's events run before the next dialog
        // opens.
        Settle();
    }
}

} // namespace gallery
