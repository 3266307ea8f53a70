#pragma once
// vexra-loopback-server (Tools/LoopbackServer) run as a child process for a test or a benchmark in
// another process: started on a scenario with the given options, its standard output read through
// a pipe as it arrives (standard error to /dev/null), stopped with SIGTERM when the object goes.
// WaitForLine gives the first line that starts with a prefix (the address lines the program prints
// once it listens, a request line the serving thread prints before its answer); its bound only
// guards against a hang, so a loaded machine never fails a wait that would have succeeded.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace GameTests
{
class LoopbackServerProcess
{
public:
    LoopbackServerProcess() = default;
    LoopbackServerProcess(const LoopbackServerProcess&) = delete;
    LoopbackServerProcess& operator=(const LoopbackServerProcess&) = delete;
    ~LoopbackServerProcess() { Stop(); }

    // The program at `program` on the scenario, with the extra arguments (e.g. "--body", "9101").
    bool Start(const std::string& program, const std::string& scenario, const std::vector<std::string>& options = {})
    {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            return false;
        std::vector<std::string> words = {program, "--scenario", scenario};
        words.insert(words.end(), options.begin(), options.end());
        std::vector<char*> arguments;
        for (std::string& word : words)
            arguments.push_back(word.data());
        arguments.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const bool started = posix_spawn(&m_Pid, program.c_str(), &actions, nullptr, arguments.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        m_Out = out[0];
        ::fcntl(m_Out, F_SETFL, O_NONBLOCK);
        if (!started)
            m_Pid = -1;
        return started;
    }

    void Stop()
    {
        if (m_Pid > 0)
        {
            ::kill(m_Pid, SIGTERM);
            ::waitpid(m_Pid, nullptr, 0);
            m_Pid = -1;
        }
        if (m_Out != -1)
            ::close(m_Out);
        m_Out = -1;
    }

    // Every complete line printed so far.
    const std::vector<std::string>& Lines()
    {
        Read(0);
        return m_Lines;
    }

    // The first line from `from` on that starts with the prefix, or "" once the program ended or
    // the guard ran out without one. `from` is a count of lines already looked at (Lines().size()).
    std::string WaitForLine(const std::string& prefix, size_t from = 0, int guardSeconds = 120)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(guardSeconds);
        for (;;)
        {
            for (size_t i = from; i < m_Lines.size(); ++i)
                if (m_Lines[i].rfind(prefix, 0) == 0)
                    return m_Lines[i];
            from = m_Lines.size();
            if (std::chrono::steady_clock::now() >= deadline || !Read(100))
                return "";
        }
    }

    // The address after the prefix of the line that starts with it ("listening on ",
    // "account server on "), or "".
    std::string Address(const std::string& prefix)
    {
        const std::string line = WaitForLine(prefix);
        return line.empty() ? "" : line.substr(prefix.size());
    }

private:
    // Takes what arrived within the wait; false once the pipe is closed (the program ended).
    bool Read(int waitMs)
    {
        if (m_Out == -1)
            return false;
        pollfd ready{m_Out, POLLIN, 0};
        ::poll(&ready, 1, waitMs);
        char buffer[4096];
        ssize_t got = 0;
        bool open = true;
        while ((got = ::read(m_Out, buffer, sizeof buffer)) != 0)
        {
            if (got < 0)
                break;
            m_Pending.append(buffer, static_cast<size_t>(got));
        }
        if (got == 0)
            open = false;
        for (size_t at; (at = m_Pending.find('\n')) != std::string::npos;)
        {
            m_Lines.push_back(m_Pending.substr(0, at));
            m_Pending.erase(0, at + 1);
        }
        return open;
    }

    pid_t m_Pid = -1;
    int m_Out = -1;
    std::string m_Pending;
    std::vector<std::string> m_Lines;
};
}  // namespace GameTests
