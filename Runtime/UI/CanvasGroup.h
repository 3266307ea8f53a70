#pragma once
// UI::CanvasGroup (class 225): fades a whole subtree of UI elements and carries two flags for the
// managed UI framework. Its alpha multiplies into every canvas renderer (and nested canvas) below
// it; interactable and blocks-raycasts are only stored here and read by the framework. A group
// with ignore-parent-groups cuts the chain: the groups above it do not apply below it.
//
//     UI::CanvasGroup* group = gameObject.QueryComponent<UI::CanvasGroup>();
//     group->SetAlpha(0.5f);     // clamped to [0, 1]; the subtree hears "OnCanvasGroupChanged"
//     // a renderer's group alpha, up to its canvas's transform:
//     float a = UI::CanvasGroup::GetGroupAlpha(&rendererTransform, &canvasTransform, 1.0f);
//     // a nested canvas's alpha, up to its parent canvas's transform, times that canvas's alpha:
//     float c = UI::CanvasGroup::GetGroupAlpha(&canvasTransform, parentTransform, parentAlpha);
//
// Contract:
// - The alpha is kept within [0, 1]: the setter and the consistency check clamp it; a NaN given to
//   the setter changes nothing, a stored NaN becomes 1 at the consistency check.
// - Notifying the subtree sends "OnCanvasGroupChanged" (no data) to the game object of the group's
//   transform and of every descendant transform, and only while the game object is active in the
//   hierarchy. It happens on a changed alpha or ignore-parent-groups flag while the group is
//   enabled, on the awake step (unless its mode has both bits 1 and 4), when the group is added to
//   or removed from its manager (enabling, disabling, activation), and on "OnTransformParentChanged"
//   and "OnTransformChildrenChanged" while enabled. Canvas renderers answer by queueing a
//   group-alpha and geometry update.
// - Only enabled groups count in GetGroupAlpha (the first group of each game object is looked at).
//
// Persistent layout: the Behaviour fields, then "m_Alpha" (float), "m_Interactable",
// "m_BlocksRaycasts", "m_IgnoreParentGroups" (bool each), aligned to 4 bytes.
//
// Main thread only.
#include <cstdint>

#include "Runtime/Objects/Behaviour.h"

class Transform;

namespace UI
{
class CanvasGroup : public Vexra::Behaviour
{
    VEXRA_DECLARE_OBJECT_CLASS(CanvasGroup, Vexra::Behaviour)
public:
    CanvasGroup(MemoryLabel label, ObjectCreationMode mode);

    static ClassID GetClassIDStatic() { return 225; }
    // Registers the handlers of "OnTransformParentChanged" and "OnTransformChildrenChanged" and
    // installs GetGroupAlpha as the canvases' group-alpha hook; the clean-up removes it.
    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    float GetAlpha() const { return m_Alpha; }
    // When value differs from the stored alpha: clamp, store, and notify while enabled.
    void SetAlpha(float value);
    bool GetInteractable() const { return m_Interactable; }
    void SetInteractable(bool value) { m_Interactable = value; }
    bool GetBlocksRaycasts() const { return m_BlocksRaycasts; }
    void SetBlocksRaycasts(bool value) { m_BlocksRaycasts = value; }
    bool GetIgnoreParentGroups() const { return m_IgnoreParentGroups; }
    // Stores a changed flag and notifies while enabled (the alphas below depend on it).
    void SetIgnoreParentGroups(bool value);

    // Sends "OnCanvasGroupChanged" to the subtree when the game object is active in the hierarchy.
    void NotifySubtree();

    // The product of the alphas of the enabled groups on the way from start up to stop (not
    // included; null: to the top), times factor; a group with ignore-parent-groups ends the walk
    // and the result is the product so far, without factor.
    static float GetGroupAlpha(const Transform* start, const Transform* stop, float factor);

private:
    float m_Alpha;
    bool m_Interactable;
    bool m_BlocksRaycasts;
    bool m_IgnoreParentGroups;
};

template <class TransferFunction>
void CanvasGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_Alpha, "m_Alpha");
    transfer.Transfer(m_Interactable, "m_Interactable");
    transfer.Transfer(m_BlocksRaycasts, "m_BlocksRaycasts");
    transfer.Transfer(m_IgnoreParentGroups, "m_IgnoreParentGroups");
    transfer.Align();
}
}  // namespace UI
