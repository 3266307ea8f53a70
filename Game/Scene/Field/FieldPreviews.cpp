// The battle field's character previews and the entrance group's roster members
// (FieldMapController.h).
#include "Game/Scene/Field/FieldMapController.h"

#include <string>

#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/Field/FieldNames.h"
#include "Game/Scene/SceneNames.h"
#include "Game/Scene/SceneObjectHandle.h"
#include "Game/Scene/SceneObjects.h"
#include "Game/Scene/UiPanelRegistry.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
// Added to the height a caller passes to MakeHighlight: a model standing at height 2 gets 2.01 in
// its highlight's material.
constexpr float kHighlightLift = 0.01f;

// Turns one byte into one UTF-16 unit, which is right only for ASCII text such as the names in
// FieldNames.
std::u16string Wide(const char* text)
{
    std::u16string wide;
    for (const char* p = text; *p != '\0'; ++p)
        wide.push_back(static_cast<char16_t>(*p));
    return wide;
}

// By convention the body is the first child. The same step serves a handle's root, whose first
// child is the model.
VexraEngine::Transform* BodyOf(VexraEngine::Transform* model)
{
    return IsLiveObject(model) && model->get_childCount() > 0 ? model->GetChild(0) : nullptr;
}

// Keeps one owner component per body: a live one is reused, so a later call replaces the owner
// instead of adding a second component.
void SetOwner(VexraEngine::Transform* body, System::Object* owner)
{
    if (!IsLiveObject(body))
        return;
    FieldModelOwner* component = body->GetComponent<FieldModelOwner>();
    if (!IsLiveObject(component))
        component = body->get_gameObject()->AddComponent<FieldModelOwner>();
    component->owner = owner;
}
}  // namespace

// Swaps the first occurrence of the player-model part and keeps the text around it: with profile
// number 1, "player_a" becomes "100004_a". A null or empty name, or one without the part, comes
// back unchanged.
cv::Str SceneBehaviour07::ResolvePreviewName(cv::Str name)
{
    if (cv::Str::IsNullOrEmpty(name))
        return name;
    std::u16string text(name.Chars(), static_cast<size_t>(name.Length()));
    const std::u16string part = Wide(FieldNames::kPlayerModelPart);
    const size_t at = text.find(part);
    if (at == std::u16string::npos)
        return name;
    const int32_t profile = UserProfile::get_Instance()->GetProfileNumber();
    // A profile number other than 1 takes the second name, so the index stays within the two
    // entries.
    text.replace(at, part.size(), Wide(FieldNames::kProfileModelNames[profile == 1 ? 0 : 1]));
    return cv::Str(cv::NewString(text.data(), static_cast<int32_t>(text.size())));
}

// Answers null when the model is dead, lacks the named part or cannot be cloned, so callers must
// treat the highlight as optional. A missing material only leaves the height unset.
VexraEngine::Renderer* SceneBehaviour07::MakeHighlight(VexraEngine::Transform* model, float height)
{
    VexraEngine::Transform* part = IsLiveObject(model) ? model->Find(cv::Str(SceneNames::kModelPartName)) : nullptr;
    if (!IsLiveObject(part))
        return nullptr;
    VexraEngine::Renderer* highlight = UiPanelRegistry::GetInstance()->CloneWithOverlayMaterial(part);
    if (!IsLiveObject(highlight))
        return nullptr;
    if (VexraEngine::Material* material = highlight->get_material(); IsLiveObject(material))
        material->SetFloat(cv::Str(FieldNames::kHighlightHeightProperty), height + kHighlightLift);
    return highlight;
}

