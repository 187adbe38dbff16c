#include "project/PorjectView.h"

#include "common/frame/OpenWindows.h"

#include <QListWidget>

namespace {

// Until the three lists are built, each tab holds an empty list of its own name.
const char* const kTabNames[3] = {"outputResourceTab", "inputResourceTab", "resourceManagementTab"};

} // namespace

CPorjectView::CPorjectView(QWidget* parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("projectView"));
    setTabPosition(QTabWidget::South);
    const QStringList labels = TabLabels();
    for (int i = 0; i < 3; ++i) {
        auto* list = new QListWidget(this);
        list->setObjectName(QLatin1String(kTabNames[i]));
        addTab(list, labels[i]);
    }
    setCurrentIndex(0);
}

CPorjectView::~CPorjectView()
{
    if (Windows().projectView == this)
        Windows().projectView = nullptr;
}

void CPorjectView::OnInitialUpdate()
{
    Windows().projectView = this;
}

QStringList CPorjectView::TabLabels()
{
    return {tr("Output Resource"), tr("Input Resource"), tr("Resource Management")};
}
