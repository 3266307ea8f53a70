// The older emitters drawn through the camera frame on the OpenGL ES device into 128 x 128,
// against a golden image kept as text: a world-space emitter on the left and one simulating in its
// own (turned, moved) space on the right, each with an animator colouring its particles over their
// life and a particle renderer, stepped 45 frames of 1/30 s.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Mono/AwakeQueue.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerModules.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Particles/LegacyParticleRenderer.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/PlayerDataWriter/Tests/SceneRenderTest.h"

namespace
{
constexpr int32_t kSize = 128;
using scenerender::CameraLine;

void RegisterLegacyParticleClasses(TypeRegistry& registry)
{
    std::vector<ClassListEntry> entries;
    AppendLegacyParticleClassEntries(entries, 90601, 90602, 90603);
    entries.push_back(MakeLegacyParticleRendererClassEntry(90604));
    for (const ClassListEntry& entry : entries)
        RegisterClass(registry, entry.makeRegistration(entry.classID, false, entry.classNamespace));
}

class LegacyParticleFrame : public SceneRenderTest
{
protected:
    LegacyParticleFrame() : SceneRenderTest(kSize) { m_Classes.m_ExtraClasses = &RegisterLegacyParticleClasses; }

    // An emitter with animator and renderer on the named game object.
    PointParticleEmitter& Dress(const char* name, bool worldSpace, Material* material)
    {
        GameObject* go = scenetest::FindByName(name);
        EXPECT_NE(go, nullptr) << name;
        core::string error;
        for (const char* component : {"PointParticleEmitter", "LegacyParticleAnimator", "LegacyParticleRenderer"})
            EXPECT_NE(AddComponentByName(*go, component, &error), nullptr) << component << ": " << error.c_str();
        PointParticleEmitter& emitter = *go->QueryComponent<PointParticleEmitter>();
        emitter.useWorldSpace = worldSpace;
        emitter.minEmission = emitter.maxEmission = 24.0f;
        emitter.minEnergy = 1.5f;
        emitter.maxEnergy = 2.5f;
        emitter.minSize = 0.2f;
        emitter.maxSize = 0.4f;
        emitter.ellipsoid = Vector3f(0.3f, 0.3f, 0.0f);
        emitter.rndVelocity = Vector3f(0.4f, 0.4f, 0.0f);
        emitter.localVelocity = Vector3f(0.0f, 0.5f, 0.0f);
        LegacyParticleAnimator& animator = *go->QueryComponent<LegacyParticleAnimator>();
        // Birth to death: white, yellow, orange, red, dark red (alpha falling).
        const uint32_t keys[5] = {0xFFFFFFFFu, 0xE040FFFFu, 0xC02080FFu, 0xA00000FFu, 0x40000080u};
        std::copy(keys, keys + 5, animator.colorAnimation);
        animator.force = Vector3f(0.0f, -0.2f, 0.0f);
        animator.sizeGrow = 0.3f;
        LegacyParticleRenderer& renderer = *go->QueryComponent<LegacyParticleRenderer>();
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(PPtr<Material>(material), 0);
        return emitter;
    }

    void LoadLegacyScene()
    {
        LoadFrameScene(std::string("Cam @0,0,0\n") + CameraLine("depth=0") + "World @-1.1,-0.6,5\nLocal @1.1,-0.6,5\n");
        if (HasFatalFailure())
            return;
        ComponentOf<Camera>("Cam").SetBackgroundColor(ColorRGBAf(0.05f, 0.05f, 0.1f, 1.0f));
        Material* material = MakeMaterial("ParticleAlphaBlended", "_TintColor", ColorRGBAf(1, 1, 1, 1));
        Dress("World", true, material);
        Dress("Local", false, material);
        // The local emitter's space is turned a quarter about z: its particles rise to the left.
        ComponentOf<Transform>("Local").SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.5707964f));
        ReseedLegacyEmitterRandom();
        GetLegacyAnimatorRandom().SetSeed(2);
    }

    void Step(int32_t frames)
    {
        for (int32_t f = 0; f < frames; ++f)
            for (const char* name : {"World", "Local"})
                ComponentOf<PointParticleEmitter>(name).UpdateEmitter(1.0f / 30.0f, true);
    }
    static const uint8_t* At(const std::vector<uint8_t>& pixels, int32_t x, int32_t y)
    {
        return &pixels[(static_cast<size_t>(y) * kSize + x) * 4];
    }
    // Pixels of the half (left or right) clearly above the background.
    static int32_t LitIn(const std::vector<uint8_t>& pixels, bool right)
    {
        int32_t lit = 0;
        for (int32_t y = 0; y < kSize; ++y)
            for (int32_t x = right ? kSize / 2 : 0; x < (right ? kSize : kSize / 2); ++x)
                lit += At(pixels, x, y)[0] > 60 ? 1 : 0;
        return lit;
    }
};

