// VexraEngine.Texture and VexraEngine.Texture3D through their internal calls: the data size, the
// sampling settings and the texel size of any texture, the built-in white texture, and the volume
// texture's creation (and its refusal, which leaves no texture behind), pixels and upload under
// the readable rule.
#include <cstring>
#include <functional>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"
#include "ScriptingAPI/VectorClasses.h"

namespace
{
// Drives texture wrappers the way a script would and compares what they return, throw or log with
// the native texture behind them. Textures built by the tests go through Track, which finds the
// native object, names it for the expected messages and records its instance ID. Refusals come in
// two forms: a managed exception, caught with EXPECT_MANAGED_THROW, or a logged message after
// which the call returns normally, counted with LogCapture. Helpers further down turn byte vectors
// into managed arrays and patch image headers for the PNG and JPEG tests.
class TextureBindingsTest : public BindingsTest
{
protected:
    // The caller names the native type and the cast is unchecked, so NativeTexture has to be the
    // class the wrapper was really constructed with.
    template <class NativeTexture, class Managed>
    NativeTexture* Track(Managed* texture, const char* name)
    {
        auto* object = static_cast<NativeTexture*>(Native(texture));
        // An EXPECT rather than an ASSERT, because the fatal form cannot be used in a function
        // that returns a value; the null return after it keeps SetName from being reached.
        EXPECT_NE(object, nullptr);
        if (object == nullptr)
            return nullptr;
        // Several expected messages quote this name, such as 'Volume', 'Level' and 'Blocks', so
        // renaming a texture here means changing those strings too.
        object->SetName(name);
        // An ID stays usable as a record even when the test destroys the texture itself, where a
        // stored pointer would dangle.
        m_Made.push_back(object->GetInstanceID());
        return object;
    }
    // The wrapper is the result; a test that also needs the native side passes a pointer to fill
    // in, which becomes null if Track failed.
    VexraEngine::Texture3D* MakeVolume(int32_t width, int32_t height, int32_t depth, ::Texture3D** native = nullptr)
    {
        VexraEngine::Texture3D* texture = cv::New<VexraEngine::Texture3D>();
        texture->Construct(width, height, depth, 4, false);
        ::Texture3D* object = Track<::Texture3D>(texture, "Volume");
        if (native != nullptr)
            *native = object;
        return texture;
    }
    // The count must match the level being written: a 2 x 2 x 2 volume needs 8 colours.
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
    // The calls go through the base class from here on, so they exercise the members shared by
    // flat and volume textures.
    VexraEngine::Texture* texture = flat;
    EXPECT_EQ(texture->get_width(), 16);
    EXPECT_EQ(texture->get_height(), 4);
    // A texel is the reciprocal of each side: 1/16 = 0.0625 across and 1/4 = 0.25 down. Unequal
    // sides would expose swapped axes.
    const Vector2f texel = texture->get_texelSize();
    EXPECT_FLOAT_EQ(texel.x, 1.0f / 16);
    EXPECT_FLOAT_EQ(texel.y, 1.0f / 4);
    texture->set_filterMode(0);
    texture->set_anisoLevel(3);
    texture->set_wrapMode(1);
    // Filter mode and anisotropy are read from the native object, so the check does not rest on a
    // script getter agreeing with its own setter.
    EXPECT_EQ(native->GetFilterMode(), 0);
    EXPECT_EQ(native->GetAnisoLevel(), 3);
    EXPECT_EQ(texture->get_wrapMode(), 1);
    // A volume texture's size through the same members.
    VexraEngine::Texture* volume = MakeVolume(8, 2, 4);
    EXPECT_EQ(volume->get_width(), 8);
    EXPECT_EQ(volume->get_height(), 2);
    // A destroyed texture is null to every member.
    DestroyObject(native);
    // The wrapper outlives its native object, so the managed pointer is still valid to call
    // through and the member itself has to notice the loss.
    EXPECT_MANAGED_THROW(texture->get_width(), System::NullReferenceException, "");
}

TEST_F(TextureBindingsTest, RefusedVolumeParametersRaiseAndLeaveNoTextureBehind)
{
    // One case for each reason to refuse: a side of 4096 above the limit of 2048, a compressed
    // format, and a number that is no format. The other parameters in each row are acceptable, so
    // only the named reason can be the cause.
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
        // Taken before the wrapper exists; an equal count afterwards shows that the failed
        // construction left no native object registered.
        const size_t before = Object::GetLoadedObjectCount();
        // Not passed to Track, since a refused texture has no native object to name or record.
        VexraEngine::Texture3D* texture = cv::New<VexraEngine::Texture3D>();
        LogCapture log;
        EXPECT_MANAGED_THROW(texture->Construct(c.width, c.height, c.depth, c.format, false),
                             VexraEngine::VexraException, "Failed to create texture because of invalid parameters.");
        // The refusal speaks twice: the log carries the specific reason, while the exception has
        // the same general text in all three cases.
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
        // Level 5 does not exist in this texture. The colour count is right for level 0, and the
        // bad level is logged rather than thrown.
        texture->SetPixels(Colors(8, ColorRGBAf(1, 0, 0, 1)), 5);
        EXPECT_EQ(log.CountOf("Invalid mip level"), 1u) << log.Console();
        texture->SetPixels(nullptr, 0);   // no colours: nothing written, nothing said
        // The total is still one, which covers the valid write as well as the null one: neither
        // added a message.
        EXPECT_EQ(log.Count(), 1u) << log.Console();
    }
    // The cast forces an array of 4-byte colours past the C++ type check, so the refusal has to
    // come from the element size found at run time. With 8 elements the length is right, but they
    // hold 32 bytes where 8 float colours take 128.
    auto* bytes = reinterpret_cast<cv::Array<ColorRGBAf>*>(cv::NewArray(VexraEngine::Color32Class(), 8));
    EXPECT_MANAGED_THROW(texture->SetPixels(bytes, 0), System::ArgumentException,
                         "The array's elements take 4 bytes; colours need 16");
    // Uploading without keeping the pixels makes the texture unreadable for scripts.
    texture->Apply(false, true);
    EXPECT_FALSE(native->GetIsReadable());
    const char* message = "Texture 'Volume' is not readable, the texture memory can not be accessed from scripts. "
                          "You can make the texture readable in the Texture Import Settings.";
    // Both calls are refused by the same rule with the same message, so one loop checks them. The
    // colour array has the right length, leaving readability as the reason.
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
    // Starts from a known empty state, so the null answer below does not depend on what ran
    // earlier in the process.
    CleanupBuiltinTextures();
    EXPECT_EQ(VexraEngine::Texture2D::get_whiteTexture(), nullptr);
    InitializeBuiltinTextures();
    // Stops here if creation failed; otherwise two null pointers would compare equal below and the
    // test would pass without a texture.
    ASSERT_NE(GetWhiteTexture(), nullptr);
    VexraEngine::Texture2D* white = VexraEngine::Texture2D::get_whiteTexture();
    // Pointer equality: the script gets a wrapper around the engine's own texture, not a copy with
    // the same pixels.
    EXPECT_EQ(Native(white), GetWhiteTexture());
    cv::Array<ColorRGBA32>* pixels = white->GetPixels32(0);
    ASSERT_NE(pixels, nullptr);
    ASSERT_GT(pixels->Length(), 0);
    EXPECT_EQ((*pixels)[0].r, 255);
    EXPECT_EQ((*pixels)[0].a, 255);
    // Removes what this test created, so the built-in textures do not outlast it.
    CleanupBuiltinTextures();
}

