// vexra-netservices: the multiplayer layer's services on 127.0.0.1 for tests and local play.
//
//     vexra-netservices master|facilitator|proxy|tester --port N
//
// Port 0 takes an ephemeral port. The tool prints "listening on port N" once it runs, then serves
// until it is interrupted or terminated.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include "Runtime/Networking/Legacy/NetServices.h"

namespace
{
// The signal handler does nothing but set this flag, which the serving loop in main rereads on
// each pass; volatile sig_atomic_t is the type a handler may write while the loop reads it.
volatile std::sig_atomic_t g_Stop = 0;
void OnSignal(int) { g_Stop = 1; }

int Usage()
{
    std::fprintf(stderr, "usage: vexra-netservices master|facilitator|proxy|tester --port N\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv)
{
    // The order is fixed: service name, the literal --port, then the number. Command line errors
    // exit with 2, a failed start with 1.
    if (argc != 4 || std::strcmp(argv[2], "--port") != 0)
        return Usage();
    char* end = nullptr;
    const long port = std::strtol(argv[3], &end, 10);
    // No digits leaves end at the start of the argument, and trailing text such as "80x" leaves it
    // on the x. The range check keeps the later cast to uint16_t lossless; strtol clamps huge
    // numbers, which then fail it too.
    if (end == argv[3] || *end != '\0' || port < 0 || port > 65535)
    {
        std::fprintf(stderr, "vexra-netservices: bad port '%s'\n", argv[3]);
        return 2;
    }
    const char* service = argv[1];
    // All four are constructed but only the chosen one is started. The lambdas below capture them
    // by reference, so they must outlive the loop and the final stop().
    NetProxyService proxy;
    NetTesterService tester;
    NetMasterService master;
    NetFacilitatorService facilitator;
    std::function<bool(uint16_t)> start;
    std::function<int()> update;
    std::function<uint16_t()> listening;
    std::function<void()> stop;
    if (std::strcmp(service, "proxy") == 0)
    {
        start = [&](uint16_t p) { return proxy.Start(p); };
        update = [&] { return proxy.Update(); };
        listening = [&] { return proxy.Port(); };
        stop = [&] { proxy.Stop(); };
    }
    else if (std::strcmp(service, "tester") == 0)
    {
        start = [&](uint16_t p) { return tester.Start(p); };
        update = [&] { return tester.Update(); };
        listening = [&] { return tester.Port(); };
        stop = [&] { tester.Stop(); };
    }
    else if (std::strcmp(service, "master") == 0)
    {
        start = [&](uint16_t p) { return master.Start(p); };
        update = [&] { return master.Update(); };
        listening = [&] { return master.Port(); };
        stop = [&] { master.Stop(); };
    }
    else if (std::strcmp(service, "facilitator") == 0)
    {
        start = [&](uint16_t p) { return facilitator.Start(p); };
        update = [&] { return facilitator.Update(); };
        listening = [&] { return facilitator.Port(); };
        stop = [&] { facilitator.Stop(); };
    }
    else
    {
        return Usage();
    }
    if (!start(static_cast<uint16_t>(port)))
    {
        std::fprintf(stderr, "vexra-netservices: cannot listen on port %ld\n", port);
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // Asks the service for its port, since the requested one may be 0. The flush matters when
    // stdout is a pipe: the text would otherwise sit in the buffer while the loop runs.
    std::printf("listening on port %u\n", listening());
    std::fflush(stdout);
    while (!g_Stop)
    {
        // Sleeps only after a pass that returned 0, so a busy service is polled again at once and
        // an idle one does not spin.
        if (update() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop();
    return 0;
}
