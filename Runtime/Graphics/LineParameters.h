#pragma once
// The shape and colour of a line-like strip: width along its length, colours, rounded corners and
// ends, facing and how the texture runs. Shared by reference between the main thread, which edits
// it, and the geometry jobs, which only read it: a writer calls Unshare first and stores the
// answer in place of its own reference, so an instance held more than once is never written.
// Serialized as version 2; version 1 data (start and end widths and colours) is converted on read.
#include <cstdint>

#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"

class LineParameters : public ThreadSharedObject
{
public:
    explicit LineParameters(MemoryLabel label);

    // One width key (0, 1), multiplier 1, a white opaque two-key gradient, the four counts 0.
    void Reset();

    // The instance itself when it is held once; otherwise a copy (own curve keys) with count 1 made
    // with the same label, the shared instance released.
    static LineParameters* Unshare(LineParameters* parameters);

    float widthMultiplier;
    AnimationCurve widthCurve;
    Gradient colorGradient;
    int32_t numCornerVertices;  // negative counts as 0
    int32_t numCapVertices;     // below 1: square ends
    int32_t alignment;          // 1: flat in the x-y directions of the transform; else faces the viewer
    int32_t textureMode;        // 0..3; other values behave as 0

    static const char* GetTypeString() { return "LineParameters"; }
    // Fields the stored data lacks keep their values.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(widthMultiplier, "widthMultiplier");
        transfer.Transfer(widthCurve, "widthCurve");
        transfer.Transfer(colorGradient, "colorGradient");
        transfer.Transfer(numCornerVertices, "numCornerVertices");
        transfer.Transfer(numCapVertices, "numCapVertices");
        transfer.Transfer(alignment, "alignment");
        transfer.Transfer(textureMode, "textureMode");
        if (transfer.IsReading() && transfer.IsStoredVersionAtMost(1))
        {
            float startWidth = 1.0f;
            float endWidth = 1.0f;
            ColorRGBA32 startColor(255, 255, 255, 255);
            ColorRGBA32 endColor(255, 255, 255, 255);
            transfer.Transfer(startWidth, "startWidth");
            transfer.Transfer(endWidth, "endWidth");
            transfer.Transfer(startColor, "m_StartColor");
            transfer.Transfer(endColor, "m_EndColor");
            ConvertVersion1(startWidth, endWidth, startColor, endColor);
        }
    }

    // The version 1 fields in the current form (public for the trail's own older format).
    void ConvertVersion1(float startWidth, float endWidth, ColorRGBA32 startColor, ColorRGBA32 endColor);

private:
    LineParameters(const LineParameters& other, MemoryLabel label);
};

// What a line's and a trail's consistency check does: the width multiplier 0 unless above 0 (NaN
// too), the corner and cap counts clamped to 0..90.
void ClampLineParameters(LineParameters& parameters);
// The scripts' start and end widths: key 0 and the last key of the width curve times the
// multiplier (1 without keys). Setting stores the width divided by the multiplier (0 with a
// multiplier of 0) into key 0, or for the end into the last key when there are more than one, else
// into a key added at time 1; a curve without keys gets a key at time 0 first.
float GetLineStartWidth(const LineParameters& parameters);
float GetLineEndWidth(const LineParameters& parameters);
void SetLineStartWidth(LineParameters& parameters, float width);
void SetLineEndWidth(LineParameters& parameters, float width);
