/*
 * Checks how shader property names turn into integer ids and back. Names given before the registry
 * exists wait in a fixed-size pending table and get ids when it starts; later ones are resolved by
 * ShaderPropertyName::Find, which hands ordinary names consecutive ids and built-in names a family
 * flag plus an index. The tests share one registry, so some compare ids with one taken just
 * before. The last test tears the registry down and starts it again.
 */
#include <gtest/gtest.h>

#include <thread>
#include <zlib.h>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

namespace
{
// Resolved during static initialisation: pending until the registry is made. They are the first
// ordinary names after the empty one. More follow than the pending table holds.
FastPropertyName s_FirstPending("_FirstPending");
FastPropertyName s_SecondPending("_SecondPending");
// With a capacity of 500 these 508 objects and the two above make 510 pending names: 498 of the
// array fit and 10 are dropped.
constexpr int32_t kOverflowNames = FastPropertyNameBits::kPendingCapacity + 8;
FastPropertyName s_Overflow[kOverflowNames];
// Statics of one file are set up in the order they are defined, so this fills the table after the
// two names above have taken the first places.
const bool s_OverflowRecorded = [] {
    for (FastPropertyName& name : s_Overflow)
        name.Init("_Overflow");
    return true;
}();
}  // namespace

TEST(FastPropertyName, PendingNamesResolveAtStartupInOrderAndTheTableIsNeverOverrun)
{
    ASSERT_TRUE(s_OverflowRecorded);
    LogCapture capture;
    // Read before the first Find, which starts the registry if nothing else has. The warning is
    // logged at that start, so it can be expected only when the start falls inside this capture.
    const bool startsHere = !FastPropertyNamesInitialized();
    EXPECT_EQ(0, ShaderPropertyName::Find(""));
    EXPECT_EQ(1, s_FirstPending.index);
    EXPECT_EQ(2, s_SecondPending.index);
    EXPECT_STREQ("_SecondPending", s_SecondPending.GetName());
    const int32_t overflowID = ShaderPropertyName::Find("_Overflow");
    // Entries 0 to 497 found a place; 498 to 507 met a full table and keep -1 even after start-up.
    const int32_t recorded = FastPropertyNameBits::kPendingCapacity - 2;
    for (int32_t i = 0; i < recorded; ++i)
        ASSERT_EQ(overflowID, s_Overflow[i].index) << i;
    for (int32_t i = recorded; i < kOverflowNames; ++i)
        ASSERT_EQ(-1, s_Overflow[i].index) << i;
    EXPECT_EQ(kOverflowNames - recorded, GetDroppedPendingPropertyNameCount());
    if (startsHere)
    {
        EXPECT_TRUE(capture.Contains("10 shader property names were resolved before start-up past the table of 500; "
                                     "they stay unnamed (-1)"));
    }
}

TEST(FastPropertyName, SpecialAndOrdinaryNames)
{
    EXPECT_EQ(0, ShaderPropertyName::Find(""));
    EXPECT_EQ(-1, ShaderPropertyName::Find(nullptr));
    EXPECT_EQ(-1, ShaderPropertyName::Find("<noninit>"));
    // As bits, -1 is 0xFFFFFFFF, which also carries the two top bits of the texture family, yet it
    // must not be read as a texture index.
    EXPECT_STREQ("<noninit>", ShaderPropertyName::GetName(-1));
    EXPECT_STREQ("", ShaderPropertyName::GetName(0));

    // The offsets +1 to +3 below hold only if these names are new to the registry; a known name
    // would return its old id and leave the counter alone.
    const int32_t color = ShaderPropertyName::Find("_Color");
    EXPECT_EQ(color, ShaderPropertyName::Find("_Color"));
    EXPECT_EQ(color + 1, ShaderPropertyName::Find("_color"));   // byte-wise: another name
    EXPECT_STREQ("_Color", ShaderPropertyName::GetName(color));

    // A built-in name neither grows the list nor moves the counter.
    EXPECT_EQ(static_cast<int32_t>(0x40000000 | kShaderVecTime), ShaderPropertyName::Find("_Time"));
    EXPECT_EQ(color + 2, ShaderPropertyName::Find("_AfterBuiltin"));

    // An object holding a built-in id, re-initialised with a new name, gets an ordinary id.
    FastPropertyName name("_Time");
    EXPECT_TRUE(name.IsBuiltinVector());
    name.Init("_Fresh");
    EXPECT_EQ(color + 3, name.index);
    EXPECT_FALSE(name.IsBuiltin());

    const struct
    {
        // An ordinary id far beyond the list, then matrix index 19 (0x13), texture index 23 (0x17)
        // and vector index 114 (0x72), which lie past the ends of their families.
        uint32_t id;
        const char* name;
    } unknown[] = {{0x3FFFFFFFu, "<noninit>"}, {0x80000013u, "<noninit>"}, {0xC0000017u, "<noninit>"},
                   {0x40000072u, "<noninit>"}};
    for (const auto& c : unknown)
        EXPECT_STREQ(c.name, ShaderPropertyName::GetName(static_cast<int32_t>(c.id))) << std::hex << c.id;
}

