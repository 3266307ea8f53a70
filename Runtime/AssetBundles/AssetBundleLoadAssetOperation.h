#pragma once
// A load of assets from a loaded bundle, as an operation of the preload manager; scripts read its
// result through AssetBundleRequest. It keeps the managed class that was asked for (a class
// record of the managed runtime, which lives as long as the process) and the instance ids of the
// objects the load found, in the order found; the script side keeps those of them whose wrapper
// is of the class. The objects of the assets' preload runs are loaded when the operation
// integrates on the main thread, before the assets themselves are handed out.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Player/PreloadManager.h"

namespace cv
{
class Class;
}

class AssetBundleLoadAssetOperation : public PreloadManagerOperation
{
public:
    explicit AssetBundleLoadAssetOperation(cv::Class* requestedClass)
        : m_RequestedClass(requestedClass), m_LoadedInstanceIDs(MemLabel::Manager), m_PreloadInstanceIDs(MemLabel::Manager)
    {
    }

    void Perform() override {}
    void IntegrateMainThread() override
    {
        for (int32_t instanceID : m_PreloadInstanceIDs)
            PPtr<Object>::FromInstanceID(instanceID).Get();
    }

    cv::Class* GetRequestedClass() const { return m_RequestedClass; }
    // Filled by the load before the operation is done; read on the main thread once it is.
    const dynamic_array<int32_t>& GetLoadedInstanceIDs() const { return m_LoadedInstanceIDs; }
    void AddLoadedInstanceID(int32_t instanceID) { m_LoadedInstanceIDs.push_back(instanceID); }
    dynamic_array<int32_t>& EditPreloadInstanceIDs() { return m_PreloadInstanceIDs; }

private:
    cv::Class* m_RequestedClass;
    dynamic_array<int32_t> m_LoadedInstanceIDs;
    dynamic_array<int32_t> m_PreloadInstanceIDs;
};
