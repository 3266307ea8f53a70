/*
 * Gives shader property names 32-bit ids and turns ids back into texts. Lookups go through one
 * ordered map from text to id; a name not yet in it is tried against the built-in lists and
 * otherwise takes the next number in the list of ordinary names. Names initialised before the map
 * exists wait in a fixed table, which InitializeFastPropertyNames drains once the map is
 * published. Clean-up frees the texts, the map and the list under the same lock that lookups take.
 */
#include "Runtime/ShaderProperties/FastPropertyName.h"

#include <cstring>
#include <map>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/ReadWriteLock.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"

namespace
{
const char kNoninit[] = "<noninit>";

// Orders by text, not by pointer, so the map can be searched with a caller's temporary string
// although its keys are private copies.
struct TextLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

using NameMap = std::map<const char*, int32_t, TextLess, stl_allocator<std::pair<const char* const, int32_t>>>;

// Keeps the address of the id to fill in later, so the owning object must still be at that address
// when start-up drains the table.
struct PendingName
{
    int32_t* id;
    const char* name;
};

// Filled during static initialisation, before any constructor of this file could run.
constinit PendingName s_Pending[FastPropertyNameBits::kPendingCapacity] = {};
constinit int32_t s_PendingCount = 0;
constinit int32_t s_DroppedPending = 0;
constinit bool s_DroppedReported = false;
// Tells "not started yet" from "already cleaned up"; s_Registry is null in both states.
constinit bool s_CleanedUp = false;
constinit int32_t s_NextOrdinaryID = 0;
constinit NameMap* s_Registry = nullptr;
constinit dynamic_array<const char*>* s_NameList = nullptr;

// A function-local static is built on first use, so the lock does not depend on the order in which
// static objects are constructed.
ReadWriteLock& RegistryLock()
{
    static ReadWriteLock s_Lock;
    return s_Lock;
}

// Runs one byte value through eight steps of the reflected CRC-32 polynomial, low bit first; n = 1
// gives 0x77073096.
constexpr uint32_t CrcEntry(uint32_t n)
{
    uint32_t c = n;
    for (int k = 0; k < 8; ++k)
        c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    return c;
}

struct CrcTable
{
    uint32_t entries[256];
    constexpr CrcTable() : entries()
    {
        for (uint32_t i = 0; i < 256; ++i)
            entries[i] = CrcEntry(i);
    }
};
constexpr CrcTable kCrcTable;

// Tries vectors, then matrices, then textures, and puts the kind into the top two bits: vector
// index 8 becomes 0x40000008. Gives -1 when no list has the name.
int32_t BuiltinID(const char* name)
{
    int32_t index = 0;
    if (GetBuiltinVectorParamIndex(name, index))
        return static_cast<int32_t>(FastPropertyNameBits::kVector | static_cast<uint32_t>(index));
    if (GetBuiltinMatrixParamIndex(name, index))
        return static_cast<int32_t>(FastPropertyNameBits::kMatrix | static_cast<uint32_t>(index));
    if (GetBuiltinTextureParamIndex(name, index))
        return static_cast<int32_t>(FastPropertyNameBits::kTexture | static_cast<uint32_t>(index));
    return -1;
}

// Searches under the read lock first, as a known name is the common case. For a new name the
// built-in lookup and the copy are made with no lock held.
int32_t Resolve(const char* name)
{
    // This text is what GetName returns for -1, so passing that result back in yields -1 again and
    // registers nothing.
    if (std::strcmp(name, kNoninit) == 0)
        return -1;
    ReadWriteLock& lock = RegistryLock();
    {
        ReadWriteLock::AutoReadLock read(lock);
        const auto found = s_Registry->find(name);
        if (found != s_Registry->end())
            return found->second;
    }
    const int32_t builtin = BuiltinID(name);
    const size_t length = std::strlen(name) + 1;
    char* copy = static_cast<char*>(VEXRA_MALLOC(MemLabel::Shader, length));
    std::memcpy(copy, name, length);

    ReadWriteLock::AutoWriteLock write(lock);
    // Another thread may have added the name between the two locks, so it is searched again; the
    // late thread drops its copy and takes the id already given.
    const auto found = s_Registry->find(copy);
    if (found != s_Registry->end())
    {
        VEXRA_FREE(MemLabel::Shader, copy);
        return found->second;
    }
    int32_t id = builtin;
    if (id == -1)
    {
        // GetName reads an ordinary id as a position in s_NameList, so taking the number and
        // appending the text belong together under the write lock. Built-in names enter the map
        // alone.
        id = s_NextOrdinaryID++;
        s_NameList->push_back(copy);
    }
    s_Registry->emplace(copy, id);
    return id;
}
}  // namespace

void FastPropertyName::Init(const char* name)
{
    if (s_Registry == nullptr)
    {
        if (s_CleanedUp)
            return;   // after clean-up nothing would ever process the name
        if (s_PendingCount < FastPropertyNameBits::kPendingCapacity)
            s_Pending[s_PendingCount++] = PendingName{&index, name};
        else
            ++s_DroppedPending;
        return;
    }
    index = Resolve(name);
}

