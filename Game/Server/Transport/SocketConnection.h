#pragma once
// The game server's persistent TCP transport: one stream socket and one receive thread that reads
// length-prefixed frames, decodes each into a ResponseReader and matches it to the request it
// answers by sequence number.
//
//     auto* connection = cv::New<Game::SocketConnection>(CV_LIT(u"127.0.0.1"), 7000, parser);
//     connection->Send(request);                 // connects on first use; true once written
//     connection->SweepTimeouts();               // once a frame, main thread
//     while (SocketRequest* done = connection->DequeueCompleted()) { ... }
//     while (SocketRequest* push = connection->DequeuePush()) { ... }
//     connection->Close();                       // stops and joins the receiver, then closes
//
// Frames, both ways: a 4-byte little-endian signed length n, then n body bytes. A body beginning
// 1F 8B 08 00 is a gzip member and is inflated (within the inflater's cap) before decoding. A
// length of 0, a negative one or one above kMaxFrameBytes is a framing error: the stream can no
// longer be trusted, so the receiver logs it, marks the connection broken and ends; a body that
// does not decode is logged and dropped (the stream is still in step). A peer that closes, a
// receive error or a frame cut short ends the receiver the same way. IsConnected is false from
// then on and the next send reconnects.
//
// Matching: a reply whose sequence is in flight completes that request; else a listener
// registered for its request code gets a fresh request of its own (two quick replies are two
// requests); else a reply to a request that already timed out is dropped with a log line (it was
// answered with 102 and may have been resent); anything else is a push. At most kMaxQueuedPushes
// pushes wait for the main thread: beyond that the receiver stops reading until the main thread
// drains them, so memory stays bounded and TCP holds the server back.
//
// Time-outs run on ServerClient::Now (monotonic, injectable): SweepTimeouts completes at most one
// request per call, the first in flight for more than kTimeoutSeconds, with 102. Connect is
// bounded by a time-out (kConnectTimeoutMs unless SetConnectTimeout) and a send by kSendWaitMs.
//
// Threads: sends, the sweep, the dequeues, WaitForDelivery and Close run on the main thread; the
// receiver runs on its own thread, attached to the collector (blocking calls retry on EINTR).
// One thread reads the socket at a time: the receiver, except that it stands aside while a main
// thread waits in WaitForDelivery (from the first reply a waiter slept for until no waiter has
// come for a millisecond), so that a waiting loop gets its replies with one wake-up, as a
// blocking client would; the frame's normal path (Update and the dequeues) never reads or blocks
// on the socket. inFlight, completed and pushes each have their own lock, and no path holds two
// of them. The socket (the runtime's stream socket, Kits/Corvic/Network.h) and the thread live in
// a native core; Close stops the loop (an atomic flag and shutdown), joins the thread and only then
// closes the socket; Release frees the core, and the finalizer does it for a connection nobody
// released. Nothing of a request body, session key, user id or token is ever logged: lines carry
// codes and sequence numbers.
#include "Game/Common/GameNamespace.h"

#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/Server/Transport/ResponseParser.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Network.h"

namespace Game
{
// One request over the socket.
class SocketRequest final : public ServerRequest
{
public:
    int32_t sequence = 0;
    bool blocking = false;
    int64_t pendingKey = 0;
    double sentClock = 0;  // ServerClient::Now() at the last send
    bool settleGivenUp = false;  // a scripted frame's settle wait expired on it: not waited for again
    // The scripted frame in which the receiver queued this reply or push (0 outside scripted runs
    // and for what the main thread queues itself: a send's failure, a time-out).
    int32_t queuedFrame = 0;

    SocketRequest();
    bool HasSequenceAndKey() const { return sequence != 0 && pendingKey != 0; }
    // The first eight bytes of a new GUID, read little-endian.
    static int64_t NewPendingKey();

    CV_CLASS(SocketRequest, ServerRequest, CV_NONSERIALIZED(sequence, blocking, pendingKey, sentClock, settleGivenUp, queuedFrame));
};

// An address and port parsed from an endpoint text (AddressText: "::1", "10.0.0.1").
using SocketEndPoint = cv::net::EndPoint;

// The lists both threads meet in (kept apart from the connection so that the receiver holds no
// reference to the connection itself, which its finalizer needs).
class SocketQueues final : public System::Object
{
public:
    cv::List<SocketRequest*>* inFlight = nullptr;
    cv::List<SocketRequest*>* completed = nullptr;
    cv::List<SocketRequest*>* pushes = nullptr;
    ResponseParser* parser = nullptr;

    SocketQueues();
    CV_CLASS(SocketQueues, System::Object, CV_NONSERIALIZED(inFlight, completed, pushes, parser));
};

struct SocketCore;

class SocketConnection final : public System::Object
{
public:
    static constexpr int32_t kMaxFrameBytes = 16 << 20;
    static constexpr int32_t kMaxQueuedPushes = 1024;
    static constexpr int32_t kTimeoutSeconds = 10;
    static constexpr int32_t kSendWaitMs = 5000;
    static constexpr int32_t kConnectTimeoutMs = 5000;

