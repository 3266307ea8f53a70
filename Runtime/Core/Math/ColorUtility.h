#pragma once
// Colour utilities: the active colour space, the colour of a colour temperature, and the parser
// of colour texts ("#rgb", "#rgba", "#rrggbb", "#rrggbbaa" or one of 22 names).
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Math/Color.h"

enum ColorSpace : int32_t
{
    kUninitializedColorSpace = -1,
    kGammaColorSpace = 0,
    kLinearColorSpace = 1,
};

// The player settings' "m_ActiveColorSpace"; -1 while the player settings do not exist. The
// player settings install the query when they are created and remove it (null) when destroyed.
using ActiveColorSpaceQuery = int32_t (*)();
void SetActiveColorSpaceQuery(ActiveColorSpaceQuery query);
int32_t GetActiveColorSpace();

// The colour of a black body at kelvin (clamped to 1000-40000), alpha 1.
ColorRGBAf CorrelatedColorTemperatureToRGB(float kelvin);

// Parses a colour text into out (set to opaque white first). False on malformed text or an
// unknown name; never logs.
bool ColorFromString(const core::string& text, ColorRGBA32& out);
