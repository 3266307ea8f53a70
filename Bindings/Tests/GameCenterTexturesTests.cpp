// The social gaming service's images as textures: the blank image, PNG bytes decoded by the
// engine's loader, bytes or sizes that cannot make the picture, and friends' photos from the
// framework's stand-in arriving as decoded textures.
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Bindings/GameCenterTextures.h"
#include "Bindings/Tests/BindingsTestFixture.h"
#include "Kits/GameKit/GameKit.h"
#include "Kits/GameKit/Tests/ServiceFixture.h"
#include "Runtime/GameCenter/GameCenterResults.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// The PNG bytes of a width x height ARGB32 picture whose texel i is Colour(i).
ColorRGBA32 Colour(int32_t i)
{
    // The casts keep the low 8 bits, so larger indexes wrap: texel 7 has 280 - 256 = 24 in red.
    // Red still differs for each of the 12 texels of the largest picture used here, so a swapped
    // or shifted texel is noticed.
    return ColorRGBA32(static_cast<uint8_t>(40 * i), static_cast<uint8_t>(255 - 30 * i), static_cast<uint8_t>(7 * i), 255);
}

std::string PngOf(int32_t width, int32_t height)
{
    Texture2D* source = Object::Produce<Texture2D>();
    source->Reset();
    // EXPECT and not ASSERT, as this function returns a value and a fatal check can be used only
    // in a void one.
    EXPECT_TRUE(source->InitTexture(width, height, kTexFormatARGB32, 0, 1, -1, 0));
    std::vector<ColorRGBA32> texels;
    for (int32_t i = 0; i < width * height; ++i)
        texels.push_back(Colour(i));
    EXPECT_TRUE(source->SetPixels32(0, texels.data(), static_cast<int64_t>(texels.size())));
    dynamic_array<uint8_t> bytes;
    EXPECT_TRUE(source->EncodeToPNG(bytes));
    // The encoder has filled `bytes` with its own data by now, so the source texture can go before
    // the string is built.
    Object::DestroySingleObject(source->GetInstanceID());
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Whether the texture holds the picture PngOf made.
void ExpectPicture(const Texture2D& texture, int32_t width, int32_t height)
{
    // The sizes are checked first and fatally, because the buffer below has room for width *
    // height texels and the loop reads that many.
    ASSERT_EQ(texture.GetDataWidth(), width);
    ASSERT_EQ(texture.GetDataHeight(), height);
    EXPECT_EQ(texture.GetTextureFormat(), kTexFormatARGB32);
    std::vector<ColorRGBA32> texels(static_cast<size_t>(width * height));
    ASSERT_TRUE(texture.GetPixels32(0, texels.data(), static_cast<int64_t>(texels.size())));
    for (int32_t i = 0; i < width * height; ++i)
        EXPECT_EQ(texels[i], Colour(i)) << "texel " << i;
}

// Whether the texture is blank: every texel the fill of a new texture of its size and format.
void ExpectBlank(const Texture2D& texture, int32_t width, int32_t height)
{
    ASSERT_EQ(texture.GetDataWidth(), width);
    ASSERT_EQ(texture.GetDataHeight(), height);
    EXPECT_EQ(texture.GetTextureFormat(), kTexFormatARGB32);
    // The blank colour is taken from a new texture instead of being written down here, so the test
    // holds whatever fill InitTexture uses.
    Texture2D* fresh = Object::Produce<Texture2D>();
    fresh->Reset();
    ASSERT_TRUE(fresh->InitTexture(width, height, kTexFormatARGB32, 0, 1, -1, 0));
    const size_t count = static_cast<size_t>(width * height);
    std::vector<ColorRGBA32> texels(count), fill(count);
    EXPECT_TRUE(texture.GetPixels32(0, texels.data(), static_cast<int64_t>(count)));
    EXPECT_TRUE(fresh->GetPixels32(0, fill.data(), static_cast<int64_t>(count)));
    Object::DestroySingleObject(fresh->GetInstanceID());
    EXPECT_TRUE(texels == fill);
}

class GameCenterTexturesTest : public BindingsTest
{
protected:
    Texture2D* Make(const GcImageRecord& image)
    {
        Texture2D* texture = MakeGameCenterTexture(image);
        EXPECT_NE(texture, nullptr);
        m_Made.push_back(texture->GetInstanceID());
        return texture;
    }
};

GcImageRecord Record(int32_t width, int32_t height, std::string png)
{
    GcImageRecord image;
    image.width = width;
    image.height = height;
    image.png = std::move(png);
    return image;
}

// The friends' photos the service hands to the scripts' image setter, by friend index.
std::map<int32_t, GcImageRecord> g_Photos;

// Takes the place of the script invoker and keeps the arguments that would have gone to the
// managed setter: the image first, the friend's index second. An argument of another type, or a
// missing one, throws instead of being misread. Other methods are ignored.
void KeepPhotos(const GameCenterScriptCall& call, ScriptingObject*, ScriptingObject*)
{
    if (std::strcmp(call.method, "SetFriendImage") == 0)
        g_Photos[std::get<int32_t>(call.arguments.at(1))] = std::get<GcImageRecord>(call.arguments.at(0));
}

// The request is made with an empty handle, so there is no callback to run; the results only have
// to be taken off the queue.
void IgnoreResult(const GameCenterDelivery&) {}
}  // namespace

