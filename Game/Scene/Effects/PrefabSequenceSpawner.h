#pragma once
// `PrefabSequenceSpawner`: plays back a recorded layout of prefabs. Start schedules one spawn per
// entry after its delay (then appends an empty entry for the next layout); each spawn instantiates
// the next entry's prefab under the spawner, named by its entry index ("0", "1", ...), at the
// entry's world position, local rotation and scale, with its renderer's sorting. `Record` copies
// the named children's transforms back into their entries, so a layout arranged by hand can be
// stored and replayed. An entry without prefab is skipped with one log line but keeps its index;
// a child whose name is no entry index is skipped by `Record` with one error line. Main thread only.
//
//     spawner->RecordLayout();   // the children as they stand now become the entries
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/ParticleSystemClasses.h"
#include "ScriptingAPI/RendererClasses.h"

namespace Game
{
// One spawn of the sequence (a serialized record: the spawner's list is stored with it).
class UiRecord02 final : public System::Object
{
public:
    float delay = 0.0f;
    VexraEngine::GameObject* prefab = nullptr;
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f rotation = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f scale = Vector3f(1.0f, 1.0f, 1.0f);
    int32_t sortingLayerId = 0;
    int32_t sortingOrder = 0;

    CV_CLASS(UiRecord02, System::Object, cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrSerializable),
             CV_SERIALIZED(delay, prefab, position, rotation, scale, sortingLayerId, sortingOrder));
};

class PrefabSequenceSpawner final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr const char kSpawnMethod[] = "SpawnNext";

    int32_t nextIndex = 0;
    cv::List<UiRecord02*>* entries = cv::New<cv::List<UiRecord02*>>();

    void Start();
    // The scheduled spawn of entry `nextIndex`.
    void SpawnNext();
    void RestoreTransform(int32_t index);
    void RestoreSorting(int32_t index);
    // Each child named by an entry index gives that entry its world position, local Euler angles
    // and local scale (each written only when it differs); a null entry ends the walk.
    void Record();
    void RecordLayout() { Record(); }
    // The renderer and the particle system of the child named by `index`, or null.
    VexraEngine::Renderer* GetRendererAt(int32_t index);
    VexraEngine::ParticleSystem* GetParticlesAt(int32_t index);

    CV_CLASS(PrefabSequenceSpawner, VexraEngine::MonoBehaviour, CV_SERIALIZED(nextIndex, entries),
             CV_METHODS(Start, SpawnNext, RestoreTransform, RestoreSorting, Record, RecordLayout, GetRendererAt,
                        GetParticlesAt));

private:
    VexraEngine::Transform* ChildAt(int32_t index);
};
}  // namespace Game
