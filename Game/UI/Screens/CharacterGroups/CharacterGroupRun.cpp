/*
 * Drives the group screens from the keyboard and logs what they show. Awake prepares the profile;
 * Update then waits for the server client to fall idle, runs Start once and from the next frame on
 * handles the keys. A key press finds the shown screen, walks to a button's transform by child
 * index or name and delivers a click there, so the screen's own handler does the work. LogScreens
 * turns the state of the manager and the shown screens into log lines.
 */
#include "Game/UI/Screens/CharacterGroups/CharacterGroupRun.h"

#include "Game/Common/GameLog.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Units/CharacterGroupManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Kits/NGUI/UICamera.h"
#include "Game/UI/Screens/CharacterGroups/CharacterGroupDetailScreen.h"
#include "Game/UI/Screens/CharacterGroups/CharacterGroupListScreen.h"
#include "Game/UI/Screens/CharacterGroups/GroupMemberPickPanel.h"
#include "Game/UI/Manager/UIManager.h"
#include "Game/UI/Units/UnitListRun.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace
{
// Finds the screen of type T, or gives null when there is none or it is not active in the
// hierarchy. A screen that exists but is hidden therefore counts as absent for the keys and for
// the log.
template <class T>
T* RunScreen()
{
    T* found = VexraEngine::Object::FindObjectOfType<T>();
    return found != nullptr && !found->CvEqualsNull() && found->get_gameObject()->get_activeInHierarchy() ? found : nullptr;
}

// The kit's click on the object, as a touch's release over it sends it.
void RunTap(VexraEngine::Transform* at, const char16_t* what)
{
    // The key handlers pass null when their screen is not shown, so such a key press ends in a log
    // line that names the button.
    if (!ScreenParts::IsLive(at))
    {
        GameLog::Info(cv::Format(CV_LIT(u"CharacterGroupRun: no {0} to tap"), UIManager::TextOf(what)));
        return;
    }
    NGUI::UICamera::Deliver(at->get_gameObject(), NGUI::UICamera::kClick);
}

// The row of the list's first tab that shows the group (null when none does).
VexraEngine::Transform* RunRowOf(CharacterGroupListScreen* list, int32_t groupId)
{
    // A null list is accepted, so the key handlers can pass on the result of their screen look-up
    // unchecked.
    CharacterGroupListTab* tab = list != nullptr ? list->Tab(0) : nullptr;
    if (tab == nullptr || !ScreenParts::IsLive(tab->wrapContent))
        return nullptr;
    VexraEngine::Transform* rows = tab->wrapContent->get_transform();
    // The active state is tested before the tag, so a hidden row is not returned even if its tag
    // matches.
    for (int32_t i = 0; i < rows->get_childCount(); ++i)
        if (rows->GetChild(i)->get_gameObject()->get_activeSelf() && LongTag::ValueOn(rows->GetChild(i), 0) == groupId)
            return rows->GetChild(i);
    return nullptr;
}
}  // namespace

void CharacterGroupRun::Awake()
{
    // The result is dropped; the call matters because CheckScene asks only for a manager that
    // already exists.
    GameSceneManager::GetInstance();
    UnitListRun::PrepareProfile(capacity);
    ParameterStore::Set(CV_LIT(CharacterGroupManager::CounterA), cv::BoxValue<int32_t>(freeEntries));
}

// Called from Update, not listed in CV_METHODS. The flag is set first and never cleared, so a list
// prefab that fails to load is logged once and not tried again.
void CharacterGroupRun::Start()
{
    started = true;
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    // The party list is rebuilt before the log line below counts it.
    roster->RebuildPartyUnitList(1, 0);
    GameLog::Info(cv::Format(CV_LIT(u"CharacterGroupRun: {0} units, {1} in the party"), roster->GetMainCount(),
                             roster->GetPartyUnitCount()));
    if (UIManager::GetInstance()->CreateUnderRoot(CV_LIT(kListPrefab)) == nullptr)
        GameLog::Info(CV_LIT(u"CharacterGroupRun: no list screen"));
    LogScreens();
}

void CharacterGroupRun::CheckScene()
{
    GameSceneManager* scenes = GameSceneManager::GetExisting();
    if (scenes == nullptr || scenes->currentSceneName == lastScene)
        return;
    // The first scene name seen before the start is stored without a log line; each later change
    // is logged. An empty lastScene followed by a first name stays silent, and a switch from there
    // to Battle is reported.
    if (!cv::Str::IsNullOrEmpty(lastScene) || started)
        GameLog::Info(cv::Concat({CV_LIT(u"CharacterGroupRun: scene "), scenes->currentSceneName}));
    lastScene = scenes->currentSceneName;
}

