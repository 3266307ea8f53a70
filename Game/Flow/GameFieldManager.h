#pragma once
// The field guide manager in its least form, until its own area builds it in place: what the popup
// manager's back key asks of it. The instance is the last one awake and not destroyed. Its panel
// (an object the field scene sets) is shown while it exists and is active in the hierarchy; the
// leave confirmation is a message box of kind 2 with the localised text of kLeaveConfirmKey, its
// first callback leaving (`OnLeaveConfirmed`) and its second staying (`OnLeaveCancelled`), each
// counted until the field's own flow takes them. The guide steps are least forms too: a step (0 to
// 31) may be shown once (CanInteract), and ShowSimple marks it shown and keeps the step and the
// object it was shown on. Main thread only.
#include "Game/Common/GameNamespace.h"

#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/EngineClasses.h"

namespace Game
{
class GameFieldManager final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr char16_t kLeaveConfirmKey[] = u"field_leave_confirm";

    cv::Ref<VexraEngine::GameObject> panel;
    int32_t leaveConfirmed = 0;
    int32_t leaveCancelled = 0;

    // The live instance, or null.
    static GameFieldManager* GetInstance();
    void Awake();
    void OnDestroy();
    bool IsPanelShown();
    void AskLeaveConfirmation();
    void OnLeaveConfirmed() { ++leaveConfirmed; }
    void OnLeaveCancelled() { ++leaveCancelled; }
    int32_t shownGuides = 0;
    int32_t lastGuide = 0;
    VexraEngine::Transform* lastGuideAnchor = nullptr;
    bool CanInteract(int32_t step) const { return step >= 0 && step < 32 && (shownGuides & (1 << step)) == 0; }
    void ShowSimple(int32_t step, VexraEngine::Transform* anchor);

    CV_CLASS(GameFieldManager, VexraEngine::MonoBehaviour, CV_SERIALIZED(panel),
             CV_NONSERIALIZED(leaveConfirmed, leaveCancelled, shownGuides, lastGuide, lastGuideAnchor),
             CV_METHODS(Awake, OnDestroy, IsPanelShown, AskLeaveConfirmation, OnLeaveConfirmed, OnLeaveCancelled));
};
}  // namespace Game
