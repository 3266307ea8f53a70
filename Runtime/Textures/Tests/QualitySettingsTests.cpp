// The quality levels: the default table, the stored form and its older layouts, the clamping of
// loaded levels, the current level from the player preferences, and what applying a level pushes
// into the textures and the asynchronous upload.
#include <string>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Tests/OlderLayoutReading.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/Platform/PlayerPrefs.h"
#include "Runtime/Textures/LODGroupManager.h"
#include "Runtime/Textures/QualitySettings.h"
#include "Runtime/Textures/Tests/TextureTestFixture.h"

namespace
{
// Drives one QualitySettings object through reset, writing and reading, clamping, waking and
// applying, and compares the outcome with literal expected values. Every test runs on m_Quality,
// which the fixture resets and registers as the kQualitySettings manager, so free functions such
// as GetAsyncUploadTimeSlice see the same object the test edits. The structs further down write
// older layouts, which ReadOlder then reads into m_Quality. Because the object persists through a
// test, several checks depend on the state an earlier step left in it.
class QualitySettingsTest : public TextureTest
{
protected:
    // The base fixture comes up first because an object is produced right after it. The preference
    // is deleted so that a value left in the player preferences cannot choose the level when a
    // test wakes the object.
    void SetUp() override
    {
        TextureTest::SetUp();
        PlayerPrefs::DeleteKey("VexraGraphicsQuality");
        m_Quality = Object::Produce<QualitySettings>();
        m_Quality->Reset();
        SetGameManager(kQualitySettings, m_Quality);
    }
    // Runs in the reverse order of SetUp. The manager slot is emptied before the object is
    // deleted, so the slot never points at a deleted object, and the base fixture goes last.
    void TearDown() override
    {
        PlayerPrefs::DeleteKey("VexraGraphicsQuality");
        SetGameManager(kQualitySettings, nullptr);
        Object::Delete(m_Quality);
        TextureTest::TearDown();
    }
    // Takes the layout by non-const reference because its Transfer is a non-const member. A failed
    // read is reported with EXPECT, so the calling test goes on to its own checks.
    template <class Layout>
    void ReadOlder(Layout& layout)
    {
        EXPECT_TRUE(ReadOlderLayout(layout, *m_Quality));
    }
    // Owned by the fixture: produced in SetUp and deleted in TearDown. Registering it as a manager
    // lends out the same pointer.
    QualitySettings* m_Quality = nullptr;
};

TEST_F(QualitySettingsTest, ResetInstallsTheSixDefaultLevelsAndTheStoredFormKeepsThem)
{
    // Expected values of one default level. The softVegetation column is also the expected value
    // of realtimeReflectionProbes, so a default that separates the two needs a column of its own
    // here.
    struct Row
    {
        const char* name;
        int32_t shadows, cascades, blendWeights, textureQuality, aniso, antiAliasing, vSync, budget;
        float shadowDistance, lodBias;
        bool softParticles, softVegetation;
    };
    const Row rows[] = {
        {"Fastest", 0, 1, 1, 1, 0, 0, 0, 4, 15.0f, 0.3f, false, false},
        {"Fast", 0, 1, 2, 0, 0, 0, 0, 16, 20.0f, 0.4f, false, false},
        {"Simple", 1, 1, 2, 0, 1, 0, 1, 64, 20.0f, 0.7f, false, false},
        {"Good", 2, 2, 2, 0, 1, 0, 1, 256, 40.0f, 1.0f, false, true},
        {"Beautiful", 2, 2, 4, 0, 2, 2, 1, 1024, 70.0f, 1.5f, true, true},
        {"Fantastic", 2, 4, 4, 0, 2, 2, 1, 4096, 150.0f, 2.0f, true, true},
    };
    ASSERT_EQ(m_Quality->GetLevels().size(), std::size(rows));
    // Index 5 is the last of the six levels, "Fantastic".
    EXPECT_EQ(m_Quality->GetCurrentIndex(), 5);
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        const QualitySetting& level = m_Quality->GetLevels()[i];
        const Row& r = rows[i];
        EXPECT_EQ(level.name, r.name);
        EXPECT_EQ(level.shadows, r.shadows) << r.name;
        EXPECT_EQ(level.shadowCascades, r.cascades) << r.name;
        EXPECT_EQ(level.blendWeights, r.blendWeights) << r.name;
        EXPECT_EQ(level.textureQuality, r.textureQuality) << r.name;
        EXPECT_EQ(level.anisotropicTextures, r.aniso) << r.name;
        EXPECT_EQ(level.antiAliasing, r.antiAliasing) << r.name;
        EXPECT_EQ(level.vSyncCount, r.vSync) << r.name;
        EXPECT_EQ(level.particleRaycastBudget, r.budget) << r.name;
        EXPECT_EQ(level.shadowDistance, r.shadowDistance) << r.name;
        EXPECT_EQ(level.lodBias, r.lodBias) << r.name;
        EXPECT_EQ(level.softParticles, r.softParticles) << r.name;
        EXPECT_EQ(level.softVegetation, r.softVegetation) << r.name;
        EXPECT_EQ(level.realtimeReflectionProbes, r.softVegetation) << r.name;
        // From here on the values are the same for all six levels, so they stand as literals
        // instead of table columns. The floats are compared exactly, which works because a stored
        // literal is compared with the same literal.
        EXPECT_EQ(level.shadowProjection, 1);
        EXPECT_EQ(level.shadowCascade2Split, 0.33333334f);
        EXPECT_EQ(level.shadowCascade4Split.x, 0.06666667f);
        EXPECT_EQ(level.shadowCascade4Split.z, 0.46666667f);
        EXPECT_EQ(level.asyncUploadTimeSlice, 2);
        EXPECT_EQ(level.asyncUploadBufferSize, 4);
    }