// Either returns a complete handle or destroys what it has built and returns null, so a failed
// call leaves no stray object in the scene.
SceneObjectHandle* SceneBehaviour07::CreateCharacterPreview(cv::Str name)
{
    const cv::Str resolved = ResolvePreviewName(name);
    VexraEngine::Transform* model = UiPanelRegistry::CreateUnitModel(resolved);
    VexraEngine::Transform* body = BodyOf(model);
    auto* animator = IsLiveObject(body) ? body->GetComponent<VexraEngine::Animator>() : nullptr;
    if (!IsLiveObject(animator))
    {
        VexraEngine::Debug::LogError(cv::Concat({cv::Str("SceneBehaviour07: no preview model with an animator for "), resolved}),
                                     this);
        // The model has no parent of its own making yet, so it is destroyed directly; once it
        // hangs under the root, destroying the root takes it along.
        if (IsLiveObject(model))
            VexraEngine::Object::Destroy(model->get_gameObject());
        return nullptr;
    }
    // The handle's root holds the model as its first child.
    auto* rootObject = cv::New<VexraEngine::GameObject>();
    VexraEngine::GameObject::Internal_CreateGameObject(rootObject, resolved);
    VexraEngine::Transform* root = rootObject->get_transform();
    model->SetParent(root, false);
    auto* controller = VexraEngine::Resources::Load<VexraEngine::RuntimeAnimatorController>(cv::Str(FieldNames::kPreviewController));
    if (IsLiveObject(controller))
        animator->set_runtimeAnimatorController(controller);
    // Checked before the handle is made, because MakeHighlight later looks up this same part on
    // the model.
    if (model->Find(cv::Str(SceneNames::kModelPartName)) == nullptr)
    {
        VexraEngine::Debug::LogError(cv::Concat({cv::Str("SceneBehaviour07: the preview model "), resolved,
                                                 cv::Str(" has no part "), cv::Str(SceneNames::kModelPartName)}),
                                     this);
        VexraEngine::Object::Destroy(rootObject);
        return nullptr;
    }
    SceneObjectHandle* handle = SceneObjectHandle::Create(root, animator);
    SetOwner(body, handle);
    return handle;
}

// Wraps CreateCharacterPreview and adds the remembered name and value and the highlight. The
// handle is still returned when no highlight could be made.
SceneObjectHandle* SceneBehaviour07::CreateCharacterPreviewAt(int32_t value, cv::Str name)
{
    if (cv::Str::IsNullOrEmpty(name))
        return nullptr;
    SceneObjectHandle* handle = CreateCharacterPreview(name);
    if (handle == nullptr)
        return nullptr;
    // Stored only after the preview exists, so a failed call keeps the former name and value. The
    // name is kept as passed, before the player part is replaced.
    previewName = name;
    previewValue = value;
    VexraEngine::Transform* root = handle->GetGameObject()->get_transform();
    // The root's first child is the model here; applied once more below, the same helper gives the
    // model's body.
    VexraEngine::Transform* model = BodyOf(root);
    if (VexraEngine::Renderer* highlight = MakeHighlight(model, root->get_position().y))
    {
        previewHighlight = highlight->get_gameObject();
        previewHighlight->SetActive(true);
    }
    SetOwner(BodyOf(model), handle);
    return handle;
}

// Places up to three roster members around the spawn point and returns their group, or null when
// none could be shown. A closed slot, an empty roster place or a missing model skips just that
// member.
VexraEngine::Transform* SceneBehaviour07::BuildEntranceGroup(VexraEngine::Transform* spawnPoint)
{
    if (!IsLiveObject(spawnPoint) || Link().entranceMemberOpen == nullptr)
        return nullptr;
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    const Vector3f forward = spawnPoint->get_forward() * FieldNames::kEntranceMemberDistance;
    const Vector3f right = spawnPoint->get_right() * FieldNames::kEntranceMemberDistance;
    // Indexed by roster slot: slot 0 stands behind the centre, slot 1 to its left and slot 2 in
    // front, each 0.8 away.
    const Vector3f offsets[] = {forward * -1.0f, right * -1.0f, forward};
    VexraEngine::Transform* group = nullptr;
    for (int32_t i = 0; i < 3; ++i)
    {
        if (!Link().entranceMemberOpen(i))
            continue;
        CharacterUnitModel* member = roster->GetUnitAt(FieldNames::kEntranceRosterList, i);
        if (member == nullptr)
            continue;
        const cv::Str name = member->GetDisplayName();
        VexraEngine::Transform* model = UiPanelRegistry::CreateUnitModel(name);
        if (!IsLiveObject(model))
            continue;
        // Made with the first member that has a model, so no empty group is left behind when
        // nobody is shown.
        if (group == nullptr)
        {
            auto* groupObject = cv::New<VexraEngine::GameObject>();
            VexraEngine::GameObject::Internal_CreateGameObject(groupObject, cv::Str(FieldNames::kEntranceGroupObject));
            group = groupObject->get_transform();
            group->set_position(spawnPoint->get_position());
            group->set_rotation(spawnPoint->get_rotation());
        }
        model->SetParent(group, false);
        // Set in world space after parenting, so the offset counts from the spawn point; the
        // member is then turned to face the centre.
        model->set_position(spawnPoint->get_position() + offsets[i]);
        model->LookAt(spawnPoint->get_position());
        model->get_gameObject()->set_name(name);
        SetOwner(BodyOf(model), member);
        MakeHighlight(model, spawnPoint->get_position().y);
    }
    return group;
}
}  // namespace Game
