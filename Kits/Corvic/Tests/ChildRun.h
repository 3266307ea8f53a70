#pragma once
// Runs one test of this program (a disabled one included) again in a child process, with the
// collector stress variables as given and no core file, for what a process writes or how it ends.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace CorvicTests
{
// What a child run of one test of this program wrote on standard error, and how it ended.
struct ChildRun
{
    std::string errors;
    int status = 0;
};

// The stress variables are as given (null: unset); the test runner's own variables are left out.
inline ChildRun RunChild(const char* test, const char* stress, const char* seed)
{
    std::vector<std::string> assignments;
    for (char** e = environ; *e != nullptr; ++e)
    {
        const std::string entry(*e);
        if (entry.rfind("CORVIC_GC_STRESS", 0) != 0 && entry.rfind("GTEST_", 0) != 0)
            assignments.push_back(entry);
    }
    if (stress != nullptr)
        assignments.push_back(std::string("CORVIC_GC_STRESS=") + stress);
    if (seed != nullptr)
        assignments.push_back(std::string("CORVIC_GC_STRESS_SEED=") + seed);
    std::vector<char*> envp;
    for (std::string& assignment : assignments)
        envp.push_back(assignment.data());
    envp.push_back(nullptr);
    std::string filter = std::string("--gtest_filter=") + test;
    char program[] = "/proc/self/exe";
    char disabled[] = "--gtest_also_run_disabled_tests";
    char* argv[] = {program, filter.data(), disabled, nullptr};
    ChildRun run;
    int fds[2];
    if (pipe(fds) != 0)
        return run;
    const pid_t pid = fork();
    if (pid == 0)
    {
        const rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        dup2(fds[1], STDERR_FILENO);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execve(program, argv, envp.data());
        _exit(127);
    }
    close(fds[1]);
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        run.errors.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    waitpid(pid, &run.status, 0);
    return run;
}

}  // namespace CorvicTests
