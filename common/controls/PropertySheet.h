#pragma once
// A property sheet: tabbed pages above the buttons OK, Cancel and Apply.
//  - The sheet is a platform::Dialog. A page runs OnInitDialog once, when it is first shown
//    (its tab brought up; the first page when the sheet shows); a page never shown stays
//    uninitialised and takes no part in OK and Cancel.
//  - OK: the active page is left (CPropertyPage::OnKillActive, which takes the controls'
//    values and may keep the sheet open), then every initialised page applies (OnApply, by
//    default OnOK) and the sheet closes with Accepted.
//  - Cancel, Escape and the title bar's close button: every initialised page's OnCancel, then
//    the sheet closes with Rejected.
//  - Apply is enabled only while a page reports itself as changed (SetModified).
//  - Pages may rename their own tab, another page's tab (SetPageCaption) and the buttons.
#include "platform/ModalDialogs.h"

#include <QCoreApplication>
#include <QWidget>

#include <vector>

class QPushButton;
class QTabWidget;
class CPropertySheet;

class CPropertyPage : public QWidget {
    Q_OBJECT
public:
    explicit CPropertyPage(const QString& caption, QWidget* parent = nullptr);

    CPropertySheet* Sheet() const { return sheet_; }
    QString Caption() const { return caption_; }

    // Called once, when the page is first shown.
    virtual void OnInitDialog() {}
    // True once OnInitDialog has run.
    bool Initialised() const { return initialised_; }
    // Leaving the page: false keeps the sheet open (a value that does not convert).
    virtual bool OnKillActive() { return true; }
    // Apply and OK: the base runs OnOK.
    virtual bool OnApply();
    virtual void OnOK() {}
    virtual void OnCancel() {}

    // Marks the page as changed (enables Apply) or unchanged.
    void SetModified(bool changed = true);

protected:
    // The first showing runs OnInitDialog.
    void showEvent(QShowEvent* event) override;

private:
    friend class CPropertySheet;
    CPropertySheet* sheet_ = nullptr;
    QString caption_;
    bool modified_ = false;
    bool initialised_ = false;
};

class CPropertySheet : public platform::Dialog {
    Q_OBJECT
public:
    explicit CPropertySheet(const QString& title, QWidget* parent = nullptr);

    void AddPage(CPropertyPage* page);
    int PageCount() const { return static_cast<int>(pages_.size()); }
    CPropertyPage* Page(int index) const;
    CPropertyPage* ActivePage() const;
    QTabWidget* Tabs() const { return tabs_; }

    // The buttons OK (1), Cancel (2) and Apply (12321).
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    QPushButton* ApplyButton() const { return apply_; }
    // The caption of a page's tab.
    void SetPageCaption(CPropertyPage* page, const QString& caption);

    void accept() override;
    void reject() override;
    // Applies every page and keeps the sheet open.
    void OnApplyNow();

    void UpdateApply();

private:

    std::vector<CPropertyPage*> pages_;
    QTabWidget* tabs_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* apply_ = nullptr;
};