namespace
{
// A 64 x 64 RGBA texture made by a script, and its pattern: every texel different.
ColorRGBA32 Pattern(int32_t x, int32_t y)
{
    // Red and green alone identify a texel while both sides are at most 64: 63 * 4 = 252 still
    // fits a byte, but 64 * 4 would wrap to 0. Blue keeps the low 8 bits of its mix, and alpha
    // runs from 255 down to 129. Texel (3, 2) gives 12, 8, 21 ^ 6 = 19 and 250.
    return ColorRGBA32(static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 4), static_cast<uint8_t>((x * 7) ^ (y * 3)),
                       static_cast<uint8_t>(255 - x - y));
}

cv::Array<uint8_t>* BytesOf(const std::vector<uint8_t>& bytes)
{
    cv::Array<uint8_t>* array = cv::Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes; the "no bytes" case below takes this path.
    if (!bytes.empty())
        std::memcpy(array->Elements(), bytes.data(), bytes.size());
    return array;
}

// Copies the managed bytes into a vector so that they can be sliced, patched and compared. The
// array must not be null.
std::vector<uint8_t> VectorOf(const cv::Array<uint8_t>* array)
{
    return std::vector<uint8_t>(array->Elements(), array->Elements() + array->Length());
}

// The CRC-32 of PNG chunks (type and data), so that a patched header still passes its check.
uint32_t ChunkCrc(const uint8_t* bytes, size_t length)
{
    // Starts with all bits set and is inverted at the end, as the PNG checksum requires.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i)
    {
        crc ^= bytes[i];
        // Works from the lowest bit. Subtracting that bit from zero gives a mask of all ones or
        // all zeros, so the polynomial is mixed in exactly when the bit shifted out was 1.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Overwrites width bytes in place, highest byte first: 0x7FFFFFFF with width 4 is shifted by 24,
// 16, 8 and 0 and becomes 7F FF FF FF. The caller makes sure that at + width stays inside the
// vector.
void PutBigEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int32_t width)
{
    for (int32_t i = 0; i < width; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * (width - 1 - i)));
}
}  // namespace

