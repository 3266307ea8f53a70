#include "Game/Server/Transport/SocketConnection.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Common/GzipStream.h"
#include "Game/Common/Utf8Text.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerUrlConfig.h"
#include "Kits/Corvic/AddressWait.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Guid.h"
#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/ApplicationClasses.h"
#include "ScriptingAPI/ManagedAssert.h"

namespace Game
{
// The bytes received and not yet taken as frames: the reader reads whatever the socket holds in
// one call and takes every whole frame from it, so a frame costs no call of its own when several
// came together, and a small one costs one read instead of a wait, a prefix read and a body read.
class FrameBuffer
{
public:
    static constexpr size_t kReadBytes = 64 * 1024;
    uint8_t* Begin() { return m_Bytes.data() + m_Start; }
    size_t Size() const { return m_End - m_Start; }
    void Consume(size_t n) { m_Start += n; }
    // Room for at least `more` bytes past the data (and at least a read's worth).
    uint8_t* Room(size_t more, size_t& room)
    {
        if (m_Start == m_End)
            m_Start = m_End = 0;
        const size_t wanted = std::max(more, kReadBytes);
        if (m_Bytes.size() - m_End < wanted)
        {
            // Moves the data to the front, and grows only for a frame larger than the buffer.
            std::memmove(m_Bytes.data(), Begin(), Size());
            m_End -= m_Start;
            m_Start = 0;
            if (m_Bytes.size() - m_End < wanted)
                m_Bytes.resize(m_End + wanted);
        }
        room = m_Bytes.size() - m_End;
        return m_Bytes.data() + m_End;
    }
    void Received(size_t n) { m_End += n; }
    // A large frame's room is given back once it has gone.
    void Trim()
    {
        if (m_Start == m_End && m_Bytes.size() > (size_t{1} << 20))
        {
            std::vector<uint8_t>(kReadBytes).swap(m_Bytes);
            m_Start = m_End = 0;
        }
    }
    void Clear()
    {
        m_Start = m_End = 0;
        Trim();
    }

private:
    std::vector<uint8_t> m_Bytes = std::vector<uint8_t>(kReadBytes);
    size_t m_Start = 0;
    size_t m_End = 0;
};

namespace
{
// Who reads the socket and owns the connection's FrameBuffer (SocketCore::reader).
constexpr uint32_t kNobodyReads = 0;
constexpr uint32_t kReceiverReads = 1;
constexpr uint32_t kWaiterReads = 2;
}  // namespace

// The native side of a connection: the socket, the receiver and the locks.
//
// One reader at a time: the socket and `frames` belong to whoever holds `reader`. That is the
// receiver, except while a main thread waits in WaitForDelivery: a waiter that finds the role
// free reads the socket itself, so its reply costs the one wake-up a blocking client has instead
// of two (server to receiver, receiver to main thread). The receiver gives the role up when it
// finds a waiter about (one asleep, or one seen within kStandAsideNs), waking any sleeper so that
// it takes the role; it sleeps on `readerCalls` meanwhile and takes the role back once no waiter
// has come for kStandAsideNs, or ends on Close or when the stream ended under a waiter. A waiter
// that finds the receiver reading sleeps on `deliveries`. The role's atomic changes order the
// buffer between the two threads.
struct SocketCore
{
    static constexpr int64_t kStandAsideNs = 1000000;
    cv::net::StreamSocket socket;
    std::atomic<bool> stopping{false};
    std::atomic<bool> broken{false};
    std::atomic<int32_t> formatMode{0};
    std::thread thread;
    std::mutex inFlightLock;
    std::mutex completedLock;
    std::mutex pushesLock;
    std::condition_variable pushesDrained;
    // Counts the deliveries (and the receiver's end); a main thread asleep in WaitForDelivery
    // waits on the count's change, and the deliverer wakes it only when one sleeps.
    std::atomic<uint32_t> deliveries{0};
    std::atomic<int32_t> sleepers{0};
    std::atomic<uint32_t> reader{kReceiverReads};
    // Bumped to call a receiver that stands aside back: on Close, and when the stream ended under
    // a waiter.
    std::atomic<uint32_t> readerCalls{0};
    std::atomic<int32_t> framesReadByWaiter{0};
    // Replies the receiver took out of inFlight and has not queued yet, and the scripted frames'
    // settle waits asleep on the deliveries (they wake with the waiters, but never make the
    // receiver stand aside).
    std::atomic<int32_t> handingOver{0};
    std::atomic<int32_t> settleSleepers{0};
    // The reader is taking the frames of a read (TakeFrames; not while it waits for push room), or
    // its buffer holds the start of a frame: the settle wait lets it finish, so that a push the
    // server wrote with an answer is queued with it.
    std::atomic<int32_t> delivering{0};
    std::atomic<bool> partial{false};
    // Monotonic nanoseconds of a waiter's last entry into or exit from WaitForDelivery.
    std::atomic<int64_t> waiterSeenNs{INT64_MIN / 2};
    // The bytes read and not yet taken as frames, and the next frame's state; the reader's alone.
    FrameBuffer frames;
    size_t needed = 4;   // bytes the next frame needs in the buffer: its prefix, then all of it
    // The last read took all the socket held (it filled less than its room): the receiver's next
    // read waits for data, so a reply costs it one call, where a wait and a read would be two.
    bool drained = true;
    uint32_t queuesHandle = 0;
    // Sequences of requests that timed out (guarded by inFlightLock), newest last.
    static constexpr size_t kRememberedTimeouts = 64;
    std::vector<int32_t> timedOut;
};

namespace
{
constexpr uint8_t kGzipMagic[4] = {0x1F, 0x8B, 0x08, 0x00};

std::atomic<int32_t> gConnectTimeoutMs{SocketConnection::kConnectTimeoutMs};
// A settle wait expired: the server is taken as silent (reconnects included) and not waited for
// again until a stream answers a request.
std::atomic<bool> gSocketsSilent{false};
// The scripted frames begun (SettleScriptedFrame; 0: no scripted run, nothing held back), and the
// main thread's TakeRepliesNow scopes.
std::atomic<int32_t> gScriptedFrame{0};
int32_t gTakingRepliesNow = 0;
std::atomic<SocketConnection::ReachabilityProbe> gReachability{nullptr};

struct ListenerState
{
    cv::List<SocketRequest*>* listeners = nullptr;
};
std::mutex& ListenerLock()
{
    static std::mutex* lock = new std::mutex();
    return *lock;
}
cv::List<SocketRequest*>* Listeners()
{
    ListenerState& state = cv::Statics<ListenerState>();
    if (state.listeners == nullptr)
        state.listeners = cv::New<cv::List<SocketRequest*>>();
    return state.listeners;
}

// The first listener of the code, under the listener lock.
void RemoveFirstListener(int32_t requestCode)
{
    cv::List<SocketRequest*>* listeners = Listeners();
    for (int32_t i = 0; i < listeners->get_Count(); ++i)
        if (listeners->get_Item(i)->requestCode == requestCode)
        {
            listeners->RemoveAt(i);
            return;
        }
}

void Log(cv::Str line)
{
    try
    {
        GameLog::Error(line);
    }
    catch (System::Exception*)
    {
    }
}

bool Reachable()
{
    if (SocketConnection::ReachabilityProbe probe = gReachability.load())
        return probe() != 0;
    try
    {
        return VexraEngine::Application::get_internetReachability() != 0;
    }
    catch (System::Exception*)
    {
        // No engine to ask (the game's own tools and tests): take the network as there.
        return true;
    }
}

double NowSeconds() { return ServerClient::Now(); }

int32_t LittleInt32(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

cv::Array<uint8_t>* ToManaged(const uint8_t* data, size_t size)
{
    auto* array = cv::Array<uint8_t>::New(static_cast<int32_t>(size));
    if (size > 0)
        std::memcpy(array->Elements(), data, size);
    return array;
}

// The frame's body as the reply bytes: a gzip member inflated, anything else as it came. Null
// when the member does not inflate.
cv::Array<uint8_t>* ReplyBytes(const uint8_t* body, size_t size)
{
    if (size >= 4 && std::memcmp(body, kGzipMagic, 4) == 0)
    {
        std::string plain;
        if (!Gzip::Inflate(body, size, plain, Gzip::kMaxInflatedBytes) || plain.size() > INT32_MAX)
            return nullptr;
        return ToManaged(reinterpret_cast<const uint8_t*>(plain.data()), plain.size());
    }
    return ToManaged(body, size);
}

template <class T>
void PutLocked(std::mutex& lock, cv::List<T>* list, T item)
{
    std::lock_guard<std::mutex> guard(lock);
    list->Add(item);
}

// After a reply or push was queued, or the receiver ended. A waiter read the count before it
// looked at the queues and sleeps only while the count is unchanged, so it either saw the entry,
// or finds the count moved, or is asleep and counted and is woken here. (A futex rather than a
// condition variable: no lock to take on either side, and no system call while nobody sleeps.)
void NotifyDelivered(SocketCore* core)
{
    core->deliveries.fetch_add(1);
    if (core->sleepers.load() > 0 || core->settleSleepers.load() > 0)
        cv::WakeByAddressAll(core->deliveries);
}

// Whether a scripted frame holds the entry back: the receiver queued it in the current frame (or
// the wait before it), and no TakeRepliesNow scope lets a reply through.
bool HeldForNextFrame(const SocketRequest* entry, bool reply)
{
    const int32_t frame = gScriptedFrame.load();
    return frame != 0 && entry->queuedFrame >= frame && !(reply && gTakingRepliesNow > 0);
}

// The list's first entry unless a scripted frame holds it back (then nothing: what queued behind
// it came later), removed when `take`.
SocketRequest* FirstReadyLocked(std::mutex& lock, cv::List<SocketRequest*>* list, bool reply, bool take)
{
    std::lock_guard<std::mutex> guard(lock);
    if (list->get_Count() == 0)
        return nullptr;
    SocketRequest* first = list->get_Item(0);
    if (HeldForNextFrame(first, reply))
        return nullptr;
    if (take)
        list->RemoveAt(0);
    return first;
}

// One decoded frame: matched to a request in flight, to a listener, dropped as the late answer of
// a timed-out request, or queued as a push. True when it was queued for the main thread.
bool Deliver(SocketCore* core, SocketQueues* queues, const uint8_t* body, size_t size)
{
    cv::Array<uint8_t>* bytes = ReplyBytes(body, size);
    auto* reader = cv::New<ResponseReader>(queues->parser);
    if (bytes == nullptr || !reader->Decode(bytes, core->formatMode.load()))
    {
        Log(cv::Format(CV_LIT(u"Socket frame of {0} bytes could not be decoded and was dropped"),
                       static_cast<int32_t>(size)));
        return false;
    }
    const int32_t sequence = reader->Sequence();
    const int32_t requestCode = reader->RequestCode();
    SocketRequest* matched = nullptr;
    bool fromInFlight = false;
    bool late = false;
    {
        std::lock_guard<std::mutex> guard(core->inFlightLock);
        cv::List<SocketRequest*>* inFlight = queues->inFlight;
        for (int32_t i = 0; i < inFlight->get_Count(); ++i)
        {
            SocketRequest* request = inFlight->get_Item(i);
            if (request->sequence != sequence)
                continue;
            // Taken out under the lock: the sweep can no longer time it out as well.
            inFlight->RemoveAt(i);
            core->handingOver.fetch_add(1);
            gSocketsSilent.store(false);
            fromInFlight = true;
            request->reader = reader;
            request->resultCode = reader->ResultCode();
            request->errorMessage = reader->Message();
            matched = request;
            break;
        }
        if (matched == nullptr && sequence != 0)
            for (const int32_t seen : core->timedOut)
                late = late || seen == sequence;
    }
    if (matched == nullptr && !late)
    {
        std::lock_guard<std::mutex> guard(ListenerLock());
        cv::List<SocketRequest*>* listeners = Listeners();
        for (int32_t i = 0; i < listeners->get_Count(); ++i)
        {
            SocketRequest* listener = listeners->get_Item(i);
            if (listener->requestCode != requestCode)
                continue;
            // Every reply gets a request of its own, so two quick replies are two results.
            auto* request = cv::New<SocketRequest>();
            request->requestCode = requestCode;
            request->message = listener->message;
            request->sequence = sequence;
            request->reader = reader;
            request->resultCode = reader->ResultCode();
            request->errorMessage = reader->Message();
            matched = request;
            break;
        }
    }
    if (matched != nullptr)
    {
        matched->queuedFrame = gScriptedFrame.load();
        PutLocked(core->completedLock, queues->completed, matched);
        if (fromInFlight)
            core->handingOver.fetch_sub(1);
        NotifyDelivered(core);
        return true;
    }
    if (late)
    {
        Log(cv::Format(CV_LIT(u"Socket reply {0} to request {1} came after its time-out and was dropped"), sequence,
                       requestCode));
        return false;
    }
    auto* push = cv::New<SocketRequest>();
    push->pendingKey = 0;
    push->sequence = sequence;
    push->requestCode = requestCode;
    push->resultCode = reader->ResultCode();
    push->errorMessage = reader->Message();
    push->reader = reader;
    std::unique_lock<std::mutex> guard(core->pushesLock);
    // A full queue holds the receiver (and through TCP the server) until the main thread drains it;
    // a settle wait does not wait for that.
    while (queues->pushes->get_Count() >= SocketConnection::kMaxQueuedPushes && !core->stopping.load())
    {
        core->delivering.fetch_sub(1);
        NotifyDelivered(core);
        core->pushesDrained.wait_for(guard, std::chrono::milliseconds(100));
        core->delivering.fetch_add(1);
    }
    if (core->stopping.load())
        return false;
    push->queuedFrame = gScriptedFrame.load();
    queues->pushes->Add(push);
    guard.unlock();
    NotifyDelivered(core);
    return true;
}

// The cores of the connections not yet released, for the scripted frames' settle wait.
std::mutex& LiveSocketCoresLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<SocketCore*>& LiveSocketCores()
{
    static std::vector<SocketCore*> cores;
    return cores;
}

// Whether a request sent on the core's open stream waits for its answer to be queued (one the
// settle wait gave up on no longer counts).
bool AwaitsAnswers(SocketCore* core, bool giveUp)
{
    if (!core->socket.IsOpen() || core->broken.load())
        return false;
    bool awaits = core->handingOver.load() > 0 || core->delivering.load() > 0 || core->partial.load();
    auto* queues = static_cast<SocketQueues*>(cv::HandleTarget(core->queuesHandle));
    if (queues == nullptr)
        return awaits;
    std::lock_guard<std::mutex> guard(core->inFlightLock);
    for (int32_t i = 0; i < queues->inFlight->get_Count(); ++i)
    {
        SocketRequest* request = queues->inFlight->get_Item(i);
        if (request->settleGivenUp)
            continue;
        awaits = true;
        if (giveUp)
            request->settleGivenUp = true;
    }
    return awaits;
}

int64_t MonotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Frames the deliverer took from the buffer.
enum class Taken
{
    kNoneQueued,
    kQueued,      // at least one reply or push now waits for the main thread
    kOutOfStep,   // a bad length: the stream cannot be trusted any more (logged)
};

// Every whole frame in the buffer, delivered in order; the reader's alone. A waiter stops after
// the first one queued: the queues were empty when it began, so it never waits for push room.
Taken TakeFrames(SocketCore* core, SocketQueues* queues, bool waiter)
{
    struct Delivering
    {
        SocketCore* core;
        explicit Delivering(SocketCore* c) : core(c) { core->delivering.fetch_add(1); }
        ~Delivering()
        {
            core->partial.store(core->frames.Size() > 0);
            core->delivering.fetch_sub(1);
            if (core->settleSleepers.load() > 0)
                NotifyDelivered(core);
        }
    } delivering(core);
    FrameBuffer& buffer = core->frames;
    Taken taken = Taken::kNoneQueued;
    while (buffer.Size() >= 4)
    {
        const int32_t length = LittleInt32(buffer.Begin());
        if (length <= 0 || length > SocketConnection::kMaxFrameBytes)
        {
            // Nothing after a bad length can be trusted to start a frame.
            Log(cv::Format(CV_LIT(u"Socket frame length {0} is out of bounds; the connection is closed"), length));
            return Taken::kOutOfStep;
        }
        core->needed = 4 + static_cast<size_t>(length);
        if (buffer.Size() < core->needed)
            break;
        try
        {
            if (Deliver(core, queues, buffer.Begin() + 4, static_cast<size_t>(length)))
                taken = Taken::kQueued;
        }
        catch (System::Exception*)
        {
            Log(CV_LIT(u"Socket frame could not be handled and was dropped"));
        }
        buffer.Consume(core->needed);
        core->needed = 4;
        if (waiter)
            core->framesReadByWaiter.fetch_add(1, std::memory_order_relaxed);
        if (core->stopping.load() || (waiter && taken == Taken::kQueued))
            break;
    }
    return taken;
}

enum class ReadResult
{
    kData,
    kNothing,  // interrupted, or nothing there
    kEnded,    // the peer closed or the socket failed (logged unless the connection is closing)
};

// One read of whatever the socket holds (as far as the buffer's room) into the buffer; `wait`
// false returns at once when it holds nothing.
ReadResult ReadSome(SocketCore* core, bool wait)
{
    using Received = cv::net::StreamSocket::ReceiveResult;
    FrameBuffer& buffer = core->frames;
    buffer.Trim();
    size_t room = 0;
    uint8_t* into = buffer.Room(core->needed - std::min(core->needed, buffer.Size()), room);
    size_t received = 0;
    int error = 0;
    const Received result = core->socket.Receive(into, room, wait, received, error);
    if (result == Received::kData)
    {
        buffer.Received(received);
        core->drained = received < room;
        return ReadResult::kData;
    }
    if (result == Received::kInterrupted)
        return ReadResult::kNothing;
    if (result == Received::kWouldBlock)
    {
        core->drained = true;
        return ReadResult::kNothing;
    }
    // The peer closed, or the socket failed (Close shuts it down too).
    if (core->stopping.load())
        return ReadResult::kEnded;
    if (buffer.Size() >= 4)
        Log(cv::Format(CV_LIT(u"Socket frame of {0} bytes was cut short; the connection is closed"),
                       LittleInt32(buffer.Begin())));
    else if (result == Received::kClosed)
        Log(CV_LIT(u"Socket connection closed by the server"));
    else
        Log(cv::Str(("Socket receive failed: " + cv::net::SocketErrorText(error)).c_str()));
    return ReadResult::kEnded;
}

// A main thread waits now, or did within the stand-aside time. The sleepers are read first: a
// waiter stamps its exit before it stops counting as one.
bool WaiterAbout(SocketCore* core)
{
    return core->sleepers.load() > 0 || MonotonicNs() - core->waiterSeenNs.load() < SocketCore::kStandAsideNs;
}

// The receiver gives the reader role up while waiters come: true once it holds the role again, false
// when the connection is closing or broken.
bool StandAside(SocketCore* core)
{
    core->reader.store(kNobodyReads);
    // A waiter asleep because the receiver was reading takes the role now.
    NotifyDelivered(core);
    for (;;)
    {
        const uint32_t calls = core->readerCalls.load();
        if (core->stopping.load() || core->broken.load())
            return false;
        uint32_t current = core->reader.load();
        const int64_t quiet = MonotonicNs() - core->waiterSeenNs.load();
        if (current == kNobodyReads && core->sleepers.load() == 0 && quiet >= SocketCore::kStandAsideNs)
        {
            if (core->reader.compare_exchange_strong(current, kReceiverReads))
                return true;
            continue;
        }
        const bool quieting = current == kNobodyReads && quiet >= 0 && quiet < SocketCore::kStandAsideNs;
        cv::WaitOnAddress(core->readerCalls, calls, quieting ? SocketCore::kStandAsideNs - quiet : SocketCore::kStandAsideNs);
    }
}

// The stream ended under a waiter: the receiver standing aside is called back to end as well.
void EndedUnderWaiter(SocketCore* core)
{
    core->broken.store(true);
    core->readerCalls.fetch_add(1);
    cv::WakeByAddressAll(core->readerCalls);
}

// A waiter holding the reader role: takes the frames already in, then waits in poll for more until
// one is queued, the stream ends or the deadline passes. True when a reply or push was queued.
bool ReadAsWaiter(SocketCore* core, SocketQueues* queues, std::chrono::steady_clock::time_point deadline)
{
    using Wait = cv::net::StreamSocket::WaitResult;
    for (;;)
    {
        const Taken taken = TakeFrames(core, queues, true);
        if (taken == Taken::kOutOfStep)
        {
            EndedUnderWaiter(core);
            return false;
        }
        if (taken == Taken::kQueued)
            return true;
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            return false;
        const Wait ready = core->socket.WaitReadable(std::chrono::duration_cast<std::chrono::nanoseconds>(left).count());
        if (ready == Wait::kInterrupted)
            continue;
        if (ready != Wait::kReadable)
            return false;
        if (ReadSome(core, false) == ReadResult::kEnded)
        {
            EndedUnderWaiter(core);
            return false;
        }
    }
}

void ReceiveLoop(SocketCore* core)
{
    cv::Thread* attached = cv::AttachThread();
    {
        auto* queues = static_cast<SocketQueues*>(cv::HandleTarget(core->queuesHandle));
        while (!core->stopping.load())
        {
            if (TakeFrames(core, queues, false) == Taken::kOutOfStep || core->stopping.load())
                break;
            if (WaiterAbout(core))
            {
                if (!StandAside(core))
                    break;
                continue;
            }
            // Blocks once the socket is drained (the socket blocks for reads; Close's shutdown
            // ends the wait).
            if (ReadSome(core, core->drained) == ReadResult::kEnded)
                break;
        }
    }
    core->broken.store(true);
    core->pushesDrained.notify_all();
    NotifyDelivered(core);
    cv::DetachThread(attached);
}

bool ParsePort(const std::string& text, int32_t& port)
{
    if (text.empty() || text.size() > 10)
        return false;
    int64_t value = 0;
    size_t i = 0;
    if (text[0] == '+')
        i = 1;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i)
    {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    if (value > 65535)
        return false;
    port = static_cast<int32_t>(value);
    return true;
}

[[noreturn]] void ThrowArgument(const std::string& message)
{
    cv::Throw(cv::NewException(System::ArgumentException::StaticClass(), message.c_str()));
}

int32_t PortOf(const std::string& text)
{
    int32_t port = 0;
    if (!ParsePort(text, port))
        cv::Throw(cv::NewException(System::FormatException::StaticClass(), ("Invalid port: " + text).c_str()));
    return port;
}

}  // namespace

SocketRequest::SocketRequest() : pendingKey(NewPendingKey())
{
    sentAt = System::DateTime::get_MinValue();
    attempts = 0;
}

int64_t SocketRequest::NewPendingKey()
{
    uint8_t bytes[16];
    System::Guid::NewGuid().CopyBytes(bytes);
    uint64_t key = 0;
    for (int i = 0; i < 8; ++i)
        key |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    return static_cast<int64_t>(key);
}

SocketQueues::SocketQueues()
    : inFlight(cv::New<cv::List<SocketRequest*>>()), completed(cv::New<cv::List<SocketRequest*>>()),
      pushes(cv::New<cv::List<SocketRequest*>>())
{
}

SocketConnection::SocketConnection(cv::Str host_, int32_t port_, ResponseParser* parser_)
    : host(host_), port(port_), parser(parser_ != nullptr ? parser_ : cv::New<ResponseParser>()),
      queues(cv::New<SocketQueues>()), core(new SocketCore())
{
    queues->parser = parser;
    core->queuesHandle = cv::NewStrongHandle(queues);
    std::lock_guard<std::mutex> guard(LiveSocketCoresLock());
    LiveSocketCores().push_back(core);
}

bool SocketConnection::IsConnected() const
{
    return core != nullptr && core->socket.IsOpen() && !core->broken.load();
}

void SocketConnection::StopReceiver()
{
    if (core == nullptr)
        return;
    core->stopping.store(true);
    // Wakes the receiver out of its read, or out of standing aside; the socket stays open until it
    // has ended.
    core->socket.Shutdown();
    core->readerCalls.fetch_add(1);
    cv::WakeByAddressAll(core->readerCalls);
    {
        std::lock_guard<std::mutex> guard(core->pushesLock);
        core->pushesDrained.notify_all();
    }
    if (core->thread.joinable())
        core->thread.join();
    core->socket.Close();
    core->broken.store(false);
    core->stopping.store(false);
}

void SocketConnection::Connect()
{
    if (core == nullptr || !Reachable())
        return;
    StopReceiver();
    const SocketEndPoint endPoint = ParseEndPoint(host, port);
    if (!core->socket.Connect(endPoint, gConnectTimeoutMs.load()))
        return;
    core->formatMode.store(ServerUrlConfig::FormatMode());
    cv::EnableThreadAttach();
    // A new stream: nothing of the last one's bytes, and the receiver reads first.
    core->frames.Clear();
    core->partial.store(false);
    core->needed = 4;
    core->drained = true;
    core->reader.store(kReceiverReads);
    core->thread = std::thread(&ReceiveLoop, core);
}

void SocketConnection::EnsureConnected()
{
    if (!IsConnected())
        Connect();
}

void SocketConnection::Close()
{
    try
    {
        StopReceiver();
    }
    catch (...)
    {
    }
}

void SocketConnection::Finalize() { Release(); }

void SocketConnection::Release()
{
    StopReceiver();
    if (core != nullptr)
    {
        {
            std::lock_guard<std::mutex> guard(LiveSocketCoresLock());
            std::vector<SocketCore*>& cores = LiveSocketCores();
            cores.erase(std::remove(cores.begin(), cores.end(), core), cores.end());
        }
        cv::FreeHandle(core->queuesHandle);
        delete core;
        core = nullptr;
    }
}

bool SocketConnection::SendBytes(cv::Array<uint8_t>* body)
{
    if (body == nullptr)
        return false;
    if (!IsConnected())
        Connect();
    if (!IsConnected())
        return false;
    int error = 0;
    if (core->socket.Send(body->Elements(), static_cast<size_t>(body->Length()), kSendWaitMs, error) ==
        cv::net::StreamSocket::SendResult::kWritten)
        return true;
    Close();
    return false;
}

bool SocketConnection::Send(SocketRequest* request)
{
    VEXRA_ASSERT_MAIN_THREAD();
    if (core == nullptr || request == nullptr || request->message == nullptr || request->message->Body == nullptr)
        return false;
    {
        std::lock_guard<std::mutex> guard(core->inFlightLock);
        if (!queues->inFlight->Contains(request))
            queues->inFlight->Add(request);
        request->sentAt = System::DateTime::get_Now();
        request->sentClock = NowSeconds();
        request->attempts += 1;
    }
    cv::Array<uint8_t>* body = request->message->Body;
    cv::Str failure;
    try
    {
        if (!IsConnected())
            Connect();
        if (!IsConnected())
            return false;
        using Sent = cv::net::StreamSocket::SendResult;
        int error = 0;
        const Sent result = core->socket.Send(body->Elements(), static_cast<size_t>(body->Length()), kSendWaitMs, error);
        if (result == Sent::kWritten)
            return true;
        if (result == Sent::kTimedOut)
        {
            // Left in flight: the sweep completes it with 102.
            Close();
            return false;
        }
        failure = cv::Str(("System.Net.Sockets.SocketException: " + cv::net::SocketErrorText(error)).c_str());
        Close();
    }
    catch (System::Exception* e)
    {
        failure = e->ToString();
    }
    // The hand-over failed: the request is answered at once with 101.
    Log(cv::Format(CV_LIT(u"Socket send of request {0} failed"), request->requestCode));
    bool owned = false;
    {
        std::lock_guard<std::mutex> guard(core->inFlightLock);
        owned = queues->inFlight->Remove(request);
        if (owned)
        {
            request->resultCode = 101;
            request->errorMessage = failure;
        }
    }
    if (owned)
        PutLocked(core->completedLock, queues->completed, request);
    return false;
}

bool SocketConnection::SendUntracked(SocketRequest* request)
{
    if (request == nullptr || request->message == nullptr || request->message->Body == nullptr)
        return false;
    return SendBytes(request->message->Body);
}

void SocketConnection::PrepareHeartbeat() { heartbeatBody = parser->BuildHeartbeatBody(); }

void SocketConnection::SendHeartbeat()
{
    if (heartbeatBody == nullptr)
        return;
    try
    {
        SendBytes(heartbeatBody);
    }
    catch (...)
    {
    }
}

SocketRequest* SocketConnection::DequeueCompleted()
{
    VEXRA_ASSERT_MAIN_THREAD();
    if (core == nullptr)
        return nullptr;
    return FirstReadyLocked(core->completedLock, queues->completed, true, true);
}

SocketRequest* SocketConnection::DequeuePush()
{
    VEXRA_ASSERT_MAIN_THREAD();
    if (core == nullptr)
        return nullptr;
    SocketRequest* push = FirstReadyLocked(core->pushesLock, queues->pushes, false, true);
    if (push != nullptr)
        core->pushesDrained.notify_one();
    return push;
}

bool SocketConnection::WaitForDelivery(int32_t timeoutMs)
{
    VEXRA_ASSERT_MAIN_THREAD();
    if (core == nullptr)
        return false;
    auto waiting = [&] {
        return FirstReadyLocked(core->completedLock, queues->completed, true, false) != nullptr ||
               FirstReadyLocked(core->pushesLock, queues->pushes, false, false) != nullptr;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    core->waiterSeenNs.store(MonotonicNs());
    bool delivered = false;
    for (;;)
    {
        const uint32_t seen = core->deliveries.load();
        if (waiting())
        {
            delivered = true;
            break;
        }
        if (core->broken.load() || !core->socket.IsOpen())
            break;
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            break;
        // The reader role free (the receiver stands aside): this thread reads the reply itself.
        uint32_t free = kNobodyReads;
        if (core->reader.compare_exchange_strong(free, kWaiterReads))
        {
            delivered = ReadAsWaiter(core, queues, deadline);
            core->waiterSeenNs.store(MonotonicNs());
            core->reader.store(kNobodyReads);
            break;
        }
        // The receiver reads: sleep until it delivers, stands aside or ends.
        core->sleepers.fetch_add(1);
        cv::WaitOnAddress(core->deliveries, seen, std::chrono::duration_cast<std::chrono::nanoseconds>(left).count());
        core->waiterSeenNs.store(MonotonicNs());
        core->sleepers.fetch_sub(1);
    }
    core->waiterSeenNs.store(MonotonicNs());
    return delivered;
}

int32_t SocketConnection::FramesReadByWaiter() const
{
    return core != nullptr ? core->framesReadByWaiter.load(std::memory_order_relaxed) : 0;
}

bool SocketConnection::WaitUntilAnswered(uint64_t deadlineNanoseconds)
{
    VEXRA_ASSERT_MAIN_THREAD();
    // The registry stays locked throughout, so no core goes while this thread sleeps on it.
    std::lock_guard<std::mutex> registry(LiveSocketCoresLock());
    for (;;)
    {
        SocketCore* awaiting = nullptr;
        uint32_t seen = 0;
        for (SocketCore* core : LiveSocketCores())
        {
            seen = core->deliveries.load();
            if (AwaitsAnswers(core, false))
            {
                awaiting = core;
                break;
            }
        }
        if (awaiting == nullptr || gSocketsSilent.load())
            return true;
        const int64_t left = static_cast<int64_t>(deadlineNanoseconds) - MonotonicNs();
        if (left <= 0)
        {
            for (SocketCore* core : LiveSocketCores())
                AwaitsAnswers(core, true);
            gSocketsSilent.store(true);
            return false;
        }
        // Woken by the delivery (or the stream's end); a millisecond at most, for a request a
        // sweep or a send failure answered on this thread's side.
        awaiting->settleSleepers.fetch_add(1);
        cv::WaitOnAddress(awaiting->deliveries, seen, std::min<int64_t>(left, 1000000));
        awaiting->settleSleepers.fetch_sub(1);
    }
}

bool SocketConnection::SettleScriptedFrame(uint64_t deadlineNanoseconds)
{
    const bool settled = WaitUntilAnswered(deadlineNanoseconds);
    gScriptedFrame.fetch_add(1);
    return settled;
}

void SocketConnection::EndScriptedFrames() { gScriptedFrame.store(0); }

SocketConnection::TakeRepliesNow::TakeRepliesNow() { ++gTakingRepliesNow; }
SocketConnection::TakeRepliesNow::~TakeRepliesNow() { --gTakingRepliesNow; }

int32_t SocketConnection::InFlightCount() const
{
    if (core == nullptr)
        return 0;
    std::lock_guard<std::mutex> guard(core->inFlightLock);
    return queues->inFlight->get_Count();
}

void SocketConnection::SweepTimeouts()
{
    VEXRA_ASSERT_MAIN_THREAD();
    if (core == nullptr)
        return;
    SocketRequest* expired = nullptr;
    const double now = NowSeconds();
    {
        std::lock_guard<std::mutex> guard(core->inFlightLock);
        cv::List<SocketRequest*>* inFlight = queues->inFlight;
        for (int32_t i = 0; i < inFlight->get_Count(); ++i)
        {
            SocketRequest* request = inFlight->get_Item(i);
            if (now - request->sentClock <= kTimeoutSeconds)
                continue;
            inFlight->RemoveAt(i);
            request->timedOut = true;
            request->resultCode = 102;
            request->errorMessage = CV_LIT(u"Socket request timed out");
            if (request->sequence != 0)
            {
                if (core->timedOut.size() == SocketCore::kRememberedTimeouts)
                    core->timedOut.erase(core->timedOut.begin());
                core->timedOut.push_back(request->sequence);
            }
            expired = request;
            break;
        }
    }
    if (expired != nullptr)
        PutLocked(core->completedLock, queues->completed, expired);
}

void SocketConnection::RegisterListener(int32_t requestCode, RequestCallbacks* message)
{
    auto* listener = cv::New<SocketRequest>();
    listener->requestCode = requestCode;
    listener->message = message;
    std::lock_guard<std::mutex> guard(ListenerLock());
    RemoveFirstListener(requestCode);
    Listeners()->Add(listener);
}

void SocketConnection::RemoveListener(int32_t requestCode)
{
    std::lock_guard<std::mutex> guard(ListenerLock());
    RemoveFirstListener(requestCode);
}

int32_t SocketConnection::ListenerCount()
{
    std::lock_guard<std::mutex> guard(ListenerLock());
    return Listeners()->get_Count();
}

SocketEndPoint SocketConnection::ParseEndPoint(cv::Str textIn, int32_t defaultPort)
{
    std::string text;
    if (!textIn.IsNull())
        AppendUTF8(text, textIn.Chars(), textIn.Length());
    if (text.find_first_not_of(" \t\r\n") == std::string::npos)
        ThrowArgument("The endpoint text is empty.");
    if (defaultPort != -1 && (defaultPort < 0 || defaultPort > 65535))
        ThrowArgument("Invalid default port " + std::to_string(defaultPort));
    std::vector<std::string> parts;
    for (size_t start = 0;;)
    {
        const size_t colon = text.find(':', start);
        parts.push_back(text.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    SocketEndPoint endPoint;
    int32_t port = defaultPort;
    if (parts.size() <= 2)
    {
        if (parts.size() == 2)
            port = PortOf(parts[1]);
        if (!cv::net::ParseAddress(parts[0], endPoint) && !cv::net::ResolveHost(parts[0], endPoint))
            ThrowArgument("No address for host " + parts[0]);
    }
    else
    {
        const std::string& secondLast = parts[parts.size() - 2];
        if (!parts[0].empty() && parts[0][0] == '[' && !secondLast.empty() && secondLast.back() == ']')
        {
            std::string address = parts[0];
            for (size_t i = 1; i + 1 < parts.size(); ++i)
                address += ":" + parts[i];
            if (!cv::net::ParseAddress(address, endPoint) || endPoint.Family() != cv::net::AddressFamily::kIPv6)
                cv::Throw(cv::NewException(System::FormatException::StaticClass(), "An invalid IP address was specified."));
            port = PortOf(parts.back());
        }
        else if (!cv::net::ParseAddress(text, endPoint))
            cv::Throw(cv::NewException(System::FormatException::StaticClass(), "An invalid IP address was specified."));
    }
    if (port == -1)
        ThrowArgument("No port in endpoint " + text);
    endPoint.SetPort(port);
    return endPoint;
}

void SocketConnection::SetConnectTimeout(int32_t milliseconds)
{
    gConnectTimeoutMs.store(milliseconds > 0 ? milliseconds : kConnectTimeoutMs);
}

void SocketConnection::SetReachabilityProbe(ReachabilityProbe probe) { gReachability.store(probe); }

void RegisterSocketClasses(cv::Image* image)
{
    cv::RegisterClass<SocketRequest>(image);
    cv::RegisterClass<SocketQueues>(image);
    cv::RegisterClass<SocketConnection>(image);
}
}  // namespace Game
