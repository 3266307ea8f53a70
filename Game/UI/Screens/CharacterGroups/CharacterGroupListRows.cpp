// The rows of the character group list: what a row shows is read from the records at every
// binding; a row keeps only its LongTag.
#include "Game/Common/Localization.h"
#include "Game/Player/CharacterGroupManager.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/ScreenParts.h"
#include "Game/UI/Screens/CharacterGroups/CharacterGroupListScreen.h"
#include "Game/UI/Screens/CharacterGroups/CharacterGroupOrder.h"
#include "Game/UI/Screens/CharacterGroups/CharacterGroupParts.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/EventDelegate.h"

namespace Game
{
using CharacterGroupOrder::MemberAt;
using GroupScreenParts::Named;
using GroupScreenParts::SetSprite;
using GroupScreenParts::SetText;
using GroupScreenParts::SetTint;
using ScreenParts::ChildAt;
using ScreenParts::IsLive;
using ScreenParts::PartAt;
using ScreenParts::PartOf;
using ScreenParts::SetShown;

namespace
{
constexpr int32_t kMemberSlots = 4;
constexpr int32_t kBadgeSlots = 6;

void TagRow(VexraEngine::Transform* row, int32_t id)
{
    if (LongTag* tag = PartOf<LongTag>(row))
        tag->set_Value(id);
}

// A row bound to an index outside the list is hidden; true when the row shows an entry.
bool ShowRowFor(VexraEngine::GameObject* row, int32_t realIndex, int32_t lastIndex)
{
    const bool shown = realIndex >= 0 && realIndex <= lastIndex;
    row->SetActive(shown);
    return shown;
}
}  // namespace

void CharacterGroupListScreen::InitFirstKindRow(VexraEngine::GameObject* row, int32_t, int32_t realIndex)
{
    CharacterGroupListTab* tab = Tab(0);
    if (!IsLive(row) || tab == nullptr || !ShowRowFor(row, realIndex, tab->LastIndex()))
        return;
    CharacterGroupRecord* group = tab->ShownAt(realIndex);
    if (group == nullptr)
        return;
    LevelBandRecord* band = CharacterGroupManager::FindBandRow(group);
    VexraEngine::Transform* at = row->get_transform();
    SetText(PartAt<NGUI::UILabel>(at, {1}), GroupScreenParts::NameText(group->id));
    // A group without a band row shows only its name; the rest of the row and its tag stay.
    if (band == nullptr)
        return;
    SetSprite(PartAt<NGUI::UISprite>(at, {1, 0}), cv::Format(CV_LIT(GroupScreenParts::kBandIconFormat), band->no));
    FillFirstKindRow(at, group, band);
    TagRow(at, group->id);
}

void CharacterGroupListScreen::FillFirstKindRow(VexraEngine::Transform* row, CharacterGroupRecord* group,
                                                LevelBandRecord* band)
{
    if (group == nullptr)
        return;
    VexraEngine::Transform* members = Named(row, kMembersName);
    for (int32_t i = 0; i < kMemberSlots; ++i)
        FillMemberIcon(ChildAt(members, i), MemberAt(group, i), band);
    ShowStateMarks(ChildAt(row, {0, 0}), ChildAt(row, {0, 1}), ChildAt(row, {0, 2}), group);
    VexraEngine::Transform* bonus = ChildAt(row, 4);
    SetText(PartOf<NGUI::UILabel>(bonus), GroupScreenParts::BonusText(group));
    const cv::Str rewardKey = cv::Concat({cv::DecimalText(CharacterGroupManager::GetRewardId(group)),
                                          CV_LIT(GroupScreenParts::kRewardNameSuffix)});
    SetText(PartOf<NGUI::UILabel>(Named(bonus, kRewardLineName)),
            cv::Concat({Localization::Get(rewardKey), CV_LIT(kRewardSeparator), cv::DecimalText(group->rewardAmount)}));
}

void CharacterGroupListScreen::FillMemberIcon(VexraEngine::Transform* slot, int32_t memberId, LevelBandRecord* band)
{
    if (!IsLive(slot))
        return;
    if (memberId == 0)
    {
        SetShown(slot, false);
        return;
    }
    SetShown(slot, true);
    CharacterRecord* character = GroupScreenParts::FindCharacter(memberId);
    if (character == nullptr)
        return;
    auto* portrait = PartAt<NGUI::UISprite>(slot, {1});
    SetSprite(portrait, character->assetKey);
    cv::List<CharacterUnitModel*>* eligible =
        band != nullptr ? CharacterGroupManager::FindUnits(memberId, band->no) : nullptr;
    VexraEngine::Transform* level = ChildAt(slot, 3);
    if (eligible != nullptr && eligible->get_Count() > 0)
    {
        int32_t highest = 0;
        for (CharacterUnitModel* unit : *eligible)
            if (unit != nullptr && unit->GetLevel() > highest)
                highest = unit->GetLevel();
        SetTint(portrait, 1.0f);
        SetShown(ChildAt(slot, 0), false);
        SetShown(level, true);
        SetText(PartOf<NGUI::UILabel>(level), cv::Format(CV_LIT(GroupScreenParts::kLevelFormat), highest));
        return;
    }
    SetTint(portrait, 0.25f);
    SetShown(ChildAt(slot, 0), true);
    SetShown(level, false);
}

void CharacterGroupListScreen::InitSecondKindRow(VexraEngine::GameObject* row, int32_t, int32_t realIndex)
{
    CharacterGroupListTab* tab = Tab(1);
    if (!IsLive(row) || tab == nullptr || !ShowRowFor(row, realIndex, tab->LastIndex()))
        return;
    CharacterGroupRecord* group = tab->ShownAt(realIndex);
    if (group == nullptr)
        return;
    VexraEngine::Transform* at = row->get_transform();
    SetText(PartAt<NGUI::UILabel>(at, {3}), GroupScreenParts::NameText(group->id));
    const cv::Str bonusFormat = GroupScreenParts::KeyText(CV_LIT(kCollectionBonusFormat), group->id);
    SetText(PartAt<NGUI::UILabel>(at, {6}),
            GroupScreenParts::FormatOwn(bonusFormat, group->bonusValue));
    ShowStateMarks(ChildAt(at, 0), ChildAt(at, 1), ChildAt(at, 2), group);
    const int32_t state = CharacterGroupManager::get_Instance()->GetState(group->id);
    VexraEngine::Transform* badges = Named(at, kBadgesName);
    for (int32_t i = 0; i < kBadgeSlots; ++i)
        FillSubGroupBadge(ChildAt(badges, i), MemberAt(group, i), state > 0);
    TagRow(at, group->id);
}

void CharacterGroupListScreen::FillSubGroupBadge(VexraEngine::Transform* slot, int32_t subGroupId, bool parentDone)
{
    if (!IsLive(slot))
        return;
    if (subGroupId == 0)
    {
        SetShown(slot, false);
        return;
    }
    SetShown(slot, true);
    CharacterGroupRecord* sub = FindListed(subGroupId);
    if (auto* button = PartOf<NGUI::UIButton>(slot); button != nullptr && button->onClick != nullptr && button->onClick->get_Count() == 0)
        NGUI::EventDelegate::Add(button->onClick, cv::Bind<&CharacterGroupListScreen::OnSubGroupBadgeClicked>(this));
    TagRow(slot, subGroupId);
    // A sub-group neither list holds is a fault of the master data: the badge shows no text.
    SetText(PartAt<NGUI::UILabel>(slot, {0}), sub != nullptr ? GroupScreenParts::NameText(sub->id) : cv::Str(cv::EmptyString()));
    SetText(PartAt<NGUI::UILabel>(slot, {4}), sub != nullptr ? cv::DecimalText(sub->level) : cv::Str(cv::EmptyString()));
    SetShown(ChildAt(slot, 1), parentDone || CharacterGroupManager::get_Instance()->GetState(subGroupId) > 0);
}

void CharacterGroupListScreen::ShowStateMarks(VexraEngine::Transform* open, VexraEngine::Transform* claimable,
                                              VexraEngine::Transform* claimed, CharacterGroupRecord* group)
{
    const int32_t state = group != nullptr ? CharacterGroupManager::get_Instance()->GetState(group->id) : -1;
    SetShown(open, state == 0);
    SetShown(claimable, state == 1);
    SetShown(claimed, state == 2);
}
}  // namespace Game
