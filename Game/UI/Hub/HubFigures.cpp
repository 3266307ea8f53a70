// The hub scene's figures: the roster's units on the slot row, their idles and shadows, the sync
// with the roster and the dismissal of every figure.
#include "Game/UI/Hub/HubSceneParts.h"

#include <string>
#include <string_view>

#include "Game/Common/GameLog.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/Player/Units/CharacterSkinRegistry.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/IntTag.h"
#include "Game/Scene/SceneObjectHandle.h"
#include "Game/Scene/SceneObjects.h"
#include "Game/Scene/UiPanelRegistry.h"
#include "Game/Server/Stores/HashedNames.h"
#include "Game/Scene/Audio/SoundManager.h"
#include "Game/UI/Hub/HubMenuPanel.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace HubFigureParts
{
cv::Str FigureText(const char16_t* text)
{
    // The length is measured up to the terminating zero, so the text must be non-null and
    // zero-terminated.
    return cv::Str(cv::NewString(text, static_cast<int32_t>(std::char_traits<char16_t>::length(text))));
}
// Gives null both when the prefab does not load and when no live copy comes out of it, so callers
// need one test only. The copy has no parent until Seat puts it on a slot.
VexraEngine::Transform* Spawn(const char16_t* path)
{
    auto* prefab = VexraEngine::Resources::Load<VexraEngine::GameObject>(FigureText(path));
    if (!IsLiveObject(prefab))
        return nullptr;
    auto* made = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(prefab));
    return IsLiveObject(made) ? made->get_transform() : nullptr;
}
// Defines what an occupied slot is for the rest of the code: its first child is the figure, and a
// slot without children is free.
VexraEngine::Transform* FigureOn(VexraEngine::Transform* slot)
{
    return slot->get_childCount() > 0 ? slot->GetChild(0) : nullptr;
}
// SetParent with false keeps the figure's local values instead of its world place. A rotation set
// before this call therefore becomes a rotation relative to the slot, while one set afterwards
// with set_rotation is in world space.
void Seat(VexraEngine::Transform* figure, VexraEngine::Transform* slot)
{
    figure->SetParent(slot, false);
    figure->set_localPosition(Vector3f(0.0f, 0.0f, 0.0f));
}
// An empty profile text counts as having no profile; RebuildFigures and ResetTouch both depend on
// this.
bool HasProfile()
{
    return !cv::Str::IsNullOrEmpty(UserProfile::get_Instance()->GetProfileText());
}
template <class T>
T* FirstOfType()
{
    cv::Array<VexraEngine::Object*>* all = VexraEngine::Object::FindObjectsOfType(cv::TypeObjectForClass(T::StaticClass()));
    return all != nullptr && all->Length() > 0 ? cv::As<T>((*all)[0]) : nullptr;
}
// The ids of the shadow's two place values and of the figure's blend parameter, hashed once.
int32_t ShadowXId()
{
    static const int32_t id = VexraEngine::Shader::PropertyToID(FigureText(UiAnimatorBehaviour02::kShadowX));
    return id;
}
int32_t ShadowZId()
{
    static const int32_t id = VexraEngine::Shader::PropertyToID(FigureText(UiAnimatorBehaviour02::kShadowZ));
    return id;
}
int32_t BlendParameterId()
{
    static const int32_t id = VexraEngine::Animator::StringToHash(FigureText(UiAnimatorBehaviour02::kBlendParameter));
    return id;
}
// An exact, case-sensitive search. Null on either side gives false, while an empty part is found
// in any text, even an empty one.
bool Contains(cv::Str text, cv::Str part)
{
    if (text.IsNull() || part.IsNull())
        return false;
    const std::u16string_view whole(text.Chars(), static_cast<size_t>(text.Length()));
    return whole.find(std::u16string_view(part.Chars(), static_cast<size_t>(part.Length()))) != std::u16string_view::npos;
}
cv::List<CharacterUnitModel*>* RosterUnits()
{
    return UnitRosterManager::get_Instance()->mainUnits;
}

