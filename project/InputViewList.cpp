#include "project/InputViewList.h"

CInputViewList::CInputViewList(QWidget* parent) : QWidget(parent)
{
}

void CInputViewList::SetNode(int node)
{
    nodeId = node;
}
