#pragma once
// Merging duplicate vertices before a mesh goes to physics as a collision mesh, so that its
// triangles share their corners.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector3.h"

#include "Runtime/Meshes/BoneInfluence.h"

// Removes every vertex whose position equals an earlier vertex's (compared as floats, so a NaN
// coordinate never matches) and, when skin is not empty, whose four weights each differ by at
// most 1e-6 and whose four bone indices are equal. The kept vertices move to the front in order;
// remap receives the new index of every input vertex; the index list is rewritten through it.
// Answers false, changing neither positions, skin nor indices, when every vertex was kept.
// skin is either empty or holds one record per vertex (otherwise an error and false); index
// entries that name no vertex are left as they are.
bool WeldVertices(dynamic_array<Vector3f>& positions, dynamic_array<BoneInfluence>& skin,
                  dynamic_array<uint16_t>& indices, dynamic_array<int32_t>& remap);