// Every 2 to 10 seconds the animator cross-fades to kIdlePrefix + a number of [low, high).
cv::Coroutine RandomIdleSteps(VexraEngine::Animator* animator, int32_t low, int32_t high)
{
    // The animator is checked again after each wait, so the routine ends by itself once the figure
    // is destroyed and nobody has to stop it. The first cross-fade comes at once, before any wait.
    // The upper bound is excluded: low 1 and high 5 pick 1, 2, 3 or 4.
    cv::Ref<VexraEngine::Animator> held(animator);
    while (IsLiveObject(held.Get()))
    {
        const int32_t pick = VexraEngine::Random::Range(low, high);
        held->CrossFade(cv::Format(CV_LIT(u"{0}{1}"), FigureText(UiAnimatorBehaviour02::kIdlePrefix), pick), UiAnimatorBehaviour02::kIdleFade);
        co_yield cv::New<VexraEngine::WaitForSeconds>(
            VexraEngine::Random::Range(UiAnimatorBehaviour02::kIdleMinSeconds, UiAnimatorBehaviour02::kIdleMaxSeconds));
    }
}

// The dismissal's answer: every unit's effects refreshed and its items asked for again.
void DismissAnswered(ServerRequest*)
{
    auto* keys = cv::New<cv::List<cv::Str>>();
    keys->Add(FigureText(UiAnimatorBehaviour02::kDismissItemKeyA));
    keys->Add(FigureText(UiAnimatorBehaviour02::kDismissItemKeyB));
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    // The units are copied first, so a change to the roster's own list during the calls below
    // cannot disturb the loop.
    auto* units = cv::New<cv::List<CharacterUnitModel*>>();
    for (CharacterUnitModel* unit : *roster->mainUnits)
        units->Add(unit);
    for (CharacterUnitModel* unit : *units)
    {
        unit->RefreshEffects();
        roster->SendUnitItemsRequest(unit->GetUnitKey(), 0, keys);
    }
    DataRecordSet::get_Instance()->AfterRelease();
    if (GameSceneManager* manager = GameSceneManager::GetExisting())
        manager->SetMode(UiAnimatorBehaviour02::kModeAfterRelease);
    GameLog::Info(CV_LIT(u"UiAnimatorBehaviour02: the figures were dismissed"));
}

// Locks touch and sets the hold, then hides the occupied slots one after another, and asks the
// server for the release only after the last one. The wait comes before the slot is looked at, so
// an empty slot takes up a step too: five slots with two figures still last five steps.
cv::Coroutine DismissAllSteps(UiAnimatorBehaviour02* behaviour)
{
    cv::Ref<UiAnimatorBehaviour02> self(behaviour);
    self->ResetTouch(true);
    GameSceneManager::SetHold(true);
    cv::Ref<VexraEngine::Transform> effect(Spawn(UiAnimatorBehaviour02::kDismissEffect));
    cv::Ref<VexraEngine::WaitForSeconds> step(cv::New<VexraEngine::WaitForSeconds>(UiAnimatorBehaviour02::kDismissStepSeconds));
    const int32_t slots = self->figureSlots.IsNull() ? 0 : self->figureSlots->get_childCount();
    for (int32_t index = 0; index < slots; ++index)
    {
        co_yield step.Get();
        // The behaviour or its slot row may have gone during the wait. The hold is set on the
        // scene manager, not on this behaviour, so it has to be lifted on this way out as well. No
        // release is sent in that case.
        if (self.IsNull() || self->figureSlots.IsNull())
        {
            GameSceneManager::SetHold(false);
            co_return;
        }
        VexraEngine::Transform* slot = self->figureSlots->GetChild(index);
        if (FigureOn(slot) == nullptr)
            continue;
        // The one effect is moved from slot to slot and replayed. Without it the dismissal goes
        // on, only without particles.
        if (IsLiveObject(effect.Get()))
        {
            effect->set_position(slot->get_position());
            if (auto* particles = effect->GetComponent<VexraEngine::ParticleSystem>(); IsLiveObject(particles))
                particles->Play();
        }
        if (SoundManager* sounds = PopupManager::GetInstance()->GetSoundManager())
            sounds->PlayCue02();
        // The slot is switched off, not the figure. The figure stays its child, so FigureOn still
        // reports the slot as taken.
        slot->get_gameObject()->SetActive(false);
    }
    GameSceneManager::SetHold(false);
    DataRecordSet* records = DataRecordSet::get_Instance();
    records->SendRelease(1, records->GetCurrentStageNumber(), cv::BindStatic<&DismissAnswered>());
}
}  // namespace HubFigureParts
namespace HFP = HubFigureParts;

