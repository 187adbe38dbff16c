#include "timecontrol/TimeControl.h"

#include "app/LightingApp.h"

#include <QTimer>

CTimeControl::CTimeControl(QWidget* parent) : QWidget(parent), saveTimer_(new QTimer(this))
{
    setObjectName(QStringLiteral("timeControl"));
    saveTimer_->setObjectName(QStringLiteral("timer34"));
    saveTimer_->setInterval(1000);
    connect(saveTimer_, &QTimer::timeout, this, &CTimeControl::OnSaveTick);
}

CTimeControl::~CTimeControl()
{
    if (theApp.timeControl == this)
        theApp.timeControl = nullptr;
}

void CTimeControl::OnInitialUpdate()
{
    theApp.timeControl = this;
}

void CTimeControl::ScheduleSave()
{
    saveCountdown_ = 5;
    saveTimer_->start();
}

void CTimeControl::OnSaveTick()
{
    if (saveCountdown_ > 0 && --saveCountdown_ == 0) {
        saveTimer_->stop();
        WriteCalendar();
    }
}

void CTimeControl::SaveIfDirty()
{
    if (saveCountdown_ == 0)
        return;
    saveTimer_->stop();
    saveCountdown_ = 0;
    WriteCalendar();
}
