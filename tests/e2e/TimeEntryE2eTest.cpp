// The time entry editor as a new user meets it: the demo installation played by the
// simulator, its devices, timing table T1 and the node "Time entries" entered into a fresh
// program folder, the administrator logged in. Two entries added to T1 from its list (one
// with a colour), the reminder at Cancel, then both in time order; a sequence table filled
// with two intervals and a turn-off entry, one inserted before the second and one edited.
#include "app/LightingApp.h"
#include "app/commands/TestSeam.h"
#include "app/mainframe/MainFrame.h"
#include "common/controls/ViewTree.h"
#include "common/controls/XListctrl.h"
#include "common/db/Database.h"
#include "link/core/Levels.h"
#include "platform/MessageBox.h"
#include "timecontrol/AddTime.h"
#include "timecontrol/TimeControlView.h"
#include "timecontrol/TimeListTab.h"
#include "timecontrol/TimeTables.h"

#include "DemoFixture.h"
#include "support/FakeTimeShell.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTime>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

using namespace e2e;
using namespace timetables;

// The message box the entry editor shows when it is closed with Cancel after adding, inserting or
// editing. Each editor session below expects exactly one such box and no other.
const QString REMINDER =
    QStringLiteral("After adding , Please ' Send ' in the window of Time information  send to the device.");

// Drives the "Timing Control" pane tree, the time list tab and the modal entry editor the way a
// user would. Every helper reads the live widgets of the started application.
class TimeEntryWalk : public DemoFixture {
protected:
    void BeforeDemoCleanUp() override
    {
        // The test's colour-temperature callback captures the local tcCalls by reference. Swapping
        // in one that declines keeps clean-up from calling into a finished test body. The check
        // skips this when no shell was installed.
        if (timeShell)
            timeShell->tcDialog = [](TimeEntryTcCall&) { return false; };
    }

    // Left empty until the test emplaces it after StartUp. The empty state is what
    // BeforeDemoCleanUp tests for.
    std::optional<testshell::FakeTimeShell> timeShell;  // installed after the start-up's wiring

    // Null before the main frame exists, so the test asserts it non-null before any helper uses
    // it.
    static CTimeControlView* Pane() { return g_mainFrame ? g_mainFrame->timeControlView : nullptr; }
    static CXListctrl* List() { return theApp.timeListTab ? theApp.timeListTab->list : nullptr; }
    static void Select(const QString& text)
    {
        // Looks for an exact text anywhere in the tree. Exactly one match is required, so a
        // duplicated or missing node stops the helper.
        const auto items = Pane()->tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        Pane()->tree->setCurrentItem(items.first());
        // Lets the application react to the changed current item, which switches the list to that
        // table, before the caller reads the list.
        QCoreApplication::processEvents();
    }
    static QStringList Column(int column)
    {
        QStringList texts;
        // Gives an empty list when the list tab is absent. Otherwise it gives one text per row,
        // top to bottom.
        for (int row = 0; List() && row < List()->GetItemCount(); ++row)
            texts << List()->GetItemText(row, column);
        return texts;
    }
    // An entry counts as stored once its number cell has text. This is true for an empty list, so
    // callers pair it with a row count.
    static bool AllStored() { return !Column(COL_NO).contains(QString()); }