    // The stored form: the index, the levels, the stripped maximum LOD level.
    m_Quality->GetLevels()[2].asyncUploadTimeSlice = 7;
    // Index 2 and the time slice of 7 both differ from the defaults, 5 and 2, so finding them in
    // the copy shows that they came through the stream.
    m_Quality->SetCurrentIndex(2);
    m_Quality->SetStrippedMaximumLODLevel(3);
    const TransferBytes written = WriteObjectBytes(*m_Quality);
    // Four bytes each for the index, the list's element count and the stripped maximum LOD level.
    size_t expectedSize = 4 + 4 + 4;
    // Each level adds its fixed minimum plus the name's characters rounded up to a multiple of
    // four: "Fastest" has 7, and (7 + 3) / 4 * 4 gives 8, while "Fast" stays at 4 and "Beautiful"
    // goes from 9 to 12. The six names add 48 bytes together. A new stored field has to be counted
    // in kMinimumStreamedSize or this sum no longer matches.
    for (const Row& r : rows)
        expectedSize += QualitySetting::kMinimumStreamedSize + (std::string(r.name).size() + 3) / 4 * 4;
    EXPECT_EQ(written.size(), expectedSize);
    // A second object receives the data, so the checks cannot be met by values still sitting in
    // m_Quality. It is not registered as a manager, and the test deletes it itself.
    QualitySettings* copy = Object::Produce<QualitySettings>();
    ASSERT_TRUE(ReadObjectBytes(*copy, written));
    EXPECT_EQ(copy->GetCurrentIndex(), 2);
    ASSERT_EQ(copy->GetLevels().size(), 6u);
    EXPECT_EQ(copy->GetLevels()[2].asyncUploadTimeSlice, 7);
    EXPECT_EQ(copy->GetLevels()[4].name, "Beautiful");
    EXPECT_EQ(copy->GetLevels()[5].lodBias, 2.0f);
    EXPECT_TRUE(written.size() == WriteObjectBytes(*copy).size());
    Object::Delete(copy);
}

