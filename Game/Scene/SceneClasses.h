#pragma once
// Registers the scene objects' classes with the game assembly, in one ordered list: the tags and
// the grid-cell component, the handle and its marker, the text reader, the fragments, the sound
// manager, and the effects folder's behaviours (the effect manager, the resource pool with its
// follower, the small scene utilities, the debug wrapper and the label behaviour). The flow's
// registration calls it.
#include "Kits/Corvic/Class.h"

namespace Game
{
void RegisterSceneClasses(cv::Image* image);
}  // namespace Game
