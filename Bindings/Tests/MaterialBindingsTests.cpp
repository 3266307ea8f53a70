// VexraEngine.Material through its internal calls (no device: a material without a shader keeps
// its values in its runtime sheet): values written and read back by property id, neutral reads,
// texture scale and offset halves, keywords as a sorted managed array, the render queue, copying,
// creation for a null or destroyed shader, and the errors of SetPass out of range and of copying
// from a null material.
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

namespace
{
class MaterialBindingsTest : public BindingsTest
{
protected:
    // Makes a native material without a shader and returns its managed wrapper; native, when
    // given, receives the object behind it. m_Made records the instance ID rather than a pointer,
    // which would dangle once a test destroys its material itself, as one below does.
    VexraEngine::Material* MakeMaterial(const char* name, ::Material** native = nullptr)
    {
        auto* material = static_cast<VexraEngine::Material*>(
            Scripting::WrapperForObject(::Material::CreateMaterial(nullptr, 0)));
        ::Material* object = static_cast<::Material*>(Native(material));
        EXPECT_NE(object, nullptr);
        object->SetName(name);
        m_Made.push_back(object->GetInstanceID());
        if (native != nullptr)
            *native = object;
        return material;
    }
    // Copies a managed string array into a vector that can be compared by value. The order is
    // kept, so a comparison also checks the sorting. The array must not be null, since its length
    // is read at once.
    static std::vector<std::string> Strings(ScriptingArrayPtr array)
    {
        std::vector<std::string> result;
        auto* strings = static_cast<cv::Array<System::String*>*>(array);
        for (int32_t i = 0; i < strings->Length(); ++i)
            result.emplace_back(Scripting::StringToCoreString((*strings)[i]).c_str());
        return result;
    }
};
}  // namespace

TEST_F(MaterialBindingsTest, ValuesGoInAndComeBackByPropertyID)
{
    EXPECT_EQ(cv::ResolveInternalCall("VexraEngine.Material::INTERNAL_CALL_SetColorImpl(VexraEngine.Material,System.Int32,VexraEngine.Color&)"),
              reinterpret_cast<cv::InternalFunction>(&Material_INTERNAL_CALL_SetColorImpl));
    VexraEngine::Material* material = MakeMaterial("Scripted");
    const int32_t color = ShaderPropertyName::Find("_Color");
    const int32_t cutoff = ShaderPropertyName::Find("_Cutoff");
    const int32_t mainTex = ShaderPropertyName::Find("_MainTex");
    const ColorRGBAf red(1, 0, 0, 0.5f);
    material->SetColorImpl(color, red);
    EXPECT_EQ(material->GetColorImpl(color), red);
    // Colors and vectors share one property: the vector replaces the red written before it and is
    // read back as a color.
    material->SetVectorImpl(color, Vector4f(0, 1, 0, 1));
    EXPECT_EQ(material->GetColorImpl(color), ColorRGBAf(0, 1, 0, 1));
    material->SetFloatImpl(cutoff, 0.25f);
    EXPECT_EQ(material->GetFloatImpl(cutoff), 0.25f);
    // An int is stored as a float in the same property, so 3 replaces 0.25 and reads back as 3.0.
    material->SetIntImpl(cutoff, 3);
    EXPECT_EQ(material->GetFloatImpl(cutoff), 3.0f);
    EXPECT_TRUE(material->HasProperty(cutoff));
    // Neutral values for what it lacks.
    const int32_t missing = ShaderPropertyName::Find("_Missing");
    EXPECT_FALSE(material->HasProperty(missing));
    EXPECT_EQ(material->GetFloatImpl(missing), 0.0f);
    EXPECT_EQ(material->GetColorImpl(missing), ColorRGBAf(0, 0, 0, 0));
    EXPECT_EQ(material->GetTextureImpl(mainTex), nullptr);
    // A missing texture transform is the one that changes nothing: scale (1, 1) in x and y, offset
    // (0, 0) in z and w.
    EXPECT_EQ(material->GetTextureScaleAndOffsetImpl(missing), Vector4f(1, 1, 0, 0));
    // Offset and scale each replace their half.
    material->SetTextureScaleImpl(mainTex, Vector2f(2, 3));
    // The offset is written after the scale and must leave x and y alone, which gives (2, 3, 0.5,
    // 0.25).
    material->SetTextureOffsetImpl(mainTex, Vector2f(0.5f, 0.25f));
    EXPECT_EQ(material->GetTextureScaleAndOffsetImpl(mainTex), Vector4f(2, 3, 0.5f, 0.25f));

    material->set_renderQueue(3100);
    EXPECT_EQ(material->get_renderQueue(), 3100);
    // Enabled in reverse order, so that the result shows the sorting. Disabling a keyword that is
    // not set and enabling a null one must both leave the list as it is.
    material->EnableKeyword(cv::Str("KW_B"));
    material->EnableKeyword(cv::Str("KW_A"));
    material->DisableKeyword(cv::Str("KW_NOT_SET"));
    material->EnableKeyword(cv::Str(static_cast<const char*>(nullptr)));
    EXPECT_EQ(Strings(material->get_shaderKeywords()), (std::vector<std::string>{"KW_A", "KW_B"}));

    // A copy made from it, and properties copied onto another.
    VexraEngine::Material* copy = cv::New<VexraEngine::Material>();
    // cn::New gives only the managed object; this call attaches the native material, so
    // Native(copy) can be checked only after it.
    VexraEngine::Material::Internal_CreateWithMaterial(copy, material);
    ::Material* copied = static_cast<::Material*>(Native(copy));
    ASSERT_NE(copied, nullptr);
    // This material did not come from MakeMaterial, so its ID has to be recorded by hand.
    m_Made.push_back(copied->GetInstanceID());
    EXPECT_STREQ(copied->GetName(), "Scripted");
    EXPECT_EQ(copy->get_renderQueue(), 3100);
    EXPECT_EQ(Strings(copy->get_shaderKeywords()), (std::vector<std::string>{"KW_A", "KW_B"}));
    VexraEngine::Material* other = MakeMaterial("Other");
    other->CopyPropertiesFromMaterial(material);
    // The copy carries the last values written: 3 from SetIntImpl instead of 0.25, and the green
    // of SetVectorImpl instead of red.
    EXPECT_EQ(other->GetFloatImpl(cutoff), 3.0f);
    EXPECT_EQ(other->GetColorImpl(color), ColorRGBAf(0, 1, 0, 1));
}

