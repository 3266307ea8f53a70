#pragma once
// The process's pool of job command streams: growable streams that a job fills with device
// commands and that the worker replays in place of its main stream (the switch command names the
// stream, the return command at the stream's end hands it back here). Nothing in the engine writes
// job streams yet; the worker's side and the pool are complete so that one can.
//
// Thread safety: every function takes the pool's mutex.
#include <cstdint>

class ThreadedStreamBuffer;

// A stream for a job: a free one (emptied) or a new one; it counts as in use until it is returned.
ThreadedStreamBuffer* AcquireJobStream();
// Back to the free list. Called on the main thread it does nothing (the worker returns streams on
// the render thread); a stream that is not in use changes nothing.
void ReturnJobStream(ThreadedStreamBuffer* stream);
// Destroys the free streams (tests and shutdown; streams in use are left alone).
void DestroyFreeJobStreams();
// Tests: whether the stream is in use or free.
bool IsJobStreamInUse(const ThreadedStreamBuffer* stream);
bool IsJobStreamFree(const ThreadedStreamBuffer* stream);

// The worker's commands for job streams (no device operation of their own).
enum : uint32_t
{
    kGfxCommandSwitchToJobStream = 10172,
    kGfxCommandReturnJobStream = 10173,
};
