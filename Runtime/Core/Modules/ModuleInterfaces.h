#pragma once
// The module interface registry: one process-wide slot per optional engine module (animation,
// audio, physics, particles, immediate-mode GUI, text rendering, global illumination). The module that provides a
// service creates its implementing object when it initialises and publishes it here; every user
// asks for the interface and skips its work while the slot is empty. The module clears the slot
// in its clean-up before it destroys the object; the registry never creates or frees one.
//
// The interface classes are declared by the modules that implement them; the registry only stores
// pointers. Slots are written by the main thread during start-up and clean-up only.
class IAnimation;
class IAnimationStateNetworkProvider;
class IAudio;
class IEnlighten;
class IIMGUI;
class IParticleSystem;
class IPhysics;
class IPhysics2D;
class IRaycast;
namespace TextRendering
{
class ITextRendering;
}

IAnimation* GetIAnimation();
void SetIAnimation(IAnimation* module);
IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider();
void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* module);
IAudio* GetIAudio();
void SetIAudio(IAudio* module);
IEnlighten* GetIEnlighten();
void SetIEnlighten(IEnlighten* module);
IIMGUI* GetIMGUIModule();
void SetIMGUIModule(IIMGUI* module);
IParticleSystem* GetIParticleSystem();
void SetIParticleSystem(IParticleSystem* module);
IPhysics* GetIPhysics();
void SetIPhysics(IPhysics* module);
IPhysics2D* GetIPhysics2D();
void SetIPhysics2D(IPhysics2D* module);
IRaycast* GetRaycastInterface();
void SetRaycastInterface(IRaycast* module);
// The text rendering module (null until it has started and after it stopped).
TextRendering::ITextRendering* GetITextRendering();
void SetITextRendering(TextRendering::ITextRendering* module);