TEST_F(TextureBindingsTest, APatternWrittenAs32BitColoursSurvivesPngEncodingAndLoading)
{
    constexpr int32_t kSide = 64;
    VexraEngine::Texture2D* source = cv::New<VexraEngine::Texture2D>();
    source->Construct(kSide, kSide, 4, false, false);
    Track<::Texture2D>(source, "Pattern");
    cv::Array<ColorRGBA32>* pattern = cv::Array<ColorRGBA32>::New(kSide * kSide);
    // Filled by rows at y * 64 + x and later compared index by index, so a flipped or transposed
    // image counts as different.
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x)
            (*pattern)[y * kSide + x] = Pattern(x, y);
    source->SetPixels32(pattern);
    source->Apply();
    cv::Array<uint8_t>* png = source->EncodeToPNG();
    ASSERT_NE(png, nullptr);

    VexraEngine::Texture2D* loaded = cv::New<VexraEngine::Texture2D>();
    // Deliberately another size than the picture: the later 64 x 64 checks then prove that loading
    // resized the texture.
    loaded->Construct(2, 2, 4, false, false);
    Track<::Texture2D>(loaded, "Loaded");
    {
        // LoadImage also returns true when it falls back to the placeholder, so the silent log is
        // what shows that the bytes were really decoded.
        LogCapture log;
        ASSERT_TRUE(loaded->LoadImage(png, false));
        EXPECT_EQ(log.Count(), 0u) << log.Console();
    }
    EXPECT_EQ(loaded->get_width(), kSide);
    EXPECT_EQ(loaded->get_height(), kSide);
    cv::Array<ColorRGBA32>* back = loaded->GetPixels32(0);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->Length(), kSide * kSide);
    // Mismatches are counted and checked once, so a broken round trip gives one failure instead of
    // up to 4096.
    int32_t different = 0;
    for (int32_t i = 0; i < kSide * kSide; ++i)
    {
        const ColorRGBA32 want = (*pattern)[i], got = (*back)[i];
        if (want.r != got.r || want.g != got.g || want.b != got.b || want.a != got.a)
            ++different;
    }
    EXPECT_EQ(different, 0);
}

