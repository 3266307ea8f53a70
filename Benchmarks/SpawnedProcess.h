#pragma once
// A program run as a child process for the benchmarks that time a whole player: its standard
// output read through a pipe as it arrives (standard error to /dev/null), the time from the spawn
// to the first arrival of each of the given marker texts, the whole run's wall time, its CPU
// time (user and system, all threads) and its peak resident memory. ok: it ended with 0 and every
// marker arrived.
#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace BenchmarkProcess
{
struct ProcessRun
{
    std::vector<double> markSeconds;  // spawn to the arrival of each marker, in the markers' order
    double firstFrameSeconds = 0;     // the first marker's
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double peakResidentMiB = 0;
    std::string output;
    bool ok = false;
};

inline double Seconds(const timeval& value) { return double(value.tv_sec) + double(value.tv_usec) * 1e-6; }

inline ProcessRun RunProcess(std::vector<std::string> arguments, const std::vector<std::string>& markers)
{
    ProcessRun run;
    run.markSeconds.assign(markers.size(), 0.0);
    int output[2];
    if (pipe(output) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    char buffer[65536];
    size_t seen = 0;
    for (ssize_t got; spawned == 0 && (got = read(output[0], buffer, sizeof(buffer))) != 0;)
        if (got > 0)
        {
            run.output.append(buffer, static_cast<size_t>(got));
            // Markers arrive in order: each is looked for after the one before it.
            while (seen < markers.size() && run.output.find(markers[seen]) != std::string::npos)
                run.markSeconds[seen++] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    close(output[0]);
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    run.peakResidentMiB = double(usage.ru_maxrss) / 1024.0;  // reported in KiB
    run.firstFrameSeconds = run.markSeconds.empty() ? 0.0 : run.markSeconds[0];
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && seen == markers.size();
    return run;
}
}  // namespace BenchmarkProcess
