/*
 * Gives link tests their data and fixture. LinkRow holds one link's fields with defaults,
 * InsertLink and AddNode write links and nodes through the shared connection, and LinkViewTest
 * builds a project view whose links view the tests drive. Tests use SelectRows, Column0 and
 * Selected on the list, and WaitSent or WaitIdle, both built on PumpUntil, so queued work can
 * finish while the user-interface thread keeps serving events. Lines the link shell logs are
 * collected under a mutex and read back as a copy.
 */
#pragma once
// A project database of its own per test with a few links, the event cache holding the codes
// of the types the links use, and the project view (with its links view) registered as the
// application's, on a fake device link.
#include "app/DbTestSupport.h"

#include "common/Login.h"
#include "common/controls/XListctrl.h"
#include "platform/Dispatcher.h"
#include "project/LinkRows.h"
#include "project/LinkStore.h"
#include "project/LinkView.h"
#include "project/PorjectView.h"
#include "support/FakeLink.h"
#include "support/FakeLinkShell.h"

#include <QElapsedTimer>
#include <QMenu>

#include <memory>
#include <mutex>

namespace linktest {

// By default a row links resource 21 of a controller (slave 255), event 2, to resource 0 of gear 1
// of type AO_DALI_LIGHTING with action 3, so a test sets only the fields it checks.
struct LinkRow {
    int lid;
    int node;
    int srcBus = 0, srcMaster = 0, srcSlave = 255, srcResource = 21;
    int event = 2;
    int value1 = 0, value2 = 0;
    int desBus = 0, desMaster = 0, desSlave = 1, desResource = 0;
    QString desType = QStringLiteral("AO_DALI_LIGHTING");
    int delay1 = 0, act1 = 3;
    QString actValue1 = QStringLiteral("0"), colour1 = QStringLiteral("0");
    int delay2 = 0, act2 = 0;
    QString actValue2 = QStringLiteral("0"), colour2 = QStringLiteral("0");
};

inline bool InsertLink(const LinkRow& r)
{
    // Slave 255 marks the controller's own resource, and its id leaves out the A part. With bus 0,
    // master 0 and resource 21 it reads B0M0R21; slave 3 would give B0M0A3R21.
    const QString srcId = r.srcSlave == 255 ? QStringLiteral("B%1M%2R%3").arg(r.srcBus).arg(r.srcMaster).arg(r.srcResource)
                                            : QStringLiteral("B%1M%2A%3R%4").arg(r.srcBus).arg(r.srcMaster).arg(r.srcSlave).arg(r.srcResource);
    const QString desId = QStringLiteral("B%1M%2A%3R%4").arg(r.desBus).arg(r.desMaster).arg(r.desSlave).arg(r.desResource);
    // Returns Execute's result so callers can assert it. The source name, event text and first
    // action text are fixed strings, and value2 fills both SrcUpVol and SrcVolue.
    return g_connection.Execute(
        QStringLiteral("INSERT INTO LinkTab (LId, NodeId, SrcId, SrcBusId, SrcMasterId, SrcSlaveId, SrcResourceId, SrcIO, "
                       "SrcType, SrcName, SrcEvenId, SrcEven, SrcCondId, SrcCond, SrcDownVol, SrcUpVol, SrcVolue, DesId, "
                       "DesBusId, DesMasterId, DesSlaveId, DesResourceId, DesIO, DesType, DesName, DesDelay1, DesActId1, "
                       "DesAct1, DesVolue1, DesColor1, DesDelay2, DesActId2, DesAct2, DesVolue2, DesColor2) VALUES "
                       "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        {r.lid, r.node, srcId, r.srcBus, r.srcMaster, r.srcSlave, r.srcResource, "DI", "DI_KEY", "KEY2", r.event,
         "Short press", 0, " ", r.value1, r.value2, r.value2, desId, r.desBus, r.desMaster, r.desSlave, r.desResource,
         "AO", r.desType, "LAMP", r.delay1, r.act1, "Off", r.actValue1, r.colour1, r.delay2, r.act2, "", r.actValue2,
         r.colour2});
}

// Node id, depend id and parent are stored as text, and the parent defaults to 0.
inline bool AddNode(int id, int parent = 0)
{
    return g_connection.Execute(
        QStringLiteral("INSERT INTO ProjectNodeTab (NodeId, NodeName, NodeType, NodeIdDepend, NodeMainId) VALUES (?,?,?,?,?)"),
        {QString::number(id), QStringLiteral("Node %1").arg(id), "PV", QString::number(id), QString::number(parent)});
}

// Waits, serving the user-interface thread, until done() or a generous bound (a failure guard).
template <typename F>
bool PumpUntil(F done, int boundMs = 20000)
{
    QElapsedTimer t;
    t.start();
    // Each pass gives Qt events up to 5 ms and then runs the platform's queued invokes. It returns
    // false once boundMs has passed with done() still false, so a caller's assert fails instead of
    // hanging.
    while (!done()) {
        if (t.elapsed() > boundMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        platform::ProcessInvokes();
    }
    return true;
}

class LinkViewTest : public dbtest::DbTest {
protected:
    void SetUp() override
    {
        dbtest::DbTest::SetUp();
        // The events cache gets RESTYPE codes for the two output types the links use and is marked
        // loaded.
        settings::CatalogueCaches& caches = settings::Catalogues();
        caches.events.Set("AO_DALI_LIGHTING", "RESTYPE", "1");
        caches.events.Set("AO_DALI_COLOUR", "RESTYPE", "2");
        caches.eventsLoaded = 1;
        // Rights are 0 during each test and are set back to 255 in TearDown.
        Login().userRights = 0;
        linkShell_->logOutput = [this](int newLine, int text, int back, const QString& line) {
            std::lock_guard lock(logMutex_);
            appended_.push_back({newLine, text, back, line});
        };
        link_ = std::make_unique<testlink::FakeLink>();
        projectView_ = std::make_unique<CPorjectView>();
        // view points into projectView_, so it is only usable while projectView_ is alive.
        projectView_->OnInitialUpdate();
        view = projectView_->linkView;
    }
    void TearDown() override
    {
        // The links view's workers are stopped before the project view that holds it is reset.
        if (view)
            view->StopWorkers();
        projectView_.reset();
        link_.reset();
        Login().userRights = 255;
        dbtest::DbTest::TearDown();
    }

    struct Appended {
        int newLine, text, back;
        QString line;
    };
    std::vector<Appended> AppendedLines()
    {
        std::lock_guard lock(logMutex_);
        return appended_;
    }

    void SelectRows(std::initializer_list<int> rows)
    {
        // Any earlier selection is cleared first, so only the given rows end up selected, each as
        // a whole row.
        view->list->clearSelection();
        for (int r : rows)
            view->list->selectionModel()->select(view->list->model()->index(r, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QVector<int> Selected() const { return view->list->GetSelectedRows(); }
    QStringList Column0() const
    {
        QStringList ids;
        for (int r = 0; r < view->list->GetItemCount(); ++r)
            ids << view->list->GetItemText(r, 0);
        return ids;
    }
    // Counts every frame the fake link has sent since SetUp, so n must include frames from earlier
    // steps.
    bool WaitSent(std::size_t n) { return PumpUntil([&] { return link_->Sent().size() >= n; }); }
    bool WaitIdle() { return PumpUntil([&] { return !view->OperationRunning(); }); }

    testshell::FakeLinkShell linkShell_;
    std::unique_ptr<testlink::FakeLink> link_;
    std::unique_ptr<CPorjectView> projectView_;
    CLinkView* view = nullptr;
    std::mutex logMutex_;
    std::vector<Appended> appended_;
};

} // namespace linktest
