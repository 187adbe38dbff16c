#include "timecontrol/TimeControl.h"

#include "common/frame/OpenWindows.h"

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
    if (Windows().timeControl == this)
        Windows().timeControl = nullptr;
}

void CTimeControl::OnInitialUpdate()
{
    Windows().timeControl = this;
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
