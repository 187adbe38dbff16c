/*
 * The shell fills in device-tree and rights calls in one shared object, created on first use. Each
 * wrapper calls the shell's function when it is set, and otherwise gives a fallback.
 */
#include "timecontrol/SequenceShell.h"

#include "common/Login.h"
#include "platform/MessageBox.h"

#include <QCoreApplication>

SequenceShellCalls& SequenceShell()
{
    static SequenceShellCalls calls;
    return calls;
}

QString SequenceTreeRootText()
{
    return SequenceShell().deviceTreeRootText ? SequenceShell().deviceTreeRootText()
                                              : QCoreApplication::translate("CClassView", "Devices");
}

QIcon SequenceTreeImage(int i)
{
    return SequenceShell().deviceTreeImage ? SequenceShell().deviceTreeImage(i) : QIcon();
}

int SequenceTreeItemCount()
{
    return SequenceShell().deviceTreeItemCount ? SequenceShell().deviceTreeItemCount() : 0;
}

bool SequenceCheckAdministrator()
{
    if (SequenceShell().checkAdministrator)
        return SequenceShell().checkAdministrator();
    // With no shell check installed, the rights module's own administrator check decides.
    return rights::CheckAdministrator();
}
