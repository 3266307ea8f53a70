#pragma once
// The object model with the test classes and the classes of the network managers, for the tests of this
// folder; StopObjectModel ends it.
#include <iterator>
#include <vector>

#include "Runtime/Networking/Legacy/MasterServerInterface.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Networking/Legacy/NetworkView.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"

inline void StartNetworkObjects()
{
    static std::vector<ClassListEntry> entries;
    entries.assign(std::begin(kObjectModelTestClasses), std::end(kObjectModelTestClasses));
    entries.push_back({149, "NetworkManager", "", 6, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                       &NetworkManager::MakeRegistration});
    entries.push_back({155, "MasterServerInterface", "", 6, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                       &MasterServerInterface::MakeRegistration});
    entries.push_back({1131, "NetworkView", "", 8, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr,
                       &NetworkView::MakeRegistration});
    StartObjectModelWithClasses(entries);
}
