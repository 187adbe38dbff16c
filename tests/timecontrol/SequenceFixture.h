/*
 * Builds sequence-view tests on top of TimeTest. SetUp resets the global device model and item
 * texts, raises g_comTimeout, records each Output line the link shell appends, and loads three
 * sequence tables before building the pane. Tests then add controller rows with AddController,
 * mark masters present with Present, and call MakeView to load the view from the table. The
 * helpers read the list, the selection, the recorded lines and each master's FLAG_SEQUENCE_TABLES
 * bit, or wait on the worker or the sent-frame count. TearDown stops the worker, then destroys the
 * view and the link, and restores the timeout and the dialog runner.
 */
#pragma once
// The sequence view over a fake link: a project database with sequence tables, the time tree
// pane, the device model's controllers and names, and the Output lines the view appends.
#include "TimeFixture.h"

#include "link/Purposes.h"
#include "link/model/DeviceModel.h"
#include "support/FakeLink.h"
#include "support/FakeLinkShell.h"
#include "timecontrol/SquCtrlSet.h"
#include "timecontrol/SquCtrlView.h"

#include <mutex>

class SequenceTest : public TimeTest {
protected:
    void SetUp() override
    {
        TimeTest::SetUp();
        // g_deviceModel and the item texts are globals that outlive a fixture, so they are cleared
        // on both sides of each test.
        ClearDeviceModel();
        ClearItemTexts();
        // Saved here and restored in TearDown, since some tests lower the timeout.
        savedTimeout_ = g_comTimeout.load();
        g_comTimeout = 20000;  // waits end by replies and Expire, never by the clock
        timeShell.deviceTreeItems = 6;
        timeShell.rootText = QStringLiteral("Devices");
        // AppendedLines may read while the view's worker still appends, so both sides take
        // logMutex_.
        linkShell_->logOutput = [this](int newLine, int text, int back, const QString& line) {
            std::lock_guard lock(logMutex_);
            appended_.push_back({newLine, text, back, line});
        };
        link = std::make_unique<testlink::FakeLink>();
        // Sequence tables S3, S7 and S9; the tree shows them as "<name>#S<n>".
        AddTable(QStringLiteral("S3"), 3, QStringLiteral("Walk"));
        AddTable(QStringLiteral("S7"), 7, QStringLiteral("Night"));
        AddTable(QStringLiteral("S9"), 9, QStringLiteral("Party"));
        MakePane();
        // TearDown puts back a runner that shows CSquCtrlSet modally; tests that need the dialog
        // install their own.
        CSquCtrlView::SlotDialogRunner() = nullptr;
    }
    void TearDown() override
    {
        // The worker is stopped while the view and the link it sends through still exist.
        if (view)
            view->StopWorker();
        view.reset();
        link.reset();
        CSquCtrlView::SlotDialogRunner() = [](CSquCtrlView* v) {
            CSquCtrlSet dialog(v);
            dialog.DoModal();
        };
        g_comTimeout = savedTimeout_;
        ClearDeviceModel();
        ClearItemTexts();
        TimeTest::TearDown();
    }

    void MakeView()
    {
        view = std::make_unique<CSquCtrlView>();
        view->OnInitialUpdate();
    }
    // QStringList::value gives an empty string past the end, so a list shorter than four stores
    // empty sets.
    static void AddController(const QString& id, int bus, int master, const QStringList& sets)
    {
        Exec(QStringLiteral("INSERT INTO SequenceCtrlTab (CtrId, BusId, MasterId, S1Set, S2Set, S3Set, S4Set) VALUES "
                            "(?, ?, ?, ?, ?, ?, ?)"),
             {id, bus, master, sets.value(0), sets.value(1), sets.value(2), sets.value(3)});
    }
    // A present controller of a type on a configured bus, with its name-store text.
    static void Present(int bus, int master, std::uint8_t type, const QString& text)
    {
        g_deviceModel.buses[bus].flags = FLAG_PRESENT;
        MasterState& m = g_deviceModel.buses[bus].masters[master];
        // fetch_or keeps any FLAG_SEQUENCE_TABLES bit already on the master.
        m.flags.fetch_or(FLAG_PRESENT);
        m.deviceType = type;
        SetMasterItemText(bus, master, text);
    }
    static bool Flag(int bus, int master)
    {
        return (g_deviceModel.buses[bus].masters[master].flags.load() & FLAG_SEQUENCE_TABLES) != 0;
    }
    QStringList ListColumn(int column) const
    {
        QStringList cells;
        for (int r = 0; r < view->list->GetItemCount(); ++r)
            cells << view->list->GetItemText(r, column);
        return cells;
    }
    void SelectRows(std::initializer_list<int> rows)
    {
        view->list->clearSelection();
        for (int r : rows)
            view->list->selectionModel()->select(view->list->model()->index(r, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Both return WaitUntil's result, so callers wrap them in ASSERT_TRUE.
    bool WorkerEnds() { return WaitUntil([this] { return !view->WorkerRunning(); }); }
    bool SentCount(size_t n) { return WaitUntil([this, n] { return link->Sent().size() >= n; }); }

    struct Appended {
        int newLine, text, back;
        QString line;
    };
    std::vector<Appended> AppendedLines()
    {
        std::lock_guard lock(logMutex_);
        return appended_;
    }
    QStringList AppendedTexts()
    {
        QStringList texts;
        for (const Appended& a : AppendedLines())
            texts << a.line;
        return texts;
    }
    QString SequenceLabel(int n) const { return pane->sequenceItems[static_cast<size_t>(n)]->text(0); }

    testshell::FakeLinkShell linkShell_;
    std::unique_ptr<testlink::FakeLink> link;
    std::unique_ptr<CSquCtrlView> view;

private:
    int savedTimeout_ = 0;
    std::mutex logMutex_;
    std::vector<Appended> appended_;
};
