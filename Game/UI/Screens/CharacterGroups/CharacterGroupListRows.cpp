// The rows of the character group list: what a row shows is read from the records at every
// binding; a row keeps only its LongTag.
#include "Game/Common/Localization.h"
#include "Game/Player/Units/CharacterGroupManager.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Screens/CharacterGroups/CharacterGroupListScreen.h"
#include "Game/UI/Screens/CharacterGroups/CharacterGroupOrder.h"
#include "Game/UI/Screens/CharacterGroups/CharacterGroupParts.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/EventDelegate.h"

namespace Game
{

namespace
{
// Children of the members node that FillFirstKindRow visits; a slot whose member id is 0 is
// hidden.
constexpr int32_t kMemberSlots = 4;
constexpr int32_t kBadgeSlots = 6;

// Writes the id by which click handlers and the refresh loops find a row again. A row without a
// LongTag component is passed over silently and cannot be found by id.
void TagRow(VexraEngine::Transform* row, int32_t id)
{
    if (LongTag* tag = ScreenParts::PartOf<LongTag>(row))
        tag->set_Value(id);
}

// A row bound to an index outside the list is hidden; true when the row shows an entry.
bool ShowRowFor(VexraEngine::GameObject* row, int32_t realIndex, int32_t lastIndex)
{
    // With a last index of 2, index 2 is shown while -1 and 3 are hidden; a last index of -1 hides
    // the row whatever its index.
    const bool shown = realIndex >= 0 && realIndex <= lastIndex;
    row->SetActive(shown);
    return shown;
}
}  // namespace

// Bound as the first tab's initialise callback in BuildRows. Row objects are reused for other list
// positions, so what depends on the group has to be written again here.
void CharacterGroupListScreen::InitFirstKindRow(VexraEngine::GameObject* row, int32_t, int32_t realIndex)
{
    CharacterGroupListTab* tab = Tab(0);
    if (!ScreenParts::IsLive(row) || tab == nullptr || !ShowRowFor(row, realIndex, tab->LastIndex()))
        return;
    CharacterGroupRecord* group = tab->ShownAt(realIndex);
    if (group == nullptr)
        return;
    LevelBandRecord* band = CharacterGroupManager::FindBandRow(group);
    VexraEngine::Transform* at = row->get_transform();
    GroupScreenParts::SetText(ScreenParts::PartAt<NGUI::UILabel>(at, {1}), GroupScreenParts::NameText(group->id));
    // A group without a band row shows only its name; the rest of the row and its tag stay.
    if (band == nullptr)
        return;
    GroupScreenParts::SetSprite(ScreenParts::PartAt<NGUI::UISprite>(at, {1, 0}), cv::Format(CV_LIT(GroupScreenParts::kBandIconFormat), band->no));
    FillFirstKindRow(at, group, band);
    // The detail and claim handlers read this tag through ClickedRowId, and RefreshPoints and
    // RefreshClaimedRows look for it, so it has to follow the group whose content was just
    // written.
    TagRow(at, group->id);
}

// Shared by the binding and by RefreshPoints, which refills a row already bound. That is why the
// name, band icon and tag stay with the binding. A null band is allowed and makes the member icons
// appear as having no eligible unit.
void CharacterGroupListScreen::FillFirstKindRow(VexraEngine::Transform* row, CharacterGroupRecord* group,
                                                LevelBandRecord* band)
{
    if (group == nullptr)
        return;
    VexraEngine::Transform* members = GroupScreenParts::Named(row, kMembersName);
    for (int32_t i = 0; i < kMemberSlots; ++i)
        FillMemberIcon(ScreenParts::ChildAt(members, i), CharacterGroupOrder::MemberAt(group, i), band);
    ShowStateMarks(ScreenParts::ChildAt(row, {0, 0}), ScreenParts::ChildAt(row, {0, 1}), ScreenParts::ChildAt(row, {0, 2}), group);
    VexraEngine::Transform* bonus = ScreenParts::ChildAt(row, 4);
    GroupScreenParts::SetText(ScreenParts::PartOf<NGUI::UILabel>(bonus), GroupScreenParts::BonusText(group));
    // The localization key is the decimal reward id followed by the suffix; the line then reads as
    // the looked-up name, the separator and the amount.
    const cv::Str rewardKey = cv::Concat({cv::DecimalText(CharacterGroupManager::GetRewardId(group)),
                                          CV_LIT(GroupScreenParts::kRewardNameSuffix)});
    GroupScreenParts::SetText(ScreenParts::PartOf<NGUI::UILabel>(GroupScreenParts::Named(bonus, kRewardLineName)),
            cv::Concat({Localization::Get(rewardKey), CV_LIT(kRewardSeparator), cv::DecimalText(group->rewardAmount)}));
}

// Fills one member slot: id 0 hides it, a member with at least one unit eligible for the band gets
// a bright portrait and that member's highest unit level, and a member with none gets a dimmed
// portrait.
void CharacterGroupListScreen::FillMemberIcon(VexraEngine::Transform* slot, int32_t memberId, LevelBandRecord* band)
{
    if (!ScreenParts::IsLive(slot))
        return;
    if (memberId == 0)
    {
        ScreenParts::SetShown(slot, false);
        return;
    }
    // Needed because the slot may have been hidden when the same row object last showed a group
    // with fewer members.
    ScreenParts::SetShown(slot, true);
    CharacterRecord* character = GroupScreenParts::FindCharacter(memberId);
    if (character == nullptr)
        return;
    auto* portrait = ScreenParts::PartAt<NGUI::UISprite>(slot, {1});
    GroupScreenParts::SetSprite(portrait, character->assetKey);
    cv::List<CharacterUnitModel*>* eligible =
        band != nullptr ? CharacterGroupManager::FindUnits(memberId, band->no) : nullptr;
    VexraEngine::Transform* level = ScreenParts::ChildAt(slot, 3);
    if (eligible != nullptr && eligible->get_Count() > 0)
    {
        // Eligible units of levels 12, 30 and 25 give 30. Null entries are skipped, so a list
        // holding nothing else would show 0.
        int32_t highest = 0;
        for (CharacterUnitModel* unit : *eligible)
            if (unit != nullptr && unit->GetLevel() > highest)
                highest = unit->GetLevel();
        GroupScreenParts::SetTint(portrait, 1.0f);
        // Child 0 and the level label exclude each other. Both outcomes set the tint and the two
        // visibilities, so a reused slot keeps nothing of its former member's look.
        ScreenParts::SetShown(ScreenParts::ChildAt(slot, 0), false);
        ScreenParts::SetShown(level, true);
        GroupScreenParts::SetText(ScreenParts::PartOf<NGUI::UILabel>(level), cv::Format(CV_LIT(GroupScreenParts::kLevelFormat), highest));
        return;
    }
    GroupScreenParts::SetTint(portrait, 0.25f);
    ScreenParts::SetShown(ScreenParts::ChildAt(slot, 0), true);
    ScreenParts::SetShown(level, false);
}

// The collection tab's counterpart of InitFirstKindRow: its members are other groups, shown as
// badges, and its state marks are direct children of the row instead of lying under child 0.
void CharacterGroupListScreen::InitSecondKindRow(VexraEngine::GameObject* row, int32_t, int32_t realIndex)
{
    CharacterGroupListTab* tab = Tab(1);
    if (!ScreenParts::IsLive(row) || tab == nullptr || !ShowRowFor(row, realIndex, tab->LastIndex()))
        return;
    CharacterGroupRecord* group = tab->ShownAt(realIndex);
    if (group == nullptr)
        return;
    VexraEngine::Transform* at = row->get_transform();
    GroupScreenParts::SetText(ScreenParts::PartAt<NGUI::UILabel>(at, {3}), GroupScreenParts::NameText(group->id));
    // The bonus text has its own format per group: the key is built from the group id, and the
    // group's bonus value is put into the text found for it.
    const cv::Str bonusFormat = GroupScreenParts::KeyText(CV_LIT(kCollectionBonusFormat), group->id);
    GroupScreenParts::SetText(ScreenParts::PartAt<NGUI::UILabel>(at, {6}),
            GroupScreenParts::FormatOwn(bonusFormat, group->bonusValue));
    ShowStateMarks(ScreenParts::ChildAt(at, 0), ScreenParts::ChildAt(at, 1), ScreenParts::ChildAt(at, 2), group);
    // States 1 and 2, claimable and claimed, both count as done and mark the whole row of badges;
    // with state 0 a badge depends on its own sub-group.
    const int32_t state = CharacterGroupManager::get_Instance()->GetState(group->id);
    VexraEngine::Transform* badges = GroupScreenParts::Named(at, kBadgesName);
    for (int32_t i = 0; i < kBadgeSlots; ++i)
        FillSubGroupBadge(ScreenParts::ChildAt(badges, i), CharacterGroupOrder::MemberAt(group, i), state > 0);
    TagRow(at, group->id);
}

void CharacterGroupListScreen::FillSubGroupBadge(VexraEngine::Transform* slot, int32_t subGroupId, bool parentDone)
{
    if (!ScreenParts::IsLive(slot))
        return;
    if (subGroupId == 0)
    {
        ScreenParts::SetShown(slot, false);
        return;
    }
    ScreenParts::SetShown(slot, true);
    CharacterGroupRecord* sub = FindListed(subGroupId);
    // The badge is filled again at each binding of its row, so the handler is added only while the
    // click list is empty; otherwise rebinding would keep adding to it.
    if (auto* button = ScreenParts::PartOf<NGUI::UIButton>(slot); button != nullptr && button->onClick != nullptr && button->onClick->get_Count() == 0)
        NGUI::EventDelegate::Add(button->onClick, cv::Bind<&CharacterGroupListScreen::OnSubGroupBadgeClicked>(this));
    // The badge carries its own sub-group id, which OnSubGroupBadgeClicked reads from the button
    // itself; the tag on the row above names the collection group.
    TagRow(slot, subGroupId);
    // A sub-group neither list holds is a fault of the master data: the badge shows no text.
    GroupScreenParts::SetText(ScreenParts::PartAt<NGUI::UILabel>(slot, {0}), sub != nullptr ? GroupScreenParts::NameText(sub->id) : cv::Str(cv::EmptyString()));
    GroupScreenParts::SetText(ScreenParts::PartAt<NGUI::UILabel>(slot, {4}), sub != nullptr ? cv::DecimalText(sub->level) : cv::Str(cv::EmptyString()));
    // With the parent at state 0, a sub-group at state 1 or 2 still gets its mark and one at state
    // 0 does not.
    ScreenParts::SetShown(ScreenParts::ChildAt(slot, 1), parentDone || CharacterGroupManager::get_Instance()->GetState(subGroupId) > 0);
}

void CharacterGroupListScreen::ShowStateMarks(VexraEngine::Transform* open, VexraEngine::Transform* claimable,
                                              VexraEngine::Transform* claimed, CharacterGroupRecord* group)
{
    // A null group gives -1, which matches none of the three states, so the marks are all hidden;
    // otherwise at most one of them is visible.
    const int32_t state = group != nullptr ? CharacterGroupManager::get_Instance()->GetState(group->id) : -1;
    ScreenParts::SetShown(open, state == 0);
    ScreenParts::SetShown(claimable, state == 1);
    ScreenParts::SetShown(claimed, state == 2);
}
}  // namespace Game