TEST_F(QualitySettingsTest, BadStoredFormsFailAndKeepTheLevels)
{
    const TransferBytes valid = WriteObjectBytes(*m_Quality);
    StoredStream huge;
    // Index 0, then an element count of 0x7fffffff with no elements behind it. The read has to
    // fail on the count instead of trying to make room for that many levels.
    huge.Int(0).Int(0x7fffffff);
    EXPECT_FALSE(ReadObjectBytes(*m_Quality, huge.Get()));
    // Starts with an empty stream and stays below the full size, so every cut lacks at least one
    // byte. A step of 7 leaves remainders 0, 3, 2, 1 when divided by four, so the cuts fall both
    // on and inside four-byte fields.
    for (size_t size = 0; size < valid.size(); size += 7)
    {
        TransferBytes cut(MemLabel::Test);
        cut.assign(valid.data(), valid.data() + size);
        EXPECT_FALSE(ReadObjectBytes(*m_Quality, cut)) << size;
    }
    // All the failed reads above went into this same object, so one check at the end covers them
    // together: none may leave a partly read list behind.
    EXPECT_EQ(m_Quality->GetLevels().size(), 6u);
    EXPECT_EQ(m_Quality->GetLevels()[0].name, "Fastest");
}

TEST_F(QualitySettingsTest, CheckConsistencyClampsEveryLevelAndTheIndex)
{
    // The first five values go into a level and the want fields are what CheckConsistency must
    // leave there.
    struct Case
    {
        int32_t antiAliasing, cascades, blendWeights;
        float lodBias, shadowDistance;
        int32_t wantAntiAliasing, wantCascades, wantBlendWeights;
        float wantLodBias, wantShadowDistance;
    };
    // Anti-aliasing goes down to the nearest of 0, 2, 4 and 8: 3 becomes 2, 5 becomes 4, 16
    // becomes 8 and 1 becomes 0. Cascades and blend weights go to 1, 2 or 4, so 3 becomes 2, 0
    // becomes 1 and 9 becomes 4. The LOD bias has a floor of 0.01 and the shadow distance one of
    // 0; values at or above the floor stay as they are.
    const Case cases[] = {
        {3, 3, 3, 0.0f, -1.0f, 2, 2, 2, 0.01f, 0.0f},
        {5, 0, 0, 0.01f, 5.0f, 4, 1, 1, 0.01f, 5.0f},
        {16, 9, 9, 0.02f, 0.0f, 8, 4, 4, 0.02f, 0.0f},
        {1, 2, 2, -3.0f, 1.0f, 0, 2, 2, 0.01f, 1.0f},
    };
    // A reference to the live list, not a copy, so the changes CheckConsistency makes are visible
    // through it below.
    dynamic_array<QualitySetting>& levels = m_Quality->GetLevels();
    levels.clear();
    for (const Case& c : cases)
    {
        QualitySetting& level = levels.emplace_back();
        level.antiAliasing = c.antiAliasing;
        level.shadowCascades = c.cascades;
        level.blendWeights = c.blendWeights;
        level.lodBias = c.lodBias;
        level.shadowDistance = c.shadowDistance;
        // These four are one step or more outside their range in every level: 11 comes down to 10,
        // -2 up to 0, 8 down to 7 and -1 up to 0.
        level.textureQuality = 11;
        level.shadows = -2;
        level.maximumLODLevel = 8;
        level.pixelLightCount = -1;
    }
    // Index 9 lies past the four levels and must end as 3, the last valid one.
    m_Quality->SetCurrentIndex(9);
    m_Quality->CheckConsistency();
    EXPECT_EQ(m_Quality->GetCurrentIndex(), 3);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        EXPECT_EQ(levels[i].antiAliasing, c.wantAntiAliasing) << i;
        EXPECT_EQ(levels[i].shadowCascades, c.wantCascades) << i;
        EXPECT_EQ(levels[i].blendWeights, c.wantBlendWeights) << i;
        EXPECT_EQ(levels[i].lodBias, c.wantLodBias) << i;
        EXPECT_EQ(levels[i].shadowDistance, c.wantShadowDistance) << i;
        EXPECT_EQ(levels[i].textureQuality, 10);
        EXPECT_EQ(levels[i].shadows, 0);
        EXPECT_EQ(levels[i].maximumLODLevel, 7);
        EXPECT_EQ(levels[i].pixelLightCount, 0);
    }

    // A list stored empty gets one "Good" level.
    levels.clear();
    // The index is still 3 from the check above, so it also has to fall to 0 to fit the single
    // level that is added.
    m_Quality->CheckConsistency();
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0].name, "Good");
    EXPECT_EQ(levels[0].shadowDistance, 40.0f);
    EXPECT_EQ(m_Quality->GetCurrentIndex(), 0);
}