void CharacterGroupRun::Update()
{
    // Runs ahead of the start check, so scene changes are also followed while requests are still
    // pending.
    CheckScene();
    if (!started)
    {
        // A pending count of zero also holds before the first request goes out, so the frame count
        // must have passed 30 as well: frame 31 is the earliest start.
        if (ServerClient::Instance()->PendingCount() == 0 && VexraEngine::Time::get_frameCount() > 30)
            Start();
        return;
    }
    CharacterGroupListScreen* list = RunScreen<CharacterGroupListScreen>();
    if (VexraEngine::Input::GetKeyDown(kLogKeyCode))
        LogScreens();
    if (VexraEngine::Input::GetKeyDown(kClaimKeyCode))
    {
        CharacterGroupListTab* tab = list != nullptr ? list->Tab(0) : nullptr;
        CharacterGroupRecord* top = tab != nullptr ? tab->ShownAt(0) : nullptr;
        // The top group comes from the tab's data and its row is then found by tag, because the
        // child order of recycled rows need not be the order on screen. The path {0, 1} is the
        // second child of the row's first child.
        RunTap(top != nullptr ? ScreenParts::ChildAt(RunRowOf(list, top->id), {0, 1}) : nullptr, u"claim button");
    }
    if (VexraEngine::Input::GetKeyDown(kDetailKeyCode))
        RunTap(ScreenParts::ChildAt(RunRowOf(list, detailGroup), {0, 0}), u"detail button");
    CharacterGroupDetailScreen* detail = RunScreen<CharacterGroupDetailScreen>();
    // The first index picks the slot, the second its button: with memberSlot at 0 the tap goes to
    // child 1 of the first slot.
    if (VexraEngine::Input::GetKeyDown(kChangeKeyCode))
        RunTap(detail != nullptr ? ScreenParts::ChildAt(detail->memberSlots, {memberSlot, 1}) : nullptr, u"change button");
    if (VexraEngine::Input::GetKeyDown(kChooseKeyCode))
    {
        GroupMemberPickPanel* pick = RunScreen<GroupMemberPickPanel>();
        // Counts rows in child order from zero, so the default pickRow of 1 means the second row;
        // its child 2 is the choose button.
        RunTap(pick != nullptr ? ScreenParts::ChildAt(pick->rowContainer, {pickRow, 2}) : nullptr, u"choose button");
    }
    if (VexraEngine::Input::GetKeyDown(kStartKeyCode))
        RunTap(detail != nullptr ? UIManager::FindNamed(detail->get_transform(), CharacterGroupDetailScreen::kGuideTargetName)
                              : nullptr,
            u"start button");
}

void CharacterGroupRun::LogScreens()
{
    CharacterGroupManager* groups = CharacterGroupManager::get_Instance();
    if (CharacterGroupListScreen* list = RunScreen<CharacterGroupListScreen>())
    {
        // Categories from kCollectionCategory upwards share tab 1; those below it use tab 0.
        const int32_t tabIndex = list->currentCategory >= CharacterGroupListScreen::kCollectionCategory ? 1 : 0;
        cv::Str line = cv::Format(CV_LIT(u"CharacterGroupRun: category {0} tab {1}:"), list->currentCategory, tabIndex);
        if (CharacterGroupListTab* tab = list->Tab(tabIndex); tab != nullptr && tab->shownGroups != nullptr)
            for (CharacterGroupRecord* group : *tab->shownGroups)
                line = cv::Concat({line, cv::Format(CV_LIT(u" {0}/{1}"), group->id, groups->GetState(group->id)),
                                   groups->CanComplete(group) ? cv::Str(CV_LIT(u"+")) : cv::Str(cv::EmptyString())});
        GameLog::Info(line);
    }
    if (CharacterGroupDetailScreen* detail = RunScreen<CharacterGroupDetailScreen>())
    {
        cv::Str line = cv::Format(CV_LIT(u"CharacterGroupRun: detail {0}, slots"),
                                  groups->get_CurrentGroup() != nullptr ? groups->get_CurrentGroup()->id : 0);
        // Slots that are switched off are left out, so the line may hold fewer keys than the
        // container has children.
        for (int32_t i = 0; ScreenParts::IsLive(detail->memberSlots) && i < detail->memberSlots->get_childCount(); ++i)
            if (VexraEngine::Transform* slot = detail->memberSlots->GetChild(i); slot->get_gameObject()->get_activeSelf())
                line = cv::Concat({line, CV_LIT(u" "), cv::DecimalText(LongTag::ValueOn(slot, 0))});
        GameLog::Info(line);
    }
    if (GroupMemberPickPanel* pick = RunScreen<GroupMemberPickPanel>())
    {
        cv::Str line = cv::Format(CV_LIT(u"CharacterGroupRun: pick {0}, candidates"), pick->memberId);
        // A null candidate is written as 0, which keeps the others at their places in the line.
        if (pick->candidates != nullptr)
            for (CharacterUnitModel* unit : *pick->candidates)
                line = cv::Concat({line, CV_LIT(u" "), cv::DecimalText(unit != nullptr ? unit->GetUnitKey() : 0)});
        GameLog::Info(line);
    }
}
}  // namespace Game
