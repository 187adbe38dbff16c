#include "timecontrol/TimeControlView.h"

#include "common/controls/ViewTree.h"
#include "common/frame/CommandIds.h"

CTimeControlView::CTimeControlView(QWidget* parent)
    : CDockablePane(tr("Timing Control"), IDC_TIME_CONTROL_VIEW, QStringLiteral("timeControlView"), parent)
{
}

bool CTimeControlView::Create()
{
    if (tree)
        return true;
    tree = new CViewTree(TIME_TREE_ID, this);
    tree->setObjectName(QStringLiteral("timeTree"));
    setWidget(tree);
    return true;
}

void CTimeControlView::GetSelectedTableId(QString* out)
{
    if (QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr) {
        const QString text = item->text(0);
        const qsizetype hash = text.indexOf(QLatin1Char('#'));
        currentTableId = hash >= 0 ? text.mid(hash + 1) : text;
    }
    if (out)
        *out = currentTableId;
}

void CTimeControlView::OnSendToDevice()
{
}
