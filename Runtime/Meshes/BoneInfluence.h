#pragma once
// The skin of one vertex: up to four bone weights and the bones they refer to (32 bytes).
#include <cstdint>

struct BoneInfluence
{
    float weight[4];
    int32_t boneIndex[4];
};
static_assert(sizeof(BoneInfluence) == 32, "one skin record is 32 bytes in memory and in streams");
