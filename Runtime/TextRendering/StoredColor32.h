#pragma once
// A byte colour in the stored form the text components use: "ColorRGBA" version 2 with one
// unsigned int "rgba" holding the bytes r, g, b, a in memory order (a byte-swapped stream keeps
// them in that order).
#include <cstdint>
#include <cstring>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferTypes.h"

namespace TextRendering
{
struct StoredColor32
{
    ColorRGBA32& color;
    static const char* GetTypeString() { return "ColorRGBA"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        uint32_t rgba;
        std::memcpy(&rgba, &color, 4);
        transfer.Transfer(rgba, "rgba", kHideInEditorMask);
        if (transfer.IsReading())
        {
            if (transfer.ConvertEndianess())
                SwapEndianBytes(rgba);
            std::memcpy(&color, &rgba, 4);
        }
    }
};
}  // namespace TextRendering
