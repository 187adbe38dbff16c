/*
 * Page and sheet share state through friendship: AddPage sets each page's sheet_, and the sheet
 * reads modified_ and initialised_ directly. A page's first showEvent runs OnInitDialog.
 * SetModified records the flag and asks the sheet to recompute Apply's enabled state from all
 * pages. Apply, OK and Cancel act only on initialised pages, and Apply and OK first ask the active
 * page's OnKillActive.
 */
#include "common/controls/PropertySheet.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

CPropertyPage::CPropertyPage(const QString& caption, QWidget* parent) : QWidget(parent), caption_(caption) {}

bool CPropertyPage::OnApply()
{
    // A page that overrides OnApply may return false to stop Apply or OK.
    OnOK();
    return true;
}

void CPropertyPage::showEvent(QShowEvent* event)
{
    // The flag is set before OnInitDialog runs, so a show triggered from inside it cannot run it
    // twice.
    if (!initialised_) {
        initialised_ = true;
        OnInitDialog();
    }
    QWidget::showEvent(event);
}

void CPropertyPage::SetModified(bool changed)
{
    modified_ = changed;
    // A page not yet added to a sheet only records the flag; the flag counts from the next
    // UpdateApply.
    if (sheet_)
        sheet_->UpdateApply();
}

CPropertySheet::CPropertySheet(const QString& title, QWidget* parent) : platform::Dialog(parent)
{
    setObjectName(QStringLiteral("propertySheet"));
    setWindowTitle(title);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("pageTabs"));
    ok_ = new QPushButton(tr("OK"), this);
    ok_->setObjectName(QStringLiteral("okButton"));
    // Default button: Enter pressed inside a page presses OK unless the focused widget consumes
    // it.
    ok_->setDefault(true);
    cancel_ = new QPushButton(tr("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    apply_ = new QPushButton(tr("Apply"), this);
    apply_->setObjectName(QStringLiteral("applyButton"));
    // Stays disabled until some page reports a change.
    apply_->setEnabled(false);
    connect(ok_, &QPushButton::clicked, this, &CPropertySheet::accept);
    connect(cancel_, &QPushButton::clicked, this, &CPropertySheet::reject);
    connect(apply_, &QPushButton::clicked, this, &CPropertySheet::OnApplyNow);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addWidget(apply_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(buttons);
}

void CPropertySheet::AddPage(CPropertyPage* page)
{
    // A null page is ignored.
    if (!page)
        return;
    // addTab reparents the page, so the tab widget owns it; pages_ only keeps the order.
    page->sheet_ = this;
    pages_.push_back(page);
    tabs_->addTab(page, page->Caption());
}

CPropertyPage* CPropertySheet::Page(int index) const
{
    // An index out of range gives nullptr; with 3 pages, for example, both -1 and 3 do.
    return index >= 0 && index < PageCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

CPropertyPage* CPropertySheet::ActivePage() const
{
    // qobject_cast gives nullptr when there is no tab or the current tab is not a CPropertyPage.
    return qobject_cast<CPropertyPage*>(tabs_->currentWidget());
}

void CPropertySheet::SetPageCaption(CPropertyPage* page, const QString& caption)
{
    const int index = tabs_->indexOf(page);
    if (index >= 0)
        tabs_->setTabText(index, caption);
}

void CPropertySheet::UpdateApply()
{
    bool changed = false;
    // A single modified page is enough to enable Apply.
    for (CPropertyPage* page : pages_)
        changed = changed || page->modified_;
    apply_->setEnabled(changed);
}

void CPropertySheet::OnApplyNow()
{
    // If the active page refuses to be left, nothing is applied.
    if (CPropertyPage* active = ActivePage(); active && !active->OnKillActive())
        return;
    for (CPropertyPage* page : pages_) {
        // Pages never initialised neither apply nor lose their modified flag.
        if (!page->initialised_)
            continue;
        // The first page that refuses stops the loop: pages before it are already applied and
        // unmarked, while it and the later pages keep their flags.
        if (!page->OnApply())
            return;
        page->modified_ = false;
    }
    UpdateApply();
}

void CPropertySheet::accept()
{
    if (CPropertyPage* active = ActivePage(); active && !active->OnKillActive())
        return;
    // Unlike Apply, OK leaves the modified flags as they are, since the sheet then closes.
    for (CPropertyPage* page : pages_)
        if (page->initialised_ && !page->OnApply())
            return;
    QDialog::accept();
}

void CPropertySheet::reject()
{
    // No page can keep the sheet open here: every initialised page gets OnCancel.
    for (CPropertyPage* page : pages_)
        if (page->initialised_)
            page->OnCancel();
    QDialog::reject();
}
