// The yearly calendar as a new user meets it: the demo installation played by the simulator,
// the administrator logged in; the calendar of this year with today in yellow, days typed in
// and kept over a new start of the view, an operator refused, the daily clock correction
// seen by the simulator, and the calendar's preview printed into a PDF file.
#include "app/LightingApp.h"
#include "app/commands/TestSeam.h"
#include "app/mainframe/MainFrame.h"
#include "common/controls/ViewTree.h"
#include "common/db/Database.h"
#include "common/frame/CommandIds.h"
#include "common/print/PreParent.h"
#include "common/print/PreView.h"
#include "link/core/Commands.h"
#include "link/timers/LinkTimers.h"
#include "platform/MessageBox.h"
#include "timecontrol/CalendarGrid.h"
#include "timecontrol/CalendarRules.h"
#include "timecontrol/TimeControl.h"
#include "timecontrol/TimeControlView.h"

#include "DemoFixture.h"

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace e2e;

class CalendarDemoTest : public DemoFixture {
protected:
    void BeforeDemoCleanUp() override
    {
        CPreView::SetPrintDialogHook(nullptr);
    }

    static QString StoredMonth(int month)
    {
        db::Recordset rs;
        if (!rs.Open(QStringLiteral("SELECT MonthDate FROM TimeControlTab WHERE MonthId=?"), {month}) || rs.IsEOF())
            return QStringLiteral("<none>");
        return rs.GetString("MonthDate");
    }
    std::size_t ClockBroadcasts() const
    {
        std::size_t n = 0;
        for (const devsim::ReceivedRequest& r : simulator_->Requests())
            if (r.frame.command == CMD_SET_CLOCK)
                ++n;
        return n;
    }

};

TEST_F(CalendarDemoTest, TheCalendarOfThisYear)
{
    StartDemo();
    ASSERT_TRUE(QDir::setCurrent(folder_));
    qputenv(TEST_LOGIN_VARIABLE, "admin:vurlo");
    ASSERT_EQ(theApp.StartUp(), StartResult::Continue);
    ASSERT_EQ(theApp.userRights, 0);
    CTimeControlView* pane = g_mainFrame->timeControlView;
    ASSERT_NE(pane, nullptr);
    // The timing root is selected from the start: another item first, then the root.
    pane->tree->setCurrentItem(pane->timingRoot->child(0));
    QCoreApplication::processEvents();
    pane->tree->setCurrentItem(pane->timingRoot);
    QCoreApplication::processEvents();
    EXPECT_EQ(theApp.activeViewKind, 2);
    CTimeControl* view = theApp.timeControl;
    ASSERT_NE(view, nullptr);

    const QDate today = QDate::currentDate();
    EXPECT_EQ(view->grid->GetItemText(0, 0), QString::number(today.year()));
    EXPECT_EQ(view->grid->GetItemBackground(today.month(), today.day()), calendar::TODAY_BACKGROUND);

    // Three days typed in; the calendar saves itself a few seconds later.
    for (int d : {3, 4, 5})
        view->grid->EndEdit(2, d, QStringLiteral("3"));
    ASSERT_TRUE(view->SavePending());
    ASSERT_TRUE(WaitFor([view] { return !view->SavePending(); }, 20000));
    EXPECT_TRUE(StoredMonth(2).startsWith(QStringLiteral("0|0|3|3|3|0|")));
    // Loaded again from the database (as at a new start), they are there.
    view->grid->SetItemText(2, 4, QString());
    view->LoadCalendar();
    EXPECT_EQ(view->DayText(2, 4), QStringLiteral("3"));

    // An operator is refused.
    theApp.userRights = 1;
    platform::TakeShownMessageBoxes();
    view->grid->EndEdit(2, 6, QStringLiteral("3"));
    const auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("No operation privileges, please to administrator login."));
    EXPECT_EQ(view->DayText(2, 6), QStringLiteral("0"));
    EXPECT_FALSE(view->SavePending());
    theApp.userRights = 0;

    // The daily correction, due two seconds from now: three clock broadcasts to all buses.
    ASSERT_TRUE(WaitFor([] { return g_linkTimers.correctionTime.endsWith(QStringLiteral(":30")); }, 20000));
    const std::size_t before = ClockBroadcasts();
    g_linkTimers.correctionTime = QTime::currentTime().addSecs(2).toString(QStringLiteral("HH:mm:ss"));
    ASSERT_TRUE(WaitFor([&] { return ClockBroadcasts() >= before + 3; }, 30000)) << ClockBroadcasts() - before;

    // Print: the preview of the calendar, its Print into a PDF file, Exit.
    const QString pdf = dir_.path() + QStringLiteral("/calendar.pdf");
    CPreView::SetPrintDialogHook([pdf](QPrinter& printer, int, CPreView::PrintChoice&) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    int pages = 0;
    QTimer::singleShot(0, [&pages] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* preview = qobject_cast<CPreParent*>(w); preview && preview->isVisible()) {
                pages = preview->PageCount();
                preview->OnPrint();
                preview->OnExit();
            }
    });
    g_mainFrame->OnCommand(ID_PRINT);
    EXPECT_EQ(pages, 1);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
    EXPECT_EQ(file.readAll().count("/Type /Page\n"), 1);
}

} // namespace
