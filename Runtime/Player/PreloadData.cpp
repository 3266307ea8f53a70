/*
 * Gives the game-manager loader the asset ids of a preload object through a hook function, so the
 * loader needs no knowledge of this class; the hook is set at class initialisation and taken out
 * at clean-up.
 */
#include "Runtime/Player/PreloadData.h"

#include "Runtime/Objects/GameManager.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(PreloadData)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(PreloadData)

PreloadData::PreloadData(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_Assets(label), m_Dependencies(label)
{
}

PreloadData::~PreloadData() = default;

void PreloadData::GetAssetIDs(dynamic_array<int32_t, alignof(int32_t)>& out) const
{
    for (const PPtr<Object>& asset : m_Assets)
        out.push_back(asset.GetInstanceID());
}

namespace
{
void PreloadDataAssets(Object* preloadData, dynamic_array<int32_t, alignof(int32_t)>& instanceIDs)
{
    // The cast is unchecked, so the object passed in must be a PreloadData.
    static_cast<PreloadData*>(preloadData)->GetAssetIDs(instanceIDs);
}
}  // namespace

void PreloadData::InitializeClass() { SetPreloadDataAssetsFunction(&PreloadDataAssets); }
void PreloadData::CleanupClass() { SetPreloadDataAssetsFunction(nullptr); }
