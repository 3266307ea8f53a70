#pragma once
// Colour gradients: up to eight colour keys and eight alpha keys over 0-1, blended or stepped,
// and the 16-entry table (OptimizedGradient) that particle jobs evaluate.
//
// Colour keys and alpha keys share eight ColorRGBAf slots: colour key i is the r, g, b of slot i,
// alpha key i the a of slot i; the two kinds are sorted and counted independently. Key times are
// fractions of 65535. Serialized as "Gradient" version 2: "key0" ... "key7", "ctime0" ... "ctime7",
// "atime0" ... "atime7", "m_Mode", "m_NumColorKeys", "m_NumAlphaKeys".
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Math/Color.h"

class Gradient
{
public:
    enum { kMaxKeys = 8 };
    enum Mode : int32_t
    {
        kModeBlend = 0,
        kModeFixed = 1,
    };

    struct ColorKey
    {
        ColorRGBAf color;
        float time;
    };
    struct AlphaKey
    {
        float alpha;
        float time;
    };

    // Two white, opaque keys of each kind at times 0 and 1; blend mode.
    Gradient();

    // At most eight keys are taken; times clamped to [0, 1]; keys sorted by time (equal times
    // keep their order). Fewer than two keys leave two keys of the first key's colour at 0 and 1.
    // Colour keys leave every a unchanged, alpha keys every r, g and b.
    void SetColorKeys(const ColorKey* keys, int count);
    void SetAlphaKeys(const AlphaKey* keys, int count);
    // Repair a key count below two (after reading): two keys, the second copying the first.
    void ValidateColorKeys();
    void ValidateAlphaKeys();

    ColorRGBAf Evaluate(float t) const;
    // Four evaluations in one call (the optimized table is filled four times at a time).
    void EvaluateFour(const float t[4], ColorRGBAf out[4]) const;

    // The evaluations by name, whatever the mode: times are taken as t * 65535 and clamped to the
    // first and last key of each part; a part with fewer than two keys leaves its channels at 1.
    // Blend interpolates between the keys around the time (key spans floored at 0.00001), fixed
    // takes the key at or after it. The 8-bit forms convert as ColorRGBA32::Set does.
    struct Channels4
    {
        float r[4], g[4], b[4], a[4];
    };
    ColorRGBA32 EvaluateBlend(float t) const;
    ColorRGBA32 EvaluateFixed(float t) const;
    void EvaluateBlend4(const float t[4], Channels4& out) const;
    void EvaluateFixed4(const float t[4], Channels4& out) const;

    const ColorRGBAf& GetKey(int i) const { return m_Keys[i]; }
    ColorRGBAf& GetKey(int i) { return m_Keys[i]; }
    uint16_t GetColorTime(int i) const { return m_ColorTimes[i]; }
    uint16_t GetAlphaTime(int i) const { return m_AlphaTimes[i]; }
    void SetColorTime(int i, uint16_t t) { m_ColorTimes[i] = t; }
    void SetAlphaTime(int i, uint16_t t) { m_AlphaTimes[i] = t; }
    int GetNumColorKeys() const { return m_NumColorKeys; }
    int GetNumAlphaKeys() const { return m_NumAlphaKeys; }
    void SetNumColorKeys(int n) { m_NumColorKeys = static_cast<uint8_t>(n); }
    void SetNumAlphaKeys(int n) { m_NumAlphaKeys = static_cast<uint8_t>(n); }
    int32_t GetMode() const { return m_Mode; }
    void SetMode(int32_t mode) { m_Mode = mode; }

    bool operator==(const Gradient& o) const;

    static const char* GetTypeString() { return "Gradient"; }
    // Version 1 data stores byte colours. A key whose member the reader did not find keeps its
    // value (the byte buffer starts from the key and is stored only when a read changed it).
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kKeyNames[kMaxKeys] = {"key0", "key1", "key2", "key3",
                                                        "key4", "key5", "key6", "key7"};
        static const char* const kColorTimeNames[kMaxKeys] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                              "ctime4", "ctime5", "ctime6", "ctime7"};
        static const char* const kAlphaTimeNames[kMaxKeys] = {"atime0", "atime1", "atime2", "atime3",
                                                              "atime4", "atime5", "atime6", "atime7"};
        transfer.SetVersion(2);
        if (transfer.IsReading() && transfer.IsStoredVersion(1))
        {
            for (int i = 0; i < kMaxKeys; ++i)
            {
                ColorRGBA32 bytes(m_Keys[i]);
                const ColorRGBA32 before = bytes;
                transfer.Transfer(bytes, kKeyNames[i]);
                if (bytes != before)
                    m_Keys[i] = bytes.ToColorRGBAf();
            }
        }
        else
        {
            for (int i = 0; i < kMaxKeys; ++i)
                transfer.Transfer(m_Keys[i], kKeyNames[i]);
        }
        for (int i = 0; i < kMaxKeys; ++i)
            transfer.Transfer(m_ColorTimes[i], kColorTimeNames[i]);
        for (int i = 0; i < kMaxKeys; ++i)
            transfer.Transfer(m_AlphaTimes[i], kAlphaTimeNames[i]);
        transfer.Transfer(m_Mode, "m_Mode");
        transfer.Transfer(m_NumColorKeys, "m_NumColorKeys");
        transfer.Transfer(m_NumAlphaKeys, "m_NumAlphaKeys");
        transfer.Align();
        if (transfer.IsReading())
        {
            // Stored counts above eight would index past the slots.
            if (m_NumColorKeys > kMaxKeys)
                m_NumColorKeys = kMaxKeys;
            if (m_NumAlphaKeys > kMaxKeys)
                m_NumAlphaKeys = kMaxKeys;
            ValidateColorKeys();
            ValidateAlphaKeys();
        }
    }

private:
    ColorRGBAf m_Keys[kMaxKeys];
    uint16_t m_ColorTimes[kMaxKeys];
    uint16_t m_AlphaTimes[kMaxKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;
    int32_t m_Mode;
};

static_assert(sizeof(Gradient) == 168);

// The table particle jobs evaluate: up to 16 ascending times (the last in use 1.0, padded with
// 1.0 to a multiple of four), the gradient's colour at each, and 1 / (time[k] - time[k-1]).
struct OptimizedGradient
{
    ColorRGBA32 colors[16];
    float times[16];
    float inverseDeltas[16];  // entry 0 unused
    int32_t count;
};

void BuildOptimizedGradient(const Gradient& gradient, OptimizedGradient& table);

// A gradient's colour at t in 8 bits, by the fixed evaluation when its mode is non-zero, else
// by the blended one.
ColorRGBA32 EvaluateGradientColor32(const Gradient& gradient, float t);