TEST(FastPropertyName, HashIsTheCrcWithTheTopFourBitsCleared)
{
    const char* texts[] = {"abc", "", "_MainTex", "a much longer property name with spaces"};
    for (const char* text : texts)
    {
        const uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(text), static_cast<uInt>(strlen(text))));
        EXPECT_EQ(crc & 0x0FFFFFFFu, ShaderPropertyNameHash(text)) << text;
    }
    // The CRC-32 of "abc" is 0x352441C2; clearing the top four bits leaves 0x052441C2.
    EXPECT_EQ(0x052441C2u, ShaderPropertyNameHash("abc"));

    const int32_t id = ShaderPropertyName::Find("_Hashed");
    FastPropertyName found;
    found.InitFromNameHash(ShaderPropertyNameHash("_Hashed"));
    EXPECT_EQ(id, found.index);
    // The object still holds the id found above, so a miss has to overwrite it with -1.
    found.InitFromNameHash(ShaderPropertyNameHash("_NeverResolved"));
    EXPECT_EQ(-1, found.index);
    // A built-in name takes part only once resolved.
    found.InitFromNameHash(ShaderPropertyNameHash("vexra_SpecCube1_ProbePosition"));
    EXPECT_EQ(-1, found.index);
    const int32_t builtin = ShaderPropertyName::Find("vexra_SpecCube1_ProbePosition");
    found.InitFromNameHash(ShaderPropertyNameHash("vexra_SpecCube1_ProbePosition"));
    EXPECT_EQ(builtin, found.index);
}

TEST(FastPropertyName, EveryBuiltinRoundTripsAtItsFrozenId)
{
    const struct
    {
        // The family sits in the top two bits and the index is or-ed in below, so vector 73 is
        // 0x40000049. Matrix and texture ids are negative as int32_t, hence the casts.
        uint32_t flag;
        int32_t count;
        const char* (*name)(int32_t);
    } families[] = {{0x40000000u, kShaderVecCount, &GetBuiltinVectorParamName},
                    {0x80000000u, kShaderMatCount, &GetBuiltinMatrixParamName},
                    {0xC0000000u, kShaderTexEnvCount, &GetBuiltinTextureParamName}};
    for (const auto& family : families)
    {
        for (int32_t i = 0; i < family.count; ++i)
        {
            const char* text = family.name(i);
            ASSERT_NE(nullptr, text);
            const int32_t id = ShaderPropertyName::Find(text);
            EXPECT_EQ(static_cast<int32_t>(family.flag | static_cast<uint32_t>(i)), id) << text;
            EXPECT_STREQ(text, ShaderPropertyName::GetName(id));
        }
    }
    // The loop above takes names and order from the same tables and would not notice a reordering.
    // These literals tie single names to their positions.
    const struct
    {
        const char* name;
        uint32_t id;
    } fixed[] = {{"vexra_LightColor0", 0x40000000u},
                 {"_Time", 0x40000000u + 73},
                 {"vexra_DeltaTime", 0x40000000u + 77},
                 {"vexra_BillboardNormal", 0x40000000u + 105},
                 {"vexra_BillboardTangent", 0x40000000u + 106},
                 {"vexra_BillboardCameraParams", 0x40000000u + 107},
                 {"vexra_StereoScaleOffset", 0x40000000u + 112},
                 {"glstate_matrix_projection", 0x80000000u},
                 {"vexra_ProbeVolumeWorldToObject", 0x80000000u + 18},
                 {"white", 0xC0000000u},
                 {"lightmap", 0xC0000000u + 9},
                 {"vexra_ProbeVolumeSH", 0xC0000000u + 22}};
    for (const auto& c : fixed)
        EXPECT_EQ(static_cast<int32_t>(c.id), ShaderPropertyName::Find(c.name)) << c.name;
}

TEST(FastPropertyName, TwoThreadsResolvingOneNewNameGetOneId)
{
    ShaderPropertyName::Find("");
    // The baseline: round 0 must get the next id and round 19 the twentieth after it. An id used
    // up by the losing thread would shift the rounds that follow.
    const int32_t before = ShaderPropertyName::Find("_BeforeRace");
    for (int round = 0; round < 20; ++round)
    {
        const std::string text = "_Race" + std::to_string(round);
        int32_t a = -2, b = -2;
        std::thread first([&] { a = ShaderPropertyName::Find(text.c_str()); });
        std::thread second([&] { b = ShaderPropertyName::Find(text.c_str()); });
        // The lambdas hold the text and both results by reference, so nothing may be read or go
        // out of scope before both joins.
        first.join();
        second.join();
        EXPECT_EQ(a, b);
        EXPECT_EQ(before + 1 + round, a) << "one ordinary id per new name";
    }
}

TEST(FastPropertyName, NamesAfterCleanUpAreNeverProcessed)
{
    ShaderPropertyName::Find("");
    CleanupFastPropertyNames();
    EXPECT_FALSE(FastPropertyNamesInitialized());
    FastPropertyName late;
    late.Init("_Late");
    EXPECT_EQ(-1, late.index);
    EXPECT_STREQ("<noninit>", ShaderPropertyName::GetName(1));
    // Starting again does not pick up the name given in between. It also leaves a working registry
    // for tests that run afterwards.
    InitializeFastPropertyNames();
    EXPECT_EQ(-1, late.index);
    EXPECT_STREQ("vexra_FogColor", ShaderPropertyName::GetName(ShaderPropertyName::Find("vexra_FogColor")));
}
