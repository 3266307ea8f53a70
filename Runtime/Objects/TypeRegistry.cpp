/*
 * Keeps the records of the engine's classes and numbers them so that inheritance becomes a range
 * of indices. Startup creates one registry and registers Object; RegisterClass then fills
 * caller-supplied records and enters them by id and name. InitializeTypes has to run after
 * registration, because it builds the class tree from the base pointers and fills
 * gRuntimeTypeTable, which FindAllDerivedClasses and DumpTypeTree read. Ids can also get
 * placeholder records, kept in a separate map under its own lock. The registered records belong to
 * their registrants; only placeholders are owned by the registry.
 */
#include "Runtime/Objects/TypeRegistry.h"

#include <climits>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Core/Containers/StringMap.h"
#include "Runtime/Core/Containers/StringUtility.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/ReadWriteLock.h"

constinit RuntimeTypeTable gRuntimeTypeTable = {};

namespace
{
// The two reserved keys of the id-keyed maps; neither is ever a class id.
constexpr ClassID kEmptyClassIDKey = kUndefinedClassID;
constexpr ClassID kDeletedClassIDKey = INT_MIN;

// Deleted key of the name map: a private address no class name uses.
const char kDeletedNameKey[] = "\x01<deleted>";

// 32-bit FNV-1a over the bytes up to the terminator. The map's empty key is null, so null has to
// hash without being read.
struct ClassNameHash
{
    size_t operator()(const char* name) const noexcept
    {
        if (name == nullptr)
            return 0;
        uint32_t hash = 0x811c9dc5u;
        for (; *name != 0; ++name)
            hash = (hash ^ static_cast<uint8_t>(*name)) * 16777619u;
        return hash;
    }
};

// Byte comparison; the two reserved keys only equal themselves.
struct ClassNameEqual
{
    bool operator()(const char* a, const char* b) const noexcept
    {
        if (a == b)
            return true;
        // Reserved keys are compared by address only. strcmp must not receive null, and a real
        // name with the same bytes as the deleted marker must not match it.
        if (a == nullptr || b == nullptr || a == kDeletedNameKey || b == kDeletedNameKey)
            return false;
        return std::strcmp(a, b) == 0;
    }
};

// Each of the three may be null; the call loops below test them one by one.
struct ClassCallbacks
{
    ClassCallbackFunction initializeClass;
    ClassCallbackFunction postInitializeClass;
    ClassCallbackFunction cleanupClass;
};

// The maps use these two values to mark empty and deleted slots, so storing or looking up either
// one would corrupt or confuse the map.
inline bool IsReservedClassID(ClassID id)
{
    return id == kEmptyClassIDKey || id == kDeletedClassIDKey;
}

constinit ClassType gObjectClassType;
}  // namespace

class TypeRegistry
{
public:
    TypeRegistry()
        : classIDMap(kEmptyClassIDKey, kDeletedClassIDKey, MemLabel::BaseObject),
          nameMap(nullptr, kDeletedNameKey, MemLabel::BaseObject),
          callbacks(std::less<ClassID>(), stl_allocator<std::pair<const ClassID, ClassCallbacks> >(MemLabel::BaseObject)),
          placeholders(kEmptyClassIDKey, kDeletedClassIDKey, MemLabel::BaseObject)
    {
    }

    // Only the placeholders were allocated here. Registered records are the callers' destinations
    // and are left alone.
    ~TypeRegistry()
    {
        for (auto& entry : placeholders)
            VEXRA_DELETE(entry.second, MemLabel::BaseObject);
    }

    core::IntHashMap<ClassType*> classIDMap;
    // Keys are the className pointers of the records, not copies, so the name strings have to
    // outlive the registry.
    core::dense_hash_map<const char*, ClassType*, ClassNameHash, ClassNameEqual> nameMap;
    core::map<ClassID, ClassCallbacks> callbacks;  // ascending class id
    core::IntHashMap<ClassType*> placeholders;     // guarded by placeholderLock
    ReadWriteLock placeholderLock;
};

namespace
{
constinit TypeRegistry* gTypeRegistry = nullptr;
}

