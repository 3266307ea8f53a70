#pragma once
// The records that culling, the renderer scene and the render-node queue share.
//
// A scene node is one renderer's entry in the renderer scene, and also the entry that the culling
// lists and the render-node preparation read: culling filters the entries of a renderer source
// into a visible list of indices into that source, and node preparation walks the five visible
// lists of one culling (in source order) and flattens each entry it keeps into a render node.
//
// Sources of one culling, in this order: the static part of the renderer scene (always empty: no
// occlusion data exists), the dynamic part (every registered renderer), the scene's intermediate
// renderers, the camera's own intermediate renderers, and a provider's extra renderers.
#include <cstdint>

#include "Runtime/Core/Math/AABB.h"

class BaseRenderer;

// Flag word of a scene node.
namespace SceneNodeFlags
{
enum : uint32_t
{
    kLODGroupIndexMask = (1u << 28) - 1,
    kReceivesWillRenderObject = 1u << 28,   // set from the renderer's layer and a global option
    kRemoved = 1u << 29,                    // removed while the scene was locked: skipped by all
    kShadowCastingShift = 30,               // bits 30-31: the renderer's cast-shadows mode
    kShadowCastingMask = 3u << 30,
};
}

struct SceneNode
{
    BaseRenderer* renderer = nullptr;   // null for an empty slot
    int32_t layer = 0;                  // the game object's layer at registration
    int32_t pendingIndex = -1;
    uint16_t lodDataSelector = 0;
    uint8_t lodMask = 0;
    uint8_t spare = 0;
    uint32_t flags = 0;                 // SceneNodeFlags
};

enum { kRendererSourceCount = 5 };

enum RendererSourceIndex
{
    kRendererSourceStatic = 0,
    kRendererSourceDynamic = 1,
    kRendererSourceSceneIntermediate = 2,
    kRendererSourceCameraIntermediate = 3,
    kRendererSourceProvider = 4,
};

// One renderer source: parallel arrays of bounds and entries.
struct RendererCullingSource
{
    const AABB* bounds = nullptr;
    const SceneNode* nodes = nullptr;
    uint32_t count = 0;
};

// The indices of a source's entries that passed culling, in source order. The array belongs to the
// culling result and holds at least the source's count.
struct VisibleRendererList
{
    int32_t* indices = nullptr;
    uint32_t count = 0;
    uint32_t secondCount = 0;
};
