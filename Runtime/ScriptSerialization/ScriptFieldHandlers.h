#pragma once
// The stored layouts of the built-in value types of script fields, in the form every transfer kind
// reads: the managed struct and these records have the same size and member order, so the value is
// transferred in place. Included only by the script-field handlers.
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferTypes.h"

class JsonReadTransfer;
class JsonWriteTransfer;

template <class TransferFunction>
inline constexpr bool kIsJsonTransfer =
    std::is_same_v<TransferFunction, JsonReadTransfer> || std::is_same_v<TransferFunction, JsonWriteTransfer>;

// VexraEngine.Color: "ColorRGBA" with four floats, each with meta flag 1.
struct ScriptColor
{
    float r, g, b, a;
    static const char* GetTypeString() { return "ColorRGBA"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(r, "r", kHideInEditorMask);
        transfer.Transfer(g, "g", kHideInEditorMask);
        transfer.Transfer(b, "b", kHideInEditorMask);
        transfer.Transfer(a, "a", kHideInEditorMask);
    }
};

// VexraEngine.Color32: "ColorRGBA" version 2, one 32-bit "rgba" holding the bytes in memory order
// (a byte-swapped stream keeps them); in JSON four integers "r", "g", "b", "a".
struct ScriptColor32
{
    uint8_t r, g, b, a;
    static const char* GetTypeString() { return "ColorRGBA"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (kIsJsonTransfer<TransferFunction>)
        {
            transfer.Transfer(r, "r");
            transfer.Transfer(g, "g");
            transfer.Transfer(b, "b");
            transfer.Transfer(a, "a");
        }
        else
        {
            transfer.SetVersion(2);
            uint32_t rgba;
            std::memcpy(&rgba, this, 4);
            transfer.Transfer(rgba, "rgba", kHideInEditorMask);
            if (transfer.IsReading())
            {
                if (transfer.ConvertEndianess())
                    SwapEndianBytes(rgba);
                std::memcpy(this, &rgba, 4);
            }
        }
    }
};

// VexraEngine.Bounds: "AABB" of two compact "Vector3f".
struct ScriptBounds
{
    Vector3f center, extent;
    static const char* GetTypeString() { return "AABB"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(center, "m_Center", kTransferAsCompactValue);
        transfer.Transfer(extent, "m_Extent", kTransferAsCompactValue);
    }
};

// VexraEngine.Matrix4x4: "Matrix4x4f", children e00, e01 ... e33 row by row; the managed matrix
// keeps its elements column by column (eRC at index C * 4 + R).
struct ScriptMatrix
{
    float m[16];
    static const char* GetTypeString() { return "Matrix4x4f"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static constexpr const char* kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                                   "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(m[column * 4 + row], kNames[row * 4 + column]);
    }
};

// VexraEngine.LayerMask: "BitField" version 2, "m_Bits"; a version-1 JSON mask with bit 5 set gets
// the upper sixteen bits as well.
struct ScriptLayerMask
{
    uint32_t bits;
    static const char* GetTypeString() { return "BitField"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(bits, "m_Bits", kHideInEditorMask | 0x400000u);
        if constexpr (std::is_same_v<TransferFunction, JsonReadTransfer>)
        {
            if (transfer.GetDataVersion() == 1 && (bits & 32u))
                bits |= 0xFFFF0000u;
        }
    }
};

// VexraEngine.PropertyName: stored as "string" with its 32-bit "id", aligned after.
struct ScriptPropertyName
{
    int32_t id;
    static const char* GetTypeString() { return "string"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(id, "id");
        transfer.Align();
    }
};

// VexraEngine.RectOffset's native value: the GUI's four-edge offset ("RectOffset", four ints).
using RectOffsetData = GUIStyleOffset;
