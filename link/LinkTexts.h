#pragma once
// The link's texts are the main frame's: they are translated in its context.
#include <QCoreApplication>
#include <QString>

struct LinkText {
    Q_DECLARE_TR_FUNCTIONS(CMainFrame)
};
