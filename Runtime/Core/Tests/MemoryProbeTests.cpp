// Whole-process memory behaviour, checked in child processes of the test program: the
// out-of-memory report under an address-space limit, and the debug allocator selected by the
// "-debugallocator" argument catching an overrun.
//
// The MemoryProbe tests are the children: they skip unless VEXRA_MEMORY_PROBE names them.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/DebugAllocator.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#if __has_include("Runtime/Core/Allocator/TLSAllocator.h")
#include "Runtime/Core/Allocator/TLSAllocator.h"
#include "Runtime/Core/Utilities/Sanitizers.h"
// Set only where the thread-local allocator header exists, so the debug child compiles its check
// of that type only when the type can be named.
#define VEXRA_PROBE_HAVE_TLS 1
#endif

namespace
{
// Asks the kernel for the running binary, so the children are the same program as the parent.
// Answers an empty string when the link cannot be read.
std::string SelfPath()
{
    char path[4096];
    // readlink writes no terminator and returns the byte count, so one byte of the buffer is held
    // back for the one added below.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return std::string();
    path[n] = '\0';
    return path;
}

bool ProbeIs(const char* name)
{
    const char* probe = getenv("VEXRA_MEMORY_PROBE");
    return probe != nullptr && strcmp(probe, name) == 0;
}

// Runs this test program with the arguments and VEXRA_MEMORY_PROBE=probe; answers its standard
// output and error, and its wait status.
std::string RunSelf(const std::vector<std::string>& arguments, const char* probe, int* status)
{
    // argv keeps bare pointers into this string and into the caller's arguments, so both have to
    // stay alive and unchanged until execve.
    const std::string self = SelfPath();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(self.c_str()));
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The variable is complete before its pointer goes into envp, because append may move the
    // characters.
    std::string probeVariable = "VEXRA_MEMORY_PROBE=";
    probeVariable.append(probe);
    std::vector<char*> envp;
    // A value inherited from this process is dropped (19 is the length of the name with its equals
    // sign). Two entries of one name would leave it open which one getenv finds.
    for (char** e = environ; *e != nullptr; ++e)
        if (strncmp(*e, "VEXRA_MEMORY_PROBE=", 19) != 0)
            envp.push_back(*e);
    envp.push_back(const_cast<char*>(probeVariable.c_str()));
    envp.push_back(nullptr);

    int fds[2];
    if (pipe(fds) != 0)
        return std::string();
    // All strings and vectors are built before the fork. The child then makes only plain system
    // calls, which work even if another thread held the heap lock at that moment.
    const pid_t pid = fork();
    if (pid == 0)
    {
        // Both streams go into the one pipe, so a report is found whichever of them it was written
        // to.
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // The parent's copy of the write end has to go first, or read would never see the end of the
    // stream and the loop would hang.
    close(fds[1]);
    std::string output;
    char buffer[4096];
    ssize_t n;
    // The pipe is drained before waitpid. A child with more output than the pipe holds would block
    // on its write, and waiting first would deadlock.
    while ((n = read(fds[0], buffer, sizeof(buffer))) > 0)
        output.append(buffer, size_t(n));
    close(fds[0]);
    waitpid(pid, status, 0);
    return output;
}

// The first field of statm is the total mapped size in pages, the same quantity RLIMIT_AS bounds.
// Answers 0 when it cannot be read.
size_t VirtualBytes()
{
    FILE* file = fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (file != nullptr)
    {
        if (fscanf(file, "%lu", &pages) != 1)
            pages = 0;
        fclose(file);
    }
    return size_t(pages) * size_t(sysconf(_SC_PAGESIZE));
}
}

// ----- children -----

TEST(MemoryProbe, OutOfMemoryChild)
{
    if (!ProbeIs("oom"))
        GTEST_SKIP() << "runs as the child of MemoryChildProcess.OutOfMemoryReportListsEveryAllocator";
    // Room for the report, not for the request.
    const size_t limit = VirtualBytes() + (size_t(64) << 20);
    // With 100 MiB mapped the limit becomes 164 MiB, so a new 256 MiB mapping cannot fit while
    // small allocations for the report still can.
    const rlimit rl = {limit, limit};
    ASSERT_EQ(setrlimit(RLIMIT_AS, &rl), 0);
    // Size, alignment, label, file and line reappear literally in the parent's expected header
    // (256 << 20 is 268435456), so change both together.
    void* block = MemoryAllocate(size_t(256) << 20, 16, MemLabel::Texture, 0, "Probe.cpp", 42);
    fflush(stdout);
    // _exit leaves without running the rest of the test program under the limit. It flushes no
    // stdio buffers either, hence the fflush before it.
    _exit(block == nullptr ? 0 : 3);
}

