#pragma once
// Shared constants and helpers of the game.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"

namespace Game
{
class CommonUtil final : public System::Object
{
public:
    // A new random 64-bit key: the first 8 bytes of a version-4 identifier, little-endian. Its
    // version bits make it positive, from 2^62 up to (not including) 2^62 + 2^60.
    static int64_t NewRandomId();

    // Clamped add: the sum wraps around in the type's width; a sum below -1 (a wrapped overflow
    // or negative operands) or above the ceiling gives the ceiling. The 8-bit form wraps in 8 bits
    // and tests the ceiling only.
    static int64_t AddClamped(int64_t a, int64_t b, int64_t ceiling = INT64_MAX);
    static int32_t AddClamped(int32_t a, int32_t b, int32_t ceiling = INT32_MAX);
    static int16_t AddClamped(int16_t a, int16_t b, int16_t ceiling = INT16_MAX);
    static uint8_t AddClamped(uint8_t a, uint8_t b, uint8_t ceiling = UINT8_MAX);
    static float AddClamped(float a, float b, float ceiling = 3.4028235e38f);
    static double AddClamped(double a, double b, double ceiling = 1.7976931348623157e308);
    // Clamped subtract: the difference wraps around in the type's width; below the floor (0
    // without one) gives the floor. Floats without a floor give 0 for a difference <= 0.
    static int64_t SubtractClamped(int64_t a, int64_t b, int64_t floor = 0);
    static int32_t SubtractClamped(int32_t a, int32_t b, int32_t floor = 0);
    static int16_t SubtractClamped(int16_t a, int16_t b, int16_t floor = 0);
    static uint8_t SubtractClamped(uint8_t a, uint8_t b, uint8_t floor = 0);
    static float SubtractClamped(float a, float b);
    static float SubtractClamped(float a, float b, float floor);
    static double SubtractClamped(double a, double b);
    static double SubtractClamped(double a, double b, double floor);
    CV_CLASS(CommonUtil, System::Object, CV_METHODS(NewRandomId));
};

// Registers the foundation classes (interfaces, tables, the JSON library's error) into the game's
// image, before the classes built on them.
void RegisterCommonClasses(cv::Image* image);
}  // namespace Game
