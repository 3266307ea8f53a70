#pragma once
// An effect object (a prefab instance) that decorates a target model: its particle systems emit
// from the target's mesh (the skinned renderer when the target has both kinds), the target's
// renderers get the effect material (`EffectMaterialSettings` on the effect object) appended or
// in place of all theirs, and switching `wantActive` plays or stops the target's particles,
// switches its light and fades the colour of its last material in or out on the next frame.
// Switched off (disabled or destroyed), it puts the target's earlier materials back and strips
// every effect material (their names hold `DecorationNames::kEffectMaterialMarker`); the brief
// deactivation of the emitters' objects during the shape setup is not a switch-off. Main thread
// only.
//
//     auto* effect = instance->GetComponent<Game::MeshEmitterEffect>();
//     effect->SetTarget(figure);            // overlay now
//     effect->wantActive = false;           // faded out on the next frame
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/RenderingClasses.h"

namespace Game
{
// The effect material of a mesh emitter effect, on the effect object itself: appended to each of
// the target's renderers, or with `replaceAll` their only material.
class EffectMaterialSettings final : public VexraEngine::MonoBehaviour
{
public:
    VexraEngine::Material* material = nullptr;
    bool replaceAll = false;

    CV_CLASS(EffectMaterialSettings, VexraEngine::MonoBehaviour, CV_SERIALIZED(material, replaceAll));
};

class MeshEmitterEffect final : public VexraEngine::MonoBehaviour
{
public:
    using MaterialArray = cv::Array<VexraEngine::Material*>;

    VexraEngine::GameObject* target = nullptr;
    cv::List<MaterialArray*>* savedMeshMaterials = nullptr;
    cv::List<MaterialArray*>* savedSkinnedMaterials = nullptr;
    bool wantActive = true;
    bool isActive = true;
    bool reshaping = false;

    void Start() { Attach(); }
    // Applies a change of `wantActive` once.
    void Update();
    void OnDisable()
    {
        if (!reshaping)
            Restore();
    }
    // Empties the saved materials, then (with a target) the shape setup and the overlay.
    void Attach();
    // Empties the saved materials; a null target stops there (the earlier target keeps its
    // overlay), else it becomes the target and gets the shape setup and the overlay.
    void SetTarget(VexraEngine::GameObject* value);
    void SetPlaying(bool on);
    // Plays again, gives every renderer its saved array when the renderer count is unchanged, and
    // strips the effect materials in every case.
    void Restore();

    // A renderer's materials with the effect material: alone with replaceAll, else appended after
    // the current ones without the marked materials.
    static MaterialArray* Compose(MaterialArray* current, EffectMaterialSettings* settings);
    // The materials without every material whose name holds the marker (null entries are kept).
    static MaterialArray* Strip(MaterialArray* current);

    CV_CLASS(MeshEmitterEffect, VexraEngine::MonoBehaviour, CV_SERIALIZED(target, wantActive),
             CV_NONSERIALIZED(savedMeshMaterials, savedSkinnedMaterials, isActive, reshaping),
             CV_METHODS(Start, Update, OnDisable, Attach, SetTarget, SetPlaying, Restore));

private:
    void ClearSaved();
    void SetupShapes();
    void Overlay();
};
}  // namespace Game