UiAnimatorBehaviour02::UiAnimatorBehaviour02() :
    respawnOwners(cv::New<cv::List<int64_t>>()), characterFigures(cv::New<cv::List<SceneObjectHandle*>>())
{
}

void UiAnimatorBehaviour02::Awake()
{
    hubMenu = HFP::FirstOfType<HubMenuPanel>();
    sceneObjects = HFP::FirstOfType<SceneAnimLogic03>();
    // Without a live main camera, cameraTransform and cameraRest keep the values they had.
    if (VexraEngine::Camera* main = VexraEngine::Camera::get_main(); IsLiveObject(main))
    {
        cameraTransform = main->get_transform();
        cameraRest = cameraTransform->get_position();
    }
    // A horizontal diagonal: x and z are equal and opposite, and y is zero.
    dragAxis = Vector3f(0.003f, 0.0f, -0.003f);
}

// Takes the first child off each slot with DestroyImmediate. RebuildFigures refills the row in the
// same call, and a delayed Destroy would leave the old children in place, making the slots look
// taken.
void UiAnimatorBehaviour02::ClearFigures()
{
    if (figureSlots.IsNull())
        return;
    for (int32_t index = 0; index < figureSlots->get_childCount(); ++index)
        if (VexraEngine::Transform* figure = HFP::FigureOn(figureSlots->GetChild(index)))
            VexraEngine::Object::DestroyImmediate(figure->get_gameObject());
}

void UiAnimatorBehaviour02::RebuildFigures()
{
    // Without a profile the row is left exactly as it is, old figures included.
    if (!HFP::HasProfile())
        return;
    ClearFigures();
    auto* units = cv::New<cv::List<CharacterUnitModel*>>();
    for (CharacterUnitModel* unit : *HFP::RosterUnits())
        units->Add(unit);
    // The row fills from its first slot: each search starts where the last one found its slot.
    int32_t firstFree = 0;
    for (CharacterUnitModel* unit : *units)
        PlaceUnitFigureFrom(unit, firstFree);
    ResetTouch(false);
}

void UiAnimatorBehaviour02::ResetTouch(bool lock)
{
    // Passing false is a request, not a guarantee: without a profile the touch stays locked
    // whatever the caller asks.
    locked = lock || !HFP::HasProfile();
    // The press position restarts at the pointer's present x, so an earlier press has no part in
    // the next drag distance.
    pressX = VexraEngine::Input::get_mousePosition().x;
    dragDelta = 0.0f;
    releaseIgnored = true;
    pressed = false;
}

int64_t UiAnimatorBehaviour02::OwnerOf(VexraEngine::Transform* figure)
{
    // Reads the tag that PlaceUnitFigureFrom puts on a figure as its last step.
    return figure == nullptr ? 0 : LongTag::ValueOn(figure, 0);
}

