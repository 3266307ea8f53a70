// VexraEngine.Texture2D through its internal calls: creation and its refusal, pixels written and
// read back (single, rectangles, bilinear, whole levels as Color32), the readable rule, the arrays
// a script passes or asks for, loading and encoding PNG bytes.
#include <cstring>
#include <functional>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Textures/Texture2D.h"
#include "ScriptingAPI/VectorClasses.h"

namespace
{
// Helpers that make a managed texture together with its native object, and managed colour arrays
// from plain vectors.
class Texture2DBindingsTest : public BindingsTest
{
protected:
    VexraEngine::Texture2D* MakeTexture(int32_t width, int32_t height, int32_t format, bool mipmap,
                                        ::Texture2D** native = nullptr)
    {
        VexraEngine::Texture2D* texture = cv::New<VexraEngine::Texture2D>();
        // The last argument asks for a texture that is not linear, so textures made here are
        // stored as sRGB.
        texture->Construct(width, height, format, mipmap, false);
        auto* object = static_cast<::Texture2D*>(Native(texture));
        EXPECT_NE(object, nullptr);
        // The name appears in the message expected by the test of unreadable textures, so changing
        // it breaks that test.
        object->SetName("Pixels");
        m_Made.push_back(object->GetInstanceID());
        if (native != nullptr)
            *native = object;
        return texture;
    }
    static cv::Array<ColorRGBAf>* Colors(const std::vector<ColorRGBAf>& values)
    {
        // The array is as long as the vector, so a test can pass too few values on purpose.
        cv::Array<ColorRGBAf>* array = cv::Array<ColorRGBAf>::New(static_cast<int32_t>(values.size()));
        for (size_t i = 0; i < values.size(); ++i)
            (*array)[static_cast<int32_t>(i)] = values[i];
        return array;
    }
};

bool Same(const ColorRGBAf& a, const ColorRGBAf& b)
{
    // Within the step of an 8-bit channel.
    const float step = 1.0f / 255;
    return std::abs(a.r - b.r) <= step && std::abs(a.g - b.g) <= step && std::abs(a.b - b.b) <= step &&
           std::abs(a.a - b.a) <= step;
}
}  // namespace

TEST_F(Texture2DBindingsTest, CreationMakesTheTextureOrRaises)
{
    ::Texture2D* native = nullptr;
    MakeTexture(8, 4, 4, true, &native);
    EXPECT_EQ(native->GetDataWidth(), 8);
    EXPECT_EQ(native->GetTextureFormat(), 4);
    // 8 × 4, 4 × 2, 2 × 1 and 1 × 1 make four levels.
    EXPECT_EQ(native->CountMipmaps(), 4);
    EXPECT_EQ(native->GetStoredColorSpace(), 1);   // not linear: sRGB
    // Built by hand because MakeTexture expects creation to succeed and goes on to use the native
    // object.
    VexraEngine::Texture2D* bad = cv::New<VexraEngine::Texture2D>();
    LogCapture log;
    EXPECT_MANAGED_THROW(bad->Construct(20000, 4, 4, false, false), VexraEngine::VexraException,
                         "Failed to create texture because of invalid parameters.");
    // The refused wrapper is left without a native object behind it.
    EXPECT_EQ(Native(bad), nullptr);
}

TEST_F(Texture2DBindingsTest, PixelsWrittenReadBackAtTheirPlaces)
{
    VexraEngine::Texture2D* texture = MakeTexture(4, 4, 4, true);
    const ColorRGBAf red(1, 0, 0, 1), blue(0, 0, 1, 0.5f);
    texture->SetPixel(1, 2, red);
    cv::Array<ColorRGBAf>* back = texture->GetPixels(0, 0, 4, 4, 0);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->Length(), 16);
    // Texels are stored row by row, so (x, y) is at y × width + x: (1, 2) is element 2 × 4 + 1 =
    // 9.
    EXPECT_TRUE(Same((*back)[2 * 4 + 1], red));
    // A 2x2 block at (2, 0), then the whole of level 1 from Color32.
    texture->SetPixels(2, 0, 2, 2, Colors(std::vector<ColorRGBAf>(4, blue)), 0);
    back = texture->GetPixels(2, 0, 2, 2, 0);
    ASSERT_EQ(back->Length(), 4);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_TRUE(Same((*back)[i], blue)) << i;
    // The coordinates times the 4 texels of a side give exactly (1, 2), so the neighbours are not
    // blended in.
    EXPECT_TRUE(Same(texture->GetPixelBilinear(1.0f / 4, 2.0f / 4), red));
    cv::Array<ColorRGBA32>* whole = texture->GetPixels32(0);
    ASSERT_EQ(whole->Length(), 16);
    EXPECT_EQ((*whole)[2 * 4 + 1].r, 255);
    EXPECT_EQ((*whole)[2].b, 255);
    // 0.5 × 255 falls between two bytes, so either neighbour is accepted.
    EXPECT_NEAR((*whole)[2].a, 128, 1);
    EXPECT_EQ(texture->GetPixels32(1)->Length(), 4);
    EXPECT_EQ(texture->GetPixels32(2)->Length(), 1);
    texture->Apply();
}

