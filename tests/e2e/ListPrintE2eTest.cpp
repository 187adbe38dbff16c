// The project view's list printouts on the demo installation, as a new user tries them: the
// node "Demo links" selected in the project tree, "Print..." on the "Output Resource" tab
// pages through the preview and prints into a PDF file, then the links the same way.
#include "app/LightingApp.h"
#include "app/mainframe/MainFrame.h"
#include "common/controls/ViewTree.h"
#include "common/controls/XListctrl.h"
#include "common/frame/CommandIds.h"
#include "common/print/PreParent.h"
#include "common/print/PreView.h"
#include "platform/MessageBox.h"
#include "project/FileView.h"
#include "project/FromViewList.h"
#include "project/LinkView.h"
#include "project/ListPrintouts.h"
#include "project/PorjectView.h"
#include "project/ProjectWindowsOpen.h"
#include "support/PdfText.h"
#include "link/Link.h"

#include "support/WindowOpeners.h"

#include "DemoFixture.h"

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace e2e;

class ListPrintDemoTest : public DemoFixture {
protected:
    void TearDown() override
    {
        CPreView::SetPrintDialogHook(nullptr);
        DemoFixture::TearDown();
    }

    // "Print..." with the preview answered: its page count and title, then Print into pdf.
    struct Printed {
        int pages = 0;
        QString firstPageTitle;
        pdftext::PdfText pdf;
    };
    Printed PrintActiveTab(const QString& pdf)
    {
        CPreView::SetPrintDialogHook([pdf](QPrinter& printer, int, CPreView::PrintChoice&) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
        Printed result;
        QTimer::singleShot(0, [&result] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* preview = qobject_cast<CPreParent*>(w); preview && preview->isVisible()) {
                    result.pages = preview->PageCount();
                    result.firstPageTitle = projprint::CurrentTitle();
                    preview->OnNextPage();
                    preview->OnPrint();
                    preview->OnExit();
                }
        });
        g_mainFrame->OnCommand(ID_PRINT);
        result.pdf = pdftext::ReadPdfText(pdf);
        return result;
    }
};

TEST_F(ListPrintDemoTest, OutputResourcesAndLinksOfTheDemoNode)
{
    ASSERT_NO_FATAL_FAILURE(StartDemo());
    ASSERT_TRUE(QDir::setCurrent(folder_));
    qputenv(TEST_LOGIN_VARIABLE, "admin:vurlo");
    ASSERT_EQ(theApp.StartUp(), StartResult::Continue);
    ASSERT_NE(g_mainFrame, nullptr);
    ASSERT_TRUE(WaitFor([] { return LinkSocket().IsOpen(); }, 10000));

    // The node in the project tree, as a click selects it.
    CFileView* pane = g_mainFrame->fileView;
    ASSERT_NE(pane, nullptr);
    const auto items = pane->tree->findItems(QStringLiteral("Demo links"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(items.isEmpty());
    pane->tree->setCurrentItem(items.first());
    if (!theApp.projectView || theApp.activeViewKind != 1)
        theApp.OnProjectSelChanged();
    CPorjectView* view = ProjectWindowsOpen().projectView;
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(theApp.activeViewKind, 1);
    // The output row once its controller is known (the list is filled again on each selection).
    ASSERT_TRUE(openers::WaitForOutputRows(1, 30000));
    ASSERT_TRUE(WaitFor([view] { return view->linkView->list->GetItemCount() == 2; }, 20000));

    platform::TakeShownMessageBoxes();
    view->setCurrentWidget(view->outputList);
    const Printed outputs = PrintActiveTab(dir_.path() + QStringLiteral("/outputs.pdf"));
    EXPECT_EQ(outputs.pages, 1);
    EXPECT_EQ(outputs.firstPageTitle, QStringLiteral("Project\\Demo links\\Output Resource"));
    ASSERT_EQ(outputs.pdf.pageCount, 1);
    ASSERT_EQ(outputs.pdf.pages.size(), 1u);
    EXPECT_TRUE(outputs.pdf.pages[0].contains(QStringLiteral("Project\\Demo links\\Output Resource")));
    EXPECT_TRUE(outputs.pdf.pages[0].contains(QStringLiteral("ControllerName")));
    EXPECT_TRUE(outputs.pdf.pages[0].contains(view->outputList->list->GetItemText(0, 0)));
    EXPECT_TRUE(outputs.pdf.pages[0].contains(QStringLiteral("1/1")));

    view->setCurrentWidget(view->linkView);
    const Printed links = PrintActiveTab(dir_.path() + QStringLiteral("/links.pdf"));
    EXPECT_EQ(links.pages, 1);
    ASSERT_EQ(links.pdf.pages.size(), 1u);
    EXPECT_TRUE(links.pdf.pages[0].contains(QStringLiteral("Project\\Demo links\\Resource Management")));
    EXPECT_TRUE(links.pdf.pages[0].contains(QStringLiteral("Act.Value 2")));
    EXPECT_TRUE(links.pdf.pages[0].contains(QStringLiteral("Short pr")) ||
                links.pdf.pages[0].contains(QStringLiteral("Short p")));
    EXPECT_TRUE(platform::TakeShownMessageBoxes().empty());

    // A Ctrl+click on the selected node clears the selection: Print... then has no title,
    // draws nothing and prints nothing, though the node stays the tree's current item.
    pane->tree->scrollToItem(items.first());
    const QPoint node = pane->tree->visualItemRect(items.first()).center();
    QTest::mouseClick(pane->tree->viewport(), Qt::LeftButton, Qt::ControlModifier, node);
    ASSERT_FALSE(items.first()->isSelected());
    ASSERT_EQ(pane->tree->currentItem(), items.first());
    view->setCurrentWidget(view->outputList);
    const QString none = dir_.path() + QStringLiteral("/none.pdf");
    const Printed nothing = PrintActiveTab(none);
    EXPECT_TRUE(nothing.firstPageTitle.isEmpty());
    EXPECT_FALSE(QFile::exists(none));
}

} // namespace
