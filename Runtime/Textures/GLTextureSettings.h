#pragma once
// A texture's sampler settings, in their stored order.
#include <cstdint>

struct GLTextureSettings
{
    int32_t m_FilterMode = 1;   // 0 point, 1 bilinear, 2 trilinear
    int32_t m_Aniso = 1;        // requested anisotropy; 0 none
    float m_MipBias = 0.0f;
    int32_t m_WrapMode = 0;     // 0 repeat, 1 clamp to edge
};
