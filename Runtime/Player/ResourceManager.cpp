/*
 * Answers lookups of resource paths and of the engine's built-in assets, turning both into
 * instance ids. ResourceManager reads a path table and a dependency table, sorts them, and from
 * then on searches them by bisection, so a change to either table has to be followed by Sort.
 * BuiltinResourceManager works the same way on a table fixed in the code: InitializeResources
 * resolves and sorts it, GetResource loads on demand, and DestroyAllResources empties it again.
 * CreateBuiltinResourceManager also installs the loaders through which the shader runtime and the
 * render settings reach that table, and DestroyBuiltinResourceManager takes them out before
 * freeing the manager.
 */
#include "Runtime/Player/ResourceManager.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "Runtime/Core/Containers/StringUtility.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Persistence/PathNamePersistentManager.h"
#include "Runtime/RenderLoop/RenderSettings.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(ResourceManager)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(ResourceManager)

namespace
{
// Looks at the path alone, so entries with equal paths count as equivalent and a stable sort keeps
// their order. Sort and GetPathRange must use this same comparison, or the search would miss
// entries.
bool PathLess(const ResourceContainerEntry& a, const ResourceContainerEntry& b)
{
    return a.path < b.path;
}

Object* LoadObject(int32_t instanceID)
{
    // Id 0 refers to no object, which lets callers pass the result of a failed lookup straight in
    // and get null back.
    if (instanceID == 0)
        return nullptr;
    // An object already in memory is returned as it is, so repeated requests for one id cost a
    // lookup and not another read.
    if (Object* object = Object::IDToPointer(instanceID))
        return object;
    return ReadObjectFromPersistentManager(instanceID);
}

// The class of the object without loading it: the loaded object's, else unknown (null).
const ClassType* KnownClassOf(int32_t instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr ? object->GetType() : nullptr;
}
}  // namespace

// The fields are stored as "first" and "second" because the container is written as a map, whose
// elements are key and value pairs.
template <class TransferFunction>
void ResourceContainerEntry::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(path, "first");
    transfer.Transfer(object, "second");
}

template <class TransferFunction>
void ResourceManagerDependency::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(object, "m_Object");
    transfer.Transfer(dependencies, "m_Dependencies");
}

ResourceManager::ResourceManager(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_DependentAssets(label), m_Container(label)
{
}

ResourceManager::~ResourceManager() = default;

template <class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    {
        // The assets load when a script asks for their path, with their dependencies: read with
        // the table, every asset of the build would load with the managers.
        ReferencesLoadOnRequestScope onRequest;
        // Held in memory as a sorted array but stored under the type name "map". Several entries
        // may share one path, for instance a texture and the sprite made from it.
        transfer.TransferWithTypeString(m_Container, "m_Container", "map");
        transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    }
    // The lookups bisect both tables, so the order is established as soon as they have been read
    // and does not depend on how the file was written. Writing leaves the tables as they are.
    if (transfer.IsReading())
        Sort();
}

void ResourceManager::Sort()
{
    // Stable, so that assets stored under the same path come back in the order they were read or
    // added.
    std::stable_sort(m_Container.begin(), m_Container.end(), &PathLess);
    // Ordered by the instance id of the owning asset, the key FindDependencies searches for.
    // Records are not merged: if two name the same asset, a lookup returns just one of them, and
    // which one is not defined.
    std::sort(m_DependentAssets.begin(), m_DependentAssets.end(),
              [](const ResourceManagerDependency& a, const ResourceManagerDependency& b) {
                  return a.object.GetInstanceID() < b.object.GetInstanceID();
              });
}

// The path is stored exactly as given, while GetPathRange folds its query to lower case. A caller
// must therefore pass a lower-case path for the entry to be found. The new entry lands behind
// existing ones with the same path. Sorting and growing the array invalidate ranges handed out
// earlier.
void ResourceManager::AddEntry(const char* path, int32_t instanceID)
{
    ResourceContainerEntry entry;
    entry.path = core::string(path);
    entry.object = PPtr<Object>::FromInstanceID(instanceID);
    m_Container.push_back(entry);
    Sort();
}