// The whole-level forms size their block from the level: 256 x 64 is 2 x 1 at level 7 and 1 x 1 at
// level 8 (the height would be 0).
TEST_F(Texture2DBindingsTest, WholeLevelPixelsTakeTheLevelsSizeNeverBelowOne)
{
    VexraEngine::Texture2D* texture = MakeTexture(256, 64, 4, true);
    const ColorRGBAf green(0, 1, 0, 1), red(1, 0, 0, 1);
    const struct
    {
        // Level 6 is 256 / 64 = 4 by 64 / 64 = 1. From level 7 on the halved height would be 0 and
        // counts as 1, which leaves 2 × 1 and then 1 × 1.
        int32_t level, texels;
    } levels[] = {{0, 256 * 64}, {6, 4 * 1}, {7, 2 * 1}, {8, 1}};
    for (const auto& c : levels)
    {
        SCOPED_TRACE(c.level);
        texture->SetPixels(Colors(std::vector<ColorRGBAf>(static_cast<size_t>(c.texels), green)), c.level);
        cv::Array<ColorRGBAf>* back = texture->GetPixels(c.level);
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->Length(), c.texels);
        for (int32_t i = 0; i < c.texels; ++i)
            ASSERT_TRUE(Same((*back)[i], green)) << i;
        // Each level is left red after its check, so green read at the next level cannot have come
        // from one already visited.
        texture->SetPixels(Colors(std::vector<ColorRGBAf>(static_cast<size_t>(c.texels), red)), c.level);
    }
    // Without a level the call means level 0, which the loop last wrote in red.
    EXPECT_EQ(texture->GetPixels()->Length(), 256 * 64);
    EXPECT_TRUE(Same((*texture->GetPixels())[0], red));
}

TEST_F(Texture2DBindingsTest, ArraysAreSizedAndCheckedBeforeATexelIsTouched)
{
    VexraEngine::Texture2D* texture = MakeTexture(4, 4, 4, true);
    // A call that is refused with a logged error and not with an exception. It is a std::function
    // because the lambdas capture the texture.
    struct Case
    {
        const char* what;
        std::function<void()> call;
        const char* error;
    };
    // A 4 × 4 texture has levels 0, 1 and 2. The 3 in the message is the number of levels, so 3
    // itself is already refused.
    const Case cases[] = {
        {"mip -1", [&] { EXPECT_EQ(texture->GetPixels32(-1), nullptr); },
         "GetPixels32 failed: invalid miplevel, must be between 0 and 3"},
        {"mip past the chain", [&] { EXPECT_EQ(texture->GetPixels32(3), nullptr); },
         "GetPixels32 failed: invalid miplevel, must be between 0 and 3"},
        {"block beyond the level", [&] { EXPECT_EQ(texture->GetPixels(0, 0, 5, 4, 0), nullptr); },
         "Texture rectangle is out of bounds (0 + 5 > 4)"},
        {"short array", [&] { texture->SetPixels(0, 0, 4, 4, Colors(std::vector<ColorRGBAf>(3)), 0); },
         "Array size must be at least width*height"},
        {"null array", [&] { texture->SetPixels(0, 0, 1, 1, nullptr, 0); },
         "Array size must be at least width*height"},
    };
    for (const Case& c : cases)
    {
        // A fresh capture for each case, so the count of 1 covers that case's call alone.
        LogCapture capture;
        c.call();
        EXPECT_EQ(capture.CountOf(c.error), 1u) << c.what << "\n" << capture.Console();
    }
    // A block whose texel count overflows 32 bits gives null before anything is allocated.
    EXPECT_EQ(texture->GetPixels(0, 0, 65536, 65536, 0), nullptr);
    // A negative size raises, unlike a block that is merely too large, which is logged and gives
    // null.
    EXPECT_MANAGED_THROW(texture->GetPixels(0, 0, -2, 4, 0), System::ArgumentException,
                         "GetPixels block size -2x4 is negative");
    // Color32 elements where Color ones belong.
    auto* bytes = reinterpret_cast<cv::Array<ColorRGBAf>*>(cv::NewArray(VexraEngine::Color32Class(), 16));
    EXPECT_MANAGED_THROW(texture->SetPixels(0, 0, 4, 4, bytes, 0), System::ArgumentException,
                         "The array's elements take 4 bytes; colours need 16");
    // A compressed texture's Color32 level is at least its format's minimum side: 2x2 of format 32
    // is 8x8, and a 256x128 RGBA texture's level 1 is 128x64.
    LogCapture quiet;
    EXPECT_EQ(MakeTexture(2, 2, 32, false)->GetPixels32(0)->Length(), 64);
    // The minimum sides of the format table, for every format a 2x2 texture can be made in.
    for (int32_t format = 1; format <= 64; ++format)
    {
        ::Texture2D* made = Object::Produce<::Texture2D>();
        made->Reset();
        // Tries the format on a bare native texture first, because MakeTexture reports a failure
        // when a texture cannot be created. The probe is destroyed before its result is used.
        const bool valid = made->InitTexture(2, 2, format, 0, 1, -1, 0);
        Object::DestroySingleObject(made->GetInstanceID());
        if (!valid)
            continue;
        // The first match decides. Format 12 gives a side of 4 and so 16 colours; formats 37 to 40
        // are left out of the range around them and keep the texture's own side of 2, which gives
        // 4.
        const int32_t side = format == 30 || format == 31                                        ? 16
                             : format == 32 || format == 33 || format == 60 || format == 61    ? 8
                             : (format >= 10 && format <= 12) || (format >= 24 && format <= 27) ||
                                       (format >= 34 && format <= 47 && (format < 37 || format > 40))
                                 ? 4
                                 : 2;
        cv::Array<ColorRGBA32>* pixels = MakeTexture(2, 2, format, false)->GetPixels32(0);
        ASSERT_NE(pixels, nullptr) << format;
        EXPECT_EQ(pixels->Length(), side * side) << "format " << format;
    }
    EXPECT_EQ(MakeTexture(256, 128, 4, true)->GetPixels32(1)->Length(), 128 * 64);
}

