#pragma once
// The lightmap settings' scene listeners: a scene loaded (after its objects woke) merges into or
// resets the active scene's lightmap settings, an unloaded scene is cut out of them, and on an
// active-scene change the new scene's settings take over the gathered lists. Entered by the
// player's start-up list, removed at its clean-up. Main thread.

// The start-up record (PlayerInitialization.cpp's list).
void RegisterLightmapSceneEventsInitCleanup();
