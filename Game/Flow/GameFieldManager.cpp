/*
 * Tracks the current field guide manager and answers for its panel, its guide steps and its leave
 * question. Awake puts an instance in the static slot that GetInstance reads, and OnDestroy
 * empties it. The leave question goes out as a message box whose two callbacks come back to the
 * same instance.
 */
#include "Game/Flow/GameFieldManager.h"

#include "Game/Common/Localization.h"
#include "Game/Server/MessageBoxLink.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
struct FieldGuideStatics
{
    GameFieldManager* current = nullptr;
};
FieldGuideStatics& FieldGuideState() { return cv::Statics<FieldGuideStatics>(); }
}  // namespace

GameFieldManager* GameFieldManager::GetInstance()
{
    cv::Ref<GameFieldManager> current(FieldGuideState().current);
    return current != nullptr ? current.Get() : nullptr;
}

void GameFieldManager::Awake() { FieldGuideState().current = this; }

void GameFieldManager::OnDestroy()
{
    // A newer instance may have taken the slot in its Awake, and an older one destroyed afterwards
    // must not empty it.
    if (FieldGuideState().current == this)
        FieldGuideState().current = nullptr;
}

void GameFieldManager::ShowSimple(int32_t step, VexraEngine::Transform* anchor)
{
    if (step >= 0 && step < 32)
        shownGuides |= 1 << step;
    lastGuide = step;
    lastGuideAnchor = anchor;
}

bool GameFieldManager::IsPanelShown() { return panel != nullptr && panel->get_activeInHierarchy(); }

void GameFieldManager::AskLeaveConfirmation()
{
    // The box can outlive the field scene, so the callbacks check this reference before calling
    // back.
    cv::Ref<GameFieldManager> self(this);
    ShowMessageDialog(2, Localization::Get(CV_LIT(kLeaveConfirmKey)),
                      cv::Delegate<void()>::FromLambda([self] {
                          if (self != nullptr)
                              self->OnLeaveConfirmed();
                      }),
                      cv::Delegate<void()>::FromLambda([self] {
                          if (self != nullptr)
                              self->OnLeaveCancelled();
                      }),
                      cv::Str(cv::EmptyString()), cv::Str(cv::EmptyString()), cv::Str(cv::EmptyString()),
                      cv::Str(cv::EmptyString()));
}
}  // namespace Game
