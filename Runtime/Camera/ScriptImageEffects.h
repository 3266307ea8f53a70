#pragma once
// Script image effects: a behaviour script with OnRenderImage on a game object with a camera is
// one of that camera's image filters while the behaviour is active, after opaque geometry when
// its method carries ImageEffectOpaque, at the end otherwise. The camera class installs the
// behaviours' hooks at start-up and removes them at clean-up:
//
//     InstallScriptImageEffects();     // Camera::InitializeClass
//     ... an enabled Sample.GreyscaleEffect on a camera's game object: camera.GetAfterOpaqueImageFilters()
//     RemoveScriptImageEffects();      // Camera::CleanupClass
//
// The filter entry's component is the behaviour; its render function calls
// MonoBehaviour::RenderImageFilter with the chain's source and destination. Main thread only.
void InstallScriptImageEffects();
void RemoveScriptImageEffects();
