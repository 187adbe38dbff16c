#pragma once
// The threads of this process by name, for tests that must see a worker that was given up on
// end (nothing else of it can be reached once its window is gone).
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace testsupport {

inline int ThreadsNamed(const std::string& name)
{
    int count = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name.substr(0, 15))
            ++count;
    }
    return count;
}

// Waits, serving nothing, until at most `count` threads of that name are left; false after
// ms (a failure bound, never a timing the test relies on).
inline bool WaitForThreadsNamed(const std::string& name, int count, int ms = 20000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (ThreadsNamed(name) > count) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace testsupport
