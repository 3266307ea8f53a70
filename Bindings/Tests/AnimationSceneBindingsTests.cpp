// A written scene whose clip animates a script behaviour's stored float field: the behaviour
// loaded from the scene gets the curve's values through the animation module's binder.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Player/Tests/SceneTestSupport.h"
#include "Samples/Scripts/SampleScripts.h"

namespace
{
bool WriteText(const std::string& text, const std::string& path)
{
    std::ofstream file(path, std::ios::binary);
    file << text;
    return static_cast<bool>(file);
}

class AnimationSceneBindingsTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        InitializeAnimationModule();
        char pattern[] = "/tmp/vexra-animated-sources-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Sources = pattern;
    }
    void TearDown() override
    {
        if (m_Loaded)
            scenetest::UnloadWrittenBundle(m_Bundle);
        std::filesystem::remove_all(m_Sources);
        CleanupAnimationModule();
        BindingsTest::TearDown();
    }
    std::string m_Sources;
    SampleBundleFolder m_Bundle;
    bool m_Loaded = false;
};
}  // namespace

TEST_F(AnimationSceneBindingsTest, AClipOfAWrittenSceneDrivesAScriptBehavioursFloatField)
{
    ASSERT_TRUE(WriteText("Spinner\n"
                          "+ Sample.Spinner speed=45.0\n"
                          "+ Animation clip=\"speed.clip\" playAutomatically=0\n",
                          m_Sources + "/level0.scene"));
    ASSERT_TRUE(WriteText("Ground\n", m_Sources + "/level1.scene"));
    ASSERT_TRUE(WriteText("legacy 1\n"
                          "float 114 speed\n"
                          "  key 0  10  20 20\n"
                          "  key 1  30  20 20\n",
                          m_Sources + "/speed.clip"));
    core::string error;
    m_Loaded = true;
    ASSERT_TRUE(m_Bundle.Create(core::string(m_Sources.c_str()), error)) << error.c_str();
    ASSERT_TRUE(scenetest::LoadFirstScene(m_Bundle));

    GameObject* spinner = scenetest::FindByName("Spinner");
    ASSERT_NE(spinner, nullptr);
    auto* behaviour = spinner->QueryComponent<MonoBehaviour>();
    ASSERT_NE(behaviour, nullptr);
    auto* script = dynamic_cast<Sample::Spinner*>(behaviour->GetInstance());
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->speed, 45.0f);
    Animation* animation = spinner->QueryComponent<Animation>();
    ASSERT_NE(animation, nullptr);
    AnimationState* state = animation->GetState("speed");
    ASSERT_NE(state, nullptr);
    for (double time : {0.0, 0.25, 1.0})
    {
        state->SetEnabled(true, 0.0);
        state->SetWeight(1.0f);
        state->SetTime(time);
        animation->Sample();
        EXPECT_NEAR(script->speed, 10.0f + 20.0f * static_cast<float>(time), 1e-4f) << time;
    }
}
