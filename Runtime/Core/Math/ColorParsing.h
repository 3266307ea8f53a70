#pragma once
// Colours written as text: "#" with 3, 4, 6 or 8 hex digits (red, green, blue, then alpha), or one
// of 22 colour names compared without regard to case ("red", "cyan", "blue", "darkblue",
// "lightblue", "purple", "yellow", "lime", "fuchsia", "white", "silver", "grey", "black", "orange",
// "brown", "maroon", "green", "olive", "navy", "teal", "aqua", "magenta").
#include <cstddef>

#include "Runtime/Core/Math/Color.h"

// out is first opaque white; false (out white) when the text is no colour.
bool ParseColor(const char* text, size_t length, ColorRGBA32& out);