// Brings the row in line with the roster while keeping the figures that are still right. The two
// lists run in parallel and lose entries together, so whatever remains in units at the end needs a
// figure. For example, with units 11, 12 and 13 and figures of 11 and 14 in the first two slots,
// 11 is struck off, 14 is removed, 12 takes the second slot and 13 the third.
void UiAnimatorBehaviour02::SyncFigures()
{
    auto* units = cv::New<cv::List<CharacterUnitModel*>>();
    auto* owners = cv::New<cv::List<int64_t>>();
    for (CharacterUnitModel* unit : *HFP::RosterUnits())
    {
        units->Add(unit);
        owners->Add(unit->GetUnitKey());
    }
    if (!figureSlots.IsNull())
        for (int32_t index = 0; index < figureSlots->get_childCount(); ++index)
        {
            VexraEngine::Transform* figure = HFP::FigureOn(figureSlots->GetChild(index));
            if (figure == nullptr)
                continue;
            const int64_t owner = OwnerOf(figure);
            const int32_t at = owners->IndexOf(owner);
            // An owner marked for respawn fails this test although it is in the roster. Its old
            // figure is removed while its unit stays in the list, so the loop below makes a new
            // one.
            if (at >= 0 && !respawnOwners->Contains(owner))
            {
                owners->RemoveAt(at);
                units->RemoveAt(at);
            }
            else
                RemoveFigureOf(owner);
        }
    for (CharacterUnitModel* unit : *units)
        PlaceUnitFigure(unit);
    // The marks count for one sync only; left in place, they would rebuild the same figures at
    // each later sync.
    respawnOwners->Clear();
}

void UiAnimatorBehaviour02::RemoveFigureOf(int64_t owner)
{
    if (figureSlots.IsNull())
        return;
    for (int32_t index = 0; index < figureSlots->get_childCount(); ++index)
    {
        VexraEngine::Transform* figure = HFP::FigureOn(figureSlots->GetChild(index));
        if (figure == nullptr || OwnerOf(figure) != owner)
            continue;
        // Detached first because Destroy takes effect later in the frame. The slot is empty at
        // once, and SyncFigures can fill it again in the same call.
        figure->SetParent(nullptr, false);
        VexraEngine::Object::Destroy(figure->get_gameObject());
        return;
    }
}

void UiAnimatorBehaviour02::RemoveFigureOfUnit(CharacterUnitModel* unit)
{
    if (unit != nullptr)
        RemoveFigureOf(unit->GetUnitKey());
}

// Searches from the first slot for a single unit. Nothing here looks for a figure the unit already
// has, so a caller must remove that one or leave the unit out, as SyncFigures does.
void UiAnimatorBehaviour02::PlaceUnitFigure(CharacterUnitModel* unit)
{
    int32_t firstFree = 0;
    PlaceUnitFigureFrom(unit, firstFree);
}

