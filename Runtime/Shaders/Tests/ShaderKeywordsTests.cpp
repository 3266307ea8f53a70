/*
 * Checks the numbering, printing and overflow of shader keywords and the fixed ids of shader tags.
 * Both registries are process-wide, so names entered by one test can be seen by the next. The
 * exact numbers therefore depend on order: the first keyword test expects no names beyond the
 * built-ins, and the first tag test expects no tags beyond the fixed ones. The overflow test comes
 * last among the keyword tests because it fills the table.
 */
#include <gtest/gtest.h>

#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Utilities/ReportOnce.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"

// The 32 built-ins hold indices 0 to 31, so the first new name gets 32 and asking again returns
// the same index.
TEST(ShaderKeywords, BuiltinsComeFirstAndNewNamesFollow)
{
    ShaderKeywords::Initialize();
    for (int32_t i = 0; i < kBuiltinShaderKeywordCount; ++i)
    {
        EXPECT_EQ(i, ShaderKeywords::GetIndex(ShaderKeywords::kBuiltinNames[i])) << i;
        EXPECT_STREQ(ShaderKeywords::kBuiltinNames[i], ShaderKeywords::GetName(i));
    }
    EXPECT_EQ(0, ShaderKeywords::GetIndex("SPOT"));
    EXPECT_EQ(kKeywordInstancingOn, ShaderKeywords::GetIndex("INSTANCING_ON"));
    EXPECT_EQ(25, kKeywordInstancingOn);
    EXPECT_EQ(26, kKeywordProceduralInstancingOn);
    EXPECT_EQ(31, ShaderKeywords::GetIndex("EDITOR_VISUALIZATION"));
    EXPECT_EQ(32, ShaderKeywords::GetIndex("MY_FIRST_KEYWORD"));
    EXPECT_EQ(32, ShaderKeywords::GetIndex("MY_FIRST_KEYWORD"));
    // Counted before the lower-case spelling is looked up, because that lookup enters another
    // name, at index 33.
    EXPECT_EQ(33, ShaderKeywords::GetCount());
    EXPECT_STREQ("", ShaderKeywords::GetName(200));
    EXPECT_EQ(33, ShaderKeywords::GetIndex("my_first_keyword")) << "names are case-sensitive";
}

TEST(ShaderKeywords, SetsPrintSortedAndParseBack)
{
    ShaderKeywordSet set;
    // Enabled in the opposite of alphabetical order, so the expected output shows sorting by name
    // and not by time of enabling.
    set.Enable(kKeywordLightmapOn);
    set.Enable(kKeywordFogExp);
    std::vector<core::string> names;
    set.GetNames(names);
    ASSERT_EQ(2u, names.size());
    EXPECT_STREQ("FOG_EXP", names[0].c_str());
    EXPECT_STREQ("LIGHTMAP_ON", names[1].c_str());
    EXPECT_STREQ("FOG_EXP LIGHTMAP_ON", set.ToString().c_str());

    // Leading, doubled and trailing spaces must not yield empty names. "_CUSTOM_A" is no built-in;
    // parsing registers it, which makes three enabled keywords. It prints last because an
    // underscore sorts after capital letters in ASCII.
    const ShaderKeywordSet parsed = ShaderKeywordSet::FromString("  SHADOWS_SCREEN  _CUSTOM_A POINT ");
    EXPECT_TRUE(parsed.IsEnabled(kKeywordShadowsScreen));
    EXPECT_TRUE(parsed.IsEnabled(kKeywordPoint));
    EXPECT_EQ(3, parsed.CountEnabled());
    EXPECT_STREQ("POINT SHADOWS_SCREEN _CUSTOM_A", parsed.ToString().c_str());
    EXPECT_TRUE(ShaderKeywordSet::FromString(parsed.ToString().c_str()) == parsed);
    EXPECT_TRUE(ShaderKeywordSet::FromString("").IsEmpty());
    EXPECT_STREQ("", ShaderKeywordSet().ToString().c_str());
}

TEST(ShaderKeywords, MergeAndRemoveWorkOnEveryWord)
{
    const struct
    {
        // Indices 63 and 64 lie on both sides of a 64-bit boundary, and 255 is the last valid
        // index. In the second row 130 is in both sets: merging keeps it once, removing leaves
        // just 1.
        std::vector<int32_t> a, b, merged, removed;
    } cases[] = {
        {{0, 63}, {64, 255}, {0, 63, 64, 255}, {0, 63}},
        {{1, 130}, {130}, {1, 130}, {1}},
        {{}, {5}, {5}, {}},
        {{200, 201}, {}, {200, 201}, {200, 201}},
    };
    for (const auto& c : cases)
    {
        ShaderKeywordSet a, b, merged, removed;
        for (int32_t i : c.a)
            a.Enable(i);
        for (int32_t i : c.b)
            b.Enable(i);
        for (int32_t i : c.merged)
            merged.Enable(i);
        for (int32_t i : c.removed)
            removed.Enable(i);
        // Merge and Remove change the set they are called on, so each works on its own copy of a.
        ShaderKeywordSet m = a;
        m.Merge(b);
        EXPECT_TRUE(m == merged);
        ShaderKeywordSet r = a;
        r.Remove(b);
        EXPECT_TRUE(r == removed);
    }
    ShaderKeywordSet set;
    set.Enable(256);   // outside the set: ignored
    set.Enable(-1);
    EXPECT_TRUE(set.IsEmpty());
    EXPECT_FALSE(set.IsEnabled(300));
}

