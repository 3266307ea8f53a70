/*
 * Plays a fixed sequence of key steps through the area selection and logs what each one led to.
 * Update hands the keys to Press: key 1 prepares the player and, if asked for, the story; key 2
 * clicks the row after the centred one; key 3 clicks the centred item; key 4 answers the popup
 * that came up. The steps build on each other, so they have to run in order, with the area screen
 * open from key 2 on. A step whose target is absent clicks nothing.
 */
#include "Game/UI/Screens/Misc/AreaEnterRun.h"

#include "Game/Common/GameLog.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/PartyCollection.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/IntTag.h"
#include "Game/Player/Stores/AreaRewardProgress.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Scenario/SceneObjectController.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Widgets/ScriptedRunKeys.h"
#include "Game/UI/Screens/Misc/AreaSelectRules.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"

namespace Game
{
namespace
{
cv::Str AreaRunLastKey()
{
    const cv::Str last = MessageBoxManager::LastKey();
    return last.IsNull() ? cv::Str(CV_LIT(u"-")) : last;
}

bool AreaRunShown(int32_t id)
{
    VexraEngine::Transform* root = PopupManager::GetInstance()->GetRoot(id);
    // A popup's root can exist while it is switched off, so both are tested.
    return ScreenParts::IsLive(root) && root->get_gameObject()->get_activeSelf();
}

// The active row of the list showing an area number.
VexraEngine::Transform* AreaRunRow(AreaSelectScreen* screen, int32_t number)
{
    VexraEngine::Transform* rows = ScreenParts::IsLive(screen) && ScreenParts::IsLive(screen->wrapContent)
                                       ? screen->wrapContent->get_transform()
                                       : nullptr;
    for (int32_t i = 0; rows != nullptr && i < rows->get_childCount(); ++i)
    {
        VexraEngine::Transform* row = rows->GetChild(i);
        // Inactive rows are skipped because they can still carry the number of an area they showed
        // before.
        if (row->get_gameObject()->get_activeSelf() && IntTag::ValueOn(row, 0) == number)
            return row;
    }
    return nullptr;
}

// A click as the kit's camera gives it: every behaviour of the object hears it.
void AreaRunClick(VexraEngine::Transform* at)
{
    // A null target is passed over, so callers can hand in the result of a lookup that found
    // nothing.
    if (ScreenParts::IsLive(at))
        at->get_gameObject()->SendMessage(cv::Str(CV_LIT(u"OnClick")), VexraEngine::SendMessageOptions::DontRequireReceiver);
}
}  // namespace

// Brings the player to a known state for the run: a profile, cleared areas, a stored area, the
// leader's level and a party of the wanted size. Existing data is kept where it is already there,
// and a party that is large enough is not reduced.
void AreaEnterRun::SetUpPlayer(int32_t level, int32_t partySize, int32_t storedArea)
{
    GameSceneManager::GetInstance();
    UserProfile* profile = UserProfile::get_Instance();
    if (profile->levelInfo == nullptr || profile->levelInfo->get_ProfileData() == nullptr)
        profile->CreateNew(CV_LIT(u""), 1, false);
    // The first areas' progress records, as the start-up's area list (1211) would hold them.
    AreaRewardProgress* progress = AreaRewardProgress::get_Instance();
    // Built from an empty list only when the first area has no record, so progress that is already
    // loaded is not replaced.
    if (!progress->HasArea(kFirstAreaId))
        progress->Build(cv::New<cv::List<Response1211Entry*>>());
    for (int32_t i = 0; i < kClearedAreas; ++i)
        progress->AddClaim(kFirstAreaId + i, 1);
    VexraEngine::PlayerPrefs::SetInt(cv::Str(CV_LIT(AreaSelectRules::kLastAreaKey)), storedArea);
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    for (CharacterUnitModel* unit : *roster->mainUnits)
        if (unit != nullptr && unit->GetState() == UnitRosterManager::kLeaderState)
            unit->data->level = level;
    // Cleared after the levels are written, so that the leader is looked up afresh, as for the
    // level logged below.
    roster->leaderCache = nullptr;
    UnitParty* party = roster->GetCurrentParty();
    if (party == nullptr)
        return;
    // Ends at the wanted size or after kPartySize tries, whichever comes first. A unit that cannot
    // be created or added still uses up a try, so the party can end up smaller than asked for.
    for (int32_t i = 0; party->FilledSlotCount() < partySize && i < kPartySize; ++i)
    {
        CharacterUnitModel* unit = CharacterUnitModel::Create(0, kFirstPartner + i, 0, 0, 5, 0);
        if (unit == nullptr || !roster->AddUnit(unit, false))
            continue;
        unit->data->level = level;
        // With every slot filled, a 0 entry is appended to the members first, to give the new unit
        // an open slot.
        if (party->FilledSlotCount() == party->SlotCount())
            party->get_Data()->members->Add(0);
        roster->parties->AddMember(roster->GetCurrentKind(), 0, unit->GetUnitKey(), false);
    }
    GameLog::Info(cv::Format(CV_LIT(u"AreaEnterRun: party of {0}, leader level {1}, {2} areas cleared"),
                             party->FilledSlotCount(), roster->GetLeaderLevel(), progress->CountRecordsWithCount()));
}

// Adds the story's character to the roster, but not to the party, and makes it the character the
// story asks for. Press calls this after SetUpPlayer, so the profile and roster are already
// prepared. If the character has no record or its unit is refused, an error is logged and the
// story state stays unchanged.
void AreaEnterRun::SetUpStory()
{
    CharacterRecord* character = MasterDataRegistry::get_Instance()->get_CharacterTable()->Find(
        [id = storyCharacter](CharacterRecord* row) { return row != nullptr && row->id == id; });
    CharacterUnitModel* unit = character != nullptr ? CharacterUnitModel::Create(0, storyCharacter, 0, 0, 5, 0) : nullptr;
    if (unit == nullptr || !UnitRosterManager::get_Instance()->AddUnit(unit, false))
    {
        GameLog::Error(cv::Format(CV_LIT(u"AreaEnterRun: no unit of the story's character {0}"), storyCharacter));
        return;
    }
    unit->data->level = level;
    SceneObjectController* story = SceneObjectController::get_Instance();
    story->storyCharacterKey = character->assetKey;
    // A negative value means that the stored progress and step are left alone; 0 is a real value
    // and is written.
    if (storyProgress >= 0)
    {
        SceneObjectController::SetProgress(storyProgress);
        SceneObjectController::SetStoredStepId(0);
    }
    GameLog::Info(cv::Format(CV_LIT(u"AreaEnterRun: an entry whose story needs {0}, story progress {1}, guided {2}"),
                             character->assetKey, SceneObjectController::GetProgress(),
                             SceneObjectController::IsGuidedPlay() ? 1 : 0));
}

void AreaEnterRun::Report(int32_t key)
{
    VexraEngine::Transform* confirm = PopupManager::GetInstance()->GetRoot(70);
    auto* message = ScreenParts::PartAt<NGUI::UILabel>(confirm, {1});
    GameLog::Info(cv::Format(CV_LIT(u"AreaEnterRun: key {0} mode {1} centred {2} popup 36 {3} popup 70 {4} \"{5}\" message {6}"),
                             key, ScreenParts::IsLive(screen) ? screen->mode : -1,
                             ScreenParts::IsLive(screen) ? screen->centeredNumber : 0, AreaRunShown(36) ? 1 : 0,
                             AreaRunShown(70) ? 1 : 0, message != nullptr ? message->get_text() : cv::Str(CV_LIT(u"-")),
                             AreaRunLastKey()));
}

void AreaEnterRun::Press(int32_t key)
{
    // Popup 5 is the one the hub opened (after key 1, by the tap on its area page).
    if (!ScreenParts::IsLive(screen))
        screen = ScreenParts::PartOf<AreaSelectScreen>(PopupManager::GetInstance()->GetRoot(AreaSelectScreen::kPopupId));
    // The outcome of a key is logged when the next one arrives, which leaves the screen time to
    // react: key 3 reports on key 2 before it clicks. A key above 4 does nothing but report.
    if (key > 1)
        Report(key - 1);
    switch (key)
    {
        case 1:
            SetUpPlayer(level, partySize, storedArea);
            // SetUpStory writes the progress itself, so it is set here only for a run without a
            // story character.
            if (storyCharacter != 0)
                SetUpStory();
            else if (storyProgress >= 0)
                SceneObjectController::SetProgress(storyProgress);
            break;
        case 2:
            // With area 3 centred this clicks the row of area 4. Without a screen AreaRunRow
            // returns null and nothing is clicked.
            AreaRunClick(AreaRunRow(screen, ScreenParts::IsLive(screen) ? screen->centeredNumber + 1 : 0));
            break;
        case 3:
            AreaRunClick(ScreenParts::IsLive(screen) ? screen->centeredItem : nullptr);
            break;
        case 4:
        {
            VexraEngine::Transform* confirm = PopupManager::GetInstance()->GetRoot(70);
            VexraEngine::Transform* status = PopupManager::GetInstance()->GetRoot(36);
            // Popup 70 goes first: if both are shown, its confirm button is clicked and popup 36
            // stays open.
            if (AreaRunShown(70))
                AreaRunClick(UIManager::FindNamed(confirm, kConfirmName));
            else if (AreaRunShown(36))
                AreaRunClick(UIManager::FindNamed(status, kCloseName));
            break;
        }
        default:
            break;
    }
}

void AreaEnterRun::Update()
{
    // The lambda captures nothing, so the object travels as the untyped argument and is cast back
    // before the call.
    ScriptedRunKeys::PressOnly(4, this, [](void* self, int32_t key) { static_cast<AreaEnterRun*>(self)->Press(key); });
}
}  // namespace Game