// Places the unit on the first empty slot at or after firstFree. On return firstFree is the slot
// that was found, not the one after it: the next search sees it taken and moves on, or uses it
// again if the spawn failed and left it empty.
void UiAnimatorBehaviour02::PlaceUnitFigureFrom(CharacterUnitModel* unit, int32_t& firstFree)
{
    if (unit == nullptr || figureSlots.IsNull())
        return;
    VexraEngine::Transform* slot = nullptr;
    const int32_t slots = figureSlots->get_childCount();
    for (int32_t index = firstFree < 0 ? 0 : firstFree; index < slots && slot == nullptr; ++index)
    {
        VexraEngine::Transform* candidate = figureSlots->GetChild(index);
        if (HFP::FigureOn(candidate) == nullptr)
        {
            slot = candidate;
            firstFree = index;
        }
    }
    // A full row: firstFree is set past the end, so later units of the same rebuild skip the
    // search and get no figure.
    if (slot == nullptr)
    {
        firstFree = slots;
        return;
    }
    VexraEngine::Transform* figure = nullptr;
    UserUnitData* data = unit->get_UnitData();
    // A unit without data, or with a negative state, gets the placeholder: no grade effect, idles,
    // panel or shadow, but still an owner tag.
    if (data == nullptr || data->get_State() < 0)
    {
        figure = HFP::Spawn(kPlaceholder);
        if (figure == nullptr)
            return;
        // Any whole degree from 0 to 359, since the upper bound of the integer range is excluded.
        figure->set_rotation(VexraEngine::Quaternion::Euler(0.0f, static_cast<float>(VexraEngine::Random::Range(0, 360)), 0.0f));
        HFP::Seat(figure, slot);
    }
    else
    {
        figure = UnitFigureManager::SpawnUnitFigure(unit);
        if (figure == nullptr)
            return;
        UnitFigureManager::AttachGradeEffect(unit, figure);
        // Points from the slot to the world origin, flattened so the figure stays upright: a slot
        // at (3, 1, 4) gives (-3, 0, -4). A slot straight above or below the origin has no such
        // direction, and LookRotation needs a non-zero vector, so the turn is skipped there.
        const Vector3f facing = slot->get_position() * -1.0f;
        if (facing.x != 0.0f || facing.z != 0.0f)
            figure->set_rotation(VexraEngine::Quaternion::LookRotation(Vector3f(facing.x, 0.0f, facing.z)));
        HFP::Seat(figure, slot);
        VexraEngine::Transform* body = figure->get_childCount() > 0 ? figure->GetChild(0) : nullptr;
        auto* animator = body == nullptr ? nullptr : body->GetComponent<VexraEngine::Animator>();
        if (IsLiveObject(animator))
        {
            if (!figureController.IsNull())
                animator->set_runtimeAnimatorController(figureController.Get());
            CharacterClassRecord* classRow = unit->get_ClassRecord();
            // The bounds passed on are half-open: this class picks idle 2 or 3, the others 1 to 4.
            const bool twoIdles = classRow != nullptr && classRow->familyKey == HFP::FigureText(kTwoIdleClass);
            StartCoroutine(PlayRoutine::Make(HFP::RandomIdleSteps(animator, twoIdles ? 2 : 1, twoIdles ? 4 : 5)));
        }
        UnitFigureManager::OpenPanel(unit, figure);
        AddShadow(figure, body, animator);
    }
    // Done for placeholders too. SyncFigures, RemoveFigureOf and RefreshFigureOf find a figure by
    // this tag alone.
    figure->get_gameObject()->AddComponent<LongTag>()->set_Value(unit->GetUnitKey());
}

// The shadow is a copy of the body's second child, so a body with fewer than two children gets
// none, and its animator's blend parameter is left alone as well.
void UiAnimatorBehaviour02::AddShadow(VexraEngine::Transform* figure, VexraEngine::Transform* body, VexraEngine::Animator* animator)
{
    if (body == nullptr || body->get_childCount() < 2)
        return;
    // Made under the figure at the part's place beside the body.
    auto* shadow = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(body->GetChild(1)->get_gameObject(), figure, false));
    auto* renderer = IsLiveObject(shadow) ? shadow->GetComponent<VexraEngine::Renderer>() : nullptr;
    if (IsLiveObject(renderer) && !shadowMaterial.IsNull())
    {
        // The blend value is written to the shared material itself, so once per material is
        // enough. preparedShadow remembers which one was done, and a different material is
        // prepared again.
        if (preparedShadow != shadowMaterial.Get())
        {
            shadowMaterial->SetFloat(HashedNames::Get(HashedNames::kBlend), 0.0f);
            preparedShadow = shadowMaterial.Get();
        }
        renderer->set_material(shadowMaterial.Get());
        // Reading the material back gives this renderer its own copy, so the place values below
        // differ from figure to figure and leave shadowMaterial unchanged.
        VexraEngine::Material* material = renderer->get_material();
        const Vector3f at = body->get_position();
        material->SetFloat(HFP::ShadowXId(), at.x * kShadowScale);
        material->SetFloat(HFP::ShadowZId(), at.z * kShadowScale);
    }
    // Set even when the shadow has no renderer or material, with a random value from 0 to 1 for
    // each figure.
    if (IsLiveObject(animator))
        animator->SetFloat(HFP::BlendParameterId(), VexraEngine::Random::get_value());
}

