#pragma once
// Behaviour: a component that can be switched on and off. A behaviour counts as added exactly
// while it is enabled and its game object is active in the hierarchy; what being added means is
// up to each subclass (AddToManager / RemoveFromManager), typically joining update lists of
// BehaviourManager.h through list nodes it owns.
//
// Persistent layout: the Component fields, then "m_Enabled" (UInt8, meta flags 0x101), then
// alignment to 4 bytes. Behaviour::Transfer is defined below; GameObject.h (included here) holds
// the Component part it builds on.
#include <cstdint>

#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Serialize/TransferTypes.h"

namespace Vexra
{
class Behaviour : public Component
{
    VEXRA_DECLARE_OBJECT_CLASS(Behaviour, Component)
public:
    Behaviour(MemoryLabel label, ObjectCreationMode mode);

    // The Component part, then UpdateEnabledState with the game object's active-in-hierarchy
    // state (false when detached).
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // An added behaviour leaves its managers before it is destroyed.
    void MainThreadCleanup() override;
    // When added: no longer added, RemoveFromManager.
    void Deactivate(int32_t deactivateMode) override;
    bool HasEnabledFlag() const override { return true; }
    bool GetEnabled() const override { return m_Enabled != 0; }
    // Nothing when the value is unchanged; else stores it and UpdateEnabledState.
    void SetEnabled(bool value) override;

    // --- Operations behaviours add ---
    // Called by the update lists; nothing here.
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    // What being added means; every concrete subclass supplies them.
    virtual void AddToManager() = 0;
    virtual void RemoveFromManager() = 0;

    // Brings the added state in line with "active and enabled".
    void UpdateEnabledState(bool active);
    bool IsAddedToManager() const { return m_IsAdded != 0; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    static ClassID GetClassIDStatic() { return 8; }
    // The class callbacks: create and delete the four behaviour managers.
    static void InitializeClass();
    static void CleanupClass();

private:
    bool IsGameObjectActiveInHierarchy() const;

    uint8_t m_Enabled;
    uint8_t m_IsAdded;
};

template <class TransferFunction>
void Behaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Pointer remapping concerns only the Component fields.
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_Enabled, "m_Enabled", kHideInEditorMask | kTreatIntegerValueAsBoolean);
    transfer.Align();
}
}  // namespace Vexra

using Vexra::Behaviour;