TEST_F(GameCenterTexturesTest, ABlankRecordIsANew76By76Texture)
{
    ExpectBlank(*Make(GcImageRecord()), 76, 76);
}

TEST_F(GameCenterTexturesTest, PngBytesAreDecodedByTheEnginesLoader)
{
    ExpectPicture(*Make(Record(3, 2, PngOf(3, 2))), 3, 2);
    // The picture's own size holds where the record's differs from it.
    ExpectPicture(*Make(Record(5, 5, PngOf(2, 4))), 2, 4);
}

TEST_F(GameCenterTexturesTest, BytesOrSizesThatCannotMakeThePictureGiveABlankTextureAndAnError)
{
    struct Case
    {
        const char* name;
        GcImageRecord image;
        int32_t width, height;
    };
    // With bytes that cannot be decoded, a usable size in the record is kept: 48 x 48 and 8 x 8. A
    // size that is itself unusable gives 76 x 76, even when the PNG is good, as in the -3 x 4 and
    // 70000 x 1 cases.
    const Case cases[] = {
        {"a PNG header only", Record(48, 48, gamekit::PngHeader(48, 48)), 48, 48},
        {"no image at all", Record(8, 8, std::string(32, '\xff')), 8, 8},
        {"a size of zero", Record(0, 0, "not a picture"), 76, 76},
        {"a negative size", Record(-3, 4, PngOf(2, 2)), 76, 76},
        {"a side too large", Record(70000, 1, PngOf(2, 2)), 76, 76},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        Texture2D* texture = Make(c.image);
        ExpectBlank(*texture, c.width, c.height);
        bool reported = false;
        // rfind with position 0 tries only the start of the message, so this asks whether it
        // begins with the prefix.
        for (const CapturedMessage& message : log.Messages())
            reported |= message.message.rfind("GameCenter: ", 0) == 0;
        EXPECT_TRUE(reported) << c.name;
    }
}

TEST_F(GameCenterTexturesTest, FriendsPhotosFromTheServiceArriveAsDecodedTextures)
{
    uikit::PropertyValue service = gamekit::ExampleService();
    // Replaces the photo only where a player already has one, so that "Cy" still has none and the
    // blank case stays covered.
    for (uikit::PropertyValue& player : service.GetDictionary()["Players"].GetArray())
        if (player.GetDictionary().count("Photo") != 0)
            player.GetDictionary()["Photo"] = uikit::PropertyValue::Data(PngOf(4, 3));
    gamekit::TemporaryFramework framework;
    const std::string folder = framework.Make(service);
    ASSERT_FALSE(folder.empty());
    setenv("VEXRA_GAMEKIT_FRAMEWORK", folder.c_str(), 1);
    ResetGameCenterPlatform();
    g_Photos.clear();
    // Both invokers go in before the request, so that no result is delivered to the real script
    // classes.
    SetGameCenterScriptInvoker(&KeepPhotos);
    SetGameCenterResultInvoker(&IgnoreResult);

    GameCenterLoadFriends(ScriptingGCHandle());
    // A delivery can lead to further answers, so the wait is repeated until it leaves the queue
    // empty.
    for (;;)
    {
        gamekit::WaitUntilIdle();
        if (GetQueuedGameCenterResultCount() == 0)
            break;
        DeliverOneGameCenterResult();
    }
    // Everything global is put back before the checks below, since a failing ASSERT returns at
    // once and would leave these invokers to later tests.
    SetGameCenterScriptInvoker(nullptr);
    SetGameCenterResultInvoker(nullptr);
    ResetGameCenterPlatform();
    ClearGameCenterResults();
    unsetenv("VEXRA_GAMEKIT_FRAMEWORK");

    // Three friends: "Ann" and "Bo" with photos, "Cy" without one (a blank image).
    ASSERT_EQ(g_Photos.size(), 3u);
    ExpectPicture(*Make(g_Photos[0]), 4, 3);
    ExpectPicture(*Make(g_Photos[1]), 4, 3);
    ExpectBlank(*Make(g_Photos[2]), 76, 76);
}
