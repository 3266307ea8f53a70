#pragma once
// The preload data of a scene's shared-assets file (local file id 1): the assets the scene needs
// first and the asset-bundle files it depends on.
//
// Stored form: "m_Name" (named object), "m_Assets" (vector of PPtr<Object>), "m_Dependencies"
// (vector of string).
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"

class PreloadData : public NamedObject
{
    VEXRA_DECLARE_OBJECT_CLASS(PreloadData, NamedObject)
public:
    PreloadData(MemoryLabel label, ObjectCreationMode mode);
    ~PreloadData() override;

    // Appends the instance ids of the listed assets.
    void GetAssetIDs(dynamic_array<int32_t, alignof(int32_t)>& out) const;

    dynamic_array<PPtr<Object> >& GetAssets() { return m_Assets; }
    dynamic_array<core::string>& GetDependencies() { return m_Dependencies; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Assets, "m_Assets");
        transfer.Transfer(m_Dependencies, "m_Dependencies");
    }

    // Installs the game-manager loader's access to the asset list.
    static void InitializeClass();
    static void CleanupClass();

private:
    dynamic_array<PPtr<Object> > m_Assets;
    dynamic_array<core::string> m_Dependencies;
};
