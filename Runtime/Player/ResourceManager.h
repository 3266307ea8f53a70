#pragma once
// ResourceManager (class 147, manager slot 12): the resource paths of the build, each mapped to
// the assets stored under it, and the dependencies to load with each asset before a script gets
// it. Filled once from the global managers and only read afterwards.
//
// Stored form: "m_Container" (map: "Array" of "pair" {"first": string, "second": PPtr<Object>}),
// "m_DependentAssets" (vector of "ResourceManager_Dependency" {"m_Object": PPtr<Object>,
// "m_Dependencies": vector of PPtr<Object>}).
//
// BuiltinResourceManager: the engine's own assets in the built-in resource file, by name and class.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/PPtr.h"

struct ResourceContainerEntry
{
    core::string path;
    PPtr<Object> object;

    static const char* GetTypeString() { return "pair"; }
    static constexpr bool kMightContainPPtr = true;
    static constexpr uint32_t kMinimumStreamedSize = 4 + 12;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ResourceManagerDependency
{
    PPtr<Object> object;
    dynamic_array<PPtr<Object> > dependencies{MemLabel::Resource};

    static const char* GetTypeString() { return "ResourceManager_Dependency"; }
    static constexpr bool kMightContainPPtr = true;
    static constexpr uint32_t kMinimumStreamedSize = 12 + 4;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class ResourceManager : public GlobalGameManager
{
    VEXRA_DECLARE_OBJECT_CLASS(ResourceManager, GlobalGameManager)
public:
    ResourceManager(MemoryLabel label, ObjectCreationMode mode);
    ~ResourceManager() override;

    // Entries are kept ordered by path, equal paths in the order they were read.
    using Range = std::pair<const ResourceContainerEntry*, const ResourceContainerEntry*>;
    // The entries stored under the path folded to ASCII lower case ("A"-"Z" only).
    Range GetPathRange(const core::string& path) const;
    // Loads the recorded dependencies of the asset, scripts first, each once.
    void PreloadDependencies(int32_t instanceID);

    // For the build tools and the tests: adds an entry / a dependency record, then re-sorts.
    void AddEntry(const char* path, int32_t instanceID);
    void AddDependencies(int32_t instanceID, const int32_t* dependencies, size_t count);
    const dynamic_array<ResourceContainerEntry>& GetContainer() const { return m_Container; }
    const dynamic_array<ResourceManagerDependency>& GetDependentAssets() const { return m_DependentAssets; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void Sort();
    const ResourceManagerDependency* FindDependencies(int32_t instanceID) const;

    dynamic_array<ResourceManagerDependency> m_DependentAssets;
    dynamic_array<ResourceContainerEntry> m_Container;
};

// Optional (Runtime/Objects/ManagerSlots.h): null when the global managers file has none.
ResourceManager* GetResourceManagerIfExists();

struct ClassType;

class BuiltinResourceManager
{
public:
    struct Resource
    {
        const char* name;
        const ClassType* type;   // null when the class is not part of this player
        int64_t fileID;
        int32_t instanceID;
    };

    // The name the persistent manager knows the built-in resource file by.
    static constexpr const char* kResourceFile = "Library/vexra default resources";

    // Registers the built-in table (instance ids from the persistent manager, nothing loaded).
    void InitializeResources();
    // The resource of exactly that class and name, loaded if needed; null (with an error when a
    // record exists or registration has finished and the table is not emptied yet) otherwise.
    Object* GetResource(const ClassType* type, const char* name);
    int32_t GetInstanceID(const ClassType* type, const char* name) const;
    // Destroys every loaded built-in resource (the error shader last) and empties the table; later
    // lookups return null without a message, as before registration.
    void DestroyAllResources();
    bool IsRegistered() const { return m_Registered; }
    size_t GetResourceCount() const { return m_Resources.size(); }

private:
    const Resource* Find(const ClassType* type, const char* name) const;

    dynamic_array<Resource> m_Resources{MemLabel::Resource};
    bool m_Registered = false;
};

BuiltinResourceManager& GetBuiltinResourceManager();
// Start-up list records: creates and frees the process's built-in resource manager.
void CreateBuiltinResourceManager();
void DestroyBuiltinResourceManager();
// Puts the two above on the start-up and clean-up list.
void RegisterBuiltinResourceManagerInitCleanup();
// The process's built-in resource manager, or null before it is created and after it is freed.
BuiltinResourceManager* GetBuiltinResourceManagerIfExists();
