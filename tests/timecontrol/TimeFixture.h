/*
 * Gives each test its own project database and a fresh time tree pane and entry list, with every
 * static hook of the list reset. SetUp zeroes the login rights, the language flag and the shown
 * table id. It also makes the list's resource-name lookup answer empty names and clears its
 * entry-editor runner. TearDown destroys the list and pane first, then puts the saved hooks, the
 * stop wait and the rights back. Tests call MakePane before MakeList, seed rows with AddTable and
 * AddEntry, pick a tree node with Select, and compare results through Column, DbSnapshot and
 * TreeSnapshot.
 */
#pragma once
// A project database of its own per test with the shipped T1..T7 rows, the time tree pane
// and the entry list built without a main window, and helpers to add tables, entries and
// failing triggers.
#include "app/DbTestSupport.h"

#include "common/AppSettings.h"
#include "common/Login.h"
#include "common/controls/ViewTree.h"
#include "common/controls/XListctrl.h"
#include "platform/Dispatcher.h"
#include "support/FakeTimeShell.h"
#include "timecontrol/TimeControlView.h"
#include "timecontrol/TimeListTab.h"
#include "timecontrol/TimeTables.h"

#include <QMenu>
#include <QTreeWidgetItem>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <vector>

// Fields follow the TimeMsgTab columns in the order AddEntry binds them, so brace initialisation
// fills tid, clock and clockId and then overrides defaults from action onward. The defaults
// describe a dimming entry at ON50% for device B0M1A3R0: bus 0, master 1, slave 3, resource 0.
struct EntrySpec {
    QString tid;
    QString clock;
    long long clockId;
    int action = 0;
    QString ctrlId = QStringLiteral("B0M1A3R0");
    int bus = 0, master = 1, slave = 3, resource = 0, tree = 3;
    QString actionStr = QStringLiteral("Dimming");
    QString valueStr = QStringLiteral("ON50%");
    int valueId = 50;
    QString colourStr = QString();
    long long colourValue = 0;
    int colourMode = 0;
};

class TimeTest : public dbtest::DbTest {
protected:
    void SetUp() override
    {
        dbtest::DbTest::SetUp();
        // Rights 0 is the level at which the menu test finds every command enabled. Rights 1
        // disables them all.
        Login().userRights = 0;
        g_chineseUi = 0;
        g_timeListTableId.clear();
        // The lookup and the runner are static hooks shared by every list, so they are saved here
        // and restored in TearDown. Otherwise one test's replacement would leak into the next.
        savedLookup_ = CTimeListTab::ResourceNameLookup();
        CTimeListTab::ResourceNameLookup() = [](std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t) {
            return QString();
        };
        timeShell.NoDialogs();
        savedEntryEditor_ = CTimeListTab::EntryEditorRunner();
        // Cleared. Tests that need an editor install a recorder or call UseTheProgramsEntryEditor.
        CTimeListTab::EntryEditorRunner() = nullptr;
    }
    // The list opens the program's own entry editor again.
    void UseTheProgramsEntryEditor() { CTimeListTab::EntryEditorRunner() = savedEntryEditor_; }
    void TearDown() override
    {
        // List and pane go before the hooks are restored and the database is torn down, so
        // anything they run while being destroyed still sees the test's hooks and connection.
        list.reset();
        pane.reset();
        CTimeListTab::ResourceNameLookup() = savedLookup_;
        // Reset because a test shortens this wait to 20 ms.
        CTimeListTab::reloadStopWaitMs = platform::WAIT_WITHOUT_LIMIT_MS;
        CTimeListTab::EntryEditorRunner() = savedEntryEditor_;
        Login().userRights = 255;
        g_chineseUi = 0;
        g_timeListTableId.clear();
        dbtest::DbTest::TearDown();
    }

    void MakePane()
    {
        pane = std::make_unique<CTimeControlView>();
        // An ASSERT inside a void helper returns only from the helper, so the calling test carries
        // on after a failed Create.
        ASSERT_TRUE(pane->Create());
    }
    void MakeList()
    {
        list = std::make_unique<CTimeListTab>();
        list->OnInitialUpdate();
    }