TEST_F(QualitySettingsTest, TheWakeTakesTheCurrentLevelFromThePlayerPreference)
{
    // With set false, or with asText true, the preference number is not used. The stored field is
    // the index the object holds before the wake, and want is the index after it.
    struct Case
    {
        const char* what;
        bool set, asText;
        int32_t preference, stored, want;
    };
    // A numeric preference wins over the stored index and is clamped to the list: -1 gives 0, 99
    // gives 5, and 2 replaces 4. Without a preference, or with one holding text, the stored index
    // stays.
    const Case cases[] = {
        {"-1", true, false, -1, 3, 0},  {"99", true, false, 99, 3, 5}, {"2", true, false, 2, 4, 2},
        {"none", false, false, 0, 4, 4}, {"not a number", true, true, 1, 1, 1},
    };
    for (const Case& c : cases)
    {
        // Each case starts without the key, so the "none" case does not see the 2 written by the
        // case before it.
        PlayerPrefs::DeleteKey("VexraGraphicsQuality");
        if (c.set && c.asText)
            PlayerPrefs::SetString("VexraGraphicsQuality", "high");
        else if (c.set)
            PlayerPrefs::SetInt("VexraGraphicsQuality", c.preference);
        m_Quality->SetCurrentIndex(c.stored);
        m_Quality->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(m_Quality->GetCurrentIndex(), c.want) << c.what;
    }
    // The last case left text under the key, so asking for a number returns the fallback -7. Had
    // the wake stored its index there, that number would come back instead.
    EXPECT_EQ(PlayerPrefs::GetInt("VexraGraphicsQuality", -7), -7);   // read, never written
}

TEST_F(QualitySettingsTest, ShadowDistanceChangesTheCurrentLevelOnly)
{
    m_Quality->SetCurrentIndex(1);
    // Levels 1 and 2 both start at 20, so level 2 still holding 20 shows that the setter touched
    // the current level alone.
    m_Quality->SetShadowDistance(25.0f);
    EXPECT_EQ(m_Quality->GetShadowDistance(), 25.0f);
    EXPECT_EQ(m_Quality->GetLevels()[2].shadowDistance, 20.0f);
    // The setter itself clamps negative distances to 0; no CheckConsistency call is needed.
    m_Quality->SetShadowDistance(-5.0f);
    EXPECT_EQ(m_Quality->GetLevels()[1].shadowDistance, 0.0f);
}

