/*
 * Implements a random turn, a trail reset and a cyclic spawner. The spawner's Tick adds the frame
 * time and then calls Check, which fires due entries and calls Restart at the end of a cycle; the
 * spawned flags keep an entry from firing twice in between.
 */
#include "Game/Scene/Support/SmallSceneBehaviours.h"

namespace Game
{
void RandomRotator::PickAxis()
{
    cachedTransform = get_transform();
    if (rotateX)
        axis = Vector3f(1.0f, 0.0f, 0.0f);
    else if (rotateY)
        axis = Vector3f(0.0f, 1.0f, 0.0f);
    else if (rotateZ)
        axis = Vector3f(0.0f, 0.0f, 1.0f);
}

void RandomRotator::Spin()
{
    // Covers a Spin that runs before PickAxis has cached the transform.
    if (cachedTransform == nullptr)
        PickAxis();
    const auto degrees = static_cast<float>(VexraEngine::Random::Range(0, 360));
    cachedTransform->Rotate(axis * degrees, VexraEngine::Space::Self);
}

void TrailResetter::Awake() { trail = GetComponent<VexraEngine::TrailRenderer>(); }

void TrailResetter::ResetTrail()
{
    if (VexraEngine::Object::op_Implicit(trail))
        trail->Clear();
}

void TimedSpawner::Tick()
{
    elapsed += VexraEngine::Time::get_deltaTime();
    Check();
}

void TimedSpawner::Check()
{
    if (entries != nullptr)
    {
        for (TimedSpawnEntry* entry : *entries)
        {
            if (entry == nullptr || entry->spawned || elapsed < entry->delay)
                continue;
            // Set before the prefab and anchor are tested, so a bad entry logs once per cycle
            // instead of every frame.
            entry->spawned = true;
            if (!VexraEngine::Object::op_Implicit(entry->prefab) || !VexraEngine::Object::op_Implicit(entry->anchor))
            {
                VexraEngine::Debug::LogWarning(cv::Str("TimedSpawner: an entry without prefab or anchor is skipped"), this);
                continue;
            }
            VexraEngine::Transform* at = entry->anchor->get_transform();
            VexraEngine::Object::Instantiate(entry->prefab, at->get_position(), at->get_rotation());
        }
    }
    // Elapsed time returns to 0 and the excess is dropped: with a length of 10, reaching 10.02
    // loses the 0.02. A length of 0 restarts on every check.
    if (elapsed >= cycleLength)
    {
        cycleFlag = false;
        Restart();
    }
}

void TimedSpawner::Restart()
{
    if (entries != nullptr)
        for (TimedSpawnEntry* entry : *entries)
            if (entry != nullptr)
                entry->spawned = false;
    elapsed = 0.0f;
}
}  // namespace Game