TEST(ShaderKeywords, PastTheLimitNewNamesShareTheLastIndexWithOneReport)
{
    InitCleanupList list;   // the report-once set lives while the start-up list does
    RegisterLogMessagesStaticIn(list);
    list.RunInit();
    ShaderKeywords::Initialize();
    // Starts at the current count, so it fills the table whatever earlier tests have entered. The
    // names differ by index, for example "K1040" for 40, and each takes one new slot.
    for (int32_t i = ShaderKeywords::GetCount(); i < ShaderKeywords::kMaxKeywords; ++i)
        ShaderKeywords::GetIndex(("K" + std::to_string(1000 + i)).c_str());
    ASSERT_EQ(256, ShaderKeywords::GetCount());
    // Starts after the filling, so the single expected message comes from the overflow.
    LogCapture capture;
    // The extra name shares index 255 with the last real keyword and the count stays at the limit.
    EXPECT_EQ(255, ShaderKeywords::GetIndex("ONE_TOO_MANY"));
    EXPECT_EQ(256, ShaderKeywords::GetCount());
    ASSERT_EQ(1u, capture.Count());
    const std::string text = capture.Messages()[0].message;
    const std::string head = "Maximum number (256) of shader keywords exceeded, keyword ONE_TOO_MANY will be ignored.\n"
                             "You will have to delete some shaders or make them use less keywords.\n"
                             "Keywords used in project now:";
    ASSERT_EQ(0u, text.find(head));
    EXPECT_NE(std::string::npos, text.find(" DIRECTIONAL DIRECTIONAL_COOKIE "));
    // One space per listed keyword after the heading: 256 of them show that the whole table is
    // printed.
    EXPECT_EQ(256, std::count(text.begin() + head.size(), text.end(), ' '));
    EXPECT_EQ(255, ShaderKeywords::GetIndex("ONE_TOO_MANY"));
    EXPECT_EQ(1u, capture.Count()) << "the same text is reported once";
    EXPECT_EQ(0, ShaderKeywords::GetIndex("SPOT")) << "known names still resolve";
    list.RunCleanup();
}

TEST(ShaderTags, FixedIdsAndCaseInsensitiveTexts)
{
    InitializeShaderTags();
    EXPECT_EQ(1, GetShaderTagID("lightmode").id);
    EXPECT_STREQ("LIGHTMODE", GetShaderTagName(ShaderTagID{1}).c_str());
    EXPECT_EQ(0, GetShaderTagID("").id);
    // Folds to the reserved "<invalid>" entry, so the text gives the same id as no tag.
    EXPECT_EQ(0, GetShaderTagID("<INVALID>").id);
    EXPECT_STREQ("", GetShaderTagName(ShaderTagID{0}).c_str());
    EXPECT_STREQ("Vertex", GetShaderTagName(ShaderTagID{4}).c_str());
    const struct
    {
        ShaderTagID* id;
        int32_t value;
    } wellKnown[] = {{&kShaderTagLightMode, 1},       {&kShaderTagShadowCaster, 2},   {&kShaderTagVertexLMRGBM, 6},
                     {&kShaderTagTrue, 7},            {&kShaderTagQueue, 8},          {&kShaderTagPassFlags, 13},
                     {&kShaderTagRenderType, 14},     {&kShaderTagRenderPipeline, 17}};
    for (const auto& w : wellKnown)
        EXPECT_EQ(w.value, w.id->id);
    // In LightMode order. Values 2 to 6 are ids shared with the well-known tags; the others run
    // from 18 to 26 in the order they enter.
    const int32_t lightModes[kLightModeCount] = {18, 4, 5, 6, 19, 20, 21, 22, 2, 3, 23, 24, 25, 26};
    for (int32_t i = 0; i < kLightModeCount; ++i)
        EXPECT_EQ(lightModes[i], kLightModeTagValueIDs[i].id) << i;
    // The first free id after the fixed 0 to 26. The upper-case spelling finds the same entry, and
    // the name keeps the spelling seen first.
    EXPECT_EQ(27, GetShaderTagID("Opaque").id);
    EXPECT_EQ(27, GetShaderTagID("OPAQUE").id);
    EXPECT_STREQ("Opaque", GetShaderTagName(ShaderTagID{27}).c_str());
    EXPECT_STREQ("<unknown tag>", GetShaderTagName(ShaderTagID{5000}).c_str());
}

TEST(ShaderTags, LightModeOfAPassTagValue)
{
    InitializeShaderTags();
    const struct
    {
        const char* value;
        // "Custom" gets a valid new id that matches no light mode, while the empty text gives id 0
        // and so the always mode.
        LightMode mode;
    } cases[] = {{"FORWARDBASE", kLightModeForwardBase}, {"ForwardBase", kLightModeForwardBase},
                 {"forwardadd", kLightModeForwardAdd},   {"Custom", kLightModeNeverExecuted},
                 {"", kLightModeAlways},                 {"ShadowCaster", kLightModeShadowCaster},
                 {"Deferred", kLightModeDeferred}};
    for (const auto& c : cases)
        EXPECT_EQ(c.mode, LightModeFromTagValue(GetShaderTagID(c.value))) << c.value;
}