TEST_F(Texture2DBindingsTest, ATextureThatIsNotReadableRaisesOnPixelAccess)
{
    ::Texture2D* native = nullptr;
    VexraEngine::Texture2D* texture = MakeTexture(4, 4, 4, false, &native);
    // Switched off after creation, so the texture itself is valid and only its flag can make the
    // calls fail.
    native->SetIsReadable(false);
    const char* message = "Texture 'Pixels' is not readable, the texture memory can not be accessed from scripts. "
                          "You can make the texture readable in the Texture Import Settings.";
    // The arguments fit the 4 × 4 texture, so nothing but the flag can raise, and the message has
    // to match in full.
    const std::function<void()> calls[] = {
        [&] { texture->SetPixel(0, 0, ColorRGBAf(1, 1, 1, 1)); },
        [&] { texture->GetPixelBilinear(0.5f, 0.5f); },
        [&] { texture->SetPixels(0, 0, 1, 1, Colors({ColorRGBAf()}), 0); },
        [&] { texture->GetPixels(0, 0, 1, 1, 0); },
        [&] { texture->GetPixels32(0); },
        [&] { texture->Apply(); },
        [&] { texture->ReadPixels(Rectf(0, 0, 1, 1), 0, 0); },
        [&] { texture->EncodeToPNG(); },
    };
    for (const auto& call : calls)
        EXPECT_MANAGED_THROW(call(), VexraEngine::VexraException, message);
}

TEST_F(Texture2DBindingsTest, PngBytesRoundTripThroughAnotherTexture)
{
    VexraEngine::Texture2D* source = MakeTexture(3, 2, 4, false);
    // Six different colours over two rows show up a swapped channel, a mirrored row or a wrong
    // width. The fifth is fully transparent and must still keep its colour.
    const std::vector<ColorRGBAf> pixels = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1},
                                            {1, 1, 0, 1}, {0, 1, 1, 0}, {1, 1, 1, 1}};
    source->SetPixels(0, 0, 3, 2, Colors(pixels), 0);
    cv::Array<uint8_t>* png = source->EncodeToPNG();
    ASSERT_NE(png, nullptr);
    // Guards the comparison below, which reads the first four bytes of the array.
    ASSERT_GT(png->Length(), 8);
    EXPECT_EQ(std::memcmp(png->Elements(), "\x89PNG", 4), 0);
    ::Texture2D* native = nullptr;
    VexraEngine::Texture2D* target = MakeTexture(1, 1, 4, false, &native);
    // The target starts as 1 × 1 and takes on the size of the image. Its native object stays the
    // same, so the pointer taken before the load can still be read.
    EXPECT_TRUE(target->LoadImage(png, false));
    EXPECT_EQ(native->GetDataWidth(), 3);
    cv::Array<ColorRGBAf>* back = target->GetPixels(0, 0, 3, 2, 0);
    ASSERT_NE(back, nullptr);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_TRUE(Same((*back)[i], pixels[i])) << i;
    // Bytes that are no image still load (the placeholder picture); null is refused.
    cv::Array<uint8_t>* junk = cv::Array<uint8_t>::New(16);
    std::memset(junk->Elements(), 0xFF, 16);
    LogCapture log;
    EXPECT_TRUE(target->LoadImage(junk, false));
    // The width was 3 after the first load, so 8 shows that the picture was replaced and not
    // merely left alone.
    EXPECT_EQ(native->GetDataWidth(), 8);
    EXPECT_MANAGED_THROW(target->LoadImage(nullptr, false), System::ArgumentException,
                         "LoadImage needs the bytes of an image, not null");
}
