#pragma once
// The animation module's interface, published in its module slot (GetIAnimation,
// Runtime/Core/Modules/ModuleInterfaces.h), as far as the renderers use it: the animator component
// class, skeleton nodes of bone path hashes, property-binding registration, the animator's
// evaluation fence and the animator's binding events; beside it the skinning job the module
// publishes. Both are null until the animation module has started (Runtime/Animation); every
// caller checks them.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Threads/JobTypes.h"

namespace Vexra
{
class Component;
}
using Vexra::Component;
class IAnimationBinding;
struct ClassType;

class SharedMeshData;

// One skinning job's record, filled by the skinned-mesh renderer for an animator whose transform
// hierarchy was optimised away. Per bone, the animator's skeleton node (from a successful
// MatchSkeletonBones, read unsigned); the renderer's root node; the shared mesh data whose bind
// poses (one per bone) are applied when it is set; skipRoot: the bones' global matrices as they
// are (no root, no bind poses); release: the job drops the mesh data's reference and frees the
// record (one block from MemLabel::TempJobAlloc) when done.
struct AnimatorSkinningJobData
{
    Component* animator = nullptr;
    const uint16_t* boneIndexes = nullptr;
    int32_t rootIndex = 0;
    int32_t boneCount = 0;
    SharedMeshData* sharedMeshData = nullptr;
    uint8_t skipRoot = 0;
    uint8_t release = 0;
    Matrix4x4f* output = nullptr;
};

// The skinning job the animation module publishes (its argument an AnimatorSkinningJobData);
// null while the module is not running. Run directly or scheduled behind GetAnimatorFence.
using AnimatorSkinningJobFunction = void (*)(void* jobData);
AnimatorSkinningJobFunction GetAnimatorSkinningJob();
void SetAnimatorSkinningJob(AnimatorSkinningJobFunction job);

// Events an animator reports to the users bound to its skeleton.
enum AnimatorBindingEvent : int32_t
{
    kAnimatorBindingsCleared = 3,   // its skeleton changed: every binding must be made again
};
using AnimatorEventCallback = void (*)(void* userData, int32_t event);

class IAnimation
{
public:
    // The animator component class (found on a game object or its parents).
    virtual const ClassType* GetAnimatorType() const = 0;
    // The skeleton nodes of count bone path hashes for an animator whose transform hierarchy was
    // optimised away; false when it keeps its hierarchy, has no skeleton, or a hash is not found
    // (entries after that one left as they were).
    virtual bool MatchSkeletonBones(Component& animator, const uint32_t* boneHashes, int32_t count, uint16_t* indexes) = 0;
    // Makes a class's custom properties animatable under a binding type (bindings are static).
    virtual void RegisterPropertyBinding(const ClassType& type, int32_t bindingType, const IAnimationBinding& binding) = 0;
    // The job that evaluates the animator this frame (empty when none runs).
    virtual JobFence GetAnimatorFence(Component& animator) = 0;
    virtual void AddEventCallback(Component& animator, AnimatorEventCallback callback, void* userData) = 0;
    virtual void RemoveEventCallback(Component& animator, AnimatorEventCallback callback, void* userData) = 0;

protected:
    ~IAnimation() = default;
};
