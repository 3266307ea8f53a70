/*
 * Exercises gradients from key storage through evaluation to loading, plus the colour helpers for
 * parsing, temperature and colour space. A gradient slot holds a colour and an alpha that belong
 * to separate key lists, each with its own count and times, so several tests change one list and
 * check that the other stays put. The loading test feeds Gradient::Transfer from MemberReader,
 * which hands back stored bytes by member name. The last test runs the 8-bit entry points and
 * checks them against the float, four-wide ones.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Math/Gradient.h"

TEST(Gradient, DefaultsAndKeySetting)
{
    Gradient g;
    EXPECT_EQ(g.GetNumColorKeys(), 2);
    EXPECT_EQ(g.GetNumAlphaKeys(), 2);
    EXPECT_EQ(g.GetKey(1), ColorRGBAf(1, 1, 1, 1));
    // Slots past the key count can still be read: slot 2 holds zeros while only slots 0 and 1 are
    // in use.
    EXPECT_EQ(g.GetKey(2), ColorRGBAf(0, 0, 0, 0));
    // Times are kept as 16-bit steps, so 1.0 reads back as 65535.
    EXPECT_EQ(g.GetColorTime(1), 65535);
    EXPECT_EQ(g.GetMode(), Gradient::kModeBlend);

    // Ten keys: the first eight, sorted; times clamped.
    Gradient::ColorKey keys[10];
    // Key i gets red i * 0.1 and time 1 - i * 0.1, so the input runs backwards in time and the
    // sort has to reverse it.
    for (int i = 0; i < 10; ++i)
        keys[i] = {ColorRGBAf(i * 0.1f, 0, 0, 0.5f), 1.0f - i * 0.1f};
    // Times 7.0 and -0.5 lie outside 0 to 1; they are clamped to 1 and 0, which makes key 0 the
    // last key and key 7 the first.
    keys[0].time = 7.0f;
    keys[7].time = -0.5f;
    g.SetColorKeys(keys, 10);
    EXPECT_EQ(g.GetNumColorKeys(), 8);
    EXPECT_EQ(g.GetColorTime(0), 0);
    // Slot 0 shows key 7 with red 0.7, and slot 7 shows key 0 with red 0. Had all ten keys been
    // sorted before the cut to eight, slot 7 would hold key 2 at time 0.8 instead.
    EXPECT_FLOAT_EQ(g.GetKey(0).r, 0.7f);
    EXPECT_EQ(g.GetColorTime(7), 65535);
    EXPECT_FLOAT_EQ(g.GetKey(7).r, 0.0f);
    // The 0.5 alpha carried by the colour keys must not reach the slots, which keep the default
    // alpha of 1 in slots 0 and 1 and 0 in the others.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(g.GetKey(i).a, i < 2 ? 1.0f : 0.0f);  // alpha untouched

    // One key: two keys of that colour at 0 and 1.
    Gradient single;
    // Both the time of 0.3 and the alpha of 0 in this key are dropped: the two resulting keys sit
    // at 0 and 1, and slot 0 keeps alpha 1.
    const Gradient::ColorKey one = {ColorRGBAf(0.2f, 0.4f, 0.6f, 0.0f), 0.3f};
    single.SetColorKeys(&one, 1);
    EXPECT_EQ(single.GetNumColorKeys(), 2);
    EXPECT_EQ(single.GetColorTime(0), 0);
    EXPECT_EQ(single.GetColorTime(1), 65535);
    EXPECT_EQ(single.GetKey(1).g, 0.4f);
    EXPECT_EQ(single.GetKey(0).a, 1.0f);

    // Each entry is alpha first, then time. They are given latest first, so sorting puts 0.75 in
    // slot 0 and 0.25 in slot 1.
    const Gradient::AlphaKey alphas[2] = {{0.25f, 1.0f}, {0.75f, 0.0f}};
    single.SetAlphaKeys(alphas, 2);
    EXPECT_EQ(single.GetKey(0).a, 0.75f);
    EXPECT_EQ(single.GetKey(1).a, 0.25f);
    EXPECT_EQ(single.GetKey(1).g, 0.4f);  // colours untouched
}

TEST(Gradient, EvaluateBlendAndFixed)
{
    Gradient g;
    const Gradient::ColorKey keys[2] = {{ColorRGBAf(0, 0, 0, 0), 0.0f}, {ColorRGBAf(1, 0.5f, 0, 0), 1.0f}};
    g.SetColorKeys(keys, 2);
    // Halfway between the keys gives half of red 1 and half of green 0.5. Alpha stays 1 because it
    // comes from the default alpha keys, not from the zeros in the colour keys.
    const ColorRGBAf mid = g.Evaluate(0.5f);
    EXPECT_NEAR(mid.r, 0.5f, 1e-4f);
    EXPECT_NEAR(mid.g, 0.25f, 1e-4f);
    EXPECT_EQ(mid.a, 1.0f);
    g.SetMode(Gradient::kModeFixed);
    // Fixed mode takes the first key at or after the time: 0.5 lies past the key at 0 and so gets
    // the colour of the key at 1, while 0.0 hits the first key exactly.
    EXPECT_EQ(g.Evaluate(0.5f).r, 1.0f);
    EXPECT_EQ(g.Evaluate(0.0f).r, 0.0f);
}

TEST(Gradient, BuildOptimizedGradient)
{
    OptimizedGradient table;
    BuildOptimizedGradient(Gradient(), table);
    // The two key times 0 and 1 give a count of 3, and the entries behind them are filled with
    // 1.0.
    EXPECT_EQ(table.count, 3);
    EXPECT_EQ(table.times[0], 0.0f);
    EXPECT_EQ(table.times[1], 1.0f);
    EXPECT_EQ(table.times[2], 1.0f);
    EXPECT_EQ(table.times[3], 1.0f);
    EXPECT_EQ(table.colors[0], ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(table.inverseDeltas[1], 1.0f);

    // Sixteen distinct times: the last becomes 1.0 and the count stays 16.
    Gradient g;
    Gradient::ColorKey colors[8];
    Gradient::AlphaKey alphas[8];
    // Colour keys land on the even sixteenths (0, 2/16 ... 14/16) and alpha keys on the odd ones
    // (1/16 ... 15/16), so no two times coincide and the merged table is full. The last time,
    // 15/16, is the one replaced by 1.0.
    for (int i = 0; i < 8; ++i)
    {
        colors[i] = {ColorRGBAf(1, 0, 0, 0), (2 * i) / 16.0f};
        alphas[i] = {1.0f, (2 * i + 1) / 16.0f};
    }
    g.SetColorKeys(colors, 8);
    g.SetAlphaKeys(alphas, 8);
    BuildOptimizedGradient(g, table);
    EXPECT_EQ(table.count, 16);
    EXPECT_EQ(table.times[15], 1.0f);
    for (int k = 1; k < 16; ++k)
        EXPECT_GT(table.times[k], table.times[k - 1]);
    // Entry k holds the reciprocal of the span from time k - 1 to time k, which is why the times
    // have to rise strictly: equal neighbours would divide by zero.
    EXPECT_FLOAT_EQ(table.inverseDeltas[1], 1.0f / (table.times[1] - table.times[0]));

    // Fixed mode moves every time one step earlier.
    g.SetMode(Gradient::kModeFixed);
    BuildOptimizedGradient(g, table);
    // One step is 1/65535, about 1.5259e-5, so the first time moves from 0 to just below it.
    EXPECT_FLOAT_EQ(table.times[0], -1.5259022e-5f);
}

TEST(ColorUtility, ColorFromString)
{
    struct Case
    {
        const char* text;
        bool ok;
        ColorRGBA32 color;
    };
    const ColorRGBA32 white(255, 255, 255, 255);
    // Three or four digits are doubled, so "1a2" reads as 11, aa, 22; six or eight digits are
    // taken in pairs. Without an alpha part alpha is 255. Five or nine digits, a non-hex digit, a
    // bare "#" and an unlisted name fail, while names match in upper, lower or mixed case.
    const Case cases[] = {
        {"#F00", true, {255, 0, 0, 255}},
        {"#1a2", true, {0x11, 0xaa, 0x22, 255}},
        {"#1a2b", true, {0x11, 0xaa, 0x22, 0xbb}},
        {"#ff000080", true, {255, 0, 0, 128}},
        {"#00ff00", true, {0, 255, 0, 255}},
        {"#12345", false, white},
        {"#GG0000", false, white},
        {"#ff0000801", false, white},
        {"#", false, white},
        {"RED", true, {255, 0, 0, 255}},
        {"LightBlue", true, {173, 216, 230, 255}},
        {"magenta", true, {255, 0, 255, 255}},
        {"gray", false, white},
        {"", false, white},
    };
    for (const Case& c : cases)
    {
        // The start value matches no expected colour, so a failed parse has to write white;
        // leaving the output alone would fail the comparison.
        ColorRGBA32 out(1, 2, 3, 4);
        EXPECT_EQ(ColorFromString(core::string(c.text), out), c.ok) << c.text;
        EXPECT_EQ(out, c.color) << c.text;
    }
}

TEST(ColorUtility, ColorTemperatureAndColorSpace)
{
    const ColorRGBAf low = CorrelatedColorTemperatureToRGB(500.0f);
    EXPECT_EQ(low.r, 1.0f);
    EXPECT_EQ(low.a, 1.0f);
    EXPECT_LT(low.b, low.g);
    // 6570 K: r and g from the upper fits, b from the lower fit.
    const ColorRGBAf edge = CorrelatedColorTemperatureToRGB(6570.0f);
    // The fits take the temperature in thousands of kelvin.
    const float x = 6.57f;
    // The red fit gives about 1.004 here, so the clamp decides the result; the blue fit below
    // gives about 0.998 and is compared unclamped.
    EXPECT_FLOAT_EQ(edge.r, Clamp01((0.216422f * x + 1.35651f + 6.33715e-4f * x * x) / (0.918711f * x - 3.24223f)));
    EXPECT_FLOAT_EQ(edge.b,
                    Clamp01((348.963f - 523.53f * x + 183.62f * x * x) / (2848.82f - 214.52f * x + 78.8614f * x * x)));
    // Temperatures above 40000 K give the 40000 K colour.
    EXPECT_EQ(CorrelatedColorTemperatureToRGB(100000.0f), CorrelatedColorTemperatureToRGB(40000.0f));
    EXPECT_EQ(CorrelatedColorTemperatureToRGB(20000.0f).b, 1.0f);

    EXPECT_EQ(GetActiveColorSpace(), -1);
    SetActiveColorSpaceQuery([]() -> int32_t { return kLinearColorSpace; });
    EXPECT_EQ(GetActiveColorSpace(), 1);
    // The query is global state, so it is removed again; with none installed the colour space
    // reads as -1.
    SetActiveColorSpaceQuery(nullptr);
    EXPECT_EQ(GetActiveColorSpace(), -1);
}

namespace
{
// A reader of stored members by name, as the checked and JSON readers see data: members it does
// not hold leave the destination untouched.
class MemberReader
{
public:
    // The version given here is what IsStoredVersion compares with, so one reader type can present
    // old data (1) or current data (2).
    explicit MemberReader(int storedVersion) : m_StoredVersion(storedVersion) {}

    template <class T>
    void Add(const char* name, const T& value)
    {
        // The value is kept as raw bytes, so T has to be a type that can be copied with memcpy.
        Member m;
        m.name = name;
        m.bytes.resize(sizeof(T));
        std::memcpy(m.bytes.data(), &value, sizeof(T));
        m_Members.push_back(m);
    }

    // The version a transfer announces is ignored; the constructor's version decides which layout
    // the data claims to have.
    void SetVersion(int) {}
    bool IsReading() const { return true; }
    bool IsStoredVersion(int version) const { return version == m_StoredVersion; }
    void Align() {}
    template <class T>
    void Transfer(T& value, const char* name)
    {
        // Name and size must both match, so a byte colour is not copied into a float colour of the
        // same name. If a name was added twice, the later entry wins, because the loop does not
        // stop at the first match.
        for (const Member& m : m_Members)
            if (m.name == name && m.bytes.size() == sizeof(T))
                std::memcpy(&value, m.bytes.data(), sizeof(T));
    }

private:
    struct Member
    {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Member> m_Members;
    int m_StoredVersion;
};
}

TEST(Gradient, Version1ByteColoursAndMissingKeysKeepTheirValue)
{
    // Version 1 data holds colours as bytes, which the transfer turns into floats: 51/255 is 0.2
    // and 102/255 is 0.4.
    MemberReader reader(1);
    reader.Add("key0", ColorRGBA32(255, 0, 0, 255));
    reader.Add("key2", ColorRGBA32(0, 51, 0, 102));
    reader.Add("m_NumColorKeys", uint8_t(1));
    reader.Add("m_NumAlphaKeys", uint8_t(200));  // more than eight slots: clamped
    Gradient g;
    // A value unlike the default white shows whether a slot without stored data is left alone: its
    // alpha of 0.25 must survive the load.
    g.GetKey(1) = ColorRGBAf(0.3f, 0.6f, 0.9f, 0.25f);
    g.Transfer(reader);
    EXPECT_EQ(g.GetKey(0), ColorRGBAf(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(g.GetKey(2).g, 0.2f);
    EXPECT_FLOAT_EQ(g.GetKey(2).a, 0.4f);
    // key1 was not stored: it keeps its value, apart from the colour the one-key repair copies.
    EXPECT_EQ(g.GetKey(1).a, 0.25f);
    EXPECT_EQ(g.GetKey(3), ColorRGBAf(0, 0, 0, 0));
    // The stored count of 1 is raised to 2: key 0's red is copied into slot 1 and that key's time
    // is set to 1.
    EXPECT_EQ(g.GetNumColorKeys(), 2);
    EXPECT_EQ(g.GetKey(1).r, 1.0f);
    EXPECT_EQ(g.GetColorTime(1), 65535);
    EXPECT_EQ(g.GetNumAlphaKeys(), 8);

    // Version 2 stores float colours. The members that are not added, such as key1, keep the
    // defaults of a new gradient.
    MemberReader current(2);
    current.Add("key0", ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    current.Add("m_Mode", int32_t(1));
    Gradient h;
    h.Transfer(current);
    EXPECT_EQ(h.GetKey(0), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(h.GetKey(1), ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(h.GetMode(), 1);
}

// The named 8-bit entries and the mode switch of EvaluateGradientColor32; the four-wide forms
// equal four single evaluations.
TEST(Gradient, NamedEntriesAndColor32ByMode)
{
    Gradient whiteToBlack;
    Gradient::ColorKey wb[2] = {{ColorRGBAf(1, 1, 1, 1), 0.0f}, {ColorRGBAf(0, 0, 0, 1), 1.0f}};
    whiteToBlack.SetColorKeys(wb, 2);

    Gradient redBlue;
    Gradient::ColorKey rb[2] = {{ColorRGBAf(1, 0, 0, 1), 0.25f}, {ColorRGBAf(0, 0, 1, 1), 0.75f}};
    redBlue.SetColorKeys(rb, 2);

    // Two keys share the time 0.5, which makes a span of zero length between them that blending
    // must get through without dividing by zero.
    Gradient sameTime;
    Gradient::ColorKey st[3] = {
        {ColorRGBAf(1, 0, 0, 1), 0.5f}, {ColorRGBAf(0, 1, 0, 1), 0.5f}, {ColorRGBAf(0, 0, 1, 1), 1.0f}};
    sameTime.SetColorKeys(st, 3);

    Gradient oneKey;  // one colour key in memory: r, g, b evaluate to white
    oneKey.GetKey(0) = ColorRGBAf(0, 0, 0, 1);
    // The count is set directly, which leaves a gradient with a single key; SetColorKeys would
    // have turned one key into two.
    oneKey.SetNumColorKeys(1);

    struct Case
    {
        const Gradient* g;
        int32_t mode;
        float t;
        ColorRGBA32 expected;
    };
    // Blending black and white halfway gives 127.5, which rounds to 128. Times of -3 and 4 take
    // the end colours. In fixed mode redBlue gives red up to and including its first key at 0.25,
    // and blue at 0.5.
    const Case cases[] = {
        {&whiteToBlack, 0, 0.5f, {128, 128, 128, 255}},
        {&whiteToBlack, 0, -3.0f, {255, 255, 255, 255}},
        {&whiteToBlack, 0, 4.0f, {0, 0, 0, 255}},
        {&redBlue, 1, 0.5f, {0, 0, 255, 255}},
        {&redBlue, 1, 0.25f, {255, 0, 0, 255}},
        {&redBlue, 1, 0.1f, {255, 0, 0, 255}},
        {&redBlue, 7, 0.5f, {0, 0, 255, 255}},   // every non-zero mode steps
        {&redBlue, 0, 0.5f, {128, 0, 128, 255}},
        {&sameTime, 0, 0.5f, {255, 0, 0, 255}},  // zero span stays finite
        {&sameTime, 0, 1.0f, {0, 0, 255, 255}},
        {&oneKey, 0, 0.3f, {255, 255, 255, 255}},
    };
    for (const Case& c : cases)
    {
        // The mode is set on a copy, so the gradients shared by several cases stay unchanged.
        Gradient g = *c.g;
        g.SetMode(c.mode);
        const ColorRGBA32 got = EvaluateGradientColor32(g, c.t);
        EXPECT_EQ(got, c.expected) << "mode " << c.mode << " t " << c.t << " got " << int(got.r) << ","
                                   << int(got.g) << "," << int(got.b) << "," << int(got.a);
        // The mode switch must pick the same function a caller would name directly: mode 0 blends
        // and any other value steps.
        EXPECT_EQ(got, c.mode != 0 ? g.EvaluateFixed(c.t) : g.EvaluateBlend(c.t));
    }

    // With keys at 0.25 and 0.75 the four times cover the stretch before the first key, two points
    // between the keys and the stretch after the last.
    const float ts[4] = {0.1f, 0.6f, 0.3f, 0.9f};
    for (bool fixed : {false, true})
    {
        Gradient::Channels4 four;
        fixed ? redBlue.EvaluateFixed4(ts, four) : redBlue.EvaluateBlend4(ts, four);
        for (int i = 0; i < 4; ++i)
        {
            const ColorRGBA32 one = fixed ? redBlue.EvaluateFixed(ts[i]) : redBlue.EvaluateBlend(ts[i]);
            // The four-wide form returns float channels, so each lane is converted to 8 bits
            // before it is compared with the single evaluation.
            EXPECT_EQ(ColorRGBA32(ColorRGBAf(four.r[i], four.g[i], four.b[i], four.a[i])), one) << i;
        }
    }
}
