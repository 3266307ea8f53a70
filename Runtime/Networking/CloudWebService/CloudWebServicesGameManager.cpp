#include "Runtime/Networking/CloudWebService/CloudWebServicesGameManager.h"

#include "Runtime/Core/Utilities/Time.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(CloudWebServicesManager)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(CloudWebServicesManager)

CloudWebServicesManager::CloudWebServicesManager(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

CloudWebServicesManager::~CloudWebServicesManager() = default;

CloudWebServicesManager* GetCloudWebServicesManagerIfExists()
{
    Object* manager = GetGameManagerIfExists(kCloudWebServicesManager);
    return manager != nullptr && manager->Is<CloudWebServicesManager>() ? static_cast<CloudWebServicesManager*>(manager)
                                                                        : nullptr;
}

void UpdateCloudWebServicesManager()
{
    if (CloudWebServicesManager* manager = GetCloudWebServicesManagerIfExists())
    {
        const double now = GetTimeSinceStartup();
        manager->GetHandlers().UpdateHandlers(now > 0.0 ? static_cast<uint64_t>(now) : 0);
    }
}
