/*
 * Lays an effect material over a target's renderers, aims this object's particle emitters at the
 * target's mesh, and undoes the overlay later. Start and SetTarget both empty the saved lists, set
 * the emitter shapes and then overlay, storing each renderer's earlier array on the way. A saved
 * array is matched to its renderer by position, so saving and restoring must walk the same
 * component search over the same target. Update turns a changed wantActive into one SetPlaying
 * call, and OnDisable leads to Restore, which reads the lists and empties them.
 */
#include "Game/Scene/Support/MeshEmitterEffect.h"

#include <string_view>
#include <vector>

#include "Game/Scene/Support/DecorationNames.h"
#include "Kits/Corvic/Scanned.h"

namespace Game
{
namespace
{
using EffectMaterials = MeshEmitterEffect::MaterialArray;

template <class T>
cv::Array<VexraEngine::Component*>* EmitterComponentsBelow(VexraEngine::GameObject* root)
{
    return root->GetComponentsInChildren(cv::TypeObjectForClass(T::StaticClass()));
}

template <class T>
T* EmitterFirstBelow(VexraEngine::GameObject* root)
{
    return root->GetComponentInChildren<T>();
}

// The marker counts anywhere in the name and is matched exactly, case included. Null or destroyed
// materials and materials without a name answer false, so Compose and Strip keep those entries.
bool IsEffectMaterial(VexraEngine::Material* material)
{
    if (!VexraEngine::Object::op_Implicit(material))
        return false;
    const cv::Str name = material->get_name();
    if (name.IsNull())
        return false;
    const std::u16string_view chars(name.Chars(), static_cast<size_t>(name.Length()));
    return chars.find(DecorationNames::kEffectMaterialMarker) != std::u16string_view::npos;
}

EffectMaterials* CopyOf(const cv::ScannedVector<VexraEngine::Material*>& kept)
{
    auto* made = EffectMaterials::New(static_cast<int32_t>(kept.size()));
    for (size_t i = 0; i < kept.size(); ++i)
        (*made)[static_cast<int32_t>(i)] = kept[i];
    return made;
}

// The last shared material's fade colour: its colour with alpha 1 (on) or 0. A renderer without
// materials raises the index error of the call.
void FadeLastMaterial(VexraEngine::Renderer* renderer, bool on)
{
    if (!VexraEngine::Object::op_Implicit(renderer))
        return;
    EffectMaterials* materials = renderer->get_sharedMaterials();
    // After an overlay the effect material is the last entry, because Compose puts it there, so it
    // is the one that fades. This is the shared material itself and not a copy, so each renderer
    // using it shows the new alpha.
    VexraEngine::Material* last = (*materials)[materials->Length() - 1];
    const cv::Str property(DecorationNames::kFadeColourProperty);
    ColorRGBAf colour = last->HasProperty(property) ? last->GetColor(property) : ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
    colour.a = on ? 1.0f : 0.0f;
    last->SetColor(property, colour);
}

// Gives each renderer its saved array when the counts agree, then strips the effect materials.
void PutBack(cv::Array<VexraEngine::Component*>* renderers, cv::List<EffectMaterials*>* saved)
{
    // Position is the only link between a saved array and its renderer, so a list of another
    // length can't be matched and is left unused.
    const bool sameCount = saved != nullptr && saved->get_Count() == renderers->Length();
    for (int32_t i = 0; i < renderers->Length(); ++i)
    {
        auto* renderer = static_cast<VexraEngine::Renderer*>((*renderers)[i]);
        if (sameCount)
            renderer->set_sharedMaterials((*saved)[i]);
        // Stripping also follows a successful put-back, since a saved array can itself hold a
        // marked material: saved [A, marked] ends as [A].
        renderer->set_sharedMaterials(MeshEmitterEffect::Strip(renderer->get_sharedMaterials()));
    }
}
}  // namespace

void MeshEmitterEffect::Update()
{
    if (isActive == wantActive)
        return;
    // Both flags start true, so nothing is called until wantActive first turns false; two flips
    // between two updates cancel out.
    isActive = wantActive;
    SetPlaying(wantActive);
}

void MeshEmitterEffect::ClearSaved()
{
    if (savedMeshMaterials == nullptr)
        savedMeshMaterials = cv::New<cv::List<MaterialArray*>>();
    if (savedSkinnedMaterials == nullptr)
        savedSkinnedMaterials = cv::New<cv::List<MaterialArray*>>();
    savedMeshMaterials->Clear();
    savedSkinnedMaterials->Clear();
}

void MeshEmitterEffect::Attach()
{
    ClearSaved();
    if (!VexraEngine::Object::op_Implicit(target))
        return;
    SetupShapes();
    Overlay();
}

void MeshEmitterEffect::SetTarget(VexraEngine::GameObject* value)
{
    ClearSaved();
    if (!VexraEngine::Object::op_Implicit(value))
        return;
    target = value;
    SetupShapes();
    Overlay();
}

void MeshEmitterEffect::SetupShapes()
{
    auto* mesh = EmitterFirstBelow<VexraEngine::MeshRenderer>(target);
    auto* skinned = EmitterFirstBelow<VexraEngine::SkinnedMeshRenderer>(target);
    // A particle system may sit on this very object, and deactivating it then runs OnDisable; the
    // flag keeps that from calling Restore halfway through the setup.
    reshaping = true;
    for (VexraEngine::Component* component : *EmitterComponentsBelow<VexraEngine::ParticleSystem>(get_gameObject()))
    {
        auto* system = static_cast<VexraEngine::ParticleSystem*>(component);
        VexraEngine::GameObject* holder = system->get_gameObject();
        holder->SetActive(false);
        VexraEngine::ParticleSystem::ShapeModule shape = system->get_shape();
        if (shape.get_enabled())
        {
            if (mesh != nullptr)
            {
                shape.set_shapeType(13);
                shape.set_meshRenderer(mesh);
            }
            // This branch runs after the mesh one, so when both renderers were found its shape
            // type overwrites the one set above.
            if (skinned != nullptr)
            {
                shape.set_shapeType(14);
                shape.set_skinnedMeshRenderer(skinned);
            }
        }
        holder->SetActive(true);
    }
    reshaping = false;
}

void MeshEmitterEffect::Overlay()
{
    auto* settings = GetComponent<EffectMaterialSettings>();
    if (!VexraEngine::Object::op_Implicit(settings))
        return;
    for (VexraEngine::Component* component : *EmitterComponentsBelow<VexraEngine::MeshRenderer>(target))
    {
        auto* renderer = static_cast<VexraEngine::Renderer*>(component);
        // The earlier array must be stored before the next line replaces it; Compose builds a new
        // array and leaves this one unchanged.
        savedMeshMaterials->Add(renderer->get_sharedMaterials());
        renderer->set_sharedMaterials(Compose(renderer->get_sharedMaterials(), settings));
    }
    for (VexraEngine::Component* component : *EmitterComponentsBelow<VexraEngine::SkinnedMeshRenderer>(target))
    {
        auto* renderer = static_cast<VexraEngine::Renderer*>(component);
        savedSkinnedMaterials->Add(renderer->get_sharedMaterials());
        renderer->set_sharedMaterials(Compose(renderer->get_sharedMaterials(), settings));
    }
}

MeshEmitterEffect::MaterialArray* MeshEmitterEffect::Compose(MaterialArray* current, EffectMaterialSettings* settings)
{
    if (settings->replaceAll)
        return CopyOf({settings->material});
    // Marked materials are dropped before the effect material goes on the end, so a repeated
    // overlay doesn't stack them: [A, marked] becomes [A, effect], not three entries.
    cv::ScannedVector<VexraEngine::Material*> kept;
    if (current != nullptr)
        for (VexraEngine::Material* material : *current)
            if (!IsEffectMaterial(material))
                kept.push_back(material);
    kept.push_back(settings->material);
    return CopyOf(kept);
}

MeshEmitterEffect::MaterialArray* MeshEmitterEffect::Strip(MaterialArray* current)
{
    cv::ScannedVector<VexraEngine::Material*> kept;
    if (current != nullptr)
        for (VexraEngine::Material* material : *current)
            if (!IsEffectMaterial(material))
                kept.push_back(material);
    return CopyOf(kept);
}

void MeshEmitterEffect::SetPlaying(bool on)
{
    if (!VexraEngine::Object::op_Implicit(target))
        return;
    for (VexraEngine::Component* component : *EmitterComponentsBelow<VexraEngine::ParticleSystem>(target))
    {
        auto* system = static_cast<VexraEngine::ParticleSystem*>(component);
        if (on)
            system->Play();
        else
            system->Stop();
    }
    if (auto* light = EmitterFirstBelow<VexraEngine::Light>(target); light != nullptr)
        light->set_enabled(wantActive);
    FadeLastMaterial(EmitterFirstBelow<VexraEngine::MeshRenderer>(target), on);
    FadeLastMaterial(EmitterFirstBelow<VexraEngine::SkinnedMeshRenderer>(target), on);
}

void MeshEmitterEffect::Restore()
{
    // This has to come before the arrays are put back, while the effect material is still the last
    // entry, because it sets the last material's alpha to 1. Afterwards the last entry would be
    // one of the target's own.
    SetPlaying(true);
    if (!VexraEngine::Object::op_Implicit(target))
        return;
    PutBack(EmitterComponentsBelow<VexraEngine::MeshRenderer>(target), savedMeshMaterials);
    PutBack(EmitterComponentsBelow<VexraEngine::SkinnedMeshRenderer>(target), savedSkinnedMaterials);
    if (savedMeshMaterials != nullptr)
        savedMeshMaterials->Clear();
    if (savedSkinnedMaterials != nullptr)
        savedSkinnedMaterials->Clear();
}
}  // namespace Game
