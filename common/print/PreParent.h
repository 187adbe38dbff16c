#pragma once
// The print preview: a maximised window with a toolbar (First, Previous, Next, Last,
// Go to, Print, Exit) above the page canvas. Enter and Escape do not close it; Exit and
// the title bar's close button do.
#include "common/print/PrintInfo.h"

#include "platform/ModalDialogs.h"

class QAction;
class QFrame;
class QToolBar;
class CPreView;

class CPreParent : public platform::Dialog {
    Q_OBJECT
public:
    explicit CPreParent(QWidget* parent = nullptr);

    // Takes the routine and the record and computes the page count (34 rows a page).
    void SetPrintInfo(const PrintPageProc& routine, const PrintInfo& info);

    // Runs modally; a record without rows closes at once.
    int exec() override;

    int CurrentPage() const { return currentPage_; }
    int PageCount() const { return pageCount_; }
    int RowCount() const { return rowCount_; }
    const PrintInfo& Info() const { return info_; }
    CPreView* Canvas() const { return view_; }
    QToolBar* ToolBar() const { return toolBar_; }

    // The page commands.
    void OnFirstPage();
    void OnPreviousPage();
    void OnNextPage();
    void OnLastPage();
    void OnGotoPage();
    void OnPrint();
    void OnExit();

    static constexpr int firstPageRows = PRINT_ROWS_PER_PAGE;
    static constexpr int rowsPerPage = PRINT_ROWS_PER_PAGE;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void SetNavigation(bool backward, bool forward);
    void ShowPage(int page);
    void Repaint();

    PrintPageProc routine_;
    PrintInfo info_;
    int currentPage_ = 1;
    int pageCount_ = 0;
    int rowCount_ = 0;

    QToolBar* toolBar_ = nullptr;
    QFrame* line_ = nullptr;
    CPreView* view_ = nullptr;
    QAction* first_ = nullptr;
    QAction* previous_ = nullptr;
    QAction* next_ = nullptr;
    QAction* last_ = nullptr;
    QAction* goto_ = nullptr;
    QAction* print_ = nullptr;
    QAction* exit_ = nullptr;
};
