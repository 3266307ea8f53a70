/*
 * Translates between names and numbers for tags, layers and sorting layers. The tag and layer
 * tables are filled only through RegisterTag and RegisterLayer, where the first entry wins. The
 * constructor and each read start from ResetDefaults, so the built-in entries are in place before
 * stored ones are added and cannot be displaced by them. Sorting layers are an ordered array
 * instead, and their values are offsets from m_DefaultSortingLayerIndex, so that index has to be
 * found again whenever the array is read.
 */
#include "Runtime/Objects/TagManager.h"

#include <algorithm>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(TagManager)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(TagManager)

namespace
{
// A shared static string lets the lookups that return a reference answer "no name" without
// referring to a dead temporary.
const core::string& EmptyName()
{
    static const core::string empty;
    return empty;
}

// Repeats go out in plain log mode, not as errors: the caller keeps the first entry and carries
// on.
void LogRepeat(const char* what, const core::string& name, int32_t instanceID)
{
    const core::string message = Format("%s%s already registered", what, name.c_str());
    ReportMessage(message.c_str(), 0, __FILE__, __LINE__, kLogModeLog, instanceID);
}
}  // namespace

TagManager::TagManager(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode),
      m_TagsByName(VEXRA_NEW(NameToNumber, MemLabel::Resource)(stl_allocator<NameToNumber::value_type>(MemLabel::Resource))),
      m_TagNamesByID(VEXRA_NEW(NumberToName, MemLabel::Resource)(stl_allocator<NumberToName::value_type>(MemLabel::Resource))),
      m_LayersByName(VEXRA_NEW(NameToNumber, MemLabel::Resource)(stl_allocator<NameToNumber::value_type>(MemLabel::Resource))),
      m_SortingLayers(MemLabel::Resource),
      m_DefaultSortingLayerIndex(0)
{
    // Needs the three maps allocated above, because it clears and fills them.
    ResetDefaults();
}

TagManager::~TagManager()
{
    m_TagsByName->clear();
    m_TagNamesByID->clear();
    m_LayersByName->clear();
    for (core::string& name : m_LayerNames)
        name.clear();
    // The label has to match the one given to VEXRA_NEW in the constructor.
    VEXRA_DELETE(m_TagsByName, MemLabel::Resource);
    VEXRA_DELETE(m_TagNamesByID, MemLabel::Resource);
    VEXRA_DELETE(m_LayersByName, MemLabel::Resource);
}

// The two maps are filled independently. Registering id 20000 as "Player" leaves the name mapped
// to the built-in 6, yet id 20000 still gets the name "Player".
void TagManager::RegisterTag(uint32_t tagID, const core::string& name)
{
    // Unnamed tags all share the empty name, so a repeat of it is not worth a message.
    if (!m_TagsByName->insert(NameToNumber::value_type(name, tagID)).second && !name.empty())
        LogRepeat("Default GameObject Tag: ", name, GetInstanceID());
    if (!m_TagNamesByID->insert(NumberToName::value_type(tagID, name)).second)
        LogRepeat("Default GameObject Tag for name: ", name, GetInstanceID());
}

void TagManager::RegisterLayer(uint32_t index, const core::string& name)
{
    // The unsigned comparison also drops a negative index that was converted by the caller.
    if (index >= static_cast<uint32_t>(kLayerCount))
        return;
    if (!m_LayersByName->insert(NameToNumber::value_type(name, index)).second && !name.empty())
        LogRepeat("Default GameObject BitMask: ", name, GetInstanceID());
    // A slot counts as taken only when it has a name, so one registered as empty can still be
    // named later.
    if (!m_LayerNames[index].empty())
        LogRepeat("Default GameObject BitMask for name: ", name, GetInstanceID());
    else
        m_LayerNames[index] = name;
}

int32_t TagManager::StringToTag(const core::string& name) const
{
    const auto found = m_TagsByName->find(name);
    return found != m_TagsByName->end() ? static_cast<int32_t>(found->second) : -1;
}