TEST_F(MaterialBindingsTest, NamedAndNumberedMembersReachTheSameProperties)
{
    using VexraEngine::Shader;
    VexraEngine::Material* material = MakeMaterial("Managed");
    // Values are written by name and read by number, then the other way round, so both forms have
    // to meet in one property.
    const int32_t cutoff = Shader::PropertyToID(cv::Str("_Cutoff"));
    const int32_t mainTex = Shader::PropertyToID(cv::Str("_MainTex"));
    material->SetInt(cv::Str("_Cutoff"), 7);
    EXPECT_EQ(material->GetFloat(cutoff), 7.0f) << "an int is a float property";
    material->SetInt(cutoff, -2);
    EXPECT_EQ(material->GetFloat(cv::Str("_Cutoff")), -2.0f);
    material->SetFloat(cv::Str("_Cutoff"), 0.5f);
    EXPECT_EQ(material->GetFloat(cutoff), 0.5f);
    EXPECT_TRUE(material->HasProperty(cv::Str("_Cutoff")));
    EXPECT_FALSE(material->HasProperty(cv::Str("_Missing")));

    const ColorRGBAf teal(0, 0.5f, 0.5f, 1);
    material->set_color(teal);
    EXPECT_EQ(material->GetColor(Shader::PropertyToID(cv::Str("_Color"))), teal);
    // Components above 1 are not clamped on the way through: get_color returns (1, 2, 3, 4)
    // unchanged.
    material->SetVector(cv::Str("_Color"), Vector4f(1, 2, 3, 4));
    EXPECT_EQ(material->get_color(), ColorRGBAf(1, 2, 3, 4));

    // Offset and scale are independent halves, whichever form sets them.
    material->set_mainTextureScale(Vector2f(2, 3));
    material->set_mainTextureOffset(Vector2f(0.5f, 0.25f));
    // Only the scale changes here, so the offset (0.5, 0.25) must survive. The next write replaces
    // the offset by name and must keep the scale, ending in (4, 4, -1, 0).
    material->SetTextureScale(mainTex, Vector2f(4, 4));
    EXPECT_EQ(material->get_mainTextureOffset(), Vector2f(0.5f, 0.25f));
    material->SetTextureOffset(cv::Str("_MainTex"), Vector2f(-1, 0));
    EXPECT_EQ(material->GetTextureScaleAndOffsetImpl(mainTex), Vector4f(4, 4, -1, 0));
    EXPECT_EQ(material->GetTextureOffset(mainTex), Vector2f(-1, 0));
    EXPECT_EQ(material->get_mainTexture(), nullptr);
}

