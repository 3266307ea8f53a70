#pragma once
// The input descriptions a procedural material stores: SubstanceValue (four floats and an image),
// SubstanceEnumItem (a value and its text) and SubstanceInput (one input of the graph with its
// current value, bounds, enumeration and state bits). Their stored order: SubstanceInput stores
// flags and alteredTexturesUID before enumValues.
#include <cfloat>
#include <cstdint>
#include <set>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Objects/PPtr.h"

class Texture2D;

// Bits of SubstanceInput::flags.
enum SubstanceInputFlags : uint32_t
{
    kSubstanceInputNoHint = 0x1,        // left out of the hint pass
    kSubstanceInputChanged = 0x2,       // changed since the last generation
    kSubstanceInputStoredChanged = 0x4, // stored only; cleared by every read
    kSubstanceInputApplyAlways = 0x8,   // applied at the next generation; set by every read
    kSubstanceInputClamp = 0x10,        // given values are clamped to minimum..maximum
};

// SubstanceInput::type values the engine tests.
inline constexpr int32_t kSubstanceInputTypeEnum = 7;
inline constexpr int32_t kSubstanceInputTypeTexture = 8;

struct SubstanceValue
{
    float scalar[4] = {0, 0, 0, 0};
    PPtr<Texture2D> texture;

    static const char* GetTypeString() { return "SubstanceValue"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(scalar[0], "scalar[0]");
        transfer.Transfer(scalar[1], "scalar[1]");
        transfer.Transfer(scalar[2], "scalar[2]");
        transfer.Transfer(scalar[3], "scalar[3]");
        transfer.Transfer(texture, "texture");
    }
};

struct SubstanceEnumItem
{
    int32_t value = 0;
    core::string text;

    static const char* GetTypeString() { return "SubstanceEnumItem"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "value");
        transfer.Transfer(text, "text");
    }
};

struct SubstanceInput
{
    core::string name;
    core::string label;
    core::string group;
    core::string visibleIf;
    int32_t type = 1;
    SubstanceValue value;
    int32_t internalType = 0;  // the kit's input type (0-3 floats, 4 integer, 5 image, 8-10 integers)
    uint32_t internalIndex = 0;
    uint32_t internalIdentifier = 0;
    uint32_t linkedIdentifier = 0;  // run time: the identifier after linking (not stored)
    std::vector<core::string> componentLabels;
    float minimum = -FLT_MAX;
    float maximum = FLT_MAX;
    float step = 0;
    std::vector<SubstanceEnumItem> enumValues;
    uint32_t flags = kSubstanceInputApplyAlways;
    std::set<uint32_t> alteredTexturesUID;

    static const char* GetTypeString() { return "SubstanceInput"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Components of the value an input of the kit type uses (0 for images and unsupported types).
int32_t SubstanceInputComponentCount(int32_t internalType);
