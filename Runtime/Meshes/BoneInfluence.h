#pragma once
// The skin of one vertex: up to four bone weights and the bones they refer to (32 bytes).
// Stored as "BoneInfluence": "weight[0]" .. "weight[3]" (float), "boneIndex[0]" .. "boneIndex[3]" (int).
#include <cstdint>

struct BoneInfluence
{
    float weight[4];
    int32_t boneIndex[4];

    static const char* GetTypeString() { return "BoneInfluence"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr uint32_t kMinimumStreamedSize = 32;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kWeights[4] = {"weight[0]", "weight[1]", "weight[2]", "weight[3]"};
        static const char* const kBones[4] = {"boneIndex[0]", "boneIndex[1]", "boneIndex[2]", "boneIndex[3]"};
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(weight[i], kWeights[i]);
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(boneIndex[i], kBones[i]);
    }
};
static_assert(sizeof(BoneInfluence) == 32, "one skin record is 32 bytes in memory and in streams");
