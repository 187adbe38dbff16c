/*
 * Lets the user pick a preview page. CPageSpinBox accepts only ASCII digits, at most six, and
 * wraps its arrow steps around the range. CPreGoto starts it at the clamped current page; on OK it
 * reads the typed text, clamps it with ClampPage and keeps the result for ChosenPage.
 */
#include "common/print/PreGoto.h"

#include "platform/MessageBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int MAX_DIGITS = 6; // 1..999999
}

CPageSpinBox::CPageSpinBox(QWidget* parent) : QSpinBox(parent)
{
    setWrapping(false); // wrapping is done by stepBy; typed numbers are limited, not wrapped
    setAccelerated(false);
}

QValidator::State CPageSpinBox::validate(QString& text, int&) const
{
    // An empty field counts as Intermediate so the user can erase it while typing; accept catches
    // it if left empty.
    if (text.isEmpty())
        return QValidator::Intermediate;
    if (text.size() > MAX_DIGITS)
        return QValidator::Invalid;
    for (QChar c : text)
        if (!c.isDigit() || c.unicode() > 0x7F)
            return QValidator::Invalid;
    return QValidator::Acceptable;
}

int CPageSpinBox::valueFromText(const QString& text) const
{
    // The spin box limits the value to its range.
    return text.toInt();
}

void CPageSpinBox::stepBy(int steps)
{
    const int low = minimum();
    const int high = maximum();
    const int span = high - low + 1;
    if (span <= 0)
        return;
    // In range 1..5, stepping +1 from 5 gives (4 + 1) % 5 = 0, so page 1. Stepping -1 from 1 gives
    // -1, plus 5 is 4, so page 5.
    int v = (value() - low + steps) % span;
    if (v < 0)
        v += span;
    setValue(low + v);
    selectAll();
}

QAbstractSpinBox::StepEnabled CPageSpinBox::stepEnabled() const
{
    // Both arrows stay enabled at the ends so the wrap in stepBy can take over.
    return StepUpEnabled | StepDownEnabled;
}

int CPreGoto::ClampPage(int number, int highestPage)
{
    // The upper limit is applied first and the lower one last, so the result is at least 1 even
    // when highestPage is 0 or less. With highest 5, the number 7 gives 5 and -3 gives 1.
    if (number > highestPage)
        number = highestPage;
    if (number <= 0)
        number = 1;
    return number;
}

// A highest page below 1 is raised to 1. chosenPage_ starts at the current page, so Cancel leaves
// it unchanged.
CPreGoto::CPreGoto(int highestPage, int currentPage, QWidget* parent)
    : platform::Dialog(parent), highestPage_(highestPage < 1 ? 1 : highestPage),
      currentPage_(ClampPage(currentPage, highestPage < 1 ? 1 : highestPage)), chosenPage_(currentPage_)
{
    setObjectName(QStringLiteral("preGoto"));
    setWindowTitle(tr("Go to page"));

    auto* label = new QLabel(tr("Page:"), this);
    spin_ = new CPageSpinBox(this);
    spin_->setObjectName(QStringLiteral("pageEdit"));
    spin_->setRange(1, highestPage_);
    spin_->setValue(currentPage_);
    label->setBuddy(spin_);

    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(ok, &QPushButton::clicked, this, &CPreGoto::accept);
    connect(cancel, &QPushButton::clicked, this, &CPreGoto::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(spin_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    spin_->setFocus();
    spin_->selectAll();
}

void CPreGoto::accept()
{
    // With an empty field the dialog stays open, so OK does nothing but warn.
    if (spin_->text().isEmpty()) {
        platform::ShowMessageBox(tr("Please enter an integer."), std::nullopt, platform::MbIcon::Warning);
        spin_->setFocus();
        return;
    }
    // interpretText moves the typed text into value(), which QSpinBox keeps within
    // 1..highestPage_. ClampPage then bounds it again, and setValue shows the page kept.
    spin_->interpretText();
    chosenPage_ = ClampPage(spin_->value(), highestPage_);
    spin_->setValue(chosenPage_);
    QDialog::accept();
}
