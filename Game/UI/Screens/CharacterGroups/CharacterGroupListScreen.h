#pragma once
// The character group list: the groups of the master data with the player's progress, in two
// recycled lists under a bar of six categories. Categories 0..4 show the member groups
// (CharacterGroupManager::TypeA) of band 1..5, category 5 every collection group (TypeB). From a
// row the player opens a member group's detail (popup 75), claims a completed group (action 81,
// then popup 79) or jumps from a collection row's sub-group badge to that group.
//
// Screen children: 0 the lists (0/0 the member list's root and 0/1 the collection list's root,
// each a scroll view whose child 0 carries the wrap content; 0/2 the notice label), and the named
// children kCategoryBarName (a SharedItemView whose six children are buttons, wired to
// OnCategoryClicked at set-up, each with its IntTag index, a label on child 0 and the new-content
// badge kNewBadgeName), kPointsName (the free-entry label)
// and the guide targets kGuideTabsName and kGuideHelpName. Rows (five member rows, three
// collection rows, whatever the number of groups) are made once from the two row prefabs; a row
// holds nothing but its LongTag (the group id): every binding refills it from the records (the
// row operations, CharacterGroupListRows.cpp).
//
// Member row: 0/0 the detail button, 0/1 the claim button, 0/2 the claimed mark; 1 the name (1/0
// the band icon); 4 the bonus text (its child kRewardLineName the reward line); kMembersName with
// four member slots (0 the lock mark, 1 the portrait, 3 the level label). Collection row: 0 the
// open mark, 1 the claim button, 2 the claimed mark, 3 the name, 6 the bonus text, kBadgesName
// with six badges (a button and a LongTag; 0 the name, 1 the done mark, 4 the band label).
//
// A claim is sent only for a group of state 1, and one at a time: its button is inactive from the
// tap until the answer (or its failure) comes. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Data/Master/SystemTables.h"
#include "Game/UI/Widgets/SharedItemView.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UIWrapContent.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class LevelBandRecord;

// One of the two lists: its root, scroll view and wrap content, every group of its kind in table
// order and the rows shown (filtered and sorted).
class CharacterGroupListTab final : public System::Object
{
public:
    VexraEngine::Transform* root = nullptr;
    NGUI::UIScrollView* scrollView = nullptr;
    NGUI::UIWrapContent* wrapContent = nullptr;
    cv::List<CharacterGroupRecord*>* allGroups = nullptr;
    cv::List<CharacterGroupRecord*>* shownGroups = nullptr;
    // The scroll position of the first row once captured (zero until then).
    Vector3f homePosition = Vector3f(0.0f, 0.0f, 0.0f);

    CharacterGroupListTab() = default;
    CharacterGroupListTab(VexraEngine::Transform* listRoot, NGUI::UIScrollView* view, NGUI::UIWrapContent* wrap);
    cv::List<CharacterGroupRecord*>* get_AllGroups() const { return allGroups; }
    void set_AllGroups(cv::List<CharacterGroupRecord*>* groups) { allGroups = groups; }
    cv::List<CharacterGroupRecord*>* get_ShownGroups() const { return shownGroups; }
    void set_ShownGroups(cv::List<CharacterGroupRecord*>* groups) { shownGroups = groups; }
    // The groups of the band (every group for -1), sorted.
    void Filter(int32_t band);
    using RowCallback = cv::Delegate<void(VexraEngine::Transform*)>;
    void BuildRows(VexraEngine::GameObject* prefab, int32_t count, RowCallback* created,
                   NGUI::UIWrapContent::InitializeItem* initialise);
    // Rows rebound from the first shown group, the list sprung back to its top.
    void Refresh();
    int32_t LastIndex() const { return wrapContent != nullptr ? wrapContent->maxIndex : -1; }
    CharacterGroupRecord* ShownAt(int32_t index) const;
    float ItemSize() const { return wrapContent != nullptr ? static_cast<float>(wrapContent->itemSize) : 0.0f; }

    CV_CLASS(CharacterGroupListTab, System::Object,
             CV_NONSERIALIZED(root, scrollView, wrapContent, allGroups, shownGroups, homePosition));
};

