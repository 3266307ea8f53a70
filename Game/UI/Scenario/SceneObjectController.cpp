/*
 * Plays story scenarios from table rows. LoadScenario resolves a step to a row, BuildCommands
 * fills the command list, and RunBatch starts commands up to one that is waited for; its callback,
 * OnCommandFinished, calls Run again until the list is used up and Finish releases the input. The
 * position is kept twice, as nextIndex in the list and as the step id in the user profile, and
 * RunBatch moves both together. Chapter questions are answered from the profile's progress and the
 * step table. Scene requests go to a host that is looked up again once it is gone.
 */
#include "Game/UI/Scenario/SceneObjectController.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Convert.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Master/SystemTables.h"
#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/Scenario/IScenarioHost.h"
#include "Game/Scene/SceneObjects.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/UI/Account/NameEntryCommand.h"
#include "Game/UI/Hub/HubSceneParts.h"
#include "Game/UI/Scenario/ScenarioCommands.h"
#include "Game/UI/Scenario/ScenarioRun.h"

namespace Game
{
namespace
{
// The instance, in a slot the collector scans.
SceneObjectController*& ScenarioInstanceSlot()
{
    static System::Object** const slot = detail::NewSingletonSlot();
    return *reinterpret_cast<SceneObjectController**>(slot);
}

cv::Str ScenarioNumberText(int32_t value) { return cv::ToText(cv::BoxValue<int32_t>(value)); }

ScenarioStepTable* ScenarioRows() { return MasterDataRegistry::get_Instance()->get_ScenarioStepTable(); }

// The field manager's panel keeps the input locked while it shows.
bool ScenarioPanelShowing()
{
    GameFieldManager* field = GameFieldManager::GetInstance();
    return IsLiveObject(field) && field->IsPanelShown();
}
}  // namespace

SceneObjectController::SceneObjectController() : commands(cv::New<cv::List<ScenarioCommand*>>()) {}

SceneObjectController* SceneObjectController::get_Instance()
{
    SceneObjectController*& slot = ScenarioInstanceSlot();
    // Catches an empty slot as well as an instance the engine has destroyed, which a plain null
    // check could miss.
    if (!IsLiveObject(slot))
    {
        auto* gameObject = cv::New<VexraEngine::GameObject>();
        VexraEngine::GameObject::Internal_CreateGameObject(gameObject, cv::Str(kObjectName));
        // The command list and the position live in the component, so it has to outlast scene
        // changes.
        VexraEngine::Object::DontDestroyOnLoad(gameObject);
        slot = cv::Cast<SceneObjectController>(
            gameObject->Internal_AddComponentWithType(cv::TypeObjectForClass(StaticClass())));
    }
    return slot;
}

void SceneObjectController::OnDestroy()
{
    // An old instance destroyed after a new one took the slot must not clear it.
    if (ScenarioInstanceSlot() == this)
        ScenarioInstanceSlot() = nullptr;
}

// --- Chapters and progress ----------------------------------------------------------------------------

int32_t SceneObjectController::ChapterOfProgress(int32_t progress)
{
    // Integer division pairs the values: 2 / 2 + 1 and 3 / 2 + 1 are both 2, so an even value
    // opens a chapter and the odd one after it closes it.
    return progress >= 0 && progress <= 5 ? progress / 2 + 1 : 0;
}

int32_t SceneObjectController::FinishedProgressOf(int32_t chapter)
{
    return chapter >= 1 && chapter <= 3 ? chapter * 2 - 1 : 0;
}

int32_t SceneObjectController::NextStartProgressOf(int32_t chapter)
{
    // Chapter 1 gives 2 and chapter 2 gives 4. Chapter 3 has no follower and gives 0, which is
    // also the start of chapter 1, so a caller must not store the result unchecked.
    return chapter == 1 || chapter == 2 ? chapter * 2 : 0;
}

int32_t SceneObjectController::GetProgress()
{
    UserProfile* profile = UserProfile::get_Instance();
    // Without level info the progress reads as 0, which means chapter 1, and SetProgress drops its
    // value silently.
    return profile->levelInfo != nullptr ? profile->levelInfo->get_ProfileData()->get_Count() : 0;
}

void SceneObjectController::SetProgress(int32_t progress)
{
    UserProfile* profile = UserProfile::get_Instance();
    if (profile->levelInfo != nullptr)
        profile->levelInfo->get_ProfileData()->set_Count(progress);
}

int32_t SceneObjectController::GetLastFinishedChapter()
{
    const int32_t chapter = GetCurrentChapter();
    return GetProgress() % 2 != 0 ? chapter : chapter - 1;
}

void SceneObjectController::AdvanceProgressIfChapterFinished()
{
    // After the last chapter 5 becomes 6, which belongs to no chapter, so FindStageStep then has
    // nothing to start.
    if (GetProgress() % 2 != 0)
        SetProgress(GetProgress() + 1);
}

int32_t SceneObjectController::GetStoredStepId() { return UserProfile::get_Instance()->GetStoredStep(); }
void SceneObjectController::SetStoredStepId(int32_t id) { UserProfile::SetStoredIndex(id); }

ScenarioStepRecord* SceneObjectController::FindRow(int32_t id)
{
    return ScenarioRows()->Find([id](ScenarioStepRecord* row) { return row->id == id; });
}

int32_t SceneObjectController::GetCurrentStepChapter()
{
    ScenarioStepRecord* row = FindRow(GetStoredStepId());
    return row != nullptr ? row->episode : 1;
}

int32_t SceneObjectController::GetFirstStepIdOfChapter(int32_t chapter)
{
    ScenarioStepRecord* row = ScenarioRows()->Find([chapter](ScenarioStepRecord* r) { return r->episode == chapter; });
    return row != nullptr ? row->id : 0;
}

bool SceneObjectController::HasNextChapter()
{
    const int32_t next = GetCurrentChapter() + 1;
    return ScenarioRows()->Find([next](ScenarioStepRecord* r) { return r->episode == next; }) != nullptr;
}

bool SceneObjectController::IsScenarioPending(cv::Str scenarioKey)
{
    ScenarioStepRecord* last = nullptr;
    for (ScenarioStepRecord* row : *ScenarioRows()->GetAll())
        if (row->sceneKey == scenarioKey)
            last = row;
    // A scenario is still pending on its last row: with a last id of 40, a stored 40 is pending
    // and 41 is not. OnCommandFinished makes that move by adding 1. A key without rows is not
    // pending.
    return last != nullptr && last->id >= GetStoredStepId();
}

bool SceneObjectController::IsNumberedScenarioPassed(int32_t number)
{
    int32_t seen = 0;
    cv::Str key;
    for (ScenarioStepRecord* row : *ScenarioRows()->GetAll())
    {
        // Counts groups of neighbouring rows with one scene key: for keys A, A, B the second A is
        // skipped and B is number 2. The test on seen lets the first row count whatever its key.
        if (row == nullptr || (seen > 0 && row->sceneKey == key))
            continue;
        key = row->sceneKey;
        if (++seen == number)
            return !get_Instance()->IsScenarioPending(key);
    }
    return true;
}

bool SceneObjectController::IsScenarioMaterialHeld()
{
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    StageObjectRecord* marker = data->get_StageObjectTable()->Get(kScenarioMarker);
    if (marker == nullptr)
        return false;
    // The marker names its material by key, so the id that Owns needs is looked up through the
    // material's nameKey; a missing marker or material reads as not held.
    const cv::Str name = marker->key1;
    MaterialRecord* material = data->get_MaterialTable()->Find([name](MaterialRecord* r) { return r->nameKey == name; });
    return material != nullptr && WaitForItemCommand::Owns(3, material->id);
}

void SceneObjectController::SyncStoredStepWithProgress()
{
    const int32_t chapter = GetCurrentChapter();
    const int32_t progress = GetProgress();
    ScenarioStepRecord* first = nullptr;
    ScenarioStepRecord* last = nullptr;
    ScenarioStepRecord* nextFirst = nullptr;
    for (ScenarioStepRecord* row : *ScenarioRows()->GetAll())
    {
        if (row->episode == chapter)
        {
            first = first != nullptr ? first : row;
            last = row;
        }
        if (row->episode == chapter + 1 && nextFirst == nullptr)
            nextFirst = row;
    }
    // Progress 0 keeps the stored step, so a player part way through the first chapter is not sent
    // back. Once first is set, last is set as well, which the lines below count on.
    if (progress == 0 || first == nullptr)
        return;
    // An odd progress moves on to the next chapter: 3 means chapter 2 is done, so chapter 3's
    // first row is stored. Without a next chapter the step rests on the current one's last row.
    if (progress % 2 != 0)
        SetStoredStepId(nextFirst != nullptr ? nextFirst->id : last->id);
    else
        SetStoredStepId(first->id);
}

// --- Scenario ------------------------------------------------------------------------------------------

void SceneObjectController::LoadScenario(int32_t stepId)
{
    ScenarioStepRecord* row = stepId != 0 ? FindRow(stepId) : nullptr;
    if (stepId != 0 && row == nullptr)
    {
        GameLog::Error(cv::Concat({cv::Str("scenario: the stored step "), ScenarioNumberText(stepId),
                                   cv::Str(" is no row of the scenario table; the first row is used")}));
    }
    if (row == nullptr)
        row = ScenarioRows()->GetAt(0);
    if (row != nullptr)
        BuildCommands(row->id, row->sceneKey);
    ResolveHost();
}

void SceneObjectController::BuildCommands(int32_t startId, cv::Str scenarioKey)
{
    // Must come before GetCurrentStepChapter, which reads the chapter from the row of the stored
    // step; otherwise the filter below could use the chapter of an earlier step.
    SetStoredStepId(startId);
    scenario = scenarioKey;
    const int32_t chapter = GetCurrentStepChapter();
    commands->Clear();
    nextIndex = 0;
    ScenarioCommand::Finished* finished = cv::Bind<&SceneObjectController::OnCommandFinished>(this);
    auto* talk = cv::New<ScenarioTalkCommand>();
    ScenarioStepRecord* lastRow = nullptr;
    for (ScenarioStepRecord* row : *ScenarioRows()->GetAll())
    {
        if (row->id < startId || !(row->sceneKey == scenarioKey) || row->episode != chapter)
            continue;
        lastRow = row;
        const int32_t kind = row->command.IsNull() ? -1 : ScenarioStepTable::CommandIndex(row->command);
        ScenarioCommand* command = kind >= 0 ? ScenarioCommandTable::Make(kind) : nullptr;
        if (command == nullptr)
        {
            talk->AddStep(row, finished);
            continue;
        }
        command->Init(row, finished);
        // The open talk goes in first to keep row order: line, line, command, line becomes a talk
        // of two, the command and a talk of one.
        if (talk->HasSteps())
        {
            commands->Add(talk);
            talk = cv::New<ScenarioTalkCommand>();
        }
        commands->Add(command);
    }
    if (talk->HasSteps())
        commands->Add(talk);
    if (lastRow != nullptr)
        lastStepId = lastRow->id;
}

int32_t SceneObjectController::FindStageStep()
{
    const int32_t progress = GetProgress();
    const int32_t chapter = GetCurrentChapter();
    if (chapter == 0 || progress % 2 != 0)
        return 0;
    SceneObjectController* player = get_Instance();
    const int32_t storedId = GetStoredStepId();
    ScenarioStepRecord* stored = FindRow(storedId);
    const int32_t first = player->GetFirstStepIdOfChapter(chapter);
    if (storedId != 0 && stored == nullptr)
    {
        // Outside input: the device's store. Logged once: the chapter's first row replaces it.
        GameLog::Error(cv::Concat({cv::Str("scenario: the stored step "), ScenarioNumberText(storedId),
                                   cv::Str(" is no row of the scenario table; the chapter's first row is used")}));
        SetStoredStepId(first);
    }
    // The lookup was made before the replacement above, so an id without a row still falls to
    // first. A valid step of another chapter is passed over without an error; BuildCommands
    // overwrites it once the returned step is run.
    return stored != nullptr && stored->episode == chapter ? stored->id : first;
}

int32_t SceneObjectController::FindMapStep(cv::Str mapName)
{
    if (cv::Str::IsNullOrEmpty(mapName))
        return 0;
    const int32_t chapter = GetCurrentChapter();
    ScenarioStepTable* table = ScenarioRows();
    ScenarioStepRecord* row = table->Find(
        [mapName, chapter](ScenarioStepRecord* r) { return r != nullptr && r->sceneKey == mapName && r->episode == chapter; });
    if (row == nullptr)
        row = table->Find([mapName](ScenarioStepRecord* r) { return r != nullptr && r->sceneKey == mapName; });
    return row != nullptr ? row->id : 0;
}

void SceneObjectController::RunStageStep(int32_t step)
{
    SceneObjectController* player = get_Instance();
    // Loading would clear the list under a scenario still in play.
    if (player->running)
        return;
    player->LoadScenario(step);
    player->Run();
}

void SceneObjectController::LoadCommand(ScenarioCommand* command)
{
    commands->Clear();
    commands->Add(command);
    nextIndex = 0;
    // Run returns at once while running is set, so it is cleared here for the new command to
    // start.
    running = false;
    ResolveHost();
}

void SceneObjectController::Run()
{
    if (running)
        return;
    running = true;
    RunBatch();
}

void SceneObjectController::RunBatch()
{
    const int32_t count = commands->get_Count();
    int32_t end = -1;
    // Looks for the command that closes the batch. With nextIndex 2 and the next waited-for
    // command at 4, commands 2, 3 and 4 start and nextIndex becomes 5.
    for (int32_t i = nextIndex; i < count; ++i)
    {
        ++scannedCount;
        if (commands->get_Item(i)->IsWaitedFor())
        {
            end = i;
            break;
        }
    }
    if (nextIndex >= count)
    {
        Finish();
        return;
    }
    // Nothing after this point is waited for: the rest starts and the scenario finishes, or the
    // story would wait for a call that never comes.
    const bool trailing = end < 0;
    if (trailing)
    {
        LogContentFault(commands->get_Item(nextIndex)->GetId(),
                        "no waited-for command follows; the rest is started and the scenario finished");
        end = count - 1;
    }
    for (int32_t j = nextIndex; j <= end; ++j)
    {
        ScenarioCommand* command = commands->get_Item(j);
        // Stored before the command starts, so the profile names the row last reached and
        // OnCommandFinished counts on from it.
        SetStoredStepId(command->GetId());
        // Raised before the start: if the command reports back from within StartCoroutine, the
        // nested Run has to go on behind it, not start it again.
        ++nextIndex;
        StartCoroutine(command->Run());
    }
    // No waited-for command is left to report back, so the scenario ends now even if the started
    // coroutines are still at work.
    if (trailing)
        Finish();
}

void SceneObjectController::Finish()
{
    running = false;
    if (!ScenarioPanelShowing())
        SetInputLock(false);
    if (PlayController* play = PlayController::FindTagged())
        play->OnScenarioFinished();
}

void SceneObjectController::Stop()
{
    // Rewinds but keeps the list, so a later Run begins again at its first command.
    scannedCount = 0;
    nextIndex = 0;
    running = false;
}

void SceneObjectController::OnCommandFinished()
{
    if (pendingAction != nullptr)
    {
        // Taken out of the field before the call, so an action that sets a new pendingAction does
        // not lose it.
        cv::Delegate<void()>* action = pendingAction;
        pendingAction = nullptr;
        action->Invoke();
    }
    running = false;
    // Moves past the finished row; when commands remain, RunBatch overwrites this with the next
    // one's id. After a scenario's last row the raised id is what makes IsScenarioPending false.
    SetStoredStepId(GetStoredStepId() + 1);
    Run();
}

void SceneObjectController::LogContentFault(int32_t rowId, const char* what)
{
    GameLog::Error(cv::Concat(
        {cv::Str("scenario "), scenario, cv::Str(" row "), ScenarioNumberText(rowId), cv::Str(": "), cv::Str(what)}));
}

// --- Host forwarding -----------------------------------------------------------------------------------

void SceneObjectController::SetHost(IScenarioHost* scenarioHost)
{
    host = scenarioHost;
    // Set together with host: the interface pointer alone cannot show that the scene has destroyed
    // the object, so HasHost tests this one.
    hostObject = scenarioHost != nullptr ? scenarioHost->CvObject() : nullptr;
}

void SceneObjectController::ResolveHost()
{
    const int32_t kind = UserProfile::get_Instance()->GetStateCode();
    auto hub = [this]() -> IScenarioHost* {
        if (!IsLiveObject(hubHost.Get()))
            hubHost = VexraEngine::Object::FindObjectOfType<SceneAnimLogic03>();
        auto* found = cv::As<SceneAnimLogic03>(hubHost.Get());
        return IsLiveObject(found) ? static_cast<IScenarioHost*>(found) : nullptr;
    };
    auto play = [this]() -> IScenarioHost* {
        if (!IsLiveObject(playController.Get()))
            playController = PlayController::FindTagged();
        auto* found = cv::As<PlayController>(playController.Get());
        return IsLiveObject(found) ? static_cast<IScenarioHost*>(found) : nullptr;
    };
    // Codes 2 and 3 set the result even when it is null, so a host from the scene before is not
    // kept.
    if (kind == 2)
        SetHost(hub());
    else if (kind == 3)
        SetHost(play());
    else if (kind == 0 || host == nullptr || !IsLiveObject(hostObject))
    {
        // Any other kind keeps a live host; without one (a stage entered in the area select's
        // states) the scene's own serves, so that a field's scenario reaches its play controller.
        IScenarioHost* found = hub();
        SetHost(found != nullptr ? found : play());
    }
}

bool SceneObjectController::HasHost()
{
    if (host == nullptr || !IsLiveObject(hostObject))
        ResolveHost();
    return host != nullptr && IsLiveObject(hostObject);
}

void SceneObjectController::SetInputLock(bool locked)
{
    if (!locked && ScenarioPanelShowing())
        return;
    if (HasHost())
        host->SetInputLocked(locked);
}

SceneObjectHandle* SceneObjectController::FindCharacterHandle(int32_t id)
{
    // Like the forwards below, it asks HasHost first: a command that outlives its scene gets the
    // host found now, or null.
    return HasHost() ? host->FindCharacterHandle(id) : nullptr;
}

SceneObjectHandle* SceneObjectController::FindHandle(cv::Str key) { return HasHost() ? host->FindHandle(key) : nullptr; }

SceneObjectHandle* SceneObjectController::FindHandleByNumber(int32_t number)
{
    return HasHost() ? host->FindHandleByNumber(number) : nullptr;
}

SceneObjectHandle* SceneObjectController::FindHandleAlt(cv::Str key)
{
    return HasHost() ? host->FindHandleAlt(key) : nullptr;
}

void SceneObjectController::ReleaseCharacter(cv::Str objectName)
{
    if (HasHost())
        host->ReleaseCharacter(objectName);
}

VexraEngine::Transform* SceneObjectController::GetFocusTransform()
{
    return HasHost() ? host->GetFocusTransform() : nullptr;
}

void SceneObjectController::NotifyArrival()
{
    if (HasHost())
        host->NotifyArrival();
}

// --- The hub's guided play -------------------------------------------------------------------------------

namespace
{
// The scene numbers the game/scene manager gives the home scene and the field (its SceneNumber),
// and the state code of a guided start on the field (the area select's).
constexpr int32_t kGuidedHomeScene = 2;
constexpr int32_t kGuidedFieldScene = 3;
constexpr int32_t kGuidedPlayState = 4;
}  // namespace

bool SceneObjectController::SessionHoldsProgress()
{
    UserProfile* profile = UserProfile::get_Instance();
    return ServerSession::get_Instance()->IsReady() && profile->get_IsLoaded() && GetProgress() > 0;
}

int32_t SceneObjectController::LastOpeningStepId()
{
    const cv::Str opening(kOpeningScenario);
    int32_t last = 0;
    for (ScenarioStepRecord* row : *ScenarioRows()->GetAll())
        if (row->sceneKey == opening)
            last = row->id;
    return last;
}

bool SceneObjectController::IsGuidedPlay()
{
    if (SessionHoldsProgress())
        return false;
    if ((DataRecordSet::get_Instance()->GetLinkedValueIfSet() >> 1) == 1)
        return false;
    UserProfile* profile = UserProfile::get_Instance();
    switch (profile->GetCurrentScene())
    {
    case kGuidedHomeScene:
        // Strictly less: a player on the opening's last row is no longer guided. A table without
        // the opening gives 0, and then a stored step of 0 or more is not guided.
        return GetStoredStepId() < LastOpeningStepId();
    case kGuidedFieldScene:
        return profile->GetStateCode() == kGuidedPlayState;
    default:
        return true;
    }
}

void SceneObjectController::StartStepRoutine()
{
    ++stepRoutines;
    // A new player: no profile on this device and no player the session's login named.
    if (UserProfile::HasSavedProfile() || ServerSession::get_Instance()->IsReady())
        return;
    auto* nameEntry = cv::New<NameEntryCommand>();
    // The command has no row, hence the null. When it reports back, OnCommandFinished finds the
    // one-command list used up and Finish closes it.
    nameEntry->Init(nullptr, cv::Bind<&SceneObjectController::OnCommandFinished>(this));
    LoadCommand(nameEntry);
    Run();
}

void RegisterScenarioClasses(cv::Image* image)
{
    cv::RegisterClass<SceneObjectController>(image);
    RegisterScenarioCommandClasses(image);
    cv::RegisterClass<ScenarioRun>(image);
}
}  // namespace Game
