/*
 * Runs the print preview window: a toolbar of page actions over a CPreView canvas on a dark blue
 * background. SetPrintInfo must come before exec: it stores the page routine, derives the page
 * count from the row count, sends both to the canvas and enables the actions, and exec refuses to
 * open with no rows. Each navigation handler sets currentPage_, passes it to the canvas through
 * ShowPage, sets the arrows' enabled state itself and repaints. Print is left to the canvas.
 */
#include "common/print/PreParent.h"

#include "common/print/PreGoto.h"
#include "common/print/PreView.h"

#include <QAction>
#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QIcon ToolIcon(QStyle* style, const char* theme, QStyle::StandardPixmap fallback)
{
    // The desktop theme's icon is used when it exists, otherwise the style's standard one.
    return QIcon::fromTheme(QString::fromLatin1(theme), style->standardIcon(fallback));
}

} // namespace

CPreParent::CPreParent(QWidget* parent) : platform::Dialog(parent)
{
    setObjectName(QStringLiteral("printPreview"));
    setWindowTitle(tr("Print Preview"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    setSizeGripEnabled(false);

    QPalette pal = palette();
    // The window colour shows around the page canvas. The toolbar gets the style's standard
    // palette so it does not take on this colour.
    pal.setColor(QPalette::Window, QColor(60, 70, 120));
    setPalette(pal);
    setAutoFillBackground(true);

    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName(QStringLiteral("previewToolBar"));
    toolBar_->setMovable(false);
    toolBar_->setIconSize(QSize(16, 15));
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar_->setAutoFillBackground(true);
    toolBar_->setPalette(QDialog::style()->standardPalette());
    QStyle* st = style();
    // The action pointer is taken by reference, so each call fills the member it is given.
    auto add = [this](QAction*& action, const char* name, const QIcon& icon, const QString& tip) {
        action = toolBar_->addAction(icon, tip);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(tip);
    };
    add(first_, "previewFirst", ToolIcon(st, "go-first", QStyle::SP_MediaSkipBackward), tr("First page"));
    // This button goes to the previous page.
    add(previous_, "previewPrevious", ToolIcon(st, "go-previous", QStyle::SP_MediaSeekBackward), tr("Last page"));
    add(next_, "previewNext", ToolIcon(st, "go-next", QStyle::SP_MediaSeekForward), tr("Next page"));
    add(last_, "previewLast", ToolIcon(st, "go-last", QStyle::SP_MediaSkipForward), tr("End page"));
    toolBar_->addSeparator();
    add(goto_, "previewGoto", ToolIcon(st, "go-jump", QStyle::SP_ArrowRight), tr("Go to page"));
    toolBar_->addSeparator();
    add(print_, "previewPrint", ToolIcon(st, "document-print", QStyle::SP_DialogSaveButton), tr("Print"));
    toolBar_->addSeparator();
    add(exit_, "previewExit", ToolIcon(st, "application-exit", QStyle::SP_DialogCloseButton), tr("Exit"));

    connect(first_, &QAction::triggered, this, &CPreParent::OnFirstPage);
    connect(previous_, &QAction::triggered, this, &CPreParent::OnPreviousPage);
    connect(next_, &QAction::triggered, this, &CPreParent::OnNextPage);
    connect(last_, &QAction::triggered, this, &CPreParent::OnLastPage);
    connect(goto_, &QAction::triggered, this, &CPreParent::OnGotoPage);
    connect(print_, &QAction::triggered, this, &CPreParent::OnPrint);
    connect(exit_, &QAction::triggered, this, &CPreParent::OnExit);

    // A thin line under the toolbar, then the canvas over the rest of the window.
    line_ = new QFrame(this);
    line_->setObjectName(QStringLiteral("previewLine"));
    line_->setFixedHeight(2);
    view_ = new CPreView(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar_);
    layout->addWidget(line_);
    layout->addWidget(view_, 1);

    // Every action stays disabled until SetPrintInfo supplies rows.
    SetNavigation(false, false);
    goto_->setEnabled(false);
}

void CPreParent::SetPrintInfo(const PrintPageProc& routine, const PrintInfo& info)
{
    routine_ = routine;
    info_ = info;
    rowCount_ = info.rowCount;
    currentPage_ = 1;
    // The page count comes from the rows and overrides whatever count the record held.
    pageCount_ = PrintPageCountForRows(rowCount_);
    info_.pageCount = pageCount_;

    // The canvas takes the page count and the current page from the record.
    PrintInfo canvasInfo = info_;
    canvasInfo.currentPage = currentPage_;
    view_->SetPrintInfo(routine_, canvasInfo);

    first_->setEnabled(false);
    previous_->setEnabled(false);
    // Next, Last and Go to are enabled only when the rows exceed one page.
    const bool more = rowCount_ > rowsPerPage;
    goto_->setEnabled(more);
    next_->setEnabled(more);
    last_->setEnabled(more);
}

int CPreParent::exec()
{
    // With no rows the preview returns Rejected without being shown.
    if (rowCount_ <= 0)
        return QDialog::Rejected;
    setWindowState(windowState() | Qt::WindowMaximized);
    return platform::Dialog::exec();
}

void CPreParent::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Scroll ranges are set once the window is shown, when the maximised size is known.
    view_->UpdateScrollRanges();
}

void CPreParent::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape do not close the preview.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CPreParent::SetNavigation(bool backward, bool forward)
{
    first_->setEnabled(backward);
    previous_->setEnabled(backward);
    next_->setEnabled(forward);
    last_->setEnabled(forward);
}

void CPreParent::ShowPage(int page)
{
    // The page is not checked here: callers pass 1..pageCount_, and Go to passes a page already
    // clamped by CPreGoto.
    currentPage_ = page;
    view_->SetPage(pageCount_, currentPage_);
}

void CPreParent::Repaint()
{
    view_->viewport()->update();
    update();
}

void CPreParent::OnFirstPage()
{
    ShowPage(1);
    SetNavigation(false, true);
    Repaint();
}

void CPreParent::OnPreviousPage()
{
    if (currentPage_ <= 1)
        return;
    ShowPage(currentPage_ - 1);
    // Back stays enabled until page 1 is reached.
    SetNavigation(currentPage_ > 1, true);
    Repaint();
}

void CPreParent::OnNextPage()
{
    if (currentPage_ >= pageCount_)
        return;
    ShowPage(currentPage_ + 1);
    // Forward stays enabled while rows lie beyond this page. With 80 rows and 34 per page, page 2
    // leaves 12 (enabled) and page 3 leaves none.
    SetNavigation(true, rowCount_ - currentPage_ * rowsPerPage > 0);
    Repaint();
}

void CPreParent::OnLastPage()
{
    ShowPage(pageCount_);
    SetNavigation(true, false);
    Repaint();
}

void CPreParent::OnGotoPage()
{
    CPreGoto dialog(pageCount_, currentPage_, this);
    // A cancelled dialog leaves the page and the arrows as they were.
    if (dialog.exec() != QDialog::Accepted)
        return;
    const int page = dialog.ChosenPage();
    ShowPage(page);
    if (page == 1)
        SetNavigation(false, true);
    else if (page == pageCount_)
        SetNavigation(true, false);
    else
        SetNavigation(true, true);
    Repaint();
}

void CPreParent::OnPrint()
{
    view_->PrintPages();
}

void CPreParent::OnExit()
{
    // Exit closes the window with Accepted, unlike the blocked Escape key.
    done(QDialog::Accepted);
}
