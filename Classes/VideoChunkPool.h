#pragma once
// The process's pool of 128 KiB buffers through which the custom video scheme's bytes travel:
// buffers are handed out most-recently-released first, and while the pool holds idle buffers a
// trim timer (every second) ages them: with c idle buffers an entry survives a tick while its age
// is below 10 - c (1 when c is 10), so a lone buffer lives about nine seconds and eleven or more
// are all freed at the next tick. The timer stops when a trim empties the pool.
//
// Any thread: every operation holds the pool's lock.
#include <cstddef>
#include <cstdint>

constexpr size_t kVideoChunkSize = 0x20000;              // 131072
constexpr size_t kVideoMaxBytesPerRequest = 0x800000;    // 8388608 served per delegate call

void* AcquireVideoChunk();
void ReleaseVideoChunk(void* buffer);
// One tick of the trim timer (the timer calls it; tests call it directly).
void TrimVideoChunkPool();
size_t GetIdleVideoChunkCount();
bool IsVideoChunkTrimTimerRunning();
// Tests: the timer only marks itself running and never ticks by itself.
void SetVideoChunkTrimTimerManual(bool manual);
// Frees every idle buffer and stops the timer (process end, tests).
void ClearVideoChunkPool();
