#pragma once
// Popup 79: the group claimed last (CharacterGroupManager's selected group): its name and bonus
// text, and for a member group also its reward (icon and amount) and its members' portraits,
// centred in their row. Showing a member group makes it the manager's current group.
//
// Named children: kMembersName (the member slots, at least two; each slot's child 0 the
// portrait), kNameName (its child 0 the name label), kDescriptionName (the bonus label) and
// kRewardName (the reward icon; its child 0 the amount). Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class CharacterGroupResultPanel final : public PopupScreenComponent
{
public:
    static constexpr char16_t kMembersName[] = u"Members";
    static constexpr char16_t kNameName[] = u"Name";
    static constexpr char16_t kDescriptionName[] = u"Description";
    static constexpr char16_t kRewardName[] = u"Reward";
    static constexpr float kDescriptionYWithMembers = -85.0f;
    static constexpr float kDescriptionYAlone = -15.0f;

    VexraEngine::Transform* membersContainer = nullptr;
    bool setUp = false;
    NGUI::UILabel* nameLabel = nullptr;
    NGUI::UILabel* descriptionLabel = nullptr;
    NGUI::UISprite* rewardIcon = nullptr;
    NGUI::UILabel* rewardAmountLabel = nullptr;

    void Awake();
    void OnEnable() { OnShown(); }
    void OnShown();
    void LayOutMemberIcons(int32_t count);
    void FillMemberIcons();
    void OnCloseClicked() { PopupManager::GetInstance()->HandleBackKey(); }

    CV_CLASS(CharacterGroupResultPanel, PopupScreenComponent,
             CV_NONSERIALIZED(membersContainer, setUp, nameLabel, descriptionLabel, rewardIcon, rewardAmountLabel),
             CV_METHODS(Awake, OnEnable, OnShown, OnCloseClicked));
};
}  // namespace Game