// Makes a new record even if the asset has one already, so the complete list of dependencies
// should be passed in one call. A count of 0 gives a record with an empty list.
void ResourceManager::AddDependencies(int32_t instanceID, const int32_t* dependencies, size_t count)
{
    ResourceManagerDependency record;
    record.object = PPtr<Object>::FromInstanceID(instanceID);
    for (size_t i = 0; i < count; ++i)
        record.dependencies.push_back(PPtr<Object>::FromInstanceID(dependencies[i]));
    m_DependentAssets.push_back(record);
    Sort();
}

ResourceManager::Range ResourceManager::GetPathRange(const core::string& path) const
{
    ResourceContainerEntry key;
    // Works on a copy, so the caller's string keeps its case. A query for "UI/Icon" is searched as
    // "ui/icon".
    key.path = path;
    for (char& c : key.path)
        c = ToLower(c);
    // Gives the half-open run of entries whose path equals the key; both ends are equal when there
    // is none. The pointers lead into m_Container and hold until that array next changes.
    auto range = std::equal_range(m_Container.begin(), m_Container.end(), key, &PathLess);
    return Range(range.first, range.second);
}

const ResourceManagerDependency* ResourceManager::FindDependencies(int32_t instanceID) const
{
    // Finds the first record whose id is not below the one wanted, which may belong to another
    // asset, hence the equality test after it. With records for 10, 20 and 30, asking for 25 stops
    // at 30 and returns null.
    auto it = std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), instanceID,
                               [](const ResourceManagerDependency& d, int32_t id) { return d.object.GetInstanceID() < id; });
    return it != m_DependentAssets.end() && it->object.GetInstanceID() == instanceID ? &*it : nullptr;
}

// Follows the records from the given asset through its dependencies and theirs. Loads are
// requested for dependencies, not for the asset itself, unless a cycle leads back to it; the
// caller loads the asset afterwards.
void ResourceManager::PreloadDependencies(int32_t instanceID)
{
    const ClassType* monoScript = FindTypeByName("MonoScript");
    // Pass 1 loads the scripts, pass 2 everything; each walks the graph iteratively and visits an
    // asset once, so cycles end.
    for (int pass = 1; pass <= 2; ++pass)
    {
        // Fresh for each pass, since a set carried over from pass 1 would make pass 2 skip the
        // whole graph.
        std::unordered_set<int32_t> visited;
        dynamic_array<int32_t> work(MemLabel::TempAlloc);
        work.push_back(instanceID);
        while (!work.empty())
        {
            const int32_t id = work.back();
            work.pop_back();
            // An id can be pushed several times before it is first taken out, for example when two
            // assets share a dependency, so the check belongs here as well as the insertion below.
            if (visited.count(id) != 0)
                continue;
            // An asset without a record is a leaf and ends this branch. The pointer leads into
            // m_DependentAssets and is used across the loads below, so nothing reached from a load
            // may add dependency records.
            const ResourceManagerDependency* record = FindDependencies(id);
            if (record == nullptr)
                continue;
            visited.insert(id);
            // Pushed in reverse so they are visited in stored order.
            for (size_t i = record->dependencies.size(); i-- > 0;)
            {
                // For stored dependencies A, B, C the pushes run C, B, A, so A is taken from the
                // back of the work list first and its own dependencies are expanded before B.
                const int32_t dependency = record->dependencies[i].GetInstanceID();
                if (pass == 2)
                    LoadObject(dependency);
                else if (const ClassType* type = KnownClassOf(dependency); type != nullptr && type == monoScript)
                    LoadObject(dependency);
                work.push_back(dependency);
            }
        }
    }
}

ResourceManager* GetResourceManagerIfExists()
{
    // The slot can be empty, and its content is checked for the right class before the cast, so
    // callers have one null test to make.
    Object* manager = GetGameManagerIfExists(kResourceManager);
    return manager != nullptr && manager->Is<ResourceManager>() ? static_cast<ResourceManager*>(manager) : nullptr;
}

// --- Built-in resources -------------------------------------------------------------------------------

