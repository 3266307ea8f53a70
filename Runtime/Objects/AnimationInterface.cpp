// The component class first: the interface header names it by a plain declaration.
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/AnimationInterface.h"

namespace
{
// Written by the animation module's start-up and clean-up on the main thread.
constinit AnimatorSkinningJobFunction gAnimatorSkinningJob = nullptr;
}  // namespace

AnimatorSkinningJobFunction GetAnimatorSkinningJob()
{
    return gAnimatorSkinningJob;
}

void SetAnimatorSkinningJob(AnimatorSkinningJobFunction job)
{
    gAnimatorSkinningJob = job;
}