SceneObjectHandle* UiAnimatorBehaviour02::SpawnCharacterFigureById(int32_t characterId)
{
    CharacterRecord* row = MasterDataRegistry::get_Instance()->get_CharacterTable()->Get(characterId);
    return row == nullptr ? nullptr : SpawnCharacterFigure(row);
}

// Compares the row's own assetKey, not the name of a worn skin, and takes the first row that
// matches.
SceneObjectHandle* UiAnimatorBehaviour02::SpawnCharacterFigureByModel(cv::Str modelName)
{
    for (CharacterRecord* row : *MasterDataRegistry::get_Instance()->get_CharacterTable()->GetAll())
        if (row->assetKey == modelName)
            return SpawnCharacterFigure(row);
    return nullptr;
}

SceneObjectHandle* UiAnimatorBehaviour02::SpawnCharacterFigure(CharacterRecord* row)
{
    if (row == nullptr || figureSlots.IsNull())
        return nullptr;
    cv::Str model = row->assetKey;
    // A worn skin replaces the row's model, and the replaced name is used from here on: for the
    // spawn, the object's name and the choice of slot.
    const cv::Str worn = CharacterSkinRegistry::get_Instance()->GetSkinAssetName(row->nameKey);
    if (!cv::Str::IsNullOrEmpty(worn))
        model = worn;
    VexraEngine::Transform* figure = UnitFigureManager::SpawnFigure(model);
    if (figure == nullptr)
        return nullptr;
    figure->get_gameObject()->set_name(model);
    // The slot follows from the model: 1 for the keeper, 0 for either of the two fixed models.
    int32_t slotIndex = -1;
    if (model == HFP::FigureText(kKeeperModel))
        slotIndex = 1;
    else if (model == UserProfile::GetFixedModelName(0) || model == UserProfile::GetFixedModelName(1))
        slotIndex = 0;
    if (slotIndex < 0 || slotIndex >= figureSlots->get_childCount())
        return nullptr;
    VexraEngine::Transform* slot = figureSlots->GetChild(slotIndex);
    HFP::Seat(figure, slot);
    VexraEngine::Transform* body = figure->get_childCount() > 0 ? figure->GetChild(0) : nullptr;
    auto* animator = body == nullptr ? nullptr : body->GetComponent<VexraEngine::Animator>();
    if (!IsLiveObject(animator))
    {
        // A model without its animated body cannot be wrapped: it is not kept.
        GameLog::Error(cv::Format(CV_LIT(u"UiAnimatorBehaviour02: the character model {0} has no animated body"), model));
        VexraEngine::Object::Destroy(figure->get_gameObject());
        return nullptr;
    }
    if (!figureController.IsNull())
        animator->set_runtimeAnimatorController(figureController.Get());
    // While a scenario runs, no idle routine is started, so random cross-fades do not cut into the
    // scenario's use of the animator.
    if (!SceneObjectController::get_Instance()->IsScenarioRunning())
        StartCoroutine(PlayRoutine::Make(HFP::RandomIdleSteps(animator, 1, 5)));
    // Same turn towards the origin as for unit figures, but made after seating, so it holds in
    // world space whatever the slot's own rotation.
    const Vector3f facing = slot->get_position() * -1.0f;
    if (facing.x != 0.0f || facing.z != 0.0f)
        figure->set_rotation(VexraEngine::Quaternion::LookRotation(Vector3f(facing.x, 0.0f, facing.z)));
    AddShadow(figure, body, animator);
    SceneObjectHandle* handle = SceneObjectHandle::Create(figure, animator);
    // The id is what RemoveCharacterFigureById searches for, so it must be set before the handle
    // is of use in the list.
    handle->actorId = row->id;
    handle->actorKey = row->nameKey;
    characterFigures->Add(handle);
    return handle;
}