const char* FastPropertyName::GetName() const
{
    return ShaderPropertyName::GetName(index);
}

void FastPropertyName::InitFromNameHash(uint32_t hash)
{
    index = -1;
    if (s_Registry == nullptr)
        return;
    ReadWriteLock::AutoReadLock read(RegistryLock());
    // Hashes are not stored, so the whole map is hashed on each call. There is no early exit
    // because the last match wins.
    for (const auto& entry : *s_Registry)
    {
        if (ShaderPropertyNameHash(entry.first) == hash)
            index = entry.second;
    }
}

uint32_t ShaderPropertyNameHash(const char* name)
{
    // Starts from all ones and inverts at the end, as CRC-32 does; an empty text therefore gives
    // 0.
    uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != 0; ++p)
        crc = kCrcTable.entries[(crc ^ *p) & 0xFFu] ^ (crc >> 8);
    return ~crc & 0x0FFFFFFFu;
}

void InitializeFastPropertyNames()
{
    if (s_Registry != nullptr)
        return;
    InitializeBuiltinParamNames();
    NameMap* registry = VEXRA_NEW(NameMap, MemLabel::Shader)(NameMap::allocator_type(MemLabel::Shader));
    s_NameList = VEXRA_NEW(dynamic_array<const char*>, MemLabel::Shader)(MemLabel::DynamicArray);
    s_CleanedUp = false;
    // The empty name enters before the registry is published, so it is the first ordinary id.
    char* empty = static_cast<char*>(VEXRA_MALLOC(MemLabel::Shader, 1));
    empty[0] = '\0';
    registry->emplace(empty, s_NextOrdinaryID++);
    s_NameList->push_back(empty);
    // Pairs with the acquire load in Find: a thread that sees the pointer also sees the filled map
    // and s_NameList. It must come before the loop below, since Resolve reads s_Registry.
    __atomic_store_n(&s_Registry, registry, __ATOMIC_RELEASE);
    for (int32_t i = 0; i < s_PendingCount; ++i)
        *s_Pending[i].id = Resolve(s_Pending[i].name);
    s_PendingCount = 0;
    if (s_DroppedPending > 0 && !s_DroppedReported)
    {
        s_DroppedReported = true;
        ErrorString(Format("%d shader property names were resolved before start-up past the table of %d; "
                           "they stay unnamed (-1)",
                           s_DroppedPending, FastPropertyNameBits::kPendingCapacity)
                        .c_str());
    }
}

void CleanupFastPropertyNames()
{
    if (s_Registry == nullptr)
        return;
    {
        ReadWriteLock::AutoWriteLock write(RegistryLock());
        // The map owns the texts and s_NameList holds the same pointers, so freeing through the
        // map alone releases each text once.
        for (const auto& entry : *s_Registry)
            VEXRA_FREE(MemLabel::Shader, const_cast<char*>(entry.first));
        VEXRA_DELETE(s_Registry, MemLabel::Shader);
        VEXRA_DELETE(s_NameList, MemLabel::Shader);
        s_Registry = nullptr;
        s_NameList = nullptr;
        s_CleanedUp = true;
    }
    CleanupBuiltinParamNames();
}

bool FastPropertyNamesInitialized()
{
    return s_Registry != nullptr;
}

int32_t GetDroppedPendingPropertyNameCount()
{
    return s_DroppedPending;
}

namespace ShaderPropertyName
{
int32_t Find(const char* name)
{
    if (name == nullptr)
        return -1;
    if (__atomic_load_n(&s_Registry, __ATOMIC_ACQUIRE) == nullptr)
    {
        static ReadWriteLock s_StartLock;   // two first users on two threads make one registry
        ReadWriteLock::AutoWriteLock write(s_StartLock);
        if (__atomic_load_n(&s_Registry, __ATOMIC_ACQUIRE) == nullptr)
            InitializeFastPropertyNames();
    }
    return Resolve(name);
}

const char* GetName(int32_t id)
{
    // Must come before the switch: -1 has both top bits set and would be read as a texture id.
    if (id == -1)
        return kNoninit;
    const uint32_t bits = static_cast<uint32_t>(id);
    const int32_t index = static_cast<int32_t>(bits & FastPropertyNameBits::kIndexMask);
    switch (bits & FastPropertyNameBits::kKindMask)
    {
        case FastPropertyNameBits::kMatrix: return GetBuiltinMatrixParamName(index);
        case FastPropertyNameBits::kTexture: return GetBuiltinTextureParamName(index);
        case FastPropertyNameBits::kVector: return GetBuiltinVectorParamName(index);
        default: break;
    }
    ReadWriteLock::AutoReadLock read(RegistryLock());
    if (s_NameList != nullptr && static_cast<size_t>(id) < s_NameList->size())
        return (*s_NameList)[id];
    return kNoninit;
}
}  // namespace ShaderPropertyName
