// VexraEngine.ProceduralMaterial through its internal calls, on a material whose inputs are made
// here (no package): the native material is wrapped by the managed class of its own kind, a colour
// reaches a colour input and marks it changed, and a name that is not a colour input of the
// material leaves every input as it was with one warning naming it.
#include <cstring>
#include <string>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/SubstanceInput.h"

namespace
{
class ProceduralMaterialBindingsTest : public BindingsTest
{
protected:
    // "Bricks" with a four-float colour input "tint" (white), a three-float "mortar" (grey) and an
    // integer "count" (3), none marked changed.
    ::ProceduralMaterial& MakeBricks()
    {
        ::ProceduralMaterial* material = Object::Produce<::ProceduralMaterial>();
        material->SetName("Bricks");
        m_Made.push_back(material->GetInstanceID());
        SubstanceInput tint;
        tint.name = "tint";
        tint.internalType = 3;
        SubstanceInput mortar;
        mortar.name = "mortar";
        mortar.internalType = 2;
        SubstanceInput count;
        count.name = "count";
        count.internalType = 4;
        material->GetInputs() = {tint, mortar, count};
        const float white[4] = {1, 1, 1, 1}, grey[4] = {0.5f, 0.5f, 0.5f, 0};
        std::memcpy(material->FindInput("tint")->value.scalar, white, sizeof(white));
        std::memcpy(material->FindInput("mortar")->value.scalar, grey, sizeof(grey));
        material->FindInput("count")->value.scalar[0] = 3;
        for (SubstanceInput& input : material->GetInputs())
            input.flags &= ~kSubstanceInputChanged;
        return *material;
    }
};
}  // namespace

TEST_F(ProceduralMaterialBindingsTest, AColourReachesAColourInputAndAnyOtherNameIsWarnedAbout)
{
    struct Case
    {
        const char* name;
        const char* changed;  // the input the colour lands in, or null
    };
    const Case cases[] = {{"tint", "tint"}, {"mortar", "mortar"}, {"count", nullptr}, {"missing", nullptr}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ::ProceduralMaterial& native = MakeBricks();
        auto* material = cv::As<VexraEngine::ProceduralMaterial>(Scripting::WrapperForObject(&native));
        ASSERT_NE(material, nullptr) << "a procedural material's wrapper is a ProceduralMaterial";
        LogCapture log;
        material->SetProceduralColor(cv::Str(c.name), ColorRGBAf(0.2f, 0.8f, 0.3f, 1.0f));
        const std::string warning = std::string("ProceduralMaterial Bricks has no colour input '") + c.name + "'.";
        EXPECT_EQ(log.CountOf(warning), c.changed == nullptr ? 1u : 0u);
        for (const SubstanceInput& input : native.GetInputs())
        {
            SCOPED_TRACE(input.name.c_str());
            const bool lands = c.changed != nullptr && input.name == c.changed;
            EXPECT_EQ((input.flags & kSubstanceInputChanged) != 0, lands);
            if (!lands)
                continue;
            EXPECT_FLOAT_EQ(input.value.scalar[0], 0.2f);
            EXPECT_FLOAT_EQ(input.value.scalar[1], 0.8f);
            EXPECT_FLOAT_EQ(input.value.scalar[2], 0.3f);
        }
        EXPECT_EQ(native.FindInput("count")->value.scalar[0], 3.0f);
        EXPECT_FLOAT_EQ(native.FindInput("tint")->value.scalar[0], std::strcmp(c.name, "tint") == 0 ? 0.2f : 1.0f);
    }
}
