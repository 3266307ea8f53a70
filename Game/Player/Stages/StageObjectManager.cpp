/*
 * Keeps the list of objects on the current stage and moves it to and from its two saved texts.
 * Generate fills the list from the stage's pool and saves it, while Restore rebuilds it from the
 * texts or falls back to Generate when the run has none. Placements and states are stored apart
 * and joined again by uid, so placements have to be read first. Clear drops the ready flag
 * together with the objects, and a finished Generate or Restore sets it again.
 */
#include "Game/Player/Stages/StageObjectManager.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/UidGenerator.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Stages/AreaRun.h"
#include "Game/Player/Stages/AreaRunManager.h"
#include "Game/Data/Stages/StageDraws.h"
#include "Game/Device/SecurePrefs.h"
#include "Kits/Corvic/Format.h"
#include "ScriptingAPI/ManagedAssert.h"

namespace Game
{
namespace
{
StageObjectRecord* ObjectRow(int32_t objectId)
{
    return MasterDataRegistry::get_Instance()->get_StageObjectTable()->Get(objectId);
}

// A saved list of the stage's objects read back: null (logged) for a text that does not parse or
// holds more than the saved-object limit.
template <class T>
cv::List<T*>* ReadSavedList(cv::Str text, cv::Str what)
{
    cv::List<T*>* list = nullptr;
    try
    {
        list = JsonUtil::Deserialize<cv::List<T*>>(text);
    }
    catch (System::Exception* e)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The saved stage object {0} do not read and were dropped: {1}"), what,
                                  e->get_Message()));
        return nullptr;
    }
    // Exactly 1024 entries are still accepted; with 1025 the whole list is dropped, not just the
    // surplus.
    if (list != nullptr && list->get_Count() > StageObjectManager::kMaxSavedObjects)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The saved stage object {0} hold {1} entries, more than {2}, and were dropped"),
                                  what, list->get_Count(), StageObjectManager::kMaxSavedObjects));
        return nullptr;
    }
    return list;
}
}  // namespace

StageObjectInstance::StageObjectInstance(StageObjectPlacement* placement_, StageObjectState* state_)
{
    // The check comes first because the row lookup below reads the placement's objectId. A null
    // state is accepted here, but IsValid is then false.
    if (placement_ == nullptr)
        cv::ThrowNullReference();
    placement = placement_;
    state = state_;
    record = ObjectRow(placement_->objectId);
}

void StageObjectInstance::Init()
{
    placement = cv::New<StageObjectPlacement>();
    state = cv::New<StageObjectState>();
    record = nullptr;
}

StageObjectInstance* StageObjectInstance::Create(int64_t uid, int32_t kind, int32_t objectId)
{
    StageObjectRecord* row = ObjectRow(objectId);
    if (row == nullptr)
    {
        GameLog::Error(cv::Format(CV_LIT(u"Stage object {0} is not in the stage object table"), objectId));
        return nullptr;
    }
    // The default constructor runs Init, so placement and state already exist when they are filled
    // below.
    auto* made = cv::New<StageObjectInstance>();
    made->placement->uid = uid != 0 ? uid : UidGenerator::NewUid(kind);
    made->placement->kind = kind;
    made->placement->objectId = objectId;
    // The state names its placement, so that a restore finds the state's object again.
    made->state->uid = made->placement->uid;
    made->record = row;
    return made;
}

bool StageObjectInstance::IsValid() const
{
    if (placement == nullptr || state == nullptr || placement->uid == 0)
        return false;
    // Only kind 5 depends on the object table; an instance of another kind is valid with a null
    // record.
    return placement->kind != kStageObjectKind || (placement->objectId != 0 && record != nullptr);
}

StageObjectManager::StageObjectManager() : objects(cv::New<cv::List<StageObjectInstance*>>()) {}

void StageObjectManager::Clear()
{
    isReady = false;
    objects->Clear();
}

StageObjectInstance* StageObjectManager::Create(int64_t uid, int32_t kind, int32_t objectId)
{
    StageObjectInstance* made = StageObjectInstance::Create(uid, kind, objectId);
    if (made != nullptr)
        objects->Add(made);
    return made;
}

bool StageObjectManager::AddSaved(StageObjectPlacement* placement, StageObjectState* state)
{
    // Nothing is checked for duplicates or a missing row here; Restore does that before it calls.
    objects->Add(cv::New<StageObjectInstance>(placement, state));
    return true;
}

StageObjectInstance* StageObjectManager::FindByUid(int64_t uid) const
{
    for (StageObjectInstance* o : *objects)
        if (o->placement != nullptr && o->placement->uid == uid)
            return o;
    return nullptr;
}

StageObjectInstance* StageObjectManager::FindByObjectId(int32_t objectId) const
{
    for (StageObjectInstance* o : *objects)
        if (o->placement != nullptr && o->placement->objectId == objectId)
            return o;
    return nullptr;
}

bool StageObjectManager::Remove(StageObjectInstance* instance, bool save)
{
    // An instance that is not in the list changes nothing and writes nothing, even with save set.
    const bool removed = objects->Remove(instance);
    if (removed && save)
        Save();
    return removed;
}

bool StageObjectManager::RemoveByUid(int64_t uid, bool save)
{
    StageObjectInstance* found = FindByUid(uid);
    return found != nullptr && Remove(found, save);
}