TEST_F(QualitySettingsTest, ApplyingALevelSetsTheTexturePoliciesAndReloadsOnlyForANewMipLimit)
{
    Texture2D* texture = MakeRGBA(32, 32, true);
    texture->UploadTexture();
    // The baseline of one upload. The checks below count from it to tell whether applying a level
    // reloaded the texture.
    ASSERT_EQ(device.uploads.size(), 1u);
    // Level 4, "Beautiful", has anisotropy 2, which becomes kAnisoForced, and texture quality 0,
    // which equals the limit already in force.
    m_Quality->SetCurrentIndex(4);
    m_Quality->ApplySettings();
    EXPECT_EQ(Texture::GetAnisotropicMode(), kAnisoForced);
    EXPECT_EQ(Texture::GetMasterTextureLimit(), 0);
    EXPECT_EQ(device.uploads.size(), 1u);   // the limit did not change

    m_Quality->SetCurrentIndex(0);   // "Fastest": mip limit 1, no anisotropic filtering
    m_Quality->ApplySettings();
    EXPECT_EQ(Texture::GetAnisotropicMode(), kAnisoDisabled);
    EXPECT_EQ(Texture::GetMasterTextureLimit(), 1);
    ASSERT_EQ(device.uploads.size(), 2u);
    // The second upload skips one mip level, so the 32 pixel wide texture arrives 16 wide.
    EXPECT_EQ(device.uploads[1].width, 16);

    // The asynchronous upload's budget is the current level's.
    m_Quality->GetLevels()[0].asyncUploadTimeSlice = 9;
    m_Quality->GetLevels()[0].asyncUploadBufferSize = 16;
    // No ApplySettings call comes in between: the functions read the current level through the
    // registered manager at the time of the call.
    EXPECT_EQ(GetAsyncUploadTimeSlice(), 9);
    EXPECT_EQ(GetAsyncUploadBufferSize(), 16);
    // With no manager registered the functions fall back to 2 and 4, the same numbers a default
    // level has.
    SetGameManager(kQualitySettings, nullptr);
    EXPECT_EQ(GetAsyncUploadTimeSlice(), 2);
    EXPECT_EQ(GetAsyncUploadBufferSize(), 4);
    SetGameManager(kQualitySettings, m_Quality);

    // While playing the maximum LOD level is at least the stripped one.
    m_Quality->GetLevels()[0].maximumLODLevel = 1;
    m_Quality->SetStrippedMaximumLODLevel(3);
    SetIsWorldPlaying(false);
    EXPECT_EQ(m_Quality->GetMaximumLODLevel(), 1);
    // Playing yields the larger of 1 and 3. The world stays in play for the rest of the test,
    // which is why the LOD manager receives 3 further down and not the level's own 1.
    SetIsWorldPlaying(true);
    EXPECT_EQ(m_Quality->GetMaximumLODLevel(), 3);

    // The LOD manager takes the level's bias and maximum LOD level, once it exists.
    m_Quality->GetLevels()[0].lodBias = 0.7f;
    // Applied once with no LOD manager in existence, which must do no harm. Only the second call,
    // after creation, can hand the values over.
    m_Quality->ApplySettings();
    CreateLODGroupManager();
    m_Quality->ApplySettings();
    EXPECT_EQ(GetLODGroupManager()->GetLODBias(), 0.7f);
    EXPECT_EQ(GetLODGroupManager()->GetMaximumLODLevel(), 3);
    DestroyLODGroupManager();
}

// Version 1 of one level: no asynchronous upload budget yet, "syncToVBL" instead of vSyncCount.
struct LevelV1
{
    core::string name;
    int32_t pixelLightCount = 0;
    bool syncToVBL = false;
    // Gives the name of the current type, not of this struct, so the old layout presents itself as
    // the type that reads it.
    static const char* GetTypeString() { return "QualitySetting"; }
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(name, "name");
        // The name's characters can end at an offset that is not a multiple of four, so padding
        // follows before the next integer.
        transfer.Align();
        transfer.Transfer(pixelLightCount, "pixelLightCount");
        transfer.Transfer(syncToVBL, "syncToVBL");
        // The flag is shorter than four bytes; padding after it lets the next level in the list
        // start aligned.
        transfer.Align();
    }
};

// Version 4: the per-platform default indices after the list.
struct QualitySettingsV4
{
    int32_t current = 0;
    dynamic_array<LevelV1> levels{MemLabel::Test};
    // When false the mobile index is left out of the stream altogether, which is different from
    // storing a zero.
    bool withMobile = true;
    int32_t mobile = 1;
    static const char* GetTypeString() { return "QualitySettings"; }
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(4);
        transfer.Transfer(current, "m_CurrentQuality");
        transfer.Transfer(levels, "m_QualitySettings");
        // The value 4 is neither of the indices the test expects, so a read that took the
        // standalone default by mistake would show.
        int32_t standalone = 4;
        transfer.Transfer(standalone, "m_DefaultStandaloneQuality");
        if (withMobile)
            transfer.Transfer(mobile, "m_DefaultMobileQuality");
    }
};