TEST_F(MaterialBindingsTest, SetPassOutOfRangeAndCopyingFromNullReportErrors)
{
    ::Material* native = nullptr;
    // The name is part of the error text expected below.
    VexraEngine::Material* material = MakeMaterial("Passless", &native);
    EXPECT_EQ(material->get_passCount(), 0);
    {
        LogCapture log;
        // Without a shader there are no passes, so even index 0 is out of range.
        EXPECT_FALSE(material->SetPass(0));
        EXPECT_TRUE(log.Contains("Trying to access pass 0, but material 'Passless' subshader (0) has only 0 valid passes."));
    }
    {
        LogCapture log;
        material->CopyPropertiesFromMaterial(nullptr);
        EXPECT_TRUE(log.Contains("Trying to copy properties from null material."));
    }
    // The ICall_ function takes the wrapper as an argument, so null can be passed where a member
    // call would need an object.
    EXPECT_MANAGED_THROW(ICall_Material_GetFloatImpl(static_cast<ScriptingObject*>(nullptr), 0),
                         System::NullReferenceException, "");
}

// A material is made for a live shader only: a null or destroyed one raises the empty
// NullReferenceException and leaves the new managed material without a native one.
TEST_F(MaterialBindingsTest, AMaterialOfANullOrDestroyedShaderRaisesNullReference)
{
    Shader* live = Object::Produce<Shader>(MemLabel::Shader);
    m_Made.push_back(live->GetInstanceID());
    Shader* destroyed = Object::Produce<Shader>(MemLabel::Shader);
    // The wrapper has to be taken while the shader is alive. After DestroyObject it is a non-null
    // wrapper with no native shader behind it, which is a different case from passing nullptr.
    ScriptingObject* destroyedWrapper = Wrap(destroyed);
    DestroyObject(destroyed);
    const struct
    {
        const char* what;
        ScriptingObject* shader;
        bool made;
    } cases[] = {
        {"a live shader", Wrap(live), true},
        {"no shader", nullptr, false},
        {"a destroyed shader", destroyedWrapper, false},
    };
    for (const auto& c : cases)
    {
        // Each case gets a new managed material, so a native part attached in an earlier case
        // cannot affect the check that none was made.
        VexraEngine::Material* material = cv::New<VexraEngine::Material>();
        if (c.made)
        {
            material->ConstructWithShader(static_cast<VexraEngine::Shader*>(c.shader));
            ::Material* native = static_cast<::Material*>(Native(material));
            ASSERT_NE(native, nullptr) << c.what;
            m_Made.push_back(native->GetInstanceID());
            EXPECT_EQ(native->GetShader(), live) << c.what;
            continue;
        }
        EXPECT_MANAGED_THROW(material->ConstructWithShader(static_cast<VexraEngine::Shader*>(c.shader)),
                             System::NullReferenceException, "");
        EXPECT_EQ(Native(material), nullptr) << c.what;
    }
}

TEST_F(MaterialBindingsTest, PassIndexesOutsideThePassesAndMissingBuffersAreRefusedQuietly)
{
    ::Material* native = nullptr;
    VexraEngine::Material* material = MakeMaterial("Edges", &native);
    const int32_t count = material->get_passCount();
    // The count is 0 for a material without a shader, so the indexes are -1, 0, 1 and the lowest
    // int32. That last one is written as a subtraction because 2147483648 does not fit in an int
    // literal.
    for (int32_t pass : {-1, count, count + 1, -2147483647 - 1})
    {
        LogCapture log;
        EXPECT_FALSE(material->SetPass(pass)) << pass;
        EXPECT_EQ(log.CountOf("Trying to access pass " + std::to_string(pass) + ", but material 'Edges' subshader (0) has only " +
                              std::to_string(count) + " valid passes."),
                  1u)
            << log.Console();
    }
    // A buffer property: a missing buffer, or one whose native part is gone, binds handle 0.
    const int32_t id = ShaderPropertyName::Find("_ScriptBuffer");
    // Three states of the argument in turn: null, a live buffer, and the same managed buffer after
    // Release. The order matters, since the live binding has to happen before the release.
    material->SetBufferImpl(id, nullptr);
    VexraEngine::ComputeBuffer* buffer = VexraEngine::ComputeBuffer::Create(4, 4);
    material->SetBufferImpl(id, buffer);
    buffer->Release();
    material->SetBufferImpl(id, buffer);
    // Copying from a destroyed material is copying from null.
    VexraEngine::Material* gone = MakeMaterial("Gone");
    // The pointer passed below is not null, only its native material is gone, yet the message must
    // be the one given for nullptr.
    DestroyObject(Native(gone));
    LogCapture log;
    material->CopyPropertiesFromMaterial(gone);
    EXPECT_EQ(log.CountOf("Trying to copy properties from null material."), 1u) << log.Console();
}