// Works from the handle list, not the slots, and drops the first match only. The handle goes even
// when its object is already dead.
void UiAnimatorBehaviour02::RemoveCharacterFigureById(int32_t characterId)
{
    for (int32_t index = 0; index < characterFigures->get_Count(); ++index)
    {
        SceneObjectHandle* handle = characterFigures->get_Item(index);
        if (handle->actorId != characterId)
            continue;
        if (IsLiveObject(handle->root))
            VexraEngine::Object::Destroy(handle->root->get_gameObject());
        characterFigures->RemoveAt(index);
        return;
    }
}

void UiAnimatorBehaviour02::RemoveCharacterFigureByName(cv::Str part)
{
    if (part.IsNull())
        return;
    for (int32_t index = 0; index < characterFigures->get_Count(); ++index)
    {
        SceneObjectHandle* handle = characterFigures->get_Item(index);
        // Matches part of the object's name, which SpawnCharacterFigure set to the model name.
        // Handles whose object is dead are passed over and stay in the list.
        if (!IsLiveObject(handle->root) || !HFP::Contains(handle->root->get_gameObject()->get_name(), part))
            continue;
        VexraEngine::Object::Destroy(handle->root->get_gameObject());
        characterFigures->RemoveAt(index);
        return;
    }
}

// The new figure wears the skin registered now, because SpawnCharacterFigure asks the skin
// registry at each spawn.
void UiAnimatorBehaviour02::RespawnCharacterFigure(CharacterUnitModel* unit)
{
    if (unit == nullptr || unit->character == nullptr)
        return;
    RemoveCharacterFigureById(unit->character->id);
    SpawnCharacterFigureById(unit->character->id);
}

void UiAnimatorBehaviour02::RefreshFigureOf(int64_t owner)
{
    CharacterUnitModel* unit = UnitRosterManager::get_Instance()->TryGet(owner);
    if (unit == nullptr || figureSlots.IsNull())
        return;
    // Runs before the search, so the unit's effects are refreshed even when it has no figure on
    // the row.
    unit->RefreshEffects();
    for (int32_t index = 0; index < figureSlots->get_childCount(); ++index)
    {
        VexraEngine::Transform* figure = HFP::FigureOn(figureSlots->GetChild(index));
        if (figure == nullptr)
            return;
        if (OwnerOf(figure) == owner)
        {
            UnitFigureManager::OpenPanel(unit, figure);
            return;
        }
    }
}

// The sync follows at once and uses up the mark. The owner gets a new figure only if its unit is
// still in the roster.
void UiAnimatorBehaviour02::MarkForRespawn(int64_t owner)
{
    respawnOwners->Add(owner);
    SyncFigures();
}

VexraEngine::Transform* UiAnimatorBehaviour02::GetFirstFigure()
{
    if (figureSlots.IsNull())
        return nullptr;
    for (int32_t index = 0; index < figureSlots->get_childCount(); ++index)
        if (VexraEngine::Transform* figure = HFP::FigureOn(figureSlots->GetChild(index)))
            return figure;
    return nullptr;
}

void UiAnimatorBehaviour02::StartDismissAll()
{
    StartCoroutine(PlayRoutine::Make(HFP::DismissAllSteps(this)));
}

void UiAnimatorBehaviour02::ClearUnitViews()
{
    // Counts calls, not removals: it goes up even when the row was already empty.
    ++clears;
    ClearFigures();
}

void UiAnimatorBehaviour02::ShowPartyUnits()
{
    // Goes up even when RebuildFigures turns back for want of a profile.
    ++partyShows;
    RebuildFigures();
}
void UiAnimatorBehaviour02::ShowEventScreen()
{
    PopupManager::GetInstance()->ShowPopup100(1);
}

void UiAnimatorBehaviour02::PlayHubSound()
{
    if (SoundManager* sounds = PopupManager::GetInstance()->GetSoundManager())
        sounds->ReplayMusic();
}
}  // namespace Game
