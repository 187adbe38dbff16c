#include "project/LinkView.h"

CLinkView::CLinkView(QWidget* parent) : QWidget(parent)
{
}

void CLinkView::SetNode(int node)
{
    nodeId = node;
}
