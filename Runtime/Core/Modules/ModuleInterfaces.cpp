/*
 * Keeps one file-local pointer per module interface and generates a plain getter and setter around
 * each. A setter overwrites whatever the slot held, so passing null empties it, and the getter
 * returns the last value stored. Forward declarations of the interfaces are enough because nothing
 * here dereferences a pointer.
 */
#include "Runtime/Core/Modules/ModuleInterfaces.h"

namespace
{
// Constant initialisation makes the slots null before any dynamic initialiser runs, so a very
// early getter call reads null.
constinit IAnimation* gAnimation = nullptr;
constinit IAnimationStateNetworkProvider* gAnimationStateNetworkProvider = nullptr;
constinit IAudio* gAudio = nullptr;
constinit IEnlighten* gEnlighten = nullptr;
constinit IIMGUI* gIMGUI = nullptr;
constinit IParticleSystem* gParticleSystem = nullptr;
constinit IPhysics* gPhysics = nullptr;
constinit IPhysics2D* gPhysics2D = nullptr;
constinit IRaycast* gRaycast = nullptr;
constinit TextRendering::ITextRendering* gTextRendering = nullptr;
}  // namespace

// Neither function locks, so a write must not overlap a read on another thread.
#define VEXRA_MODULE_SLOT(Type, Getter, Setter, Slot) \
    Type* Getter() { return Slot; }                   \
    void Setter(Type* module) { Slot = module; }

VEXRA_MODULE_SLOT(IAnimation, GetIAnimation, SetIAnimation, gAnimation)
VEXRA_MODULE_SLOT(IAnimationStateNetworkProvider, GetIAnimationStateNetworkProvider, SetIAnimationStateNetworkProvider,
                  gAnimationStateNetworkProvider)
VEXRA_MODULE_SLOT(IAudio, GetIAudio, SetIAudio, gAudio)
VEXRA_MODULE_SLOT(IEnlighten, GetIEnlighten, SetIEnlighten, gEnlighten)
VEXRA_MODULE_SLOT(IIMGUI, GetIMGUIModule, SetIMGUIModule, gIMGUI)
VEXRA_MODULE_SLOT(IParticleSystem, GetIParticleSystem, SetIParticleSystem, gParticleSystem)
VEXRA_MODULE_SLOT(IPhysics, GetIPhysics, SetIPhysics, gPhysics)
VEXRA_MODULE_SLOT(IPhysics2D, GetIPhysics2D, SetIPhysics2D, gPhysics2D)
VEXRA_MODULE_SLOT(IRaycast, GetRaycastInterface, SetRaycastInterface, gRaycast)
VEXRA_MODULE_SLOT(TextRendering::ITextRendering, GetITextRendering, SetITextRendering, gTextRendering)

#undef VEXRA_MODULE_SLOT
