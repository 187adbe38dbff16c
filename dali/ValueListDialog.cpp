/*
 * A modal picker that maps g_dialogValue to a combo-box index and back. The index of an entry is
 * the value: it is shown on opening, and OK writes it.
 */
#include "dali/ValueListDialog.h"

#include "dali/DialogValue.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ValueListDialog::ValueListDialog(const QString& objectName, const QString& title, const QString& prompt,
                                 const QStringList& entries, QWidget* parent)
    : platform::Dialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    prompt_ = new QLabel(prompt, this);
    prompt_->setObjectName(QStringLiteral("text1452"));
    list_ = new QComboBox(this);
    list_->setObjectName(QStringLiteral("list1003"));
    // The order of entries fixes the value each one stands for: entry n is value n.
    list_->addItems(entries);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("button1"));
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &ValueListDialog::accept);
    layout->addWidget(prompt_);
    layout->addWidget(list_);
    layout->addWidget(ok_, 0, Qt::AlignRight);
    // A value outside the list shows no selection.
    list_->setCurrentIndex(g_dialogValue >= 0 && g_dialogValue < list_->count() ? g_dialogValue : -1);
}

void ValueListDialog::accept()
{
    g_dialogValue = list_->currentIndex();  // -1 when nothing is chosen
    QDialog::accept();
}
