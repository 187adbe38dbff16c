#pragma once
// Where a library keeps the shell the program installed (SetXShell / XShell() of each
// library), and the answer-or-pass-on call of the shells that tests put in its place.
//
// A slot gives the installed shell, or the library's plain one while none is installed.
// Pointer is Shell* for a shell used on the user-interface thread only, or
// std::shared_ptr<Shell> for one called from several threads: the caller then keeps the shell
// it took alive until its call returns, even when it is replaced meanwhile.
#include <mutex>
#include <utility>

template <class Shell, class Pointer = Shell*>
class ShellSlot {
public:
    constexpr explicit ShellSlot(Pointer plain) : plain_(std::move(plain)) {}
    ShellSlot(const ShellSlot&) = delete;
    ShellSlot& operator=(const ShellSlot&) = delete;

    // An empty shell: back to the plain one. Returns the shell installed before (empty for
    // the plain one).
    Pointer Set(Pointer shell)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::swap(installed_, shell);
        return shell;
    }
    // The shell in force (never empty).
    Pointer Get() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return installed_ ? installed_ : plain_;
    }

private:
    mutable std::mutex mutex_;
    const Pointer plain_;
    Pointer installed_{};
};

// A stand-in shell's call: the stand-in's own answer when one is set, otherwise the call of the
// shell it replaced.
template <class Answer, class Shell, class Member, class... Args>
decltype(auto) AnswerOrPass(const Answer& answer, Shell& replaced, Member member, Args&&... args)
{
    if (answer)
        return answer(std::forward<Args>(args)...);
    return (replaced.*member)(std::forward<Args>(args)...);
}