// The reference points into the map, so it must not be kept across ResetDefaults or a read.
const core::string& TagManager::TagToString(uint32_t tagID) const
{
    const auto found = m_TagNamesByID->find(tagID);
    return found != m_TagNamesByID->end() ? found->second : EmptyName();
}

int32_t TagManager::StringToLayer(const core::string& name) const
{
    const auto found = m_LayersByName->find(name);
    return found != m_LayersByName->end() ? static_cast<int32_t>(found->second) : -1;
}

const core::string& TagManager::LayerToString(uint32_t index) const
{
    if (index >= static_cast<uint32_t>(kLayerCount))
    {
        ErrorString("Layer index out of bounds");
        return EmptyName();
    }
    return m_LayerNames[index];
}

int32_t TagManager::SortingLayerPosition(int32_t value) const
{
    // Added in 64 bits so that an extreme value cannot overflow. With the default layer at index
    // 2, value -1 gives position 1, and value -3 gives -1, which is outside.
    const int64_t position = static_cast<int64_t>(value) + m_DefaultSortingLayerIndex;
    return position >= 0 && position < static_cast<int64_t>(m_SortingLayers.size()) ? static_cast<int32_t>(position)
                                                                                     : -1;
}

const char* TagManager::GetSortingLayerNameFromValue(int32_t value) const
{
    const int32_t position = SortingLayerPosition(value);
    return position >= 0 ? m_SortingLayers[position].name.c_str() : "<unknown layer>";
}

uint32_t TagManager::GetSortingLayerUniqueIDFromValue(int32_t value) const
{
    const int32_t position = SortingLayerPosition(value);
    // An unknown value yields 0, the same id as the default layer.
    return position >= 0 ? m_SortingLayers[position].uniqueID : 0;
}

uint32_t TagManager::GetSortingLayerUniqueIDFromName(const core::string& name) const
{
    // An empty name is answered before the search, so an unnamed entry is never matched by it.
    if (name.empty())
        return 0;
    for (const SortingLayerEntry& entry : m_SortingLayers)
        if (entry.name == name)
            return entry.uniqueID;
    return 0;
}

// The inverse of SortingLayerPosition: with the default layer at index 2, the layer at index 0 has
// value -2. An unknown id gives 0 like the default layer; IsSortingLayerUniqueIDValid tells the
// two apart.
int32_t TagManager::GetSortingLayerValueFromUniqueID(uint32_t uniqueID) const
{
    if (uniqueID == 0)
        return 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
        if (m_SortingLayers[i].uniqueID == uniqueID)
            return static_cast<int32_t>(i) - m_DefaultSortingLayerIndex;
    return 0;
}

bool TagManager::IsSortingLayerUniqueIDValid(uint32_t uniqueID) const
{
    if (uniqueID == 0)
        return true;
    return std::any_of(m_SortingLayers.begin(), m_SortingLayers.end(),
                       [uniqueID](const SortingLayerEntry& entry) { return entry.uniqueID == uniqueID; });
}

void TagManager::ResetDefaults()
{
    // Everything is emptied first; otherwise the built-in names registered below would be refused
    // as repeats and logged.
    m_TagsByName->clear();
    m_TagNamesByID->clear();
    m_LayersByName->clear();
    for (core::string& name : m_LayerNames)
        name.clear();
    m_SortingLayers.clear();
    SortingLayerEntry defaultLayer;
    defaultLayer.name = "Default";
    // Set explicitly because a new entry starts with unique id 1, and 0 is what marks the default
    // layer.
    defaultLayer.uniqueID = 0;
    m_SortingLayers.push_back(defaultLayer);
    m_DefaultSortingLayerIndex = 0;

    // Id 4 is not in the table, so TagToString(4) returns the empty string.
    static const struct
    {
        uint32_t id;
        const char* name;
    } kTags[] = {{0, "Untagged"}, {1, "Respawn"},        {2, "Finish"}, {3, "EditorOnly"},
                 {5, "MainCamera"}, {7, "GameController"}, {6, "Player"}};
    for (const auto& tag : kTags)
        RegisterTag(tag.id, core::string(tag.name));
    // Slots 3, 6 and 7 stay unnamed.
    static const struct
    {
        uint32_t index;
        const char* name;
    } kLayers[] = {{0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}, {5, "UI"}};
    for (const auto& layer : kLayers)
        RegisterLayer(layer.index, core::string(layer.name));
}