namespace
{
// One object of the built-in file as written in the source. The class is kept as text because the
// type pointer can be looked up only at run time, in InitializeResources.
struct BuiltinRow
{
    int64_t fileID;
    const char* name;
    const char* className;
};
// The rows may stand in any order, since registration sorts them. A name may repeat with different
// classes, as "Arial.ttf" does for a material, a font and a texture, but the pair of name and
// class must stay unique because a lookup returns a single record.
constexpr BuiltinRow kBuiltinResources[] = {
    {17, "Internal-ErrorShader.shader", "Shader"},
    {68, "Internal-Clear.shader", "Shader"},
    {69, "Internal-Colored.shader", "Shader"},
    {77, "Internal-GUITexture.shader", "Shader"},
    {10001, "Soft.psd", "Texture2D"},
    {10100, "Arial.ttf", "Material"},
    {10101, "Font.shader", "Shader"},
    {10102, "Arial.ttf", "Font"},
    {10103, "Arial.ttf", "Texture2D"},
    {10202, "Cube.fbx", "Mesh"},
    {10206, "New-Cylinder.fbx", "Mesh"},
    {10207, "New-Sphere.fbx", "Mesh"},
    {10208, "New-Capsule.fbx", "Mesh"},
    {10209, "New-Plane.fbx", "Mesh"},
    {10210, "Quad.fbx", "Mesh"},
    {10211, "icosphere.fbx", "Mesh"},
    {10212, "icosahedron.fbx", "Mesh"},
    {10213, "pyramid.fbx", "Mesh"},
    {10301, "VexraWaterMark-dev.png", "Texture2D"},
    {10403, "VexraSplash-cube.png", "Texture2D"},
    {10404, "VexraSplash-cube.png", "Sprite"},
    {10200, "Sphere.fbx", "Mesh"},
    {10203, "Cylinder.fbx", "Mesh"},
    {10204, "Plane.fbx", "Mesh"},
    {10205, "Capsule.fbx", "Mesh"},
    {11000, "GameSkin/GameSkin.guiskin", "MonoBehaviour"},
    {11001, "GameSkin/box.png", "Texture2D"},
    {11002, "GameSkin/button active.png", "Texture2D"},
    {11003, "GameSkin/button hover.png", "Texture2D"},
    {11004, "GameSkin/button on hover.png", "Texture2D"},
    {11005, "GameSkin/button on.png", "Texture2D"},
    {11006, "GameSkin/button.png", "Texture2D"},
    {11007, "GameSkin/horizontal scrollbar thumb.png", "Texture2D"},
    {11008, "GameSkin/horizontal scrollbar.png", "Texture2D"},
    {11009, "GameSkin/horizontalslider.png", "Texture2D"},
    {11010, "GameSkin/slider thumb active.png", "Texture2D"},
    {11011, "GameSkin/slider thumb.png", "Texture2D"},
    {11012, "GameSkin/slidert humb hover.png", "Texture2D"},
    {11013, "GameSkin/toggle active.png", "Texture2D"},
    {11014, "GameSkin/toggle hover.png", "Texture2D"},
    {11015, "GameSkin/toggle on hover.png", "Texture2D"},
    {11016, "GameSkin/toggle on.png", "Texture2D"},
    {11017, "GameSkin/toggle on active.png", "Texture2D"},
    {11018, "GameSkin/toggle.png", "Texture2D"},
    {11019, "GameSkin/vertical scrollbar thumb.png", "Texture2D"},
    {11020, "GameSkin/vertical scrollbar.png", "Texture2D"},
    {11021, "GameSkin/verticalslider.png", "Texture2D"},
    {11022, "GameSkin/window on.png", "Texture2D"},
    {11023, "GameSkin/window.png", "Texture2D"},
    {11024, "GameSkin/textfield.png", "Texture2D"},
    {11025, "GameSkin/textfield on.png", "Texture2D"},
    {11026, "GameSkin/textfield hover.png", "Texture2D"},
    {12001, "GUISkin", "MonoScript"},
    // The default control sprites and their textures.
    {10910, "UIControls/Standard.png", "Texture2D"},
    {10920, "UIControls/Standard.png", "Sprite"},
    {10911, "UIControls/Backdrop.png", "Texture2D"},
    {10921, "UIControls/Backdrop.png", "Sprite"},
    {10912, "UIControls/InputBox.png", "Texture2D"},
    {10922, "UIControls/InputBox.png", "Sprite"},
    {10913, "UIControls/Handle.png", "Texture2D"},
    {10923, "UIControls/Handle.png", "Sprite"},
    {10914, "UIControls/Tick.png", "Texture2D"},
    {10924, "UIControls/Tick.png", "Sprite"},
    {10915, "UIControls/Arrow.png", "Texture2D"},
    {10925, "UIControls/Arrow.png", "Sprite"},
    {10916, "UIControls/ViewMask.png", "Texture2D"},
    {10926, "UIControls/ViewMask.png", "Sprite"},
};

int32_t ClassIDOf(const ClassType* type)
{
    // Gives a missing class a number of its own, so that records without a type can be compared
    // without touching a null pointer.
    return type != nullptr ? type->classID : -1;
}

// By name (bytes), then class id; a record without a class first.
bool ResourceLess(const BuiltinResourceManager::Resource& a, const char* name, int32_t classID)
{
    // The name decides first and the class id just breaks ties, so the three "Arial.ttf" records
    // sit side by side. Comparison is by bytes and therefore sensitive to case.
    const int order = std::strcmp(a.name, name);
    return order != 0 ? order < 0 : ClassIDOf(a.type) < classID;
}

// The instance id of the built-in file's object (allocated without loading); 0 without a
// persistent manager. The file is named by its path: a file identifier outside an object's read
// would be taken as an index into no file's externals and give nothing.
int32_t InstanceIDForFile(int64_t fileID)
{
    PathNamePersistentManager* manager = GetPathNamePersistentManager();
    return manager != nullptr ? manager->GetInstanceIDInFile(core::string(BuiltinResourceManager::kResourceFile), fileID)
                              : 0;
}

// Initialised at compile time, so code running during static initialisation reads null and not an
// undefined value.
constinit BuiltinResourceManager* gBuiltinResourceManager = nullptr;
}  // namespace

