#pragma once
// A playable's handle as the scripting interface sees it: the node (the playable's handle slot)
// and the version it had when the handle was made. The playable graphs own the slots
// (Runtime/Director/PlayableHandle.h).
#include "Runtime/Director/PlayableHandle.h"

using PlayableNode = HandleSlot;