// For stored ids 5, 0, 9 the index becomes 1, which gives the layers the values -1, 0 and 1. If no
// entry has id 0, a default layer is put in front and the others all get positive values.
void TagManager::EnsureDefaultSortingLayer()
{
    const auto isDefault = [](const SortingLayerEntry& entry) { return entry.uniqueID == 0; };
    auto found = std::find_if(m_SortingLayers.begin(), m_SortingLayers.end(), isDefault);
    if (found == m_SortingLayers.end())
    {
        SortingLayerEntry defaultLayer;
        defaultLayer.name = "Default";
        defaultLayer.uniqueID = 0;
        m_SortingLayers.insert(m_SortingLayers.begin(), defaultLayer);
        // Taken again because the insertion may have moved the array's storage.
        found = m_SortingLayers.begin();
    }
    m_DefaultSortingLayerIndex = static_cast<int32_t>(found - m_SortingLayers.begin());
}

template <class TransferFunction>
void TagManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    const bool reading = transfer.IsReading();
    // Stored entries are added on top of the defaults, and a property absent from the data leaves
    // its defaults in place.
    if (reading)
        ResetDefaults();

    // The user tags, in id order; a writer for a serialized file leaves unnamed ones out.
    dynamic_array<core::string> tags(MemLabel::TempAlloc);
    if (!reading)
    {
        const bool skipUnnamed = transfer.HasOption(kReadWriteFromSerializedFile);
        // Starting at the first user id passes over the built-in tags, which are never written.
        for (auto it = m_TagNamesByID->lower_bound(kFirstUserTag);
             it != m_TagNamesByID->end() && it->first <= kLastUserTag; ++it)
            if (!(skipUnnamed && it->second.empty()))
                tags.push_back(it->second);
    }
    transfer.Transfer(tags, "tags");
    if (reading && transfer.DidReadLastProperty())
        for (size_t i = 0; i < tags.size(); ++i)
            RegisterTag(kFirstUserTag + static_cast<uint32_t>(i), tags[i]);

    // True only for a reader, so writing uses the array form below.
    if (reading && transfer.IsStoredVersion(1))
    {
        // 32 separate fields; built-in layers are never taken from the data.
        for (int32_t i = 0; i < kLayerCount; ++i)
        {
            core::string name = m_LayerNames[i];
            // Index 7 gives "Builtin Layer 7" and index 8 gives "User Layer 8".
            const core::string field = Format(i < kFirstUserLayer ? "Builtin Layer %d" : "User Layer %d", i);
            transfer.Transfer(name, field.c_str());
            if (transfer.DidReadLastProperty() && i >= kFirstUserLayer)
                RegisterLayer(static_cast<uint32_t>(i), name);
        }
    }
    else
    {
        dynamic_array<core::string> layers(MemLabel::TempAlloc);
        // The built-in names are written too, so that a position in the list equals the layer
        // index.
        layers.assign(m_LayerNames, m_LayerNames + kLayerCount);
        transfer.Transfer(layers, "layers");
        if (reading && transfer.DidReadLastProperty())
        {
            // A list of 40 names is cut to 32; a list of 10 fills only layers 8 and 9.
            const size_t count = std::min(layers.size(), static_cast<size_t>(kLayerCount));
            for (size_t i = kFirstUserLayer; i < count; ++i)
                RegisterLayer(static_cast<uint32_t>(i), layers[i]);
        }
    }

    transfer.Transfer(m_SortingLayers, "m_SortingLayers");
    // Runs even if the property was absent; it then finds the default layer left by ResetDefaults
    // at index 0.
    if (reading)
        EnsureDefaultSortingLayer();
}

TagManager* GetTagManager()
{
    Object* manager = GetGameManager(kTagManager);
    // The type is checked before the cast, so an object of another class in the slot gives null.
    return manager != nullptr && manager->Is<TagManager>() ? static_cast<TagManager*>(manager) : nullptr;
}
