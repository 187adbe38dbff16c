#include "project/FromViewList.h"

CFromViewList::CFromViewList(QWidget* parent) : QWidget(parent)
{
}

void CFromViewList::SetNode(int node)
{
    nodeId = node;
}
