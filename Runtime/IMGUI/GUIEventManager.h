#pragma once
// The queue of GUI events the mouse simulation produces, in insertion order: the GUI stage reads it
// by index and removes what it used (from the highest position down), managed code takes events
// from the front (Event.PopEvent), and a player-loop stage empties it once per frame. One queue
// for the process, created and destroyed by the start-up and clean-up list
// (RegisterGUIEventManagerInitCleanup). Main thread only.
#include <cstddef>
#include <deque>

#include "Runtime/IMGUI/InputEvent.h"

class GUIEventManager
{
public:
    void QueueEvent(const InputEvent& event) { m_Events.push_back(event); }
    // False with an empty queue (out unchanged); else moves the front event into out.
    bool PopEvent(InputEvent& out);
    size_t GetCount() const { return m_Events.size(); }
    const InputEvent& GetAt(size_t index) const { return m_Events[index]; }
    void RemoveAt(size_t index);
    // The newest queued event of the display, or null.
    const InputEvent* FindLastForDisplay(int32_t displayIndex) const;
    void Clear() { m_Events.clear(); }

private:
    std::deque<InputEvent> m_Events;
};

// The queue; null before start-up created it and after clean-up.
GUIEventManager* GetGUIEventManagerIfExists();
GUIEventManager& GetGUIEventManager();
void RegisterGUIEventManagerInitCleanup();
