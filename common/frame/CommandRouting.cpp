/*
 * Keeps the main window's route in a function-local static, so it exists on first use, and each
 * send checks that its handler is set before calling it.
 */
#include "common/frame/CommandRouting.h"

namespace {

MainWindowRoute& Route()
{
    static MainWindowRoute route;
    return route;
}

} // namespace

void SetMainWindowRoute(MainWindowRoute route)
{
    Route() = std::move(route);
}

MainWindowRoute CurrentMainWindowRoute()
{
    return Route();
}

bool SendMainWindowCommand(int command)
{
    return Route().command ? Route().command(command) : false;
}

void SendMainWindowFlushLogTab()
{
    if (Route().flushLogTab)
        Route().flushLogTab();
}
