/*
 * Stores the source in a function-local static and calls it on each request, giving null while
 * none is set.
 */
#include "common/frame/MainWindow.h"

#include <utility>

namespace {

std::function<QWidget*()>& Source()
{
    static std::function<QWidget*()> source;
    return source;
}

} // namespace

QWidget* MainWindow()
{
    return Source() ? Source()() : nullptr;
}

void SetMainWindowSource(std::function<QWidget*()> source)
{
    Source() = std::move(source);
}
