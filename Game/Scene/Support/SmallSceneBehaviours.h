#pragma once
// Small behaviours scene objects carry, run by the engine's messages with their fields set on the
// objects: `RandomRotator` turns its object by a random whole number of degrees about one axis,
// `TrailResetter` clears its object's trail, `TimedSpawner` instantiates prefabs on a cyclic
// timetable, and `EmptyBehaviourB` / `EmptyBehaviourC` only mark objects. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/RendererClasses.h"

namespace Game
{
// Awake picks the axis (x before y before z; with no flag the axis keeps its value); OnEnable turns
// the object in its own space by axis x n degrees, n a random whole number in 0..359.
class RandomRotator final : public VexraEngine::MonoBehaviour
{
public:
    VexraEngine::Transform* cachedTransform = nullptr;
    bool rotateX = false;
    bool rotateY = false;
    bool rotateZ = false;
    Vector3f axis = Vector3f(0.0f, 0.0f, 0.0f);

    void Awake() { PickAxis(); }
    void OnEnable() { Spin(); }
    void PickAxis();
    void Spin();

    CV_CLASS(RandomRotator, VexraEngine::MonoBehaviour, CV_SERIALIZED(rotateX, rotateY, rotateZ, axis),
             CV_NONSERIALIZED(cachedTransform), CV_METHODS(Awake, OnEnable, PickAxis, Spin));
};

// Awake finds the object's trail renderer; OnEnable clears it, so that a pooled object shown again
// draws no streak from where it was hidden.
class TrailResetter final : public VexraEngine::MonoBehaviour
{
public:
    VexraEngine::TrailRenderer* trail = nullptr;

    void Awake();
    void OnEnable() { ResetTrail(); }
    void ResetTrail();

    CV_CLASS(TrailResetter, VexraEngine::MonoBehaviour, CV_SERIALIZED(trail), CV_METHODS(Awake, OnEnable, ResetTrail));
};

// One timetable entry: the prefab appears at the anchor's world position and rotation once the
// cycle's elapsed time reaches the delay (a serialized record: the spawner's entries are stored
// with it).
class TimedSpawnEntry final : public System::Object
{
public:
    bool spawned = false;
    float delay = 0.0f;
    VexraEngine::Object* prefab = nullptr;
    VexraEngine::Component* anchor = nullptr;

    CV_CLASS(TimedSpawnEntry, System::Object, cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrSerializable),
             CV_SERIALIZED(spawned, delay, prefab, anchor));
};

// Each frame the elapsed time grows by the scaled frame time (it stands while the time scale is 0)
// and every entry whose delay is reached fires once, in array order; once the elapsed time reaches
// the cycle length (after that frame's entries are tested) the cycle restarts. An entry whose delay
// is above the cycle length never fires; an entry without prefab or anchor is skipped with a log
// line, once a cycle. The spawned objects are not kept.
class TimedSpawner final : public VexraEngine::MonoBehaviour
{
public:
    bool cycleFlag = false;
    float elapsed = 0.0f;
    float cycleLength = 0.0f;
    cv::Array<TimedSpawnEntry*>* entries = nullptr;

    void Start() {}
    void Update() { Tick(); }
    void Tick();
    void Check();
    void Restart();

    CV_CLASS(TimedSpawner, VexraEngine::MonoBehaviour, CV_SERIALIZED(cycleFlag, elapsed, cycleLength, entries),
             CV_METHODS(Start, Update, Tick, Check, Restart));
};

// Markers: no behaviour.
class EmptyBehaviourB final : public VexraEngine::MonoBehaviour
{
public:
    CV_CLASS(EmptyBehaviourB, VexraEngine::MonoBehaviour);
};

class EmptyBehaviourC final : public VexraEngine::MonoBehaviour
{
public:
    CV_CLASS(EmptyBehaviourC, VexraEngine::MonoBehaviour);
};
}  // namespace Game
