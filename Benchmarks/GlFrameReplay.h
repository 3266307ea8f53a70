#pragma once
// The raw-GL side of the frame benchmarks on the OpenGL ES device: the GL calls of one engine frame
// recorded through wrappers put in front of the device's entry points, then replayed as direct calls
// (same buffers, programs, uniform values, in the same order). Every call whose arguments are values
// is kept (a const void* is a buffer offset: attribute pointers, draw indices), the uniform and
// buffer uploads and the framebuffer invalidations with their data copied; state queries and other
// calls passing memory are left out; bytes written through a buffer mapping are copied at its
// flush or unmap and written through the replay's mapping. Fence waits and deletions are replayed on the replay's own
// fences (SyncRecord).
//
//     glreplay::Record(device, &EngineFrame);         // after warm-up frames: a set-up frame, a timed one
//     if (!glreplay::ReplayDrawsEngineFrame(device, size, "MyBenchmark")) return 1;
//     (RecordAndCompare does both and runs the comparison.)
//     glreplay::ReplaySetUp();                         // once before timing: the state the engine leaves
//     for (...) { glreplay::ReplayTimed(); gl.glFinish(); }
//     device.InvalidateState();                        // the device's state cache is stale afterwards
//     (TimeReplayedFrames is that loop; TimeEngineFrames the engine's side.)
//
// The record is process-wide (one per benchmark program). Main thread only.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include <benchmark/benchmark.h>

#include "Benchmarks/GlSceneBenchmark.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

