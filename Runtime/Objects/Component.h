#pragma once
// Component: the base of every part a game object is built from (transforms, renderers,
// behaviours, ...). A component names the game object whose component list holds it; the pointer
// is null while the component is detached.
//
// Persistent layout: "m_GameObject" (PPtr<GameObject>, meta flags 0x41), skipped by transfers
// that exclude object links (kSkipObjectLinks). Component::Transfer is defined in GameObject.h
// (it needs the complete GameObject): a derived class's .cpp includes GameObject.h before calling
// Super::Transfer.
#include <atomic>
#include <cstdint>

#include "Runtime/Objects/BaseObject.h"

class GameObject;
struct MessageIdentifier;
struct MessageData;

namespace Vexra
{
class Component : public Object
{
    VEXRA_DECLARE_OBJECT_CLASS(Component, Object)
public:
    Component(MemoryLabel label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // A component whose game object does not list it is appended to that list (with an error)
    // while that game object is still being loaded (not awake yet); a live game object is left
    // alone and the component is detached (with an error).
    void CheckConsistency() override;
    // The game object's name; the class name when detached.
    const char* GetName() const override;
    // Renames the game object; nothing when detached.
    void SetName(const char* name) override;

    // --- Operations components add ---
    // The supported-message bits this component's class handles.
    virtual uint32_t GetSupportedMessages();
    // Told the game object's new supported-message mask.
    virtual void SupportedMessagesDidChange(uint32_t /*mask*/) {}
    // Just before the component is destroyed, alone or with its game object.
    virtual void WillDestroyComponent() {}
    // The game object leaves the active hierarchy, or the component is about to be removed.
    virtual void Deactivate(int32_t /*deactivateMode*/) {}
    // True for classes with an enabled flag of their own (behaviours).
    virtual bool HasEnabledFlag() const { return false; }
    virtual bool GetEnabled() const { return true; }
    // Components without an enabled flag refuse with an error and change nothing.
    virtual void SetEnabled(bool value);
    // True while the component's own destruction runs (script behaviours); destroying it again
    // meanwhile is refused with an error.
    virtual bool IsDestroying() const { return false; }

    GameObject* GetGameObjectPtr() const { return m_GameObject; }
    GameObject& GetGameObject() const { return *m_GameObject; }
    bool IsAttached() const { return m_GameObject != nullptr; }
    // Only the game object's list operations set it.
    void SetGameObjectInternal(GameObject* gameObject)
    {
        if (m_GameObject != gameObject)
        {
            m_GameObject = gameObject;
            NotePlacementChange();
        }
    }
    // Counts the changes that can end what a cache knows about where a component sits: any
    // component's game object changing (set by the list operations or read by a transfer) and any
    // game object that was known to be active in the hierarchy losing that state. While the count
    // stays, every component keeps the game object it had and a game object seen active in the
    // hierarchy is still so, so such a cache holds without reading the component or its game
    // object. The count only grows and never reaches kNoPlacementCount.
    static constexpr uint64_t kNoPlacementCount = ~uint64_t{0};
    static uint64_t GetPlacementChangeCount() { return s_PlacementChanges.load(std::memory_order_relaxed); }
    static void NotePlacementChange() { s_PlacementChanges.fetch_add(1, std::memory_order_relaxed); }
    int32_t GetGameObjectInstanceID() const;

    // Forwards to the game object (nothing when detached).
    void SendMessageToGameObject(const MessageIdentifier& message, MessageData& data);
    // Delivers only to this component, when its class handles the message.
    void SendMessageToSelf(const MessageIdentifier& message, MessageData& data);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    static ClassID GetClassIDStatic() { return 2; }

private:
    GameObject* m_GameObject;
    static std::atomic<uint64_t> s_PlacementChanges;
};
}  // namespace Vexra

using Vexra::Component;
