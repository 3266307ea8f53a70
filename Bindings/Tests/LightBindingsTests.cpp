/*
 * Checks the light bindings from both sides: signature strings must resolve to the raw entry
 * functions, and calls on a script wrapper must reach the native Light behind it. The property
 * tests build a light on a fresh game object, write through a binding, then read the value back
 * through the getter binding or from the native object. Warnings are counted inside short
 * LogCapture scopes, so that a count covers just the calls made in that scope.
 */
#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Objects/GameObjectUtility.h"

namespace
{
class LightBindingsTest : public BindingsTest
{
protected:
    ScriptingObject* MakeLight(const char* name)
    {
        GameObject* gameObject = MakeGameObject(name);
        return Wrap(AddComponent(*gameObject, Light::GetClassTypeStatic()));
    }
};
}  // namespace

TEST_F(LightBindingsTest, NamesResolveThroughTheTable)
{
    // A signature may carry its parameter list or, as for set_shadowBias and set_range below, stop
    // at the method name; both forms have to resolve.
    EXPECT_EQ(cv::ResolveInternalCall("VexraEngine.Light::set_type(VexraEngine.LightType)"),
              reinterpret_cast<cv::InternalFunction>(&Light_set_type));
    EXPECT_EQ(cv::ResolveInternalCall("VexraEngine.Light::INTERNAL_get_color(VexraEngine.Color&)"),
              reinterpret_cast<cv::InternalFunction>(&Light_INTERNAL_get_color));
    EXPECT_EQ(cv::ResolveInternalCall("VexraEngine.Light::set_shadowBias"),
              reinterpret_cast<cv::InternalFunction>(&Light_set_shadowBias));
    EXPECT_EQ(cv::ResolveInternalCall("VexraEngine.Light::set_range"), reinterpret_cast<cv::InternalFunction>(&Light_set_range));
}

TEST_F(LightBindingsTest, ScriptPropertiesReachTheLight)
{
    ScriptingObject* wrapper = MakeLight("Lamp");
    Light& light = *static_cast<Light*>(Native(wrapper));
    ICall_Light_set_type(wrapper, kLightSpot);
    EXPECT_EQ(ICall_Light_get_type(wrapper), kLightSpot);
    const ColorRGBAf red(1, 0, 0, 1);
    ICall_Light_INTERNAL_set_color(wrapper, &red);
    ColorRGBAf read(0, 0, 0, 0);
    ICall_Light_INTERNAL_get_color(wrapper, &read);
    EXPECT_EQ(read, red);
    ICall_Light_set_intensity(wrapper, -2.0f);
    EXPECT_EQ(ICall_Light_get_intensity(wrapper), 0.0f);
    ICall_Light_set_range(wrapper, -5.0f);
    EXPECT_EQ(light.GetRange(), 0.0f);
    ICall_Light_set_shadowBias(wrapper, 42.0f);   // stored unchanged
    EXPECT_EQ(light.GetShadowBias(), 42.0f);
    {
        LogCapture log;
        // The message prints the value as given, with six decimals, and not the clamped one.
        ICall_Light_set_shadowStrength(wrapper, -0.5f);
        EXPECT_EQ(ICall_Light_get_shadowStrength(wrapper), 0.0f);
        EXPECT_EQ(log.CountOf("Shadow strength -0.500000 was clamped to 0..1 range."), 1u) << log.Console();
    }

    // The wrapper outlives its native light here. A call through it must raise the same exception
    // as a call on a null wrapper.
    DestroyObject(Native(wrapper));
    EXPECT_MANAGED_THROW(ICall_Light_get_intensity(wrapper), System::NullReferenceException, "");
    EXPECT_MANAGED_THROW(ICall_Light_set_range(static_cast<ScriptingObject*>(nullptr), 1.0f), System::NullReferenceException, "");
}

TEST_F(LightBindingsTest, ShadowStrengthClampsAndWarnsOnlyWhenItClamped)
{
    ScriptingObject* wrapper = MakeLight("Clamped");
    struct Case
    {
        float given;
        float stored;
        const char* warning;  // null: none
    };
    // The ends 0 and 1 are inside the range and stay silent. NaN is treated like a value above it:
    // 1 is stored and the warning is given.
    const Case cases[] = {
        {1.5f, 1.0f, "Shadow strength 1.500000 was clamped to 0..1 range."},
        {0.5f, 0.5f, nullptr},
        {0.0f, 0.0f, nullptr},
        {1.0f, 1.0f, nullptr},
        {std::nanf(""), 1.0f, "Shadow strength nan was clamped to 0..1 range."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.given);
        LogCapture log;
        ICall_Light_set_shadowStrength(wrapper, c.given);
        EXPECT_EQ(ICall_Light_get_shadowStrength(wrapper), c.stored);
        if (c.warning != nullptr)
            EXPECT_EQ(log.CountOf(c.warning), 1u) << log.Console();
        else
            EXPECT_EQ(log.Console(), "");
    }
    Light& light = *static_cast<Light*>(Native(wrapper));
    // Range has a floor of 0 but, unlike the strength, no ceiling at 1: 2.5 is kept.
    for (const auto& [given, stored] : {std::pair{-3.0f, 0.0f}, std::pair{0.0f, 0.0f}, std::pair{2.5f, 2.5f}})
    {
        ICall_Light_set_range(wrapper, given);
        EXPECT_EQ(light.GetRange(), stored) << given;
    }
}
