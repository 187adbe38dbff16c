#pragma once
// Running a control's operation on the user-interface thread. On the UI thread the
// operation runs at once; from another thread it is handed to the UI thread through the
// dispatcher and the caller waits until it has run. When the program is
// already closing, the call returns the fallback without running.
#include "platform/Dispatcher.h"

#include <type_traits>
#include <utility>

namespace controls {

template <class F>
void OnUiThread(F&& fn)
{
    if (platform::IsUiThread()) {
        fn();
        return;
    }
    platform::Invoke([&fn] { fn(); });
}

template <class R, class F>
R OnUiThread(F&& fn, R fallback)
{
    if (platform::IsUiThread())
        return fn();
    R result = std::move(fallback);
    platform::Invoke([&fn, &result] { result = fn(); });
    return result;
}

} // namespace controls
