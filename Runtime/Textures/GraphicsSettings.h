#pragma once
// The graphics settings (manager slot 6): the always-included shaders and the render pipeline settings.
//
// The class holds no stored fields yet: its area adds them, its transfer and its services here.
#include <vector>

#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/PPtr.h"

class ShaderVariantCollection;

class GraphicsSettings : public GlobalGameManager
{
    VEXRA_DECLARE_OBJECT_CLASS(GraphicsSettings, GlobalGameManager)
public:
    GraphicsSettings(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

    // The shader variant collections warmed up at start-up, in order.
    const std::vector<PPtr<ShaderVariantCollection>>& GetPreloadedShaders() const { return m_PreloadedShaders; }
    void SetPreloadedShaders(const std::vector<PPtr<ShaderVariantCollection>>& collections)
    {
        m_PreloadedShaders = collections;
    }

private:
    std::vector<PPtr<ShaderVariantCollection>> m_PreloadedShaders;
};

// The manager of slot 6, or null.
GraphicsSettings* GetGraphicsSettingsIfExists();