void CreateTypeRegistry()
{
    // A second call keeps the existing registry and its contents.
    if (gTypeRegistry != nullptr)
        return;
    gTypeRegistry = VEXRA_NEW(TypeRegistry, MemLabel::BaseObject)();
}

void DestroyTypeRegistry()
{
    VEXRA_DELETE(gTypeRegistry, MemLabel::BaseObject);
    gTypeRegistry = nullptr;
    // The table points into records that are no longer registered, so it is emptied together with
    // the registry.
    gRuntimeTypeTable.count = 0;
    for (auto& entry : gRuntimeTypeTable.types)
        entry = nullptr;
}

TypeRegistry* GetTypeRegistry()
{
    return gTypeRegistry;
}

// Copies the registration into the caller's record and enters that record in the maps. The
// destination has to stay alive as long as the registry, since the maps keep its address.
void RegisterClass(TypeRegistry& registry, const ClassRegistration& registration)
{
    if (registration.destination == nullptr || registration.className == nullptr ||
        IsReservedClassID(registration.classID))
    {
        const core::string message = Format("Cannot register class %s: ClassID %d is reserved or the class has no record.",
                                            registration.className != nullptr ? registration.className : "(null)",
                                            registration.classID);
        ReportMessage(message.c_str(), 0, __FILE__, __LINE__, kLogModeError, 0);
        return;
    }

    // A taken id is reported but does not stop the registration: the new record replaces the old
    // one in classIDMap further down.
    auto existing = registry.classIDMap.find(registration.classID);
    if (existing != registry.classIDMap.end())
    {
        const core::string message =
            Format("ClassID %d (%s) conflicts with that of another class (%s). Please resolve the conflict.",
                   registration.classID, registration.className, existing->second->className);
        ReportMessage(message.c_str(), 0, __FILE__, __LINE__, 0x8011, 0);
    }

    ClassType& type = *registration.destination;
    type.base = registration.base;
    type.factory = registration.factory;
    type.className = registration.className;
    // A missing namespace is stored as an empty string, so readers of the record don't have to
    // test for null.
    type.classNamespace = registration.classNamespace != nullptr ? registration.classNamespace : "";
    type.classID = registration.classID;
    type.size = registration.size;
    type.runtimeTypeIndex = registration.runtimeTypeIndex;
    type.descendantCount = registration.descendantCount;
    type.isAbstract = registration.isAbstract;
    type.isSealed = registration.isSealed;

    registry.classIDMap[registration.classID] = &type;
    // Classes without callbacks get no entry, which keeps the loops over callbacks short.
    if (registration.initializeClass != nullptr || registration.postInitializeClass != nullptr ||
        registration.cleanupClass != nullptr)
    {
        registry.callbacks[registration.classID] =
            ClassCallbacks{registration.initializeClass, registration.postInitializeClass, registration.cleanupClass};
    }
    registry.nameMap[type.className] = &type;
}

// Registers a type that has only an id and a name. It goes through RegisterClass, so the same
// check for reserved ids and the same conflict report apply; fields not set here keep the defaults
// of ClassRegistration.
void RegisterPseudoType(TypeRegistry& registry, ClassID classID, ClassType* destination, const char* name,
                        const char* classNamespace)
{
    ClassRegistration registration;
    registration.className = name;
    registration.classNamespace = classNamespace;
    registration.classID = classID;
    registration.size = 0;
    registration.destination = destination;
    RegisterClass(registry, registration);
}

const ClassType* FindTypeByClassID(ClassID classID)
{
    if (gTypeRegistry == nullptr || IsReservedClassID(classID))
        return nullptr;
    auto it = gTypeRegistry->classIDMap.find(classID);
    return it != gTypeRegistry->classIDMap.end() ? it->second : nullptr;
}

