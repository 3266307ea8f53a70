/*
 * Owns the process's single event queue through a pointer that the start-up callback fills and the
 * clean-up callback deletes and nulls. Events leave from the front through PopEvent or from any
 * position through RemoveAt.
 */
#include "Runtime/IMGUI/GUIEventManager.h"

#include "Runtime/Core/Startup/InitCleanup.h"

namespace
{
constinit GUIEventManager* s_Manager = nullptr;

// Does nothing when a queue exists, so an early GetGUIEventManager call and the start-up list
// share one.
void CreateManager(void*)
{
    if (s_Manager == nullptr)
        s_Manager = new GUIEventManager();
}
void DestroyManager(void*)
{
    delete s_Manager;
    s_Manager = nullptr;
}
}  // namespace

bool GUIEventManager::PopEvent(InputEvent& out)
{
    if (m_Events.empty())
        return false;
    out = m_Events.front();
    m_Events.pop_front();
    return true;
}

// An index past the end is ignored.
void GUIEventManager::RemoveAt(size_t index)
{
    if (index < m_Events.size())
        m_Events.erase(m_Events.begin() + static_cast<std::ptrdiff_t>(index));
}

const InputEvent* GUIEventManager::FindLastForDisplay(int32_t displayIndex) const
{
    for (auto it = m_Events.rbegin(); it != m_Events.rend(); ++it)
        if (it->displayIndex == displayIndex)
            return &*it;
    return nullptr;
}

GUIEventManager* GetGUIEventManagerIfExists() { return s_Manager; }

GUIEventManager& GetGUIEventManager()
{
    // Code that runs without the start-up list (tools, tests) still gets a queue.
    CreateManager(nullptr);
    return *s_Manager;
}

void RegisterGUIEventManagerInitCleanup() { RegisterInitCleanupCallbacks(&CreateManager, &DestroyManager, 0); }
