#pragma once
// AssetBundle (class 142): the object that stands for an opened asset-bundle archive whose
// serialized files are mounted under "archive:/". It holds one reference to the archive's
// reader, the file its loading created (a cache entry or a "mem:/" file) and whether that file
// belongs to the asset-bundle cache.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Objects/NamedObject.h"

class ArchiveStorageReader;

class AssetBundle : public NamedObject
{
    VEXRA_DECLARE_OBJECT_CLASS(AssetBundle, NamedObject)
public:
    AssetBundle(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    ArchiveStorageReader* m_ArchiveStorage = nullptr;
    core::string m_DataPath{MemLabel::String};
    bool m_DataPathIsCached = false;
};

// Takes the bundle out of every registry: its names, its objects (destroyed with unloadAll,
// otherwise cut loose from their files), the bundle object, its serialized files, the archive
// and the file the bundle owned.
void UnloadAssetBundle(AssetBundle& bundle, bool unloadAll);
