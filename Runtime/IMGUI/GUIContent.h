#pragma once
// The native form of a GUI content: text, tooltip (UTF-16) and the instance id of an image.
#include <cstdint>
#include <string>

struct GUIContent
{
    std::u16string text;
    std::u16string tooltip;
    int32_t image = 0;
};