// Returns a record that holds little more than the id, creating it on first request. Later calls
// with the same id get the same pointer, which stays valid until the registry is destroyed. Null
// comes back without a registry or for a reserved id.
const ClassType* FindOrCreateTypeByClassID(ClassID classID)
{
    TypeRegistry* registry = gTypeRegistry;
    if (registry == nullptr || IsReservedClassID(classID))
        return nullptr;
    {
        // The common case, an existing record, needs only the shared lock. The inner scope
        // releases it before the write lock is requested, as holding both could deadlock.
        ReadWriteLock::AutoReadLock lock(registry->placeholderLock);
        auto it = registry->placeholders.find(classID);
        if (it != registry->placeholders.end())
            return it->second;
    }
    ReadWriteLock::AutoWriteLock lock(registry->placeholderLock);
    // Another thread may have made the record between the two locks.
    auto it = registry->placeholders.find(classID);
    if (it != registry->placeholders.end())
        return it->second;
    ClassType* placeholder = VEXRA_NEW(ClassType, MemLabel::BaseObject)();
    placeholder->classID = classID;
    registry->placeholders.insert(std::make_pair(classID, placeholder));
    return placeholder;
}

const ClassType* FindTypeByName(const char* name, int32_t mode)
{
    if (gTypeRegistry == nullptr || name == nullptr)
        return nullptr;
    // The hash depends on case, so ignoring case takes a scan of the whole map. If several names
    // differ only in case, the first in map order is returned.
    if (mode == kTypeNameIgnoreCase)
    {
        for (const auto& entry : gTypeRegistry->nameMap)
            if (StrICmp(entry.first, name) == 0)
                return entry.second;
        return nullptr;
    }
    auto it = gTypeRegistry->nameMap.find(name);
    return it != gTypeRegistry->nameMap.end() ? it->second : nullptr;
}

// Appends type and its descendants to result without clearing it. Pre-order numbering puts them
// side by side, so no base chain is followed: index 5 with descendantCount 3 covers entries 5, 6
// and 7, type itself being 5. A type that InitializeTypes has not numbered adds nothing.
void FindAllDerivedClasses(const ClassType* type, dynamic_array<const ClassType*, alignof(const ClassType*)>& result,
                           bool onlyNonAbstract)
{
    if (type == nullptr || type->descendantCount <= 0 || type->runtimeTypeIndex < 0)
        return;
    const uint32_t begin = static_cast<uint32_t>(type->runtimeTypeIndex);
    const uint32_t end = begin + static_cast<uint32_t>(type->descendantCount);
    result.reserve(result.size() + type->descendantCount);
    // The second bound matters when there are more classes than the table holds, since a range can
    // then reach past its end.
    for (uint32_t i = begin; i < end && i < gRuntimeTypeTable.count; ++i)
    {
        const ClassType* derived = gRuntimeTypeTable.types[i];
        if (derived == nullptr || (onlyNonAbstract && derived->isAbstract))
            continue;
        result.push_back(derived);
    }
}

