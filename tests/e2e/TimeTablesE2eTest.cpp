// The time tables as a new user meets them: the demo installation played by the simulator,
// its devices and timing table T1 entered into a fresh program folder, the administrator
// logged in; sequence tables added, renamed and removed in the "Timing Control" pane, T1's
// entries shown with names and colour cells, one deleted, the list printed from its preview
// into a PDF file.
#include "app/LightingApp.h"
#include "app/commands/TestSeam.h"
#include "app/mainframe/ChildFrame.h"
#include "app/mainframe/MainFrame.h"
#include "common/controls/ViewTree.h"
#include "common/controls/XListctrl.h"
#include "common/db/Database.h"
#include "common/frame/CommandIds.h"
#include "common/print/PreParent.h"
#include "common/print/PreView.h"
#include "link/core/Levels.h"
#include "platform/MessageBox.h"
#include "project/ResourceEdit.h"
#include "timecontrol/TimeControlView.h"
#include "timecontrol/TimeListTab.h"
#include "timecontrol/TimeTables.h"

#include "DemoFixture.h"
#include "support/FakeTimeShell.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using namespace e2e;

class TimeDemoTest : public DemoFixture {
protected:
    void BeforeDemoCleanUp() override
    {
        CPreView::SetPrintDialogHook(nullptr);
        cleanUpShell_.emplace();
        cleanUpShell_->NoDialogs();
    }

    std::optional<testshell::FakeTimeShell> cleanUpShell_;

    static CTimeControlView* Pane() { return g_mainFrame ? g_mainFrame->timeControlView : nullptr; }
    static CXListctrl* List() { return theApp.timeListTab ? theApp.timeListTab->list : nullptr; }

    static void Select(const QString& text)
    {
        const auto items = Pane()->tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        Pane()->tree->setCurrentItem(items.first());  // the application switches the view
        QCoreApplication::processEvents();
    }
    static QStringList Children(const QTreeWidgetItem* root)
    {
        QStringList texts;
        for (int i = 0; i < root->childCount(); ++i)
            texts << root->child(i)->text(0);
        return texts;
    }
    static QStringList Column(int column)
    {
        QStringList texts;
        for (int row = 0; List() && row < List()->GetItemCount(); ++row)
            texts << List()->GetItemText(row, column);
        return texts;
    }

};

TEST_F(TimeDemoTest, SequenceTablesAndTheEntriesOfT1)
{
    StartDemo();
    ASSERT_TRUE(QDir::setCurrent(folder_));
    qputenv(TEST_LOGIN_VARIABLE, "admin:vurlo");
    ASSERT_EQ(theApp.StartUp(), StartResult::Continue);
    ASSERT_EQ(theApp.userRights, 0);
    ASSERT_NE(Pane(), nullptr);
    ASSERT_NE(List(), nullptr);
    EXPECT_EQ(Pane()->windowTitle(), QStringLiteral("Timing Control"));

    // T1..T7 and the sequence root.
    QTreeWidgetItem* timing = Pane()->timingRoot;
    QTreeWidgetItem* sequences = Pane()->sequenceRoot;
    ASSERT_NE(timing, nullptr);
    ASSERT_NE(sequences, nullptr);
    EXPECT_EQ(Children(timing), (QStringList{"Timing #T1", "Timing #T2", "Timing #T3", "Timing #T4", "Timing #T5",
                                             "Timing #T6", "Timing #T7"}));
    EXPECT_EQ(Children(sequences), (QStringList{"Sequence#S1"}));  // the demo's sequence table

    // Three sequence tables more, one renamed (the name dialog answering as a user would), one
    // removed, and the freed number given again.
    Select(QStringLiteral("SequenceControl"));
    for (int i = 0; i < 3; ++i)
        Pane()->OnAddSequence();
    EXPECT_EQ(Children(sequences), (QStringList{"Sequence#S1", "Sequence #S2", "Sequence #S3", "Sequence #S4"}));
    Select(QStringLiteral("Sequence #S2"));
    // The program's name dialog: it proposes the table's name and takes the typed one.
    QString proposed;
    QTimer::singleShot(0, [&proposed] {
        auto* d = qobject_cast<CResourceEdit*>(QApplication::activeModalWidget());
        if (!d) {
            ADD_FAILURE() << "no name dialog";
            return;
        }
        proposed = d->nameEdit->text();
        d->nameEdit->setText(QStringLiteral("Evening"));
        d->OnOK();
    });
    Pane()->OnEditTable();
    EXPECT_EQ(proposed, QStringLiteral("Sequence "));
    Select(QStringLiteral("Sequence #S3"));
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    Pane()->OnDeleteSequence();
    Select(QStringLiteral("SequenceControl"));
    Pane()->OnAddSequence();
    EXPECT_EQ(Children(sequences), (QStringList{"Sequence#S1", "Evening#S2", "Sequence #S4", "Sequence #S3"}));

    // T1: its entries in time order, names of the present devices, coloured colour cells.
    Select(QStringLiteral("Timing #T1"));
    EXPECT_EQ(theApp.activeViewKind, 3);
    EXPECT_EQ(theApp.timeListFrame->GetTitle(), QStringLiteral("Time List-T1"));
    EXPECT_EQ(Column(timetables::COL_TIME),
              (QStringList{"07:30:00", "08:00:00", "12:00:00", "18:00:00", "23:00:00"}));
    EXPECT_TRUE(WaitFor([] { return !Column(timetables::COL_NAME).join(QString()).isEmpty(); }, 20000))
        << Column(timetables::COL_NAME).join(',').toStdString();
    const XListCellData* tc = List()->CellData(1, timetables::COL_COLOUR);
    ASSERT_NE(tc, nullptr);
    EXPECT_EQ(List()->GetItemText(1, timetables::COL_COLOUR), QStringLiteral("TC250(4000K)"));
    EXPECT_EQ(tc->backColour, g_kelvinPresetColours[KelvinToIndex(4000)]);
    const XListCellData* rgbw = List()->CellData(2, timetables::COL_COLOUR);
    ASSERT_NE(rgbw, nullptr);
    EXPECT_EQ(rgbw->backColour, MakeColorRef(ArcLevelToLinear(254), ArcLevelToLinear(170), 0));

    // One entry deleted.
    List()->SetSelectionMark(3);
    platform::QueueMessageBoxAnswer(platform::MbAnswer::Yes);
    theApp.timeListTab->OnDeleteEntries();
    EXPECT_EQ(Column(timetables::COL_TIME), (QStringList{"07:30:00", "08:00:00", "12:00:00", "23:00:00"}));
    {
        db::Recordset rs;
        ASSERT_TRUE(rs.Open(QStringLiteral("SELECT count(*) AS n FROM TimeMsgTab WHERE TID='T1'")));
        EXPECT_EQ(rs.GetInt("n"), 4);
    }

    // Print: the preview of the list, its Print into a PDF file, Exit.
    const QString pdf = dir_.path() + QStringLiteral("/timetable.pdf");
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
    EXPECT_GT(file.size(), 1000);
}

} // namespace