    // Runs the script on the entry editor once it is open and its opening timers have run;
    // the dialog is ended with Cancel after the script, whatever the script found.
    static void WhenEditorOpens(std::function<void(CAddTime&)> script)
    {
        // The editor is modal, so the call that opens it blocks. This parentless timer is started
        // beforehand and fires inside the dialog's own event loop every 5 ms.
        auto* poll = new QTimer;
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, [poll, script] {
            auto* editor = qobject_cast<CAddTime*>(QApplication::activeModalWidget());
            // Skips ticks until the active modal widget is the entry editor and its tree has been
            // filled.
            if (!editor || editor->tree->topLevelItemCount() == 0)
                return;
            auto* timer12 = editor->findChild<QTimer*>(QStringLiteral("timer12"));
            // Also waits for the editor's "timer12" opening timer to finish. The script would
            // otherwise race the editor's own start-up.
            if (timer12 && timer12->isActive())
                return;
            // Stops and schedules deletion first, so the script runs exactly once even if it
            // processes events.
            poll->stop();
            poll->deleteLater();
            script(*editor);
            // Closing with Cancel is what produces the reminder box. A script that already closed
            // the editor is left alone.
            if (editor->isVisible())
                editor->cancelButton->click();
        });
        poll->start();
    }
    static void ClickNode(CAddTime& e, const QString& text)
    {
        const auto items = e.tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        // Clicks the centre of the item's rectangle, as a user would, rather than setting it
        // current. The assert then confirms the click really selected it.
        const QRect r = e.tree->visualItemRect(items.first());
        QTest::mouseClick(e.tree->viewport(), Qt::LeftButton, {}, r.center());
        ASSERT_EQ(e.tree->currentItem(), items.first());
    }
    static void ClickResource(CAddTime& e, const QString& resId)
    {
        int row = -1;
        // When an id appears in more than one row, the last row wins. A missing id fails the
        // assert below.
        for (int r = 0; r < e.list->GetItemCount(); ++r)
            if (e.list->GetItemText(r, 0) == resId)
                row = r;
        ASSERT_GE(row, 0) << resId.toStdString();
        const QRect rect = e.list->visualRect(e.list->model()->index(row, 0));
        QTest::mouseClick(e.list->viewport(), Qt::LeftButton, {}, rect.center());
        // Clicking a resource row fills the editor's id field. This checks that the click landed
        // on the intended row.
        ASSERT_EQ(e.idEdit->text(), resId);
    }
    static void Choose(QComboBox* combo, const QString& text)
    {
        // Uses findText's default exact, case-sensitive match. An absent text gives -1 and stops
        // the helper.
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
    }
    static void TypeInterval(CAddTime& e, const QString& text)
    {
        // Selects first so the typed text replaces the editor's current interval instead of being
        // appended to it.
        e.intervalEdit->selectAll();
        QTest::keyClicks(e.intervalEdit, text);
    }
    static void DoubleClickList()
    {
        // Double-clicks near the top left of the list's viewport. This opens the add editor both
        // on T1's five rows and on the empty S2.
        QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    }
    static std::vector<QString> Boxes()
    {
        std::vector<QString> texts;
        // Takes the recorded boxes, which clears the record. Each check therefore sees only the
        // boxes shown since the previous take.
        for (const platform::MessageBoxRecord& r : platform::TakeShownMessageBoxes())
            texts.push_back(r.text);
        return texts;
    }

};