    cv::Str host;
    int32_t port = 0;
    ResponseParser* parser = nullptr;
    SocketQueues* queues = nullptr;
    cv::Array<uint8_t>* heartbeatBody = nullptr;
    bool disposed = false;
    SocketCore* core = nullptr;

    SocketConnection(cv::Str host_, int32_t port_, ResponseParser* parser_);

    bool IsConnected() const;
    // Connects (replacing an open socket) unless the engine reports no reachability. Endpoint text
    // errors are raised (ArgumentException, FormatException); a failed connect leaves no socket.
    void Connect();
    void EnsureConnected();
    void Reconnect() { Connect(); }
    void Close();
    // Close, then frees the native core: the connection sends and receives nothing afterwards.
    // The owner calls it when it drops the connection; the finalizer is the backstop.
    void Release();
    void Dispose() { disposed = true; }

    // Tracked send: in flight from now, sentAt and attempts updated; false when not written.
    bool Send(SocketRequest* request);
    bool SendUntracked(SocketRequest* request);
    bool SendBytes(cv::Array<uint8_t>* body);
    void PrepareHeartbeat();
    void SendHeartbeat();

    SocketRequest* DequeueCompleted();
    SocketRequest* DequeuePush();
    // Main thread, for a loop with nothing else to do until an answer comes: sleeps until a reply
    // or push waits for the dequeues (one a scripted frame holds back does not count), the stream
    // has ended (or none is open), or timeoutMs passed. True when a reply or push waits. While the
    // receiver stands aside for waiters (see Threads) the waiter reads the socket itself, in poll
    // under the same time-out, and queues what it reads as the receiver would; it never waits for
    // push room, since it reads only while both queues are empty and stops at the first frame it
    // queues.
    bool WaitForDelivery(int32_t timeoutMs);
    // Frames a waiting main thread read itself (diagnostics).
    int32_t FramesReadByWaiter() const;
    void SweepTimeouts();
    int32_t InFlightCount() const;
    // Scripted runs of the player, before each frame (the shell's settler): waits until no request
    // sent on any open connection waits for its answer (each answer queued for the dequeues), or
    // the deadline (steady-clock nanoseconds) passes; false when it came first: the requests
    // still waiting then are not waited for again, nor is any stream until one answers a request
    // again (a server gone silent costs one wait, its reconnects included). A closed or broken stream is never waited
    // for. Main thread, between frames. Besides the answers it waits for the reader to take every
    // frame of what it read and the rest of a frame it has the start of, so that a push the server
    // wrote with an answer is queued with it.
    static bool WaitUntilAnswered(uint64_t deadlineNanoseconds);
    // The shell's settler of scripted frames: WaitUntilAnswered, then a new frame begins. From the
    // first call on, a reply or push the receiver queues during a frame (or during the wait before
    // the next) is handed out by the dequeues from the next frame on, never in the frame it came
    // in: a reply comes out on the frame after the one that sent its request, however fast the
    // server answered, and a push on the frame after the one it came in. What the main thread
    // queues itself (a send's failure, a time-out) comes out at once. A TakeRepliesNow scope lets
    // the replies through in their own frame. Main thread, between frames.
    static bool SettleScriptedFrame(uint64_t deadlineNanoseconds);
    // Back to the run without scripted frames (tests): nothing is held back any more.
    static void EndScriptedFrames();
    // While one lives (main thread), DequeueCompleted hands out the replies queued in the current
    // scripted frame too (pushes still wait for the next frame): for a caller that waits for its
    // answers within the frame (ServerClient::UpdateUntilAnswered), which then takes them in the
    // frame it asked, however fast they came.
    class TakeRepliesNow
    {
    public:
        TakeRepliesNow();
        ~TakeRepliesNow();
        TakeRepliesNow(const TakeRepliesNow&) = delete;
        TakeRepliesNow& operator=(const TakeRepliesNow&) = delete;
    };

    // Listeners: one request object per request code that takes every unmatched reply of that code.
    static void RegisterListener(int32_t requestCode, RequestCallbacks* message);
    static void RemoveListener(int32_t requestCode);
    static int32_t ListenerCount();

    // "host", "host:port", "[v6]:port", a bare IPv6 literal; defaultPort -1 means none.
    static SocketEndPoint ParseEndPoint(cv::Str text, int32_t defaultPort = -1);

    // Settings: the connect time-out, and the reachability probe (null: the engine's
    // Application.internetReachability, reachable when the engine does not answer).
    static void SetConnectTimeout(int32_t milliseconds);
    using ReachabilityProbe = int32_t (*)();
    static void SetReachabilityProbe(ReachabilityProbe probe);

    void Finalize();

    CV_CLASS(SocketConnection, System::Object, CV_NONSERIALIZED(host, port, parser, queues, heartbeatBody, disposed),
             CV_NATIVE(core), CV_FINALIZER());

private:
    void StopReceiver();
};

void RegisterSocketClasses(cv::Image* image);
}  // namespace Game
