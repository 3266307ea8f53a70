// VexraEngine.Texture and VexraEngine.Texture3D through their internal calls: the data size, the
// sampling settings and the texel size of any texture, the built-in white texture, and the volume
// texture's creation (and its refusal, which leaves no texture behind), pixels and upload under
// the readable rule.
#include <functional>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"
#include "ScriptingAPI/VectorClasses.h"

namespace
{
class TextureBindingsTest : public BindingsTest
{
protected:
    template <class NativeTexture, class Managed>
    NativeTexture* Track(Managed* texture, const char* name)
    {
        auto* object = static_cast<NativeTexture*>(Native(texture));
        EXPECT_NE(object, nullptr);
        if (object == nullptr)
            return nullptr;
        object->SetName(name);
        m_Made.push_back(object->GetInstanceID());
        return object;
    }
    VexraEngine::Texture3D* MakeVolume(int32_t width, int32_t height, int32_t depth, ::Texture3D** native = nullptr)
    {
        VexraEngine::Texture3D* texture = cv::New<VexraEngine::Texture3D>();
        texture->Construct(width, height, depth, 4, false);
        ::Texture3D* object = Track<::Texture3D>(texture, "Volume");
        if (native != nullptr)
            *native = object;
        return texture;
    }
    static cv::Array<ColorRGBAf>* Colors(size_t count, const ColorRGBAf& value)
    {
        cv::Array<ColorRGBAf>* array = cv::Array<ColorRGBAf>::New(static_cast<int32_t>(count));
        for (int32_t i = 0; i < array->Length(); ++i)
            (*array)[i] = value;
        return array;
    }
};
}  // namespace

TEST_F(TextureBindingsTest, AnyTextureAnswersItsSizeAndTakesItsSamplingSettings)
{
    VexraEngine::Texture2D* flat = cv::New<VexraEngine::Texture2D>();
    flat->Construct(16, 4, 4, false, false);
    ::Texture2D* native = Track<::Texture2D>(flat, "Flat");
    VexraEngine::Texture* texture = flat;
    EXPECT_EQ(texture->get_width(), 16);
    EXPECT_EQ(texture->get_height(), 4);
    const Vector2f texel = texture->get_texelSize();
    EXPECT_FLOAT_EQ(texel.x, 1.0f / 16);
    EXPECT_FLOAT_EQ(texel.y, 1.0f / 4);
    texture->set_filterMode(0);
    texture->set_anisoLevel(3);
    texture->set_wrapMode(1);
    EXPECT_EQ(native->GetFilterMode(), 0);
    EXPECT_EQ(native->GetAnisoLevel(), 3);
    EXPECT_EQ(texture->get_wrapMode(), 1);
    // A volume texture's size through the same members.
    VexraEngine::Texture* volume = MakeVolume(8, 2, 4);
    EXPECT_EQ(volume->get_width(), 8);
    EXPECT_EQ(volume->get_height(), 2);
    // A destroyed texture is null to every member.
    DestroyObject(native);
    EXPECT_MANAGED_THROW(texture->get_width(), System::NullReferenceException, "");
}

TEST_F(TextureBindingsTest, RefusedVolumeParametersRaiseAndLeaveNoTextureBehind)
{
    struct Case
    {
        int32_t width, height, depth, format;
        const char* error;
    } cases[] = {
        {4096, 4, 4, 4, "Texture3D has out of range width / height / depth (4096x4x4, max allowed 2048)"},
        {4, 4, 4, 32, "Texture3D does not support compressed formats (format 32)"},
        {4, 4, 4, 9999, "Invalid texture format (9999) for Texture3D"},
    };
    for (const Case& c : cases)
    {
        const size_t before = Object::GetLoadedObjectCount();
        VexraEngine::Texture3D* texture = cv::New<VexraEngine::Texture3D>();
        LogCapture log;
        EXPECT_MANAGED_THROW(texture->Construct(c.width, c.height, c.depth, c.format, false),
                             VexraEngine::VexraException, "Failed to create texture because of invalid parameters.");
        EXPECT_EQ(log.CountOf(c.error), 1u) << log.Console();
        EXPECT_EQ(Native(texture), nullptr);
        EXPECT_EQ(Object::GetLoadedObjectCount(), before) << c.error;
    }
}

TEST_F(TextureBindingsTest, VolumePixelsFollowTheReadableRule)
{
    ::Texture3D* native = nullptr;
    VexraEngine::Texture3D* texture = MakeVolume(2, 2, 2, &native);
    EXPECT_TRUE(native->GetIsReadable());
    {
        LogCapture log;
        texture->SetPixels(Colors(8, ColorRGBAf(1, 0, 0, 1)), 0);
        texture->SetPixels(Colors(8, ColorRGBAf(1, 0, 0, 1)), 5);
        EXPECT_EQ(log.CountOf("Invalid mip level"), 1u) << log.Console();
        texture->SetPixels(nullptr, 0);   // no colours: nothing written, nothing said
        EXPECT_EQ(log.Count(), 1u) << log.Console();
    }
    auto* bytes = reinterpret_cast<cv::Array<ColorRGBAf>*>(cv::NewArray(VexraEngine::Color32Class(), 8));
    EXPECT_MANAGED_THROW(texture->SetPixels(bytes, 0), System::ArgumentException,
                         "The array's elements take 4 bytes; colours need 16");
    // Uploading without keeping the pixels makes the texture unreadable for scripts.
    texture->Apply(false, true);
    EXPECT_FALSE(native->GetIsReadable());
    const char* message = "Texture 'Volume' is not readable, the texture memory can not be accessed from scripts. "
                          "You can make the texture readable in the Texture Import Settings.";
    const std::function<void()> calls[] = {
        [&] { texture->SetPixels(Colors(8, ColorRGBAf())); },
        [&] { texture->Apply(); },
    };
    for (const auto& call : calls)
        EXPECT_MANAGED_THROW(call(), VexraEngine::VexraException, message);
}

// The built-in white texture: none before the textures area made it, then its wrapper.
class WhiteTextureBindingsTest : public BindingsDeviceTest
{
};

TEST_F(WhiteTextureBindingsTest, IsTheTexturesAreasOwn)
{
    CleanupBuiltinTextures();
    EXPECT_EQ(VexraEngine::Texture2D::get_whiteTexture(), nullptr);
    InitializeBuiltinTextures();
    ASSERT_NE(GetWhiteTexture(), nullptr);
    VexraEngine::Texture2D* white = VexraEngine::Texture2D::get_whiteTexture();
    EXPECT_EQ(Native(white), GetWhiteTexture());
    cv::Array<ColorRGBA32>* pixels = white->GetPixels32(0);
    ASSERT_NE(pixels, nullptr);
    ASSERT_GT(pixels->Length(), 0);
    EXPECT_EQ((*pixels)[0].r, 255);
    EXPECT_EQ((*pixels)[0].a, 255);
    CleanupBuiltinTextures();
}