TEST_F(QualitySettingsTest, VersionFourTakesTheMobileIndexAndNamesSixLevels)
{
    struct Case
    {
        bool withMobile;
        int32_t want;
    };
    for (const Case& c : {Case{true, 1}, Case{false, 2}})
    {
        QualitySettingsV4 old;
        // The stored current index must lose: the result is 1 from the mobile field, or 2 when
        // that field is absent.
        old.current = 5;
        old.withMobile = c.withMobile;
        for (int32_t i = 0; i < 6; ++i)
        {
            LevelV1& level = old.levels.emplace_back();
            // All six levels carry the same name, so the names expected below can only come from
            // the read assigning them by position.
            level.name = "level";
            // The count equals the position, which shows that the levels keep their order.
            level.pixelLightCount = i;
            // Only level 3 has the flag set; it must turn into a vSyncCount of 1, and the others
            // into 0.
            level.syncToVBL = i == 3;
        }
        // The second case reads over the result of the first, where the index was 1, so the 2 it
        // expects is not a leftover.
        ReadOlder(old);
        EXPECT_EQ(m_Quality->GetCurrentIndex(), c.want) << c.withMobile;
        ASSERT_EQ(m_Quality->GetLevels().size(), 6u);
        EXPECT_EQ(m_Quality->GetLevels()[0].name, "Fastest");
        EXPECT_EQ(m_Quality->GetLevels()[5].name, "Fantastic");
        EXPECT_EQ(m_Quality->GetLevels()[4].pixelLightCount, 4);
        EXPECT_EQ(m_Quality->GetLevels()[3].vSyncCount, 1);
        EXPECT_EQ(m_Quality->GetLevels()[2].vSyncCount, 0);
        // Fields the old level lacks keep a new level's values.
        EXPECT_EQ(m_Quality->GetLevels()[2].asyncUploadBufferSize, 4);
    }
}

// Versions 2 and 3: six named levels, each a field of its own.
template <int kVersion>
struct QualitySettingsNamed
{
    int32_t current = 1;
    // Only two of the six levels are written. They belong at positions 1 and 3 of the list, and
    // the other four must come from the defaults.
    LevelV1 fast, good;
    static const char* GetTypeString() { return "QualitySettings"; }
    template <class T>
    void Transfer(T& transfer)
    {
        // The version number is the sole difference between the two layouts, so any difference in
        // the result comes from the reader's handling of the version.
        transfer.SetVersion(kVersion);
        transfer.Transfer(current, "m_CurrentQuality");
        transfer.Transfer(fast, "Fast");
        transfer.Transfer(good, "Good");
    }
};

TEST_F(QualitySettingsTest, NamedLevelsOfVersionsTwoAndThreeReadOverTheDefaults)
{
    QualitySettingsNamed<2> two;
    two.fast.pixelLightCount = 7;
    two.fast.name = "Fast";
    ReadOlder(two);
    ASSERT_EQ(m_Quality->GetLevels().size(), 6u);
    EXPECT_EQ(m_Quality->GetLevels()[1].pixelLightCount, 7);
    EXPECT_EQ(m_Quality->GetLevels()[5].particleRaycastBudget, 4096);   // not stored: the default
    // Version 2 gives every level a shadow projection of 0, including levels that were not stored,
    // although the default is 1.
    for (const QualitySetting& level : m_Quality->GetLevels())
        EXPECT_EQ(level.shadowProjection, 0) << level.name.c_str();

    // Read into the same object, whose levels now have projection 0. The 1 expected below
    // therefore shows that this read starts from fresh defaults and not from the levels already
    // there.
    QualitySettingsNamed<3> three;
    three.good.pixelLightCount = 9;
    ReadOlder(three);
    EXPECT_EQ(m_Quality->GetLevels()[3].pixelLightCount, 9);
    // The test never sets this level's name in the old layout, so "Good" comes from the reader and
    // not from the stored level.
    EXPECT_EQ(m_Quality->GetLevels()[3].name, "Good");
    EXPECT_EQ(m_Quality->GetLevels()[3].shadowProjection, 1);
    EXPECT_EQ(m_Quality->GetCurrentIndex(), 2);   // the mobile default
}
}  // namespace