TEST_F(TimeEntryWalk, AddInsertAndEditEntriesOfATimingAndASequenceTable)
{
    StartDemo();
    // The application runs from the fresh program folder the fixture prepared.
    ASSERT_TRUE(QDir::setCurrent(folder_));
    qputenv(TEST_LOGIN_VARIABLE, "admin:vurlo");
    ASSERT_EQ(theApp.StartUp(), StartResult::Continue);
    // Rights value 0 is what the administrator login yields here.
    ASSERT_EQ(theApp.userRights, 0);
    ASSERT_NE(Pane(), nullptr);
    ASSERT_NE(List(), nullptr);
    // Discards the start-up's boxes so the first Boxes() check sees only the editor's reminder.
    platform::TakeShownMessageBoxes();

    // The colour-temperature dialog is not there yet: the user's choice in it (4000 K at
    // full level) comes back through its call site.
    int tcCalls = 0;
    timeShell.emplace();
    timeShell->tcDialog = [&tcCalls](TimeEntryTcCall& call) {
        ++tcCalls;
        // The answer stands for the user's choice: mirek 250 is 1,000,000 / 250 = 4000 K, shown as
        // "TC250(4000K)", with level 254. Returning true accepts the dialog.
        EXPECT_EQ(call.callerId, 431);
        call.mirek = 250;
        call.level = 254;
        return true;
    };

    // T1: a level on the DALI lamp at 07:30 and a colour temperature at 09:45.
    Select(QStringLiteral("Timing #T1"));
    // T1 starts with the demo's five entries at 07:30, 08:00, 12:00, 18:00 and 23:00.
    ASSERT_EQ(List()->GetItemCount(), 5);
    WhenEditorOpens([](CAddTime& e) {
        EXPECT_EQ(e.windowTitle(), QStringLiteral("Add time control information - T1"));
        ASSERT_NO_FATAL_FAILURE(ClickNode(e, QStringLiteral("Time entries")));
        ASSERT_NO_FATAL_FAILURE(ClickResource(e, QStringLiteral("B0M1A0R0")));
        e.picker->setTime(QTime(7, 30, 0));
        ASSERT_NO_FATAL_FAILURE(Choose(e.actionCombo, QStringLiteral("0|Dimming")));
        ASSERT_NO_FATAL_FAILURE(Choose(e.valueCombo, QStringLiteral("ON50%")));
        // OK stores the entry and leaves the editor open. One session therefore adds both entries
        // before the final Cancel.
        e.okButton->click();
        ASSERT_NO_FATAL_FAILURE(ClickResource(e, QStringLiteral("B0M2A0R0")));
        e.picker->setTime(QTime(9, 45, 0));
        ASSERT_NO_FATAL_FAILURE(Choose(e.actionCombo, QStringLiteral("8|TC Control")));
        e.colourButton->click();
        EXPECT_EQ(e.colourCombo->currentText(), QStringLiteral("TC250(4000K)"));
        e.okButton->click();
    });
    // Returns only after the scripted session ends with Cancel.
    DoubleClickList();
    EXPECT_EQ(tcCalls, 1);
    EXPECT_EQ(Boxes(), std::vector<QString>{REMINDER});
    // Five demo rows plus two new ones, each numbered, within 20 s.
    ASSERT_TRUE(WaitFor([] { return List()->GetItemCount() == 7 && AllStored(); }, 20000));
    // The new 07:30 entry sorts after the demo's entry of the same time. This puts it at row 1 and
    // the 09:45 colour entry at row 3.
    EXPECT_EQ(Column(COL_TIME), (QStringList{"07:30:00", "07:30:00", "08:00:00", "09:45:00", "12:00:00", "18:00:00",
                                             "23:00:00"}));
    EXPECT_EQ(Column(COL_ID).mid(0, 4), (QStringList{"B0M0A0R0", "B0M1A0R0", "B0M0A2R0", "B0M2A0R0"}));
    EXPECT_EQ(List()->GetItemText(1, COL_VALUE), QStringLiteral("ON50%"));
    EXPECT_EQ(List()->GetItemText(3, COL_COLOUR), QStringLiteral("TC250(4000K)"));
    const XListCellData* tc = List()->CellData(3, COL_COLOUR);
    ASSERT_NE(tc, nullptr);
    EXPECT_EQ(tc->backColour, g_kelvinPresetColours[KelvinToIndex(4000)]);

    // A sequence table: two intervals of 2.5 s and the turn-off entry.
    Select(QStringLiteral("SequenceControl"));
    Pane()->OnAddSequence();  // S2: the demo holds S1
    Select(QStringLiteral("Sequence #S2"));
    ASSERT_EQ(List()->GetItemCount(), 0);
    WhenEditorOpens([](CAddTime& e) {
        ASSERT_NO_FATAL_FAILURE(ClickNode(e, QStringLiteral("Time entries")));
        ASSERT_NO_FATAL_FAILURE(ClickResource(e, QStringLiteral("B0M2R2")));
        // This resource offers only two actions, On Sequence and Off Sequence.
        EXPECT_EQ(e.actionCombo->count(), 2);
        TypeInterval(e, QStringLiteral("2.5"));
        ASSERT_NO_FATAL_FAILURE(Choose(e.actionCombo, QStringLiteral("3|On Sequence")));
        ASSERT_NO_FATAL_FAILURE(Choose(e.valueCombo, QStringLiteral("(Loop)Sequence 1")));
        e.okButton->click();
        // The interval and action stay from the previous OK, so only the slot changes. This gives
        // a second "2.5S" row.
        ASSERT_NO_FATAL_FAILURE(Choose(e.valueCombo, QStringLiteral("Sequence 2")));
        e.okButton->click();
        // A turn-off entry has no interval and is listed with "---" as its time.
        e.turnOffCheck->click();
        ASSERT_NO_FATAL_FAILURE(Choose(e.actionCombo, QStringLiteral("2|Off Sequence")));
        e.okButton->click();
    });
    DoubleClickList();
    EXPECT_EQ(Boxes(), std::vector<QString>{REMINDER});
    ASSERT_TRUE(WaitFor([] { return List()->GetItemCount() == 3 && AllStored(); }, 20000));
    EXPECT_EQ(Column(COL_TIME), (QStringList{"2.5S", "2.5S", "---"}));

    // One inserted before the second.
    List()->SetSelectionMark(1);
    // Both the selection mark and the row selection point at row 1, the row the new entry goes
    // before.
    List()->selectRow(1);
    WhenEditorOpens([](CAddTime& e) {
        EXPECT_EQ(e.windowTitle(), QStringLiteral("Insert time control information - S2"));
        ASSERT_NO_FATAL_FAILURE(ClickNode(e, QStringLiteral("Time entries")));
        ASSERT_NO_FATAL_FAILURE(ClickResource(e, QStringLiteral("B0M2R2")));
        TypeInterval(e, QStringLiteral("1"));
        ASSERT_NO_FATAL_FAILURE(Choose(e.actionCombo, QStringLiteral("3|On Sequence")));
        ASSERT_NO_FATAL_FAILURE(Choose(e.valueCombo, QStringLiteral("Sequence 4")));
        e.okButton->click();
    });
    theApp.timeListTab->OnInsertEntry();
    EXPECT_EQ(Boxes(), std::vector<QString>{REMINDER});
    ASSERT_TRUE(WaitFor([] { return List()->GetItemCount() == 4 && AllStored(); }, 20000));
    // The typed "1" shows as "1.0S" at row 1, and the former second entry moves to row 2.
    EXPECT_EQ(Column(COL_TIME), (QStringList{"2.5S", "1.0S", "2.5S", "---"}));

    // The first edited in place: another slot.
    List()->SetSelectionMark(0);
    List()->selectRow(0);
    WhenEditorOpens([](CAddTime& e) {
        EXPECT_EQ(e.valueCombo->currentText(), QStringLiteral("(Loop)Sequence 1"));
        EXPECT_EQ(e.intervalEdit->text(), QStringLiteral("2.5"));
        ASSERT_NO_FATAL_FAILURE(Choose(e.valueCombo, QStringLiteral("(Loop)Sequence 3")));
        e.okButton->click();
    });
    theApp.timeListTab->OnEditEntry();
    EXPECT_EQ(Boxes(), std::vector<QString>{REMINDER});
    // An edit keeps the row count, so the wait is keyed on row 0's value id turning to "3".
    ASSERT_TRUE(WaitFor([] { return AllStored() && List()->GetItemText(0, COL_VALUE_ID) == QStringLiteral("3"); }, 20000));
    EXPECT_EQ(Column(COL_TIME), (QStringList{"2.5S", "1.0S", "2.5S", "---"}));
    EXPECT_EQ(Column(COL_VALUE), (QStringList{"(Loop)Sequence 3", "Sequence 4", "Sequence 2", "Sequence 1"}));
    EXPECT_EQ(Column(COL_ACTION), (QStringList{"On Sequence", "On Sequence", "On Sequence", "Off Sequence"}));
    {
        db::Recordset rs;
        ASSERT_TRUE(rs.Open(QStringLiteral("SELECT group_concat(TimeClockId || ':' || ValueId, ' ') FROM (SELECT * FROM "
                                           "TimeMsgTab WHERE TID='S2' ORDER BY ID)")));
        // Rows are taken in ID order, which matches the list order, so the inserted entry is
        // second. Intervals are stored in tenths of a second: 2.5 → 25 and 1.0 → 10.
        EXPECT_EQ(rs.GetString(0), QStringLiteral("25:3 10:14 25:12 16777215:1"));
    }
}

} // namespace
