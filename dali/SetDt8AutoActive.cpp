#include "dali/SetDt8AutoActive.h"

#include "dali/DialogValue.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CSetDt8AutoActive::CSetDt8AutoActive(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("setDt8AutoActive"));
    setWindowTitle(QStringLiteral("Setting Auto Active "));
    auto* layout = new QVBoxLayout(this);
    prompt_ = new QLabel(tr("Please select the Auto Active function:"), this);
    prompt_->setObjectName(QStringLiteral("text1452"));
    list_ = new QComboBox(this);
    list_->setObjectName(QStringLiteral("list1003"));
    list_->addItem(QStringLiteral("0 (Disable)"));
    list_->addItem(QStringLiteral("1 (Enable)"));
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("button1"));
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &CSetDt8AutoActive::accept);
    layout->addWidget(prompt_);
    layout->addWidget(list_);
    layout->addWidget(ok_, 0, Qt::AlignRight);
    // A value outside the list shows no selection.
    list_->setCurrentIndex(g_dialogValue >= 0 && g_dialogValue < list_->count() ? g_dialogValue : -1);
}

void CSetDt8AutoActive::accept()
{
    g_dialogValue = list_->currentIndex();
    QDialog::accept();
}
