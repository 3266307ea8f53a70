#pragma once
// CloudWebServicesManager (class 301, manager slot 20): the project-wide game manager through
// which the usage-event services are reached. It stores no fields; it owns the table of service
// handlers (CloudServiceHandler.h), which it updates once a frame from the player-loop stage the
// "CloudWebServices" module installs.
#include <cstdint>

#include "Runtime/Networking/CloudWebService/CloudServiceHandler.h"
#include "Runtime/Objects/GameManager.h"

class CloudWebServicesManager : public GlobalGameManager
{
    VEXRA_DECLARE_OBJECT_CLASS(CloudWebServicesManager, GlobalGameManager)
public:
    CloudWebServicesManager(MemoryLabel label, ObjectCreationMode mode);
    ~CloudWebServicesManager() override;

    void AwakeFromLoad(AwakeFromLoadMode) override {}

    VexraEngine::CloudWebService::CloudWebServicesManager& GetHandlers() { return m_Handlers; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

private:
    VexraEngine::CloudWebService::CloudWebServicesManager m_Handlers;
};

// The manager of slot 20, or null when the slot is empty or holds another class.
CloudWebServicesManager* GetCloudWebServicesManagerIfExists();
// The player-loop stage: updates the handlers of slot 20's manager with the seconds since start-up.
void UpdateCloudWebServicesManager();