class CharacterGroupListScreen final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kFirstKindRows = 5;
    static constexpr int32_t kSecondKindRows = 3;
    static constexpr int32_t kCollectionCategory = 5;
    static constexpr int32_t kGuide = 27;
    static constexpr float kSpringStrength = 14.0f;
    static constexpr char16_t kCategoryBarName[] = u"CategoryBar";
    static constexpr char16_t kPointsName[] = u"Points";
    static constexpr char16_t kNewBadgeName[] = u"New";
    static constexpr char16_t kGuideTabsName[] = u"GuideTabs";
    static constexpr char16_t kGuideHelpName[] = u"GuideHelp";
    static constexpr char16_t kMembersName[] = u"Members";
    static constexpr char16_t kBadgesName[] = u"Badges";
    static constexpr char16_t kRewardLineName[] = u"Reward";
    static constexpr char16_t kCategoryKey[] = u"group_category_band";
    static constexpr char16_t kCategorySeparator[] = u" ";
    static constexpr char16_t kPointsKey[] = u"group_free_entries";
    static constexpr char16_t kRewardSeparator[] = u" x";
    static constexpr char16_t kCollectionBonusFormat[] = u"group_collection_bonus_{0}";

    VexraEngine::GameObject* firstKindRowPrefab = nullptr;
    VexraEngine::GameObject* secondKindRowPrefab = nullptr;
    cv::List<CharacterGroupListTab*>* tabs = nullptr;
    VexraEngine::Transform* cachedTransform = nullptr;
    VexraEngine::Transform* categoryBar = nullptr;
    NGUI::UILabel* noticeLabel = nullptr;
    NGUI::UILabel* pointsLabel = nullptr;
    int32_t currentCategory = -1;
    bool openOnCurrentGroupBand = false;
    int32_t guideStep = 0;
    // The group whose claim is on its way (0: none) and the button that sent it.
    int32_t claimInFlight = 0;
    NGUI::UIButton* claimButton = nullptr;

    void Awake();
    void OnEnable() { OnShown(); }
    void OnDisable() { StopCoroutines(); }
    void OnShown();
    void SelectCategory(int32_t index);
    void ApplyCategory();
    void ScrollToGroup(int32_t category, CharacterGroupRecord* group);
    void RefreshPoints();
    void RefreshSecondKindStates();
    void ShowGuideStep();
    void StopCoroutines() { StopAllCoroutines(); }
    CharacterGroupListTab* Tab(int32_t index) const;

    void OnCategoryClicked();
    void OnDetailClicked();
    void OnClaimClicked();
    // The claim of a group: false (nothing sent) unless its state is 1 and no claim is on its way.
    bool Claim(int32_t groupId, NGUI::UIButton* button);
    void OnClaimDone();
    void OnClaimFailed();
    void OnSubGroupBadgeClicked();
    void AttachFirstKindButtons(VexraEngine::Transform* row);
    void AttachSecondKindButtons(VexraEngine::Transform* row);

    // The row operations.
    void InitFirstKindRow(VexraEngine::GameObject* row, int32_t wrapIndex, int32_t realIndex);
    void InitSecondKindRow(VexraEngine::GameObject* row, int32_t wrapIndex, int32_t realIndex);
    void FillFirstKindRow(VexraEngine::Transform* row, CharacterGroupRecord* group, LevelBandRecord* band);
    void FillMemberIcon(VexraEngine::Transform* slot, int32_t memberId, LevelBandRecord* band);
    void FillSubGroupBadge(VexraEngine::Transform* slot, int32_t subGroupId, bool parentDone);
    static void ShowStateMarks(VexraEngine::Transform* open, VexraEngine::Transform* claimable,
                               VexraEngine::Transform* claimed, CharacterGroupRecord* group);
    // The first group of the id in the member list's groups, else in the collection list's (its
    // tab in tabIndex when given); null when neither holds it.
    CharacterGroupRecord* FindListed(int32_t id, int32_t* tabIndex = nullptr) const;

    CV_CLASS(CharacterGroupListScreen, VexraEngine::MonoBehaviour, CV_SERIALIZED(firstKindRowPrefab, secondKindRowPrefab),
             CV_NONSERIALIZED(tabs, cachedTransform, categoryBar, noticeLabel, pointsLabel, currentCategory,
                              openOnCurrentGroupBand, guideStep, claimInFlight, claimButton),
             CV_METHODS(Awake, OnEnable, OnDisable, OnShown, SelectCategory, ApplyCategory, RefreshPoints,
                        RefreshSecondKindStates, ShowGuideStep, StopCoroutines, OnCategoryClicked, OnDetailClicked,
                        OnClaimClicked, OnClaimDone, OnSubGroupBadgeClicked));

private:
    void RefreshClaimedRows(int32_t groupId);
};

void RegisterCharacterGroupClasses(cv::Image* image);
}  // namespace Game
