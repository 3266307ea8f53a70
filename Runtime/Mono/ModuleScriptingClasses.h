#pragma once
// The small class tables of the particle, 3D physics, 2D physics and audio modules: built on first
// use and again after each domain load, like the core table.
#include "Runtime/Mono/ScriptingAPI.h"

struct ParticlesScriptingClasses
{
    ScriptingClassPtr particle, particleCollisionEvent, particleSystemParticle, particleSystemVertexStream;
};

struct PhysicsScriptingClasses
{
    ScriptingClassPtr collision, contactPoint, controllerColliderHit;
    ScriptingMethodPtr physics_Raycast, physics_RaycastAll;
    ScriptingClassPtr raycastHit;
};

struct Physics2DScriptingClasses
{
    ScriptingClassPtr collision2D, contactPoint2D;
    ScriptingMethodPtr physics2D_Raycast, physics2D_GetRayIntersectionAll;
    ScriptingClassPtr raycastHit2D;
};

struct AudioScriptingClasses
{
    ScriptingMethodPtr audioClip_InvokePCMReaderCallback_Internal, audioClip_InvokePCMSetPositionCallback_Internal,
        audioSettings_InvokeOnAudioConfigurationChanged;
    ScriptingClassPtr webCamDevice;
};

const ParticlesScriptingClasses& GetParticlesScriptingClasses();
const PhysicsScriptingClasses& GetPhysicsScriptingClasses();
const Physics2DScriptingClasses& GetPhysics2DScriptingClasses();
const AudioScriptingClasses& GetAudioScriptingClasses();
