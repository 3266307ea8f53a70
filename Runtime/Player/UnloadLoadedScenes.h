#pragma once
// The previous-world unload: before a scene is loaded in place of the current ones, every game
// object of the loaded scenes is destroyed and the scenes are dropped. Game objects stored in
// files (assets) and game objects with hide flag 4 (do not save in editor) survive; the caller of
// a single load marks what must outlive it that way. Prints "UnloadTime: %f ms". Main thread only.
void UnloadLoadedScenes();