namespace glreplay
{
struct RecordedCall
{
    void (*replay)(const RecordedCall&);
    uint32_t data;   // offset of the copied upload in Record().bytes
    alignas(8) unsigned char args[64];
};

struct Recording
{
    // The timed frame's calls, and the calls of a frame drawn from reset state (every binding
    // made), replayed once before the timed replays so that they start from the state the engine
    // leaves.
    std::vector<RecordedCall> calls, setUpCalls;
    std::vector<unsigned char> bytes;
    bool on = false;
    int skipped = 0;
    std::map<std::string, int> names;   // recorded calls by slot, "-" before the left-out ones
};
inline Recording g_Recording;

template <class T>
constexpr bool kIsValueArgument = !std::is_pointer_v<T> || std::is_same_v<T, const void*>;

inline void Keep(const RecordedCall& call, const char* name)
{
    g_Recording.calls.push_back(call);
    ++g_Recording.names[name];
}

template <class Tag, class F>
struct RecordingSlot;
template <class Tag, class R, class... A>
struct RecordingSlot<Tag, R (*)(A...)>
{
    static inline R (*real)(A...) = nullptr;
    using Args = std::tuple<A...>;
    static void Replay(const RecordedCall& call) { std::apply(real, *reinterpret_cast<const Args*>(call.args)); }
    static R Call(A... a)
    {
        if (g_Recording.on)
        {
            if constexpr ((kIsValueArgument<A> && ...) && sizeof(Args) <= 64)
            {
                RecordedCall call{&Replay, 0, {}};
                new (call.args) Args(a...);
                Keep(call, Tag::kName);
            }
            else
            {
                ++g_Recording.skipped;
                ++g_Recording.names[std::string("-") + Tag::kName];
            }
        }
        return real(a...);
    }
};

// Uploads: the data copied into the record, replayed from the copy.
inline uint32_t CopyBytes(const void* data, size_t size)
{
    std::vector<unsigned char>& bytes = g_Recording.bytes;
    const uint32_t offset = static_cast<uint32_t>(bytes.size());
    const unsigned char* first = static_cast<const unsigned char*>(data);
    bytes.insert(bytes.end(), first, first + size);
    return offset;
}
template <class T>
const T* CopiedData(const RecordedCall& call)
{
    return reinterpret_cast<const T*>(g_Recording.bytes.data() + call.data);
}

// A call whose last argument points at count x Components values of type T, count being the
// argument before the leading ones' last (the only one when there is one).
template <class Tag, class T, int Components, class... A>
struct ArraySlotOf
{
    static inline void (*real)(A..., const T*) = nullptr;
    using Args = std::tuple<A...>;
    static constexpr size_t kCountIndex = sizeof...(A) == 1 ? 0 : 1;
    static void Replay(const RecordedCall& call)
    {
        std::apply([&](A... a) { real(a..., CopiedData<T>(call)); }, *reinterpret_cast<const Args*>(call.args));
    }
    static void Call(A... a, const T* values)
    {
        if (g_Recording.on)
        {
            const Args args(a...);
            const size_t count = static_cast<size_t>(std::get<kCountIndex>(args));
            RecordedCall call{&Replay, CopyBytes(values, sizeof(T) * Components * count), {}};
            new (call.args) Args(args);
            Keep(call, Tag::kName);
        }
        real(a..., values);
    }
};
template <class Tag, class F, int Components>
struct ArraySlot;
template <class Tag, class A0, class T, int Components>
struct ArraySlot<Tag, void (*)(A0, const T*), Components> : ArraySlotOf<Tag, T, Components, A0>
{
};
template <class Tag, class A0, class A1, class T, int Components>
struct ArraySlot<Tag, void (*)(A0, A1, const T*), Components> : ArraySlotOf<Tag, T, Components, A0, A1>
{
};
template <class Tag, class A0, class A1, class A2, class T, int Components>
struct ArraySlot<Tag, void (*)(A0, A1, A2, const T*), Components> : ArraySlotOf<Tag, T, Components, A0, A1, A2>
{
};
struct BufferSubDataSlot
{
    static inline void (*real)(GLenum, GLintptr, GLsizeiptr, const void*) = nullptr;
    using Args = std::tuple<GLenum, GLintptr, GLsizeiptr>;
    static void Replay(const RecordedCall& call)
    {
        const auto& [target, offset, size] = *reinterpret_cast<const Args*>(call.args);
        real(target, offset, size, CopiedData<unsigned char>(call));
    }
    static void Call(GLenum target, GLintptr offset, GLsizeiptr size, const void* data)
    {
        if (g_Recording.on)
        {
            RecordedCall call{&Replay, CopyBytes(data, static_cast<size_t>(size)), {}};
            new (call.args) Args(target, offset, size);
            Keep(call, "glBufferSubData");
        }
        real(target, offset, size, data);
    }
};

// Mapped buffer writes: the bytes the engine wrote through a mapping are copied into the record
// when it flushes them (an explicitly flushed mapping) or unmaps (any other), and written through
// the replay's own mapping of the same range before the same call. One mapping a target at a time
// (the device maps a vertex and an index buffer together).
struct MappedBufferRecord
{
    unsigned char* recording = nullptr;   // the engine's mapping while recording
    bool explicitFlush = false;
    GLsizeiptr length = 0;
    unsigned char* replaying = nullptr;   // the replay's mapping
};
inline std::map<GLenum, MappedBufferRecord> g_Mapped;
struct MapBufferRangeSlot
{
    static inline void* (*real)(GLenum, GLintptr, GLsizeiptr, GLbitfield) = nullptr;
    using Args = std::tuple<GLenum, GLintptr, GLsizeiptr, GLbitfield>;
    static void Replay(const RecordedCall& call)
    {
        const auto& [target, offset, length, access] = *reinterpret_cast<const Args*>(call.args);
        g_Mapped[target].replaying = static_cast<unsigned char*>(real(target, offset, length, access));
    }
    static void* Call(GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access)
    {
        void* mapped = real(target, offset, length, access);
        if (g_Recording.on)
        {
            MappedBufferRecord& record = g_Mapped[target];
            record.recording = static_cast<unsigned char*>(mapped);
            record.explicitFlush = (access & GL_MAP_FLUSH_EXPLICIT_BIT) != 0;
            record.length = length;
            RecordedCall call{&Replay, 0, {}};
            new (call.args) Args(target, offset, length, access);
            Keep(call, "glMapBufferRange");
        }
        return mapped;
    }
};
struct FlushMappedBufferRangeSlot
{
    static inline void (*real)(GLenum, GLintptr, GLsizeiptr) = nullptr;
    using Args = std::tuple<GLenum, GLintptr, GLsizeiptr>;
    static void Replay(const RecordedCall& call)
    {
        const auto& [target, offset, length] = *reinterpret_cast<const Args*>(call.args);
        if (unsigned char* mapped = g_Mapped[target].replaying)
            std::memcpy(mapped + offset, CopiedData<unsigned char>(call), static_cast<size_t>(length));
        real(target, offset, length);
    }
    static void Call(GLenum target, GLintptr offset, GLsizeiptr length)
    {
        const MappedBufferRecord& record = g_Mapped[target];
        if (g_Recording.on && record.recording != nullptr && offset >= 0 && offset + length <= record.length)
        {
            RecordedCall call{&Replay, CopyBytes(record.recording + offset, static_cast<size_t>(length)), {}};
            new (call.args) Args(target, offset, length);
            Keep(call, "glFlushMappedBufferRange");
        }
        real(target, offset, length);
    }
};
struct UnmapBufferSlot
{
    static inline GLboolean (*real)(GLenum) = nullptr;
    using Args = std::tuple<GLenum, GLsizeiptr>;   // the target, the bytes written back (0: none)
    static void Replay(const RecordedCall& call)
    {
        const auto& [target, written] = *reinterpret_cast<const Args*>(call.args);
        MappedBufferRecord& record = g_Mapped[target];
        if (record.replaying != nullptr && written > 0)
            std::memcpy(record.replaying, CopiedData<unsigned char>(call), static_cast<size_t>(written));
        record.replaying = nullptr;
        real(target);
    }
    static GLboolean Call(GLenum target)
    {
        if (g_Recording.on)
        {
            MappedBufferRecord& record = g_Mapped[target];
            const GLsizeiptr written = record.recording != nullptr && !record.explicitFlush ? record.length : 0;
            RecordedCall call{&Replay, written > 0 ? CopyBytes(record.recording, static_cast<size_t>(written)) : 0u, {}};
            new (call.args) Args(target, written);
            Keep(call, "glUnmapBuffer");
            record.recording = nullptr;
        }
        return real(target);
    }
};

// Sync objects: the engine waits on and deletes fences it made in earlier frames, so a recorded
// wait or delete names its fence by how many fences were made since (1: the last one), and the
// replay keeps its own recent fences to give the same call the fence it made at that point. Calls
// on fences made before the record started are left out (the replay never made them).
struct SyncRecord
{
    std::map<GLsync, int64_t> recorded;   // the engine's fences made while recording, by number
    int64_t recordedCount = 0;
    enum { kKept = 64 };
    GLsync replayed[kKept] = {};          // the replay's last fences, by number modulo kKept
    int64_t replayedCount = 0;
};
inline SyncRecord g_Syncs;

inline GLsync* ReplayedSync(int64_t back)
{
    const int64_t number = g_Syncs.replayedCount - back;
    if (back <= 0 || back > SyncRecord::kKept || number < 0)
        return nullptr;
    GLsync* sync = &g_Syncs.replayed[number % SyncRecord::kKept];
    return *sync != nullptr ? sync : nullptr;
}
// The fence a recorded wait or delete names, as its distance back; 0 for one made before.
inline int64_t RecordedSyncBack(GLsync sync)
{
    const auto found = g_Syncs.recorded.find(sync);
    return found != g_Syncs.recorded.end() ? g_Syncs.recordedCount - found->second : 0;
}
template <class Args>
void RecordSyncCall(void (*replay)(const RecordedCall&), const Args& args, const char* name)
{
    if (std::get<0>(args) == 0)
    {
        ++g_Recording.skipped;
        ++g_Recording.names[std::string("-") + name];
        return;
    }
    RecordedCall call{replay, 0, {}};
    new (call.args) Args(args);
    Keep(call, name);
}
struct DeleteSyncSlot
{
    static inline void (*real)(GLsync) = nullptr;
    using Args = std::tuple<int64_t>;
    static void Replay(const RecordedCall& call)
    {
        if (GLsync* sync = ReplayedSync(std::get<0>(*reinterpret_cast<const Args*>(call.args))))
        {
            real(*sync);
            *sync = nullptr;
        }
    }
    static void Call(GLsync sync)
    {
        if (g_Recording.on)
            RecordSyncCall(&Replay, Args(RecordedSyncBack(sync)), "glDeleteSync");
        g_Syncs.recorded.erase(sync);
        real(sync);
    }
};
struct ClientWaitSyncSlot
{
    static inline GLenum (*real)(GLsync, GLbitfield, GLuint64) = nullptr;
    using Args = std::tuple<int64_t, GLbitfield, GLuint64>;
    static void Replay(const RecordedCall& call)
    {
        const auto& [back, flags, timeout] = *reinterpret_cast<const Args*>(call.args);
        if (GLsync* sync = ReplayedSync(back))
            real(*sync, flags, timeout);
    }
    static GLenum Call(GLsync sync, GLbitfield flags, GLuint64 timeout)
    {
        if (g_Recording.on)
            RecordSyncCall(&Replay, Args(RecordedSyncBack(sync), flags, timeout), "glClientWaitSync");
        return real(sync, flags, timeout);
    }
};
struct FenceSyncSlot
{
    static inline GLsync (*real)(GLenum, GLbitfield) = nullptr;
    using Args = std::tuple<GLenum, GLbitfield>;
    static void Replay(const RecordedCall& call)
    {
        const auto& [condition, flags] = *reinterpret_cast<const Args*>(call.args);
        GLsync& slot = g_Syncs.replayed[g_Syncs.replayedCount++ % SyncRecord::kKept];
        if (slot != nullptr)
            DeleteSyncSlot::real(slot);   // never waited on: not left to pile up
        slot = real(condition, flags);
    }
    static GLsync Call(GLenum condition, GLbitfield flags)
    {
        GLsync sync = real(condition, flags);
        if (g_Recording.on)
        {
            RecordedCall call{&Replay, 0, {}};
            new (call.args) Args(condition, flags);
            Keep(call, "glFenceSync");
            g_Syncs.recorded[sync] = g_Syncs.recordedCount++;
        }
        return sync;
    }
};

#define VEXRA_REPLAY_TAG(name, type) \
    struct Tag_##name \
    { \
        static constexpr const char* kName = #name; \
    };
VEXRA_GL_CORE_ENTRY_POINTS(VEXRA_REPLAY_TAG)
VEXRA_GL_FALLBACK_ENTRY_POINTS(VEXRA_REPLAY_TAG)
#undef VEXRA_REPLAY_TAG

template <class Slot, class F>
void Wrap(F& slot)
{
    if (slot == nullptr)
        return;
    Slot::real = slot;
    slot = &Slot::Call;
}
// An upload's own wrapper in place of the generic one, calling GL directly.
template <class Slot, class Generic, class F>
void WrapUpload(F& slot)
{
    if (slot == nullptr)
        return;
    Slot::real = Generic::real;
    slot = &Slot::Call;
}

inline void WrapForRecording(GlEntryPoints& gl)
{
#define VEXRA_REPLAY_WRAP(name, type) Wrap<RecordingSlot<Tag_##name, type>>(gl.name);
    VEXRA_GL_CORE_ENTRY_POINTS(VEXRA_REPLAY_WRAP)
    VEXRA_GL_FALLBACK_ENTRY_POINTS(VEXRA_REPLAY_WRAP)
#undef VEXRA_REPLAY_WRAP
#define VEXRA_REPLAY_ARRAY(name, components) \
    WrapUpload<ArraySlot<Tag_##name, decltype(gl.name), components>, RecordingSlot<Tag_##name, decltype(gl.name)>>(gl.name);
    VEXRA_REPLAY_ARRAY(glUniform1fv, 1)
    VEXRA_REPLAY_ARRAY(glUniform2fv, 2)
    VEXRA_REPLAY_ARRAY(glUniform3fv, 3)
    VEXRA_REPLAY_ARRAY(glUniform4fv, 4)
    VEXRA_REPLAY_ARRAY(glUniform1iv, 1)
    VEXRA_REPLAY_ARRAY(glUniform2iv, 2)
    VEXRA_REPLAY_ARRAY(glUniform3iv, 3)
    VEXRA_REPLAY_ARRAY(glUniform4iv, 4)
    VEXRA_REPLAY_ARRAY(glUniformMatrix3fv, 9)
    VEXRA_REPLAY_ARRAY(glUniformMatrix4fv, 16)
    VEXRA_REPLAY_ARRAY(glInvalidateFramebuffer, 1)
    VEXRA_REPLAY_ARRAY(glDrawBuffers, 1)
#undef VEXRA_REPLAY_ARRAY
    WrapUpload<BufferSubDataSlot, RecordingSlot<Tag_glBufferSubData, decltype(gl.glBufferSubData)>>(gl.glBufferSubData);
    WrapUpload<MapBufferRangeSlot, RecordingSlot<Tag_glMapBufferRange, decltype(gl.glMapBufferRange)>>(gl.glMapBufferRange);
    WrapUpload<FlushMappedBufferRangeSlot, RecordingSlot<Tag_glFlushMappedBufferRange, decltype(gl.glFlushMappedBufferRange)>>(
        gl.glFlushMappedBufferRange);
    WrapUpload<UnmapBufferSlot, RecordingSlot<Tag_glUnmapBuffer, decltype(gl.glUnmapBuffer)>>(gl.glUnmapBuffer);
    WrapUpload<FenceSyncSlot, RecordingSlot<Tag_glFenceSync, decltype(gl.glFenceSync)>>(gl.glFenceSync);
    WrapUpload<ClientWaitSyncSlot, RecordingSlot<Tag_glClientWaitSync, decltype(gl.glClientWaitSync)>>(gl.glClientWaitSync);
    WrapUpload<DeleteSyncSlot, RecordingSlot<Tag_glDeleteSync, decltype(gl.glDeleteSync)>>(gl.glDeleteSync);
}

// Wraps the device's entry points, records a frame drawn from reset device state as the set-up
// frame and the next frame as the timed one, then puts the entry points back (so that the engine's
// timed frames call GL directly, as the replay does).
inline void Record(GfxDeviceGLES& device, void (*frame)())
{
    GlEntryPoints& gl = device.GetApi().gl;
    const GlEntryPoints direct = gl;
    WrapForRecording(gl);
    device.InvalidateState();
    g_Recording.on = true;
    frame();
    g_Recording.setUpCalls.swap(g_Recording.calls);
    g_Recording.names.clear();
    g_Recording.skipped = 0;
    frame();
    g_Recording.on = false;
    gl = direct;
}

inline void ReplayCalls(const std::vector<RecordedCall>& calls)
{
    const RecordedCall* call = calls.data();
    for (const RecordedCall* end = call + calls.size(); call != end; ++call)
        call->replay(*call);
}
inline void ReplaySetUp()
{
    ReplayCalls(g_Recording.setUpCalls);
    ReplayCalls(g_Recording.calls);
}
inline void ReplayTimed() { ReplayCalls(g_Recording.calls); }

// Reads the size x size back buffer the engine's last frame left, clears it to white and replays;
// true when the replay draws the same pixels and at least a quarter of them are lit. Prints the
// outcome and the record's size (the calls by name too with VEXRA_BENCH_LIST_CALLS set).
inline bool ReplayDrawsEngineFrame(GfxDeviceGLES& device, int32_t size, const char* program)
{
    const GlEntryPoints& gl = device.GetApi().gl;
    std::vector<uint8_t> engine(static_cast<size_t>(size) * size * 4), raw(engine.size());
    gl.glFinish();
    device.CaptureScreenshot(0, 0, size, size, engine.data());
    gl.glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    ReplaySetUp();
    gl.glFinish();
    device.InvalidateState();
    device.CaptureScreenshot(0, 0, size, size, raw.data());
    int32_t lit = 0;
    for (size_t i = 0; i < engine.size(); i += 4)
        lit += engine[i] + engine[i + 1] + engine[i + 2] > 30 ? 1 : 0;
    if (std::getenv("VEXRA_BENCH_LIST_CALLS") != nullptr)
        for (const auto& [name, count] : g_Recording.names)
            printf("  %s %d\n", name.c_str(), count);
    if (engine != raw || lit < size * size / 4)
    {
        fprintf(stderr, "%s: the replay %s the engine's frame (%d of %d pixels lit)\n", program,
                engine == raw ? "matches" : "does not match", lit, size * size);
        return false;
    }
    printf("%s: %zu GL calls recorded for the replay (%d queries left out), %zu upload bytes\n", program,
           g_Recording.calls.size(), g_Recording.skipped, g_Recording.bytes.size());
    return true;
}
// The timed loops of a frame benchmark's two sides: the engine's frame, or the set-up replay and
// then the timed frame replayed, each iteration ended with glFinish, counting the items of a frame.
// What the player's frame end does after a frame: present it and start the dynamic geometry on a
// new frame, so that the next frame reuses the buffers of this one.
inline void EndEngineFrame(GfxDeviceGLES& device)
{
    static uint32_t frameIndex = 0;
    device.PresentFrame(-1);
    device.ResetDynamicResources(++frameIndex);
}
inline void TimeEngineFrames(benchmark::State& state, GfxDeviceGLES& device, void (*frame)(), int64_t itemsPerFrame)
{
    const GlEntryPoints& gl = device.GetApi().gl;
    for (auto _ : state)
    {
        frame();
        gl.glFinish();
        state.PauseTiming();
        EndEngineFrame(device);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * itemsPerFrame);
}
inline void TimeReplayedFrames(benchmark::State& state, GfxDeviceGLES& device, int64_t itemsPerFrame)
{
    const GlEntryPoints& gl = device.GetApi().gl;
    ReplaySetUp();
    for (auto _ : state)
    {
        ReplayTimed();
        gl.glFinish();
    }
    device.InvalidateState();
    state.SetItemsProcessed(state.iterations() * itemsPerFrame);
}

// The frame benchmarks' run: three warm-up frames (programs, states, batches, render textures), the
// record and its check, then the interleaved comparison of the engine's frame with its replay; 1
// when the replay does not draw the engine's frame.
inline int RecordAndCompare(GfxDeviceGLES& device, int32_t size, void (*frame)(), const char* program, int argc,
                            char** argv, const BenchmarkPair& pair)
{
    for (int i = 0; i < 3; ++i)
    {
        frame();
        EndEngineFrame(device);
    }
    Record(device, frame);
    EndEngineFrame(device);
    if (!ReplayDrawsEngineFrame(device, size, program))
        return 1;
    return RunInterleavedComparisons(program, argc, argv, {pair});
}

// The main of a frame benchmark against its replay: the scene opened by open(), RecordAndCompare
// on the engine's frame at the scene's size, then release() (may be null) and the scene closed.
inline int RunReplayedFrameProgram(GlScene& scene, bool (*open)(), void (*frame)(), const char* program, int argc,
                                   char** argv, const BenchmarkPair& pair, void (*release)() = nullptr)
{
    return RunGlSceneProgram(
        scene, open, [&] { return RecordAndCompare(*scene.device, scene.size, frame, program, argc, argv, pair); },
        release);
}
}  // namespace glreplay