    static void Exec(const QString& sql, const db::Params& params = {})
    {
        ASSERT_TRUE(g_connection.Execute(sql, params)) << sql.toStdString();
    }
    static void AddTable(const QString& tid, int timeId, const std::optional<QString>& name)
    {
        // TimeType is the first letter of the tid, so "S1" is stored with type "S". An absent name
        // is stored as SQL NULL.
        Exec(QStringLiteral("INSERT INTO TimeNameTab (TID, TimeId, TimeName, TimeType) VALUES (?, ?, ?, ?)"),
             {tid, timeId, name ? db::Value(*name) : db::Value(), tid.left(1)});
    }
    static long long AddEntry(const EntrySpec& e)
    {
        // Only an EXPECT, so a failed insert is reported but the helper still returns the previous
        // max(ID).
        EXPECT_TRUE(g_connection.Execute(
            QStringLiteral("INSERT INTO TimeMsgTab (TID, TimeClock, TimeClockId, ActionId, ActionStr, CtrlId, BusId, "
                           "MasterId, SlaveId, RescourId, TreeId, ValueStr, ValueId, ColourStr, ColourValue, ColourMode) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {e.tid, e.clock, e.clockId, e.action, e.actionStr, e.ctrlId, e.bus, e.master, e.slave, e.resource, e.tree,
             e.valueStr, e.valueId, e.colourStr, e.colourValue, e.colourMode}));
        // The new row's id is taken as the largest ID in the table.
        return Scalar(QStringLiteral("SELECT max(ID) FROM TimeMsgTab")).toLongLong();
    }
    // A trigger that refuses the statement kind on the table (RAISE: a provider error).
    static void FailOn(const QString& when, const QString& table, const QString& condition = QString())
    {
        // The trigger always gets the same name, so tests remove it with DROP TRIGGER
        // injected_failure, and only one can exist at a time. A condition such as "OLD.ID = 7"
        // limits the refusal to matching rows.
        Exec(QStringLiteral("CREATE TRIGGER injected_failure BEFORE %1 ON %2 %3 BEGIN SELECT RAISE(ABORT, "
                            "'injected failure'); END")
                 .arg(when, table, condition.isEmpty() ? QString() : QStringLiteral("WHEN ") + condition));
    }

    QTreeWidgetItem* Find(const QString& text) const
    {
        const auto items = pane->tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        // This is the first exact match at any depth, or nullptr when no item has that text.
        return items.isEmpty() ? nullptr : items.first();
    }
    static QStringList Children(const QTreeWidgetItem* root)
    {
        QStringList texts;
        // A null root gives an empty list.
        for (int i = 0; root && i < root->childCount(); ++i)
            texts << root->child(i)->text(0);
        return texts;
    }
    // The enabled state of each entry of a menu, by object name.
    static std::map<QString, bool> States(QMenu* menu)
    {
        std::map<QString, bool> states;
        for (QAction* a : menu->actions())
            if (!a->objectName().isEmpty())
                states[a->objectName()] = a->isEnabled();
        // The menu is deleted after it is read, so the caller hands over the menu BuildContextMenu
        // returned. Actions without an object name, such as separators, are skipped.
        delete menu;
        return states;
    }
    QStringList Column(int column) const
    {
        QStringList cells;
        for (int r = 0; r < list->list->GetItemCount(); ++r)
            cells << list->list->GetItemText(r, column);
        return cells;
    }
    QString TableSnapshot(const QString& table) const
    {
        db::Recordset rs;
        QStringList rows;
        // Ordering by the first two columns makes snapshots comparable. NULL prints as <null> so
        // it differs from an empty string, and a failed Open yields an empty snapshot.
        if (rs.Open(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY 1, 2"))) {
            for (; !rs.IsEOF(); rs.MoveNext()) {
                QStringList cells;
                for (int c = 0; c < rs.FieldCount(); ++c)
                    cells << (rs.GetValue(c).IsNull() ? QStringLiteral("<null>") : rs.GetString(c));
                rows << cells.join(QLatin1Char('|'));
            }
        }
        return rows.join(QLatin1Char('\n'));
    }
    QString DbSnapshot() const
    {
        // The three tables are joined with "--" lines so a test can compare the whole stored state
        // before and after a refused change.
        return TableSnapshot(QStringLiteral("TimeNameTab")) + QStringLiteral("\n--\n") +
               TableSnapshot(QStringLiteral("TimeMsgTab")) + QStringLiteral("\n--\n") +
               TableSnapshot(QStringLiteral("SequenceNumTab"));
    }
    QString TreeSnapshot() const
    {
        QStringList all;
        // Each top-level item becomes one line, "label:child,child".
        for (int i = 0; i < pane->tree->topLevelItemCount(); ++i)
            all << pane->tree->topLevelItem(i)->text(0) + QLatin1Char(':') +
                       Children(pane->tree->topLevelItem(i)).join(QLatin1Char(','));
        return all.join(QLatin1Char('\n'));
    }
    void Select(const QString& text)
    {
        QTreeWidgetItem* item = Find(text);
        ASSERT_NE(item, nullptr) << text.toStdString();
        pane->tree->setCurrentItem(item);
    }
    // Waits (a failure guard, never a pacing delay) until done() holds, serving the
    // dispatcher's calls meanwhile.
    static bool WaitUntil(const std::function<bool()>& done, int ms = 20000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // After ms milliseconds (20 s by default) it gives up and returns false. Each turn serves
        // pending UI events for up to 5 ms.
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            platform::ProcessUiEvents(5);
        }
        return true;
    }

    // The shell's dialogs hand nothing back unless a test says otherwise.
    testshell::FakeTimeShell timeShell;
    std::unique_ptr<CTimeControlView> pane;
    std::unique_ptr<CTimeListTab> list;

private:
    dbtest::ErrorBoxesFarApart farApart_;  // every provider error shows its own box
    CTimeListTab::NameLookup savedLookup_;
    std::function<void()> savedEntryEditor_;
};
