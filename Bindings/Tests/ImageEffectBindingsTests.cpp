// Script image effects: a behaviour with OnRenderImage on a camera's game object is one of the
// camera's image filters while it is enabled (after opaque geometry with ImageEffectOpaque), and
// the camera's call of the filter reaches OnRenderImage with the chain's textures, Start first.
#include "Bindings/Tests/BindingsTestFixture.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
class ImageEffectBindingsTest : public BindingsTest
{
protected:
    Camera& MakeCamera()
    {
        GameObject* go = CreateGameObjectWithComponents("Cam", {"Transform", "Camera"});
        m_Made.push_back(go->GetInstanceID());
        return *go->QueryComponent<Camera>();
    }
    template <class Script>
    ::MonoBehaviour& AddScript(GameObject& host, const char* shader)
    {
        ::MonoBehaviour* behaviour = Object::Produce<::MonoBehaviour>();
        behaviour->Reset();
        host.AddComponentInternal(behaviour);
        behaviour->SetScriptClass(Script::StaticClass());
        static_cast<Script*>(behaviour->GetInstance())->shader = cv::Str(shader);
        behaviour->SetEnabled(false);
        behaviour->SetEnabled(true);
        return *behaviour;
    }
    static std::vector<const void*> Components(const ImageFilterArray& filters)
    {
        std::vector<const void*> components;
        for (const ImageFilter& filter : filters)
            components.push_back(filter.component);
        return components;
    }
};
}  // namespace

TEST_F(ImageEffectBindingsTest, EnabledEffectsAreTheCamerasFiltersOpaqueOnesAfterOpaqueGeometry)
{
    Camera& camera = MakeCamera();
    GameObject& host = camera.GetGameObject();
    ::MonoBehaviour& invert = AddScript<Sample::InvertEffect>(host, "Hidden/Test/FrameInvert");
    ::MonoBehaviour& grey = AddScript<Sample::GreyscaleEffect>(host, "Hidden/Test/FrameGreyscale");
    ASSERT_TRUE(invert.GetEnabled());

    EXPECT_EQ(Components(camera.GetAfterOpaqueImageFilters()), (std::vector<const void*>{static_cast<Component*>(&grey)}));
    EXPECT_EQ(Components(camera.GetFinalImageFilters()), (std::vector<const void*>{static_cast<Component*>(&invert)}));
    EXPECT_FALSE(camera.GetAfterOpaqueImageFilters()[0].transformsToLDR);

    // Disabled: no longer a filter; enabled again: once.
    grey.SetEnabled(false);
    EXPECT_TRUE(camera.GetAfterOpaqueImageFilters().empty());
    grey.SetEnabled(true);
    invert.SetEnabled(true);
    EXPECT_EQ(camera.GetAfterOpaqueImageFilters().size(), 1u);
    EXPECT_EQ(camera.GetFinalImageFilters().size(), 1u);

    // A behaviour without OnRenderImage, and one on a game object without a camera, add nothing.
    AddScript<Sample::InvertEffect>(*MakeGameObject("NoCamera"), "Hidden/Test/FrameInvert");
    ::MonoBehaviour* spinner = Object::Produce<::MonoBehaviour>();
    spinner->Reset();
    host.AddComponentInternal(spinner);
    spinner->SetScriptClass(Sample::Spinner::StaticClass());
    EXPECT_EQ(camera.GetFinalImageFilters().size(), 1u);

    // Destroying the behaviour takes its filter away.
    DestroyObject(&invert);
    EXPECT_TRUE(camera.GetFinalImageFilters().empty());
}

TEST_F(ImageEffectBindingsTest, TheCamerasCallRunsStartThenOnRenderImageWithTheChainsTextures)
{
    Camera& camera = MakeCamera();
    ::MonoBehaviour& grey = AddScript<Sample::GreyscaleEffect>(camera.GetGameObject(), "Hidden/Test/FrameGreyscale");
    RenderTexture* source = Object::Produce<RenderTexture>();
    source->Reset();
    m_Made.push_back(source->GetInstanceID());
    ASSERT_EQ(camera.GetAfterOpaqueImageFilters().size(), 1u);
    const ImageFilter filter = camera.GetAfterOpaqueImageFilters()[0];

    // The shader the effect names, in the name map (it never got a runtime form).
    Shader* shader = MapShader("Hidden/Test/FrameGreyscale");
    struct Unmap { ~Unmap() { SetGameManager(kScriptMapper, nullptr); } } unmap;

    LogCapture log;
    filter.render(filter.component, source, nullptr);
    filter.render(filter.component, source, source);
    EXPECT_TRUE(grey.IsStartDone());
    // The first call makes the material of the named shader and reports it.
    EXPECT_EQ(log.CountOf("GreyscaleEffect on 'Cam': first OnRenderImage, with 'Hidden/Test/FrameGreyscale' into the screen"),
              1u);
    auto* script = static_cast<Sample::GreyscaleEffect*>(grey.GetInstance());
    ASSERT_NE(script->material, nullptr);
    auto* material = static_cast<::Material*>(Native(script->material));
    ASSERT_NE(material, nullptr);
    m_Made.push_back(material->GetInstanceID());
    EXPECT_EQ(material->GetShader(), shader);
}