TEST_F(TextureBindingsTest, SetPixels32WritesAWholeLevelOrReportsWhyNot)
{
    VexraEngine::Texture2D* texture = cv::New<VexraEngine::Texture2D>();
    // With its mip chain a 4 x 4 texture has levels of 4 x 4, 2 x 2 and 1 x 1, numbered 0 to 2;
    // level 3 is the first one past the end.
    texture->Construct(4, 4, 4, true, false);
    ::Texture2D* native = Track<::Texture2D>(texture, "Level");
    texture->SetPixels32(cv::Array<ColorRGBA32>::New(4), 1);   // level 1 is 2 x 2
    EXPECT_EQ(texture->GetPixels32(1)->Length(), 4);
    VexraEngine::Texture2D* compressed = cv::New<VexraEngine::Texture2D>();
    {
        // Messages from making the compressed texture are captured and left unchecked, because the
        // test is about the writes that follow.
        LogCapture quiet;
        compressed->Construct(4, 4, 10, false, false);
    }
    Track<::Texture2D>(compressed, "Blocks");
    // These refusals are logged and the call returns. A null array counts as 0 colours, and a
    // level past the chain takes 0, so even one colour is refused. The compressed case passes the
    // 16 colours that 4 x 4 texels would need, so the format is the reason.
    struct Case
    {
        const char* what;
        std::function<void()> call;
        const char* error;
    } cases[] = {
        {"short", [&] { texture->SetPixels32(cv::Array<ColorRGBA32>::New(15)); },
         "SetPixels32 failed: 15 colours for level 0 of texture 'Level', which takes 16"},
        {"null", [&] { texture->SetPixels32(nullptr); }, "SetPixels32 failed: 0 colours for level 0 of texture 'Level', which takes 16"},
        {"past the chain", [&] { texture->SetPixels32(cv::Array<ColorRGBA32>::New(1), 3); },
         "SetPixels32 failed: 1 colours for level 3 of texture 'Level', which takes 0"},
        {"compressed", [&] { compressed->SetPixels32(cv::Array<ColorRGBA32>::New(16)); },
         "SetPixels32 failed: texture 'Blocks' has the compressed format 10"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        c.call();
        EXPECT_EQ(log.CountOf(c.error), 1u) << c.what << "\n" << log.Console();
    }
    // The reverse of the volume test's mismatch: 16 elements is the right count for level 0, but
    // each is a 16-byte float colour, so the element size is what gets refused.
    auto* floats = reinterpret_cast<cv::Array<ColorRGBA32>*>(cv::NewArray(VexraEngine::ColorClass(), 16));
    EXPECT_MANAGED_THROW(texture->SetPixels32(floats), System::ArgumentException,
                         "The array's elements take 16 bytes; colours need 4");
    // Clears the flag directly on the native object. The array that follows has the right length
    // and element type, so nothing but the flag can refuse it.
    native->SetIsReadable(false);
    EXPECT_MANAGED_THROW(texture->SetPixels32(cv::Array<ColorRGBA32>::New(16)), VexraEngine::VexraException,
                         "Texture 'Level' is not readable, the texture memory can not be accessed from scripts. You "
                         "can make the texture readable in the Texture Import Settings.");
}

TEST_F(TextureBindingsTest, HostileImageBytesLoadThePlaceholderWithOneWarning)
{
    // Valid PNG and JPEG bytes of a 16 x 8 picture, from the engine's own encoders.
    VexraEngine::Texture2D* picture = cv::New<VexraEngine::Texture2D>();
    picture->Construct(16, 8, 4, false, false);
    ::Texture2D* pictureNative = Track<::Texture2D>(picture, "Picture");
    const std::vector<uint8_t> png = VectorOf(picture->EncodeToPNG());
    dynamic_array<uint8_t> jpegBytes(MemLabel::TempAlloc);
    ASSERT_TRUE(pictureNative->EncodeTo(jpegBytes, ::Texture2D::kEncodeJPG, 75));
    const std::vector<uint8_t> jpeg(jpegBytes.begin(), jpegBytes.end());
    // The 8-byte signature and the 25-byte header chunk (length 4, type 4, data 13, checksum 4)
    // make 33 bytes, so the patches below stay in range.
    ASSERT_GT(png.size(), 33u);

    // The PNG header claims 2^31-1 x 2^31-1 texels, with a correct checksum.
    std::vector<uint8_t> hugePng = png;
    // Width sits at offset 16 and height at 20. The checksum at 29 covers the 17 bytes of chunk
    // type and data from offset 12, so it has to be recomputed after both sides are written.
    PutBigEndian(hugePng, 16, 0x7FFFFFFFu, 4);
    PutBigEndian(hugePng, 20, 0x7FFFFFFFu, 4);
    PutBigEndian(hugePng, 29, ChunkCrc(&hugePng[12], 17), 4);
    // The JPEG frame header claims 65535 x 65535 texels.
    std::vector<uint8_t> hugeJpeg = jpeg;
    // Looks for the baseline (C0) or progressive (C2) frame marker, starting after the two-byte
    // start marker. Two length bytes and one precision byte follow it, which puts height at i + 5
    // and width at i + 7; the loop bound keeps the last byte, i + 8, inside the vector.
    for (size_t i = 2; i + 8 < hugeJpeg.size(); ++i)
        if (hugeJpeg[i] == 0xFF && (hugeJpeg[i + 1] == 0xC0 || hugeJpeg[i + 1] == 0xC2))
        {
            PutBigEndian(hugeJpeg, i + 5, 0xFFFF, 2);
            PutBigEndian(hugeJpeg, i + 7, 0xFFFF, 2);
            break;
        }
    // Fails if no frame marker was found; the case would otherwise feed in a valid picture
    // unnoticed.
    ASSERT_NE(hugeJpeg, jpeg);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"png cut in half", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2)},
        {"png signature only", std::vector<uint8_t>(png.begin(), png.begin() + 8)},
        {"png of a huge size", hugePng},
        {"jpeg cut after its headers", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() / 3)},
        {"jpeg of a huge size", hugeJpeg},
        {"a lone jpeg marker", {0xFF, 0xD8}},
        {"no bytes", {}},
        {"neither", {'G', 'I', 'F', '8', '9', 'a'}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh 4 x 4 target for each case, so the 8 x 8 size cannot be left over from the case
        // before.
        VexraEngine::Texture2D* target = cv::New<VexraEngine::Texture2D>();
        target->Construct(4, 4, 4, false, false);
        Track<::Texture2D>(target, "Target");
        LogCapture log;
        EXPECT_TRUE(target->LoadImage(BytesOf(c.bytes), false));
        EXPECT_EQ(log.Count(), 1u) << log.Console();
        // A search from the end limited to position 0 works as a "starts with" test and gives 0 on
        // a match. If the count is not one, the 1 stands in for a mismatch and the message list is
        // not indexed.
        EXPECT_EQ(log.Count() == 1 ? log.Messages()[0].message.rfind("The image data could not be decoded (", 0) : 1u,
                  0u)
            << log.Console();
        // 8 x 8 is the placeholder's size, different from both the 4 x 4 target and the 16 x 8
        // picture.
        EXPECT_EQ(target->get_width(), 8);
        EXPECT_EQ(target->get_height(), 8);
    }
    // The undamaged bytes load as they are.
    VexraEngine::Texture2D* target = cv::New<VexraEngine::Texture2D>();
    target->Construct(4, 4, 4, false, false);
    Track<::Texture2D>(target, "Target");
    // Both formats load into the same target, so the JPEG also has to replace a texture that
    // already holds a loaded picture.
    for (const std::vector<uint8_t>* bytes : {&png, &jpeg})
    {
        LogCapture log;
        EXPECT_TRUE(target->LoadImage(BytesOf(*bytes), false));
        EXPECT_EQ(log.Count(), 0u) << log.Console();
        EXPECT_EQ(target->get_width(), 16);
        EXPECT_EQ(target->get_height(), 8);
    }
}
