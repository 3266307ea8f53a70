#pragma once
// This process's threads as the kernel lists them (/proc/self/task), for tests of which threads a
// shutdown leaves. A joined thread's entry can stay in the list for a moment after its join returned
// (the kernel clears the thread's id, which ends the join, before it removes the entry), so a test
// that counts threads once they are joined reads the count until it is 0, for ten seconds at most: a
// thread left running keeps its entry and still fails it.
//
//     EXPECT_EQ(0, CountOnceJoined([] { return CountTasksNamed("WebIO"); }));
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

// How many threads carry NAME as their kernel name (at most 15 characters), or with prefix set
// begin with it.
inline int CountTasksNamed(std::string_view name, bool prefix = false)
{
    int count = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error))
    {
        FILE* file = std::fopen((task.path() / "comm").c_str(), "r");
        if (file == nullptr)
            continue;   // ended meanwhile
        char comm[32] = {};
        const bool read = std::fgets(comm, sizeof(comm), file) != nullptr;
        std::fclose(file);
        std::string_view text = read ? std::string_view(comm) : std::string_view();
        if (!text.empty() && text.back() == '\n')
            text.remove_suffix(1);
        if (read && (prefix ? text.substr(0, name.size()) == name : text == name))
            ++count;
    }
    return count;
}

// Whether the thread of kernel id TID is listed.
inline bool TaskListed(pid_t tid)
{
    return access(("/proc/self/task/" + std::to_string(tid)).c_str(), F_OK) == 0;
}

// COUNT's answer once it is 0, or its last after ten seconds of reading it again.
template <class Count>
int CountOnceJoined(Count count)
{
    int now = count();
    for (int i = 0; i < 1000 && now != 0; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        now = count();
    }
    return now;
}
