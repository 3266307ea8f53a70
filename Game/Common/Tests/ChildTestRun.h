#pragma once
// Runs this test program again in a process of its own with only one test and one more
// environment variable, for tests that check what a second start reads back. The child prints its
// state between "<<<" and ">>>"; the parent gets that text, or a line saying what went wrong.
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace GameEngineTests
{
// This process's environment for a child test run, with `assignment` ("NAME=value") added and
// the test runner's shard variables left out: a child run of a shard must run its one test.
inline std::vector<char*> ChildEnvironment(const std::string& assignment)
{
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e)
    {
        const std::string entry(*e);
        if (entry.rfind("GTEST_TOTAL_SHARDS=", 0) == 0 || entry.rfind("GTEST_SHARD_INDEX=", 0) == 0 ||
            entry.rfind("GTEST_SHARD_STATUS_FILE=", 0) == 0)
            continue;
        envp.push_back(*e);
    }
    envp.push_back(const_cast<char*>(assignment.c_str()));
    envp.push_back(nullptr);
    return envp;
}

inline std::string RunChildTest(const std::string& test, const char* variable, const std::string& value)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "no pipe";
    const std::string assignment = std::string(variable) + "=" + value;
    std::vector<char*> envp = ChildEnvironment(assignment);
    std::string filter = "--gtest_filter=" + test;
    char program[] = "/proc/self/exe";
    char* argv[] = {program, filter.data(), nullptr};
    const pid_t pid = fork();
    if (pid == 0)
    {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        execve(program, argv, envp.data());
        _exit(127);
    }
    close(fds[1]);
    std::string output;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const size_t begin = output.find("<<<"), end = output.find(">>>");
    if (begin == std::string::npos || end == std::string::npos || end < begin)
        return "child output without its state: " + output;
    return output.substr(begin + 3, end - begin - 3);
}
}  // namespace GameEngineTests