TEST(MemoryProbe, DebugAllocatorChild)
{
    if (!ProbeIs("debug"))
        GTEST_SKIP() << "runs as the child of MemoryChildProcessDeathTest.DebugAllocatorCatchesAOneByteOverrun";
    MemoryManager& manager = GetMemoryManager();
    BaseAllocator* debug = manager.GetRegisteredAllocator(0);
    // The conditions run left to right: the cast is reached only once the name has matched.
    // Results gather in ok instead of assertions, because the parent sees only the text printed
    // below.
    bool ok = manager.IsDebugAllocatorActive() && debug != nullptr && strcmp(debug->GetName(), "ALLOC_DEBUG") == 0 &&
              static_cast<DebugAllocator*>(debug)->GetGuardMode() == DebugAllocator::kGuardReadOnly;
    for (MemoryLabel label : {MemLabel::Default, MemLabel::NewDelete, MemLabel::Texture, MemLabel::BaseObject,
                              MemLabel::TempJobAlloc, MemLabel::TempOverflow})
        ok = ok && manager.AllocatorForLabel(label) == debug;
    // A plain new expression checks that the global operator reaches the same allocator as the
    // labelled calls.
    int* object = new int(1);
    ok = ok && manager.FindOwner(object) == debug;
    delete object;
    // Threads get no stack allocators: temporary memory comes from the debug allocator too.
    void* temp = MemoryAllocate(64, 16, MemLabel::TempAlloc, 0, __FILE__, __LINE__);
    ok = ok && manager.FindOwner(temp) == debug;
    MemoryFree(temp, MemLabel::TempAlloc);
#ifdef VEXRA_PROBE_HAVE_TLS
    ok = ok && TLSAllocator<StackAllocator>::GetCurrentAllocator() == nullptr;
#endif
    // volatile keeps the compiler from dropping the accesses past the end. 32 is a multiple of the
    // alignment of 16, so index 32 needs no padding before it.
    volatile char* block = static_cast<char*>(MemoryAllocate(32, 16, MemLabel::Default, 0, __FILE__, __LINE__));
    const char past = block[32];   // the guard page is readable in mode 1
    // Printed and flushed before the fatal write, since nothing can be printed after it. Only the
    // first text satisfies the parent's pattern.
    fprintf(stderr, ok ? "debug allocator armed: ALLOC_DEBUG mode 1 (%d)\n" : "debug allocator missing (%d)\n", past);
    fflush(stderr);
    // This write has to kill the process. If it returns, the child exits with 0, which a death
    // test counts as a failure.
    block[32] = 1;
    fprintf(stderr, "overrun not caught\n");
    _exit(0);
}

// ----- parents -----

TEST(MemoryChildProcess, OutOfMemoryReportListsEveryAllocator)
{
#if defined(VEXRA_ADDRESS_SANITIZER) || defined(VEXRA_THREAD_SANITIZER)
    GTEST_SKIP() << "sanitizer runtimes reserve more address space than any limit leaves room for";
#endif
    // The expected names are read from this process's manager, so it has to hold the same standard
    // set that the child, started without the debug argument, sets up.
    MemoryManager& manager = GetMemoryManager();
    if (!manager.IsActive() || manager.IsDebugAllocatorActive())
        GTEST_SKIP() << "the standard allocators are not set up in this process";
    int status = 0;
    const std::string output = RunSelf({"--gtest_filter=MemoryProbe.OutOfMemoryChild"}, "oom", &status);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;

    const std::string head = "Could not allocate memory: System out of memory!\nTrying to allocate: 268435456B with 16 "
                             "alignment. MemoryLabel: Texture\nAllocation happend at: Line:42 in Probe.cpp\n"
                             "Memory overview\n\n";
    // The test framework prints its own lines before the report, so the header is searched for and
    // not expected at the start.
    size_t at = output.find(head);
    ASSERT_NE(at, std::string::npos) << output;
    at += head.size();
    // Every allocator, in registration order, one line each.
    for (int i = 0; i < manager.GetRegisteredAllocatorCount(); ++i)
    {
        // The comparison is anchored at the current position, so an allocator that is missing, out
        // of order or squeezed in between fails at once.
        const std::string line = std::string("[ ") + manager.GetRegisteredAllocator(i)->GetName() + " ] used: ";
        ASSERT_EQ(output.compare(at, line.size(), line), 0) << output.substr(at);
        at = output.find('\n', at);
        ASSERT_NE(at, std::string::npos);
        ASSERT_EQ(output[at - 1], ' ');
        ++at;
    }
    // The loop would pass with nothing registered; these two names rule that out.
    EXPECT_NE(output.find("[ ALLOC_GFX ] used: "), std::string::npos);
    EXPECT_NE(output.find("[ ALLOC_TEMP_THREAD ] used: "), std::string::npos);
}

TEST(MemoryChildProcessDeathTest, DebugAllocatorCatchesAOneByteOverrun)
{
    const std::string self = SelfPath();
    const std::string style = testing::FLAGS_gtest_death_test_style;
    // In the fast style the forked child runs the statement directly. The former style is put back
    // at the end, as the flag is shared by the whole program.
    testing::FLAGS_gtest_death_test_style = "fast";
    // The redirected standard error survives execl, so the pattern is matched against the new
    // program's output. If execl fails, exit code 5 counts as a death but the pattern is missing.
    EXPECT_DEATH(
        {
            setenv("VEXRA_MEMORY_PROBE", "debug", 1);
            execl(self.c_str(), self.c_str(), "-debugallocator", "1", "--gtest_filter=MemoryProbe.DebugAllocatorChild",
                  static_cast<char*>(nullptr));
            _exit(5);
        },
        "debug allocator armed: ALLOC_DEBUG mode 1");
    testing::FLAGS_gtest_death_test_style = style;
}
