// The texture-sheet module's stored clamps and the frames it gives.
#include <cstdint>

#include "Runtime/Particles/Modules/ParticleModuleEffects.h"
#include "Runtime/Particles/Tests/ParticleTestFixture.h"

namespace
{
using ParticleSheetTest = ParticleTest;

TEST_F(ParticleSheetTest, StoredSettingsAreClampedToWhatTheRendererCanUse)
{
    const struct
    {
        int32_t tilesX, tilesY, rowIndex;
        float cycles;
        int32_t wantX, wantY, wantRow;
        float wantCycles;
    } cases[] = {
        {4, 4, 7, 2.7f, 4, 4, 3, 2.0f},            // row past the last; cycles truncated
        {0, -3, -1, 0.2f, 1, 1, 0, 1.0f},          // at least one tile and one cycle
        {5000, 4096, 9000, 1.0f, 4095, 4095, 4094, 1.0f},  // tile counts fit 12 bits
    };
    for (const auto& c : cases)
    {
        UVModule uv;
        uv.tilesX = c.tilesX;
        uv.tilesY = c.tilesY;
        uv.rowIndex = c.rowIndex;
        uv.cycles = c.cycles;
        uv.CheckConsistency();
        EXPECT_EQ(uv.tilesX, c.wantX) << c.tilesX;
        EXPECT_EQ(uv.tilesY, c.wantY) << c.tilesY;
        EXPECT_EQ(uv.rowIndex, c.wantRow) << c.rowIndex;
        EXPECT_EQ(uv.cycles, c.wantCycles) << c.cycles;
    }
}

TEST_F(ParticleSheetTest, TheDefaultFrameRisesOverTheLifetimeAndARandomRowStaysOnTheSheet)
{
    ParticleSystem* system = MakeSystem();
    particletest::SeedParticles(*system, 3);
    ParticleStore& store = system->GetStore();
    store.agePercent[0] = 0.0f;
    store.agePercent[1] = 50.0f;
    store.agePercent[2] = 100.0f;
    UVModule& uv = system->GetModules().uv;
    dynamic_array<float, 16> frames(MemLabel::TempAlloc);
    UpdateSheetFrames(uv, store, frames);
    EXPECT_EQ(frames[0], 0.0f);
    EXPECT_NEAR(frames[1], 0.49995f, 1e-5f);
    EXPECT_NEAR(frames[2], 0.9999f, 1e-6f);

    // A draw of exactly 1 picks the last row, not the one past it.
    const struct
    {
        int32_t rows;
        float draw, row;
    } rows[] = {{4, 0.0f, 0.0f}, {4, 0.5f, 2.0f}, {4, 0.99f, 3.0f}, {4, 1.0f, 3.0f}, {1, 1.0f, 0.0f}};
    for (const auto& r : rows)
        EXPECT_EQ(SheetRandomRow(r.rows, r.draw), r.row) << r.rows << " " << r.draw;
}
}  // namespace