bool StageObjectManager::SaveIfListed(int64_t uid)
{
    if (FindByUid(uid) == nullptr)
        return false;
    Save();
    return true;
}

void StageObjectManager::Save()
{
    auto* placements = cv::New<cv::List<StageObjectPlacement*>>();
    auto* states = cv::New<cv::List<StageObjectState*>>();
    // Both lists are filled in the same pass and so share one order, but Restore matches them by
    // uid, not by position.
    for (StageObjectInstance* o : *objects)
    {
        placements->Add(o->placement);
        states->Add(o->state);
    }
    AreaRunManager::get_Instance()->SetObjectSaveText(JsonUtil::Serialize(placements), true);
    SecurePrefs::SetString(CV_LIT(StatesKey), JsonUtil::Serialize(states));
}

cv::List<StageObjectRecord*>* StageObjectManager::RollObjectsForStage(StageRecord* stage)
{
    // A pool without rows draws no count: the next roll of the run stays where it was.
    const cv::Str key = stage == nullptr ? cv::Str() : stage->objectPoolKey;
    // A null key counts as no match, even against a row whose poolKey is null as well.
    if (stage == nullptr ||
        MasterDataRegistry::get_Instance()->get_StageObjectPoolTable()->Find([&](StageObjectPoolRecord* r) {
            return !key.IsNull() && r->poolKey == key;
        }) == nullptr)
        return cv::New<cv::List<StageObjectRecord*>>();
    return StageDraws::DrawObjects(stage);
}

bool StageObjectManager::Generate(AreaRun* run)
{
    // Clearing first means that a run without a current stage leaves the manager empty and not
    // ready, with the marker already written and the saved texts untouched.
    Clear();
    SecurePrefs::SetString(CV_LIT(MarkerKey), CV_LIT(MarkerValue));
    if (run == nullptr || run->currentStage == nullptr)
        return false;
    // Uid 0 gives each drawn row a fresh uid, so a row drawn twice becomes two separate objects.
    // Outside this range nothing is rolled, yet the empty lists are still saved and the manager
    // becomes ready.
    if (run->rangeName == cv::Str(CV_LIT(ObjectRangeName)))
        for (StageObjectRecord* row : *RollObjectsForStage(run->currentStage))
            Create(0, StageObjectInstance::kStageObjectKind, row->id);
    Save();
    isReady = true;
    return true;
}

void StageObjectManager::Restore(AreaRun* run)
{
    VEXRA_ASSERT_MSG(run != nullptr && run->progress != nullptr, "a run with its progress");
    Clear();
    const cv::Str text = run->progress->objectSaveText;
    // Null and empty differ: null throws, while empty means that no objects were saved yet and
    // leads to Generate. A saved list without objects is still a JSON array, so it is restored as
    // empty and not rolled again.
    if (text.IsNull())
        cv::ThrowNullReference();
    if (text.Length() == 0)
    {
        Generate(run);
        return;
    }
    if (cv::List<StageObjectPlacement*>* placements = ReadSavedList<StageObjectPlacement>(text, CV_LIT(u"placements")))
        for (StageObjectPlacement* p : *placements)
        {
            // FindByUid sees the placements accepted so far, because each is added before the next
            // is checked. With uids 7, 8, 7 the first two are kept and the third is skipped. An
            // unknown objectId rules out only kind 5.
            if (p == nullptr || p->uid == 0 || FindByUid(p->uid) != nullptr ||
                (p->kind == StageObjectInstance::kStageObjectKind && ObjectRow(p->objectId) == nullptr))
            {
                GameLog::Error(cv::Format(CV_LIT(u"A saved stage object placement (uid {0}, object {1}) names no known "
                                                 u"object or repeats a uid and was skipped"),
                                          p == nullptr ? 0 : p->uid, p == nullptr ? 0 : p->objectId));
                continue;
            }
            // Every restored object starts with a blank state carrying its uid, so it has one even
            // if the stored states are absent or unreadable.
            auto* state = cv::New<StageObjectState>();
            state->uid = p->uid;
            AddSaved(p, state);
        }
    const cv::Str statesText = SecurePrefs::GetString(CV_LIT(StatesKey), cv::EmptyString());
    if (!statesText.IsNull() && statesText.Length() > 0)
        if (cv::List<StageObjectState*>* states = ReadSavedList<StageObjectState>(statesText, CV_LIT(u"states")))
            for (StageObjectState* s : *states)
            {
                // Looking up the owner by uid needs the placements already listed. If two states
                // name the same uid, the later one replaces the earlier.
                StageObjectInstance* owner = s == nullptr ? nullptr : FindByUid(s->uid);
                if (owner == nullptr)
                {
                    GameLog::Error(cv::Format(CV_LIT(u"A saved stage object state for uid {0} has no placement and was "
                                                     u"skipped"),
                                              s == nullptr ? 0 : s->uid));
                    continue;
                }
                owner->state = s;
            }
    // Ready is set even when a text was dropped or entries were skipped; the list then holds
    // whatever could be restored.
    isReady = true;
}

void StageObjectManager::OnResult(int32_t code)
{
    // Clear resets isReady, so a second result with code 2 does nothing until a Generate or
    // Restore has made the manager ready again.
    if (code == 2 && isReady)
    {
        Clear();
        // Saving after Clear overwrites both stored texts with empty lists, so a later Restore
        // from them does not bring the objects back.
        Save();
    }
}
}  // namespace Game
