#pragma once
// The animation module's interface, published in its module slot (GetIAnimation,
// Runtime/Core/Modules/ModuleInterfaces.h), as far as the renderers use it: the animator component
// class, skeleton indices of bone name hashes, property-binding registration, the animator's
// evaluation fence, the matrix job and the animator's binding events.
//
// The least form until the animator (state machines, avatars, playables) is built: nothing in the
// engine installs an implementation yet, so every caller's work stays off (tests install fakes).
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

// What the matrix job reads: the animator, one skeleton index per matrix, the root's skeleton
// index, and where the matrices go. Kind 0: skin matrices in the root's space with the bind poses
// applied (bindPoses has matrixCount entries); kind 1: the bones' world matrices.
struct AnimatorMatrixJobData
{
    Component* animator = nullptr;
    const int32_t* boneIndices = nullptr;
    int32_t rootIndex = 0;
    int32_t matrixCount = 0;
    const Matrix4x4f* bindPoses = nullptr;
    uint8_t kind = 0;
    uint8_t flags = 0;
    Matrix4x4f* output = nullptr;
};

enum AnimatorMatrixKind : uint8_t
{
    kAnimatorSkinMatrices = 0,
    kAnimatorBoneWorldMatrices = 1,
};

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
    // The skeleton indices of count name hashes; false when any is not in the animator's skeleton.
    virtual bool GetSkeletonIndices(Component& animator, const uint32_t* nameHashes, int32_t count, int32_t* indices) = 0;
    // Makes a class's custom properties animatable under a binding type (bindings are static).
    virtual void RegisterPropertyBinding(const ClassType& type, int32_t bindingType, const IAnimationBinding& binding) = 0;
    // The job that evaluates the animator this frame (empty when none runs).
    virtual JobFence GetEvaluationFence(Component& animator) = 0;
    // The matrix job: fills data.output (may run on a worker).
    virtual void ComputeMatrices(const AnimatorMatrixJobData& data) = 0;
    virtual void AddEventCallback(Component& animator, AnimatorEventCallback callback, void* userData) = 0;
    virtual void RemoveEventCallback(Component& animator, AnimatorEventCallback callback, void* userData) = 0;

protected:
    ~IAnimation() = default;
};
