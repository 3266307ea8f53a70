#pragma once
// The render manager: the process-wide registry of the cameras that take part in frame rendering.
// So far only its lifetime is here: the graphics settings' class record starts it
// (InitializeClass) and stops it (CleanupClass); the camera registry, the camera lists and the
// frame's rendering come with the render manager's own work, in this class.
//
//     if (RenderManager* manager = GetRenderManager()) ...   // null before start-up, after shut-down
//
// Main thread only; it takes no locks.
class RenderManager
{
public:
    // Creates the one manager (nothing happens when it exists).
    static void InitializeClass();
    // Destroys it and clears the global.
    static void CleanupClass();
};

RenderManager* GetRenderManager();
