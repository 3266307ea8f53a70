#include "Runtime/VertexData/VertexChannelLayout.h"

const VertexChannelLayout& GetImmediateVertexLayout()
{
    static constexpr VertexChannelLayout kLayout = {{
        {0, 0, kChannelFormatFloat, 3},
        {0, 12, kChannelFormatFloat, 3},
        {0, 24, kChannelFormatFloat, 4},
        {0, 40, kChannelFormatFloat, 3},
        {0, 52, kChannelFormatFloat, 3},
        {0, 64, kChannelFormatFloat, 3},
        {0, 76, kChannelFormatFloat, 3},
        {0, 0, 0, 0},
    }};
    return kLayout;
}
