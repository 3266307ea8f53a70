#pragma once
// TagManager: the project-wide owner of tag names, the 32 layer names and the sorting layers
// (manager slot 2). Game objects store a tag as a 16-bit id and a layer as an index 0..31;
// renderers and canvases store a sorting-layer value. Every translation between those numbers
// and names goes through here.
//
// Tag ids 0..7 are built in; tags read from the project settings get 20000 + their position.
// A sorting-layer value is the layer's position minus the position of the default layer
// (unique id 0), so the default layer is always 0 and layers before it are negative.
//
// Stored form (version 2): "tags" (the user tags' names in id order), "layers" (the 32 layer
// names), "m_SortingLayers" (each "name", "uniqueID"). Version 1 stored the layers as 32 fields
// "Builtin Layer %d" (0..7) and "User Layer %d" (8..31); only the checked reader meets it.
#include <cstdint>
#include <map>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Objects/GameManager.h"

struct SortingLayerEntry
{
    core::string name;
    uint32_t uniqueID = 1;

    static const char* GetTypeString() { return "SortingLayerEntry"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr uint32_t kMinimumStreamedSize = 8;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(uniqueID, "uniqueID");
    }
};

class TagManager : public GlobalGameManager
{
    VEXRA_DECLARE_OBJECT_CLASS(TagManager, GlobalGameManager)
public:
    static constexpr int32_t kLayerCount = 32;
    static constexpr int32_t kFirstUserLayer = 8;
    static constexpr uint32_t kFirstUserTag = 20000;
    static constexpr uint32_t kLastUserTag = 30000;

    TagManager(MemoryLabel label, ObjectCreationMode mode);
    ~TagManager() override;

    void Reset() override { ResetDefaults(); }
    bool HasPersistentData() const override { return true; }

    // The first registration of a name and of an id (or layer slot) wins; a repeat is logged.
    void RegisterTag(uint32_t tagID, const core::string& name);
    void RegisterLayer(uint32_t index, const core::string& name);

    // The tag id of a name, or -1.
    int32_t StringToTag(const core::string& name) const;
    // A tag's name; the empty string when the id has none.
    const core::string& TagToString(uint32_t tagID) const;
    // The layer index of a name, or -1.
    int32_t StringToLayer(const core::string& name) const;
    // A layer's name; out of 0..31 an error and the empty string.
    const core::string& LayerToString(uint32_t index) const;

    // Sorting layers by value (position - default position), unique id and name.
    const char* GetSortingLayerNameFromValue(int32_t value) const;
    uint32_t GetSortingLayerUniqueIDFromValue(int32_t value) const;
    uint32_t GetSortingLayerUniqueIDFromName(const core::string& name) const;
    int32_t GetSortingLayerValueFromUniqueID(uint32_t uniqueID) const;
    bool IsSortingLayerUniqueIDValid(uint32_t uniqueID) const;
    size_t GetSortingLayerCount() const { return m_SortingLayers.size(); }
    int32_t GetDefaultSortingLayerIndex() const { return m_DefaultSortingLayerIndex; }

    // The built-in tags and layers and the single "Default" sorting layer.
    void ResetDefaults();

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    using NameToNumber = std::map<core::string, uint32_t, std::less<core::string>,
                                  stl_allocator<std::pair<const core::string, uint32_t> > >;
    using NumberToName = std::map<uint32_t, core::string, std::less<uint32_t>,
                                  stl_allocator<std::pair<const uint32_t, core::string> > >;

    // The position of a sorting-layer value, or -1 outside the array.
    int32_t SortingLayerPosition(int32_t value) const;
    // After reading: a default layer exists and its position is known.
    void EnsureDefaultSortingLayer();

    NameToNumber* m_TagsByName;
    NumberToName* m_TagNamesByID;
    NameToNumber* m_LayersByName;
    core::string m_LayerNames[kLayerCount];
    dynamic_array<SortingLayerEntry> m_SortingLayers;
    int32_t m_DefaultSortingLayerIndex;
};

// The manager of slot 2, or null when none is loaded.
TagManager* GetTagManager();
