#pragma once
// The monitor of a managed object (lock, Monitor.Enter/Exit/Wait/Pulse): re-entrant, attached to
// the object's monitor word on first use and detached again when the last holder and waiter leave,
// so an object keeps no monitor memory while nobody locks it.
#include <cstdint>

#include "Kits/Corvic/Object.h"

namespace cv::Monitor
{
void Enter(System::Object* object);
// False when another thread holds the monitor past the timeout (0: do not wait).
bool TryEnter(System::Object* object, int32_t millisecondsTimeout = 0);
// SynchronizationLockException when the calling thread does not hold the monitor.
void Exit(System::Object* object);
bool IsEntered(System::Object* object);
// Releases the monitor fully, waits for a pulse (or the timeout, -1 forever), takes it back.
bool Wait(System::Object* object, int32_t millisecondsTimeout = -1);
void Pulse(System::Object* object);
void PulseAll(System::Object* object);

// Holds the monitor for a scope (the managed lock statement).
class Lock
{
public:
    explicit Lock(System::Object* object) : m_Object(object) { Enter(object); }
    ~Lock() { Exit(m_Object); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    System::Object* m_Object;
};
}  // namespace cv::Monitor
