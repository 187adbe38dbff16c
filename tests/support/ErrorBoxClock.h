#pragma once
// The clock of the provider-error boxes, for tests that count those boxes.
#include "common/db/Database.h"

#include <chrono>
#include <mutex>

namespace dbtest {

// Puts REPEAT_QUIET_SECONDS and more between any two readings of the error-box clock, so
// that every provider error shows its own box, repeats included.
class ErrorBoxesFarApart {
public:
    ErrorBoxesFarApart()
    {
        db::SetErrorBoxClock([this] {
            std::lock_guard<std::mutex> lock(mutex_);
            now_ += std::chrono::seconds(db::REPEAT_QUIET_SECONDS + 1);
            return now_;
        });
    }
    ~ErrorBoxesFarApart() { db::SetErrorBoxClock({}); }
    ErrorBoxesFarApart(const ErrorBoxesFarApart&) = delete;
    ErrorBoxesFarApart& operator=(const ErrorBoxesFarApart&) = delete;

private:
    std::mutex mutex_;
    std::chrono::steady_clock::time_point now_{};
};

} // namespace dbtest
