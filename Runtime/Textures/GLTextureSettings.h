#pragma once
// A texture's sampler settings, in their stored order.
//
// Stored form: "m_FilterMode", "m_Aniso" (int), "m_MipBias" (float), "m_WrapMode" (int).
#include <cstdint>

struct GLTextureSettings
{
    int32_t m_FilterMode = 1;   // 0 point, 1 bilinear, 2 trilinear
    int32_t m_Aniso = 1;        // requested anisotropy; 0 none
    float m_MipBias = 0.0f;
    int32_t m_WrapMode = 0;     // 0 repeat, 1 clamp to edge

    static constexpr bool kMightContainPPtr = false;
    static constexpr uint32_t kMinimumStreamedSize = 16;
    static const char* GetTypeString() { return "GLTextureSettings"; }
    void Reset() { *this = GLTextureSettings(); }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FilterMode, "m_FilterMode");
        transfer.Transfer(m_Aniso, "m_Aniso");
        transfer.Transfer(m_MipBias, "m_MipBias");
        transfer.Transfer(m_WrapMode, "m_WrapMode");
    }
};
