#include "dali/SetRGBWColour.h"

#include "dali/DialogValue.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CSetRGBWColour::CSetRGBWColour(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("setRgbwColour"));
    setWindowTitle(QStringLiteral("Setting RGBW cnannel colour"));
    auto* layout = new QVBoxLayout(this);
    prompt_ = new QLabel(tr("Please select the colour:"), this);
    prompt_->setObjectName(QStringLiteral("text1452"));
    list_ = new QComboBox(this);
    list_->setObjectName(QStringLiteral("list1003"));
    for (const char* text : {"0 (No colour)", "1 (Red)", "2 (Green)", "3 (Blue)", "4 (White)", "5 (Amber)",
                             "6 (Freecolour)"})
        list_->addItem(QString::fromLatin1(text));
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("button1"));
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &CSetRGBWColour::accept);
    layout->addWidget(prompt_);
    layout->addWidget(list_);
    layout->addWidget(ok_, 0, Qt::AlignRight);
    list_->setCurrentIndex(g_dialogValue >= 0 && g_dialogValue < list_->count() ? g_dialogValue : -1);
}

void CSetRGBWColour::accept()
{
    g_dialogValue = list_->currentIndex();  // -1 when nothing is chosen
    QDialog::accept();
}