TEST_F(LegacyParticleFrame, TwoEmittersInWorldAndOwnSpaceMatchTheirGolden)
{
    if (!m_Started)
        GTEST_SKIP() << "no OpenGL ES device";
    LoadLegacyScene();
    ASSERT_FALSE(HasFatalFailure());
    Step(45);
    for (const char* name : {"World", "Local"})
        EXPECT_GT(ComponentOf<PointParticleEmitter>(name).GetParticles().size(), 10u) << name;
    const std::vector<uint8_t> frame = RenderFrame();
    golden::Expect(frame, kSize, "LegacyParticleFrame.ppm.txt", 2);

    // The quads are written in the static record's format: position, normal, colour, uv.
    ASSERT_NE(GetLegacyParticleVertexFormat(), nullptr);
    EXPECT_EQ(GetLegacyParticleVertexFormat()->GetChannelMask(), 15u);
    EXPECT_EQ(ComponentOf<LegacyParticleRenderer>("World").drawData.vertexStride, kLegacyParticleVertexStride);
    EXPECT_GT(LitIn(frame, false), 30);
    EXPECT_GT(LitIn(frame, true), 30);

    // The local emitter's particles follow its space: moved out of view, the right half goes dark
    // at once while the world-space particles stay where they were born.
    ComponentOf<Transform>("Local").SetPosition(Vector3f(40.0f, 0.0f, 5.0f));
    Step(1);
    const std::vector<uint8_t> moved = RenderFrame();
    EXPECT_EQ(LitIn(moved, true), 0);
    EXPECT_GT(LitIn(moved, false), 30);

    // A disabled renderer draws nothing.
    ComponentOf<LegacyParticleRenderer>("World").SetEnabled(false);
    EXPECT_EQ(LitIn(RenderFrame(), false), 0);
}

ParticleClock PlayingClock()
{
    ParticleClock clock;
    clock.deltaTime = 0.1f;
    clock.playing = true;
    return clock;
}

// The older emitters' module puts the stage in slot 77 and into the scene-integration callbacks:
// integrating a scene gives every live emitter a frame; its clean-up takes both out again.
TEST_F(LegacyParticleFrame, TheModulesStageRunsFromSlot77AndWhenALoadedSceneIsIntegrated)
{
    if (!m_Started)
        GTEST_SKIP() << "no OpenGL ES device";
    LoadLegacyScene();
    ASSERT_FALSE(HasFatalFailure());
    ModuleCallbacks modules;
    const PlayerModuleEntry* entries = GetPlayerModuleEntries();
    for (int32_t i = 0; i < kPlayerModuleCount; ++i)
        if (std::strcmp(entries[i].name, "ParticlesLegacy") == 0)
            entries[i].registration(modules);
    ASSERT_EQ(PlayerLoopSlots[kLegacyParticleStageSlot], nullptr);
    modules.moduleInitialize.Invoke();
    EXPECT_EQ(PlayerLoopSlots[kLegacyParticleStageSlot], static_cast<void (*)()>(&UpdateLegacyParticles));
    SetParticleClockSource(&PlayingClock);
    struct Unset { ~Unset() { SetParticleClockSource(nullptr); } } unset;

    PointParticleEmitter& emitter = ComponentOf<PointParticleEmitter>("World");
    ASSERT_TRUE(emitter.IsInLiveList());
    AwakeFromLoadQueue queue;
    GetGlobalCallbackArrays().afterSceneAwake.Invoke(1, queue, 0);
    const size_t afterIntegration = emitter.GetParticles().size();
    EXPECT_EQ(afterIntegration, 2u);  // 24 a second for 0.1 s
    PlayerLoopSlots[kLegacyParticleStageSlot]();
    EXPECT_GT(emitter.GetParticles().size(), afterIntegration);

    modules.moduleCleanup.Invoke();
    EXPECT_EQ(PlayerLoopSlots[kLegacyParticleStageSlot], nullptr);
    const size_t before = emitter.GetParticles().size();
    GetGlobalCallbackArrays().afterSceneAwake.Invoke(1, queue, 0);
    EXPECT_EQ(emitter.GetParticles().size(), before);
}
}  // namespace
