/*
 * Fills the popup from the group manager's selected group. Awake looks the parts up by child name
 * and raises setUp; OnShown, which OnEnable also runs, changes nothing until that flag is set and
 * a group is selected. A member group goes further: it is made current in the manager, and only
 * then are its member count and ids read to lay out the portraits. The closing function registers
 * the component classes of the group screens.
 */
#include "Game/UI/Screens/CharacterGroups/CharacterGroupResultPanel.h"

#include "Game/Player/Units/CharacterGroupManager.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Screens/CharacterGroups/CharacterGroupDetailScreen.h"
#include "Game/UI/Screens/CharacterGroups/CharacterGroupListScreen.h"
#include "Game/UI/Screens/CharacterGroups/CharacterGroupParts.h"
#include "Game/UI/Screens/CharacterGroups/CharacterGroupRun.h"
#include "Game/UI/Screens/CharacterGroups/GroupMemberPickPanel.h"

namespace Game
{

void CharacterGroupResultPanel::Awake()
{
    VexraEngine::Transform* at = get_transform();
    membersContainer = GroupScreenParts::Named(at, kMembersName);
    // Raised even when a named child is missing: the flag says only that the look-ups have run,
    // and absent parts are dealt with one by one later.
    setUp = true;
    nameLabel = ScreenParts::PartAt<NGUI::UILabel>(GroupScreenParts::Named(at, kNameName), {0});
    descriptionLabel = ScreenParts::PartOf<NGUI::UILabel>(GroupScreenParts::Named(at, kDescriptionName));
    rewardIcon = ScreenParts::PartOf<NGUI::UISprite>(GroupScreenParts::Named(at, kRewardName));
    rewardAmountLabel = ScreenParts::PartAt<NGUI::UILabel>(GroupScreenParts::Named(at, kRewardName), {0});
}

void CharacterGroupResultPanel::OnShown()
{
    CharacterGroupManager* groups = CharacterGroupManager::get_Instance();
    CharacterGroupRecord* group = groups->get_SelectedGroup();
    if (group == nullptr || !setUp)
        return;
    GroupScreenParts::SetText(nameLabel, GroupScreenParts::NameText(group->id));
    GroupScreenParts::SetText(descriptionLabel, GroupScreenParts::BonusText(group));
    // Both transforms are taken from live parts only, so a prefab without the label or the icon
    // gives null here instead of a call through a dead part.
    VexraEngine::Transform* description = ScreenParts::IsLive(descriptionLabel) ? descriptionLabel->get_transform() : nullptr;
    VexraEngine::Transform* reward = ScreenParts::IsLive(rewardIcon) ? rewardIcon->get_transform() : nullptr;
    // The category key alone decides the layout: any other category hides the members and the
    // reward and puts the bonus text at y -15 instead of -85.
    const bool memberKind = group->categoryKey == cv::Str(CV_LIT(CharacterGroupManager::TypeA));
    ScreenParts::SetShown(membersContainer, memberKind);
    ScreenParts::SetShown(reward, memberKind);
    if (ScreenParts::IsLive(description))
        description->set_localPosition(Vector3f(0.0f, memberKind ? kDescriptionYWithMembers : kDescriptionYAlone, 0.0f));
    if (!memberKind)
        return;
    GroupScreenParts::SetSprite(rewardIcon,
                                RewardManager::get_Instance()->GetIconNameByName(group->rewardKind, group->rewardId.Get()));
    GroupScreenParts::SetText(rewardAmountLabel, cv::DecimalText(group->rewardAmount));
    // Must come before the count is read: the member count, the ids and the chosen list are asked
    // for without a group id.
    groups->BeginGroup(group->id);
    LayOutMemberIcons(groups->get_MemberCount());
}

void CharacterGroupResultPanel::LayOutMemberIcons(int32_t count)
{
    // With five slots at x -200 to 200 in steps of 100 and three members, the parent moves by (200
    // - 100) * 2 * 0.5 = 100, so the three stand at -100, 0 and 100.
    GroupScreenParts::CentreSlots(membersContainer, count, true);
    FillMemberIcons();
}

void CharacterGroupResultPanel::FillMemberIcons()
{
    CharacterGroupManager* groups = CharacterGroupManager::get_Instance();
    cv::List<int32_t>* members = groups->get_MemberIds();
    // The chosen list is only tested, not read: without one no portrait is set.
    if (groups->get_Chosen() == nullptr || members == nullptr || !ScreenParts::IsLive(membersContainer))
        return;
    // The smallest of the three counts ends the loop: five members over four slots fill four
    // portraits.
    for (int32_t i = 0; i < groups->get_MemberCount() && i < members->get_Count() && i < membersContainer->get_childCount(); ++i)
    {
        CharacterRecord* character = GroupScreenParts::FindCharacter((*members)[i]);
        if (character == nullptr)
            return;
        GroupScreenParts::SetSprite(ScreenParts::PartAt<NGUI::UISprite>(membersContainer->GetChild(i), {0}), character->assetKey);
    }
}

void RegisterCharacterGroupClasses(cv::Image* image)
{
    cv::RegisterClass<CharacterGroupListTab>(image);
    cv::RegisterClass<CharacterGroupListScreen>(image);
    cv::RegisterClass<CharacterGroupDetailScreen>(image);
    cv::RegisterClass<GroupMemberPickPanel>(image);
    cv::RegisterClass<CharacterGroupResultPanel>(image);
    cv::RegisterClass<CharacterGroupRun>(image);
}
}  // namespace Game