// Needs the types to be registered and the persistent manager to exist beforehand: a class not
// found is recorded as null, and without the manager the instance ids are 0.
void BuiltinResourceManager::InitializeResources()
{
    // Starting from an empty table keeps a second call from doubling the records.
    m_Resources.clear();
    for (const BuiltinRow& row : kBuiltinResources)
        m_Resources.push_back(Resource{row.name, FindTypeByName(row.className), row.fileID, InstanceIDForFile(row.fileID)});
    m_Registered = true;
    // Sorted after the types are resolved, because the class id is part of the key. Find uses the
    // same ResourceLess.
    std::sort(m_Resources.begin(), m_Resources.end(), [](const Resource& a, const Resource& b) {
        return ResourceLess(a, b.name, ClassIDOf(b.type));
    });
}

const BuiltinResourceManager::Resource* BuiltinResourceManager::Find(const ClassType* type, const char* name) const
{
    const int32_t classID = ClassIDOf(type);
    // The searched value 0 is a dummy; the real key, name and class id, is captured by the
    // comparison.
    auto it = std::lower_bound(m_Resources.begin(), m_Resources.end(), 0,
                               [&](const Resource& r, int) { return ResourceLess(r, name, classID); });
    // The search yields the first record not below the key, so both parts are compared again.
    // Asking for "Cube.fbx" as a texture stops at or behind the mesh record and gives null.
    return it != m_Resources.end() && std::strcmp(it->name, name) == 0 && ClassIDOf(it->type) == classID ? &*it
                                                                                                          : nullptr;
}

int32_t BuiltinResourceManager::GetInstanceID(const ClassType* type, const char* name) const
{
    // Requiring a type here also keeps records without a class from matching, as a null type would
    // otherwise compare equal to them.
    const Resource* resource = type != nullptr && name != nullptr ? Find(type, name) : nullptr;
    return resource != nullptr ? resource->instanceID : 0;
}