namespace
{
// Children form a singly linked list of node indices, with -1 as its end. Indices stay valid when
// the node array grows, which pointers would not.
struct ClassTreeNode
{
    ClassType* type;
    int32_t firstChild;
    int32_t nextSibling;
};

using NodeArray = dynamic_array<ClassTreeNode>;

// Links the new node into its base's child list, in byte order of class names.
void LinkNode(NodeArray& nodes, int32_t index)
{
    ClassType* type = nodes[index].type;
    if (type->base == nullptr)
        return;
    // The base's runtimeTypeIndex is its node index at this stage, which works because AddTypeNode
    // adds bases before the classes derived from them.
    ClassTreeNode& parent = nodes[type->base->runtimeTypeIndex];
    // Pointing at the link itself treats the head and the middle of the list alike. Inserting "B"
    // into "A", "C" stops at A's nextSibling, which then leads to B, and B to C. Sorting makes
    // sibling numbers independent of registration order.
    int32_t* link = &parent.firstChild;
    while (*link != -1 && std::strcmp(nodes[*link].type->className, type->className) < 0)
        link = &nodes[*link].nextSibling;
    nodes[index].nextSibling = *link;
    *link = index;
}

// Adds type and, first, every base above it that has no node yet. While the tree is built a
// record's runtimeTypeIndex holds its node index.
void AddTypeNode(NodeArray& nodes, ClassType* type, dynamic_array<ClassType*>& chain, size_t maxDepth)
{
    chain.clear();
    // The walk ends at the first base that already has a node, so a class whose bases are known
    // adds just itself.
    for (ClassType* t = type; t != nullptr && t->runtimeTypeIndex == kUnassignedRuntimeTypeIndex;
         t = const_cast<ClassType*>(t->base))
    {
        // More steps than maxDepth can only mean a loop. Nothing has been added to nodes by then,
        // so the class is left out as a whole.
        if (chain.size() > maxDepth)
        {
            const core::string message = Format("The base classes of %s form a cycle; the class is not numbered.",
                                                type->className);
            ReportMessage(message.c_str(), 0, __FILE__, __LINE__, kLogModeError, 0);
            return;
        }
        chain.push_back(t);
    }
    // The chain runs from the class up to its topmost new base, so it is read backwards: [Leaf,
    // Mid, Base] creates Base, Mid, Leaf.
    for (size_t i = chain.size(); i-- > 0;)
    {
        const int32_t index = static_cast<int32_t>(nodes.size());
        nodes.push_back(ClassTreeNode{chain[i], -1, -1});
        chain[i]->runtimeTypeIndex = index;
        LinkNode(nodes, index);
    }
}

// Clears the numbering of every registered class and of the bases they name.
void ResetNumbering(TypeRegistry& registry, size_t maxDepth)
{
    // Following the bases also clears records that are named as a base but not registered
    // themselves. The depth bound ends the walk in a cycle.
    for (auto& entry : registry.classIDMap)
    {
        size_t depth = 0;
        for (ClassType* t = entry.second; t != nullptr && depth <= maxDepth; t = const_cast<ClassType*>(t->base), ++depth)
        {
            t->runtimeTypeIndex = kUnassignedRuntimeTypeIndex;
            t->descendantCount = 0;
        }
    }
}
}  // namespace

// Numbers the classes and rebuilds the table. It starts from cleared numbers, so it can run again
// after further registrations. Until then new classes are missing from the table.
void InitializeTypes(TypeRegistry& registry)
{
    const size_t maxDepth = registry.classIDMap.size() + 1;
    ResetNumbering(registry, maxDepth);

    // 1-2. The class tree; Object first of all.
    NodeArray nodes(MemLabel::BaseObject);
    nodes.reserve(registry.classIDMap.size());
    dynamic_array<ClassType*> chain(MemLabel::BaseObject);
    // Class id 0 is Object. Its node comes first, so the numbering below gives it index 0.
    auto root = registry.classIDMap.find(0);
    if (root != registry.classIDMap.end())
        AddTypeNode(nodes, root->second, chain, maxDepth);
    for (auto& entry : registry.classIDMap)
        AddTypeNode(nodes, entry.second, chain, maxDepth);

    // 3. Depth-first pre-order numbering from each unnumbered node in creation order.
    for (ClassTreeNode& node : nodes)
        node.type->runtimeTypeIndex = kUnassignedRuntimeTypeIndex;
    // One entry per class on the current path; nextChild is the node to enter next, or -1 when the
    // class is finished.
    struct Frame
    {
        int32_t node;
        int32_t nextChild;
    };
    dynamic_array<Frame> stack(MemLabel::BaseObject);
    int32_t nextIndex = 0;
    for (size_t start = 0; start < nodes.size(); ++start)
    {
        // Nodes already reached through their base are skipped, so only classes without a base
        // start a new tree.
        if (nodes[start].type->runtimeTypeIndex != kUnassignedRuntimeTypeIndex)
            continue;
        nodes[start].type->runtimeTypeIndex = nextIndex++;
        stack.push_back(Frame{static_cast<int32_t>(start), nodes[start].firstChild});
        while (!stack.empty())
        {
            Frame& top = stack.back();
            if (top.nextChild != -1)
            {
                const int32_t child = top.nextChild;
                // Advanced before the push, while top is still valid; on return the frame goes on
                // with the next sibling.
                top.nextChild = nodes[child].nextSibling;
                nodes[child].type->runtimeTypeIndex = nextIndex++;
                stack.push_back(Frame{child, nodes[child].firstChild});  // may move top
                continue;
            }
            ClassType* done = nodes[top.node].type;
            // Counts the class itself. If Object is 0, A is 1, A's child is 2 and B is 3, then A
            // finishes with nextIndex 3 and gets 3 - 1 = 2, B gets 1 and Object 4.
            done->descendantCount = nextIndex - done->runtimeTypeIndex;
            stack.pop_back();
        }
    }

    // 4. The table: every numbered class at its index.
    if (nextIndex > kMaxRuntimeTypeCount)
    {
        const core::string message = Format("%d classes are registered; the runtime type table holds %d.", nextIndex,
                                            kMaxRuntimeTypeCount);
        ReportMessage(message.c_str(), 0, __FILE__, __LINE__, kLogModeError, 0);
    }
    // All slots are cleared first, so that a smaller class count leaves no old entries behind.
    for (auto& entry : gRuntimeTypeTable.types)
        entry = nullptr;
    gRuntimeTypeTable.count = static_cast<uint32_t>(nextIndex < kMaxRuntimeTypeCount ? nextIndex : kMaxRuntimeTypeCount);
    // Classes beyond the limit keep their index but get no slot, so an index has to be checked
    // against the count before it is used in the table.
    for (const ClassTreeNode& node : nodes)
        if (node.type->runtimeTypeIndex < kMaxRuntimeTypeCount)
            gRuntimeTypeTable.types[node.type->runtimeTypeIndex] = node.type;
}

// Runs in ascending class id, the order of the map, which need not put a base before its derived
// classes.
void CallInitializeClassCallbacks(TypeRegistry& registry)
{
    for (const auto& entry : registry.callbacks)
        if (entry.second.initializeClass != nullptr)
            entry.second.initializeClass();
}

void CallPostInitializeClassCallbacks(TypeRegistry& registry)
{
    for (const auto& entry : registry.callbacks)
        if (entry.second.postInitializeClass != nullptr)
            entry.second.postInitializeClass();
}

// Cleanup uses the same ascending order as initialization, not the reverse.
void CallCleanupClassCallbacks(TypeRegistry& registry)
{
    for (const auto& entry : registry.callbacks)
        if (entry.second.cleanupClass != nullptr)
            entry.second.cleanupClass();
}

int32_t GetRegisteredClassCount(const TypeRegistry& registry)
{
    return static_cast<int32_t>(registry.classIDMap.size());
}

ClassType* GetObjectClassType()
{
    return &gObjectClassType;
}

// Object is registered together with the registry, so InitializeTypes finds a record under id 0.
// It is marked abstract and has no factory or base set here.
void TypeRegistryStartup(void*)
{
    CreateTypeRegistry();
    ClassRegistration registration;
    registration.className = "Object";
    registration.classNamespace = "";
    registration.classID = 0;
    registration.size = 0;
    registration.isAbstract = true;
    registration.destination = &gObjectClassType;
    RegisterClass(*gTypeRegistry, registration);
}

void TypeRegistryCleanup(void*)
{
    DestroyTypeRegistry();
}

void RegisterTypeRegistryInitCleanup()
{
    RegisterInitCleanupCallbacks(TypeRegistryStartup, TypeRegistryCleanup, 0);
}

#include "Runtime/Objects/TypeTreeDump.h"

// Writes one line per table entry. Table order is pre-order, so indenting by depth is enough to
// show the tree, with each class below its base. Before InitializeTypes the result is empty.
core::string DumpTypeTree()
{
    core::string text;
    for (uint32_t i = 0; i < gRuntimeTypeTable.count; ++i)
    {
        const ClassType* type = gRuntimeTypeTable.types[i];
        if (type == nullptr)
            continue;
        int32_t depth = 0;
        // Depth is the number of bases above the type; the bound keeps a cycle from looping
        // forever.
        for (const ClassType* b = type->base; b != nullptr && depth < kMaxRuntimeTypeCount; b = b->base)
            ++depth;
        // The empty string padded to a width of depth * 2 produces the indentation: depth 3 gives
        // six spaces.
        text += Format("%u %*s%s (%d) descendants %d\n", i, depth * 2, "", type->className, type->classID,
                       type->descendantCount);
    }
    return text;
}