Object* BuiltinResourceManager::GetResource(const ClassType* type, const char* name)
{
    if (name == nullptr)
        return nullptr;
    // Before registration only the render settings' early texture may be asked for.
    if (!m_Registered && std::strcmp(name, "Soft.psd") != 0)
        return nullptr;
    // An unknown name or class yields id 0, for which LoadObject returns null, so a failed lookup
    // and a failed load end in the same message below.
    Object* object = LoadObject(GetInstanceID(type, name));
    // The id came from the table, so the class of the object actually read is checked as well
    // before callers cast it.
    if (object != nullptr && type != nullptr && object->GetType()->IsDerivedFrom(type))
        return object;
    const core::string message = core::string("The resource ") + name + " could not be loaded from the resource file!";
    ErrorString(message.c_str());
    return nullptr;
}

void BuiltinResourceManager::DestroyAllResources()
{
    // The error shader goes last: a shader destroyed before it hands its materials over to it
    // (Material::ReplaceDestroyedShader), which would otherwise ask for it once it is gone.
    const int32_t errorShader = GetInstanceID(Shader::GetClassTypeStatic(), "Internal-ErrorShader.shader");
    // Looks up pointers without loading, so resources that were not used are not read just to be
    // destroyed.
    for (const Resource& resource : m_Resources)
        if (resource.instanceID != errorShader)
            if (Object* object = Object::IDToPointer(resource.instanceID))
                DestroyObject(object);
    // Its id was fetched at the top, while the table could still be searched.
    if (Object* object = Object::IDToPointer(errorShader))
        DestroyObject(object);
    // Cleared after the loop that walks it. InitializeResources may fill it again later.
    m_Resources.clear();
    // What shutdown destroys after this (a bundle's shaders, whose materials ask for the error
    // shader again) finds no built-in, quietly, as before registration.
    m_Registered = false;
}

BuiltinResourceManager& GetBuiltinResourceManager()
{
    // Dereferenced without a test: valid only between CreateBuiltinResourceManager and
    // DestroyBuiltinResourceManager. Code that may run outside that span uses
    // GetBuiltinResourceManagerIfExists.
    return *gBuiltinResourceManager;
}

BuiltinResourceManager* GetBuiltinResourceManagerIfExists() { return gBuiltinResourceManager; }

void RegisterBuiltinResourceManagerInitCleanup()
{
    RegisterInitCleanupCallbacks([](void*) { CreateBuiltinResourceManager(); },
                                 [](void*) { DestroyBuiltinResourceManager(); }, 0);
}

namespace
{
// The built-in shaders the shader runtime asks for (the error and clear shaders).
Shader* LoadBuiltinShader(const char* resourceName)
{
    if (gBuiltinResourceManager == nullptr)
        return nullptr;
    Object* object = gBuiltinResourceManager->GetResource(Shader::GetClassTypeStatic(), resourceName);
    return object != nullptr && object->Is<Shader>() ? static_cast<Shader*>(object) : nullptr;
}
// The render settings' built-in textures ("Soft.psd").
Texture2D* LoadBuiltinTexture(const char* resourceName)
{
    if (gBuiltinResourceManager == nullptr)
        return nullptr;
    Object* object = gBuiltinResourceManager->GetResource(Texture2D::GetClassTypeStatic(), resourceName);
    return object != nullptr && object->Is<Texture2D>() ? static_cast<Texture2D*>(object) : nullptr;
}
}  // namespace

// A repeated call keeps the existing manager with its table and merely installs the loaders again.
// The table starts out empty; InitializeResources is a separate step.
void CreateBuiltinResourceManager()
{
    if (gBuiltinResourceManager == nullptr)
        gBuiltinResourceManager = VEXRA_NEW(BuiltinResourceManager, MemLabel::Resource)();
    SetBuiltinShaderLoader(&LoadBuiltinShader);
    GetRenderSettingsHooks().loadBuiltinTexture = &LoadBuiltinTexture;
}

void DestroyBuiltinResourceManager()
{
    // The loaders go first, so nobody can ask a manager that is being freed. The loaded assets are
    // not destroyed here; DestroyAllResources has to run before this while the table still names
    // them.
    GetRenderSettingsHooks().loadBuiltinTexture = nullptr;
    SetBuiltinShaderLoader(nullptr);
    VEXRA_DELETE(gBuiltinResourceManager, MemLabel::Resource);
    gBuiltinResourceManager = nullptr;
}
