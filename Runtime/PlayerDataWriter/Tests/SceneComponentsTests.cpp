// The bundle writer's native components: a scene source with a listener, a placed audio source
// playing a WAV clip and an animation with text-sourced clips, written, loaded back and compared;
// the errors of bad component lines; an animated scene played by the player loop against its
// golden text; and damaged animation data in written scenes.
#include <gtest/gtest.h>

#include <filesystem>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Kits/FMOD/SoundBank.h"
#include "Kits/FMOD/Tests/AudioFixtures.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorControllers.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/RenderLoop/LightProbes.h"
#include "Runtime/RenderLoop/RenderSettings.h"
#include "Runtime/Persistence/PathNamePersistentManager.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/LegacyAnimation/Animation.h"
#include "Runtime/LegacyAnimation/AnimationClip.h"
#include "Runtime/LegacyAnimation/AnimationCurveRecords.h"
#include "Runtime/LegacyAnimation/AnimationEvents.h"
#include "Runtime/LegacyAnimation/AnimationState.h"
#include "Runtime/Animation/Tests/GoldenText.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Math/SpookyHash.h"
#include "Runtime/Core/Containers/StringUtility.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/PlayerDataWriter/PlayerDataFixtureComponents.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/DirectoryUtility.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Graphics/MeshFilter.h"
#include "Runtime/Graphics/MeshRenderer.h"
#include "Runtime/Graphics/SkinnedMeshRenderer.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/LoadSceneOperation.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerModules.h"
#include "Runtime/PlayerDataWriter/PlayerDataFixture.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Textures/LightmapSettings.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Player/RuntimeSceneManager.h"
#include "Runtime/Player/Tests/PlayerTestSupport.h"
#include "Runtime/PlayerDataWriter/Tests/SceneTestSupport.h"

namespace
{
// Writes the string's bytes as they are, by its size and not up to a terminator. It returns what
// WriteBytesToFile returns, so every caller wraps it in an assertion: a source that did not get
// written would otherwise show up later as a puzzling "cannot read" message from the writer.
bool WriteText(const std::string& text, const std::string& path)
{
    return WriteBytesToFile(text.data(), text.size(), core::string(path.c_str()));
}

// A mono 16-bit PCM WAV file of the samples.
std::vector<uint8_t> MakeWav(const std::vector<int16_t>& samples, uint32_t rate)
{
    std::vector<uint8_t> bytes;
    // Appends the lowest size bytes of the value, least significant first, as the WAV format
    // stores its numbers. For example put(22050, 4) appends 22 56 00 00 in hex, since 22050 is
    // 0x5622, and put(1, 2) appends 01 00.
    auto put = [&](uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    // Two bytes a sample. The RIFF size counts everything after its own field: 36 bytes of header
    // and the data. The eight samples of tone.wav give 16 data bytes, a RIFF size of 52 and a file
    // of 60 bytes, 44 of them header.
    const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
    put(36 + data, 4);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // The format chunk in its fixed order: chunk length 16, format 1 (PCM), one channel, the
    // sample rate, the bytes per second, the bytes per frame and the bits per sample. At 22050 Hz
    // the byte rate is 44100. Changing the channel count or sample width means changing the byte
    // rate, the frame size and the data size with it.
    put(16, 4), put(1, 2), put(1, 2), put(rate, 4), put(rate * 2, 4), put(2, 2), put(16, 2);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    put(data, 4);
    // The cast to an unsigned 16-bit value keeps the two's complement pattern of negative samples:
    // -12000 becomes 53536 (0xD120) and is stored as 20 D1.
    for (int16_t sample : samples)
        put(static_cast<uint16_t>(sample), 2);
    return bytes;
}

using scenetest::FindByName;

// A legacy clip that names itself and turns once about y in a second. Tests look it up under
// "spin" and also hand it to settings that want a WAV file, an avatar or a controller, to see what
// the writer says about the wrong kind of file.
constexpr const char* kSpinClip = "name spin\nlegacy 1\neuler\n  key 0  0 0 0\n  key 1  0 360 0\n";
// This source has no name statement on purpose: the clip must then take the name of its file,
// which the test of native components checks by asking for the state "bob".
constexpr const char* kBobClip = "legacy 1\nposition\n  key 0  0 0 0\n  key 0.5  0 1 0\n";

// Gives each test a source folder of its own holding a sound, two clips and a second scene. A test
// adds its further sources there first, then hands over the text of level0: WriteBundle and
// LoadLevel0 (or WriteAndLoad for both) take the path that succeeds, WriteError the one that is
// refused. The writer gets the whole folder, so a source left behind by one step is still there in
// the next.
class SceneComponentsTest : public PlayerClassesTest
{
protected:
    void SetUp() override
    {
        PlayerClassesTest::SetUp();
        CreateFileSystem();
        // mkdtemp writes the unique name over the X characters of its argument, so this must be a
        // writable array and not a pointer to a literal. It returns null when it fails, and a
        // fatal failure in SetUp keeps the test body from running, while TearDown still runs.
        char pattern[] = "/tmp/vexra-scene-sources-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Sources = pattern;
        m_Wav = MakeWav({0, 12000, -12000, 3000, 0, -3000, 100, 0}, 22050);
        ASSERT_TRUE(WriteBytesToFile(m_Wav.data(), m_Wav.size(), core::string((m_Sources + "/tone.wav").c_str())));
        ASSERT_TRUE(WriteText(kSpinClip, m_Sources + "/spin.clip"));
        ASSERT_TRUE(WriteText(kBobClip, m_Sources + "/bob.clip"));
        ASSERT_TRUE(WriteText("Ground\n", m_Sources + "/level1.scene"));
    }
    void TearDown() override
    {
        // The order matters: the working directory goes back first, because it may lie inside the
        // bundle that is unloaded next, and the file system goes last, since the steps above still
        // use it. Both flags guard steps that a test may not have reached.
        if (m_EnteredData)
            GetFileSystem()->SetCurrentDirectory(m_PreviousDirectory);
        if (m_Loaded)
            scenetest::UnloadWrittenBundle(m_Bundle);
        DeleteFileOrDirectory(core::string(m_Sources.c_str()));
        DestroyFileSystem();
        PlayerClassesTest::TearDown();
    }
    // Writes the bundle from the sources and loads its level0; with enterData, from inside the
    // data folder, as the player runs (clips open their resource files relative to it).
    void WriteAndLoad(const std::string& level0, bool enterData = false)
    {
        WriteBundle(level0);
        LoadLevel0(enterData);
    }
    // Stops after writing, so that a test can read single objects from the files or alter their
    // bytes before anything is loaded. A fatal assertion in here returns from this helper alone
    // and the calling test goes on.
    void WriteBundle(const std::string& level0)
    {
        ASSERT_TRUE(WriteText(level0, m_Sources + "/level0.scene"));
        core::string error;
        // Set before Create and not after it, so that TearDown also cleans up after a bundle whose
        // creation failed halfway.
        m_Loaded = true;
        ASSERT_TRUE(m_Bundle.Create(core::string(m_Sources.c_str()), error)) << error.c_str();
    }
    void LoadLevel0(bool enterData = false)
    {
        // The previous directory is kept for TearDown, and the flag is set after the change has
        // succeeded, so that TearDown does not return to a directory that was not recorded.
        if (enterData)
        {
            ASSERT_TRUE(GetFileSystem()->SetCurrentDirectory(AppendPathName(m_Bundle.folder, core::string("Data")),
                                                             &m_PreviousDirectory));
            m_EnteredData = true;
        }
        ASSERT_TRUE(scenetest::LoadFirstScene(m_Bundle));
    }
    // Writes the scene as level0, expects the writer to refuse the folder and returns its message,
    // copied before the local string goes away. The output goes to a folder inside the sources,
    // which TearDown removes with them, and m_Bundle is not touched, so a test may call this after
    // loading a scene and still use the loaded objects.
    std::string WriteError(const std::string& level0)
    {
        EXPECT_TRUE(WriteText(level0, m_Sources + "/level0.scene"));
        core::string error;
        EXPECT_FALSE(WriteSampleBundle(core::string(m_Sources.c_str()), core::string((m_Sources + "/out").c_str()), error));
        return error.c_str();
    }

    std::string m_Sources;
    // The exact bytes of tone.wav, kept so that the sound stored in the written bank can be
    // compared with them byte for byte.
    std::vector<uint8_t> m_Wav;
    SampleBundleFolder m_Bundle;
    // True once a bundle's creation was begun, whether or not it succeeded.
    bool m_Loaded = false;
    bool m_EnteredData = false;
    core::string m_PreviousDirectory;
};
}  // namespace

namespace
{
// The player settings the writer stored in "globalgamemanagers" (slot 0, path id 1).
const PlayerSettings* WrittenPlayerSettings(const SampleBundleFolder& bundle)
{
    // The path and the path id are turned into an instance id and that id is resolved to the
    // object, so no scene has to be loaded for it: the splash test calls this after WriteBundle
    // alone. The result is null when nothing resolves or when the object is of another type, which
    // makes the cast sound and lets callers assert on the pointer.
    const int32_t id =
        GetPathNamePersistentManager()->GetInstanceIDFromPathAndFileID(bundle.Data("globalgamemanagers").c_str(), 1);
    Object* object = ResolveInstanceID(id);
    return object != nullptr && object->Is<PlayerSettings>() ? static_cast<PlayerSettings*>(object) : nullptr;
}
}  // namespace

// The splash members come from the bundle's "player-settings.txt", its background textures and
// logo sprites from their ".texture" sources into the global managers' assets; without the source
// the splash is off.
TEST_F(SceneComponentsTest, TheWriterStoresTheSplashMembersOfThePlayerSettings)
{
    // The two textures differ in size, 4x2 and 6x3, so that a width alone tells which one a sprite
    // shows. Both are twice as wide as high, which the loop over the logos uses to get the
    // expected height from the width.
    ASSERT_TRUE(WriteText("Texture2D size=4x2 format=RGBA32 name=\"sky\"\nformula 10 20 30 255\n", m_Sources + "/sky.texture"));
    ASSERT_TRUE(WriteText("Texture2D size=6x3 format=RGBA32 name=\"studio\"\nformula 200 20 30 255\n",
                          m_Sources + "/studio.texture"));
    // A repeated m_SplashScreenLogos line adds an entry instead of replacing the last one, so
    // these three lines make a list of three in this order, the first and third naming the same
    // file. The four numbers of the landscape rectangle are x, y, width and height. The last line
    // carries a trailing remark that must not become part of the file name.
    ASSERT_TRUE(WriteText("m_SplashScreenLogos studio.texture 3\nm_SplashScreenLogos sky.texture 0.5\n"
                          "m_SplashScreenLogos studio.texture 1\n"
                          "m_ShowVexraSplashScreen 1\nm_ShowVexraSplashLogo 0\nm_SplashScreenLogoStyle 0\n"
                          "m_SplashScreenAnimation 2\nm_SplashScreenBackgroundAnimationZoom 0.25\n"
                          "m_SplashScreenOverlayOpacity 0.5\nm_SplashScreenBackgroundColor 0.1 0.2 0.3 1\n"
                          "m_SplashScreenBackgroundLandscapeAspect 2\nm_SplashScreenBackgroundLandscapeUvs 0 0.25 1 0.5\n"
                          "m_SplashScreenBackgroundLandscape sky.texture   # the landscape background\n",
                          m_Sources + "/player-settings.txt"));
    // Only the written files are read: a scene load would queue the sweep of unused assets, which
    // may take the textures (nothing of this test's world holds the settings) before they are read.
    WriteBundle("Root\n");
    const PlayerSettings* settings = WrittenPlayerSettings(m_Bundle);
    ASSERT_NE(settings, nullptr);
    const SplashScreenSettings& splash = settings->GetSplashScreen();
    EXPECT_TRUE(splash.showSplashScreen);
    EXPECT_FALSE(splash.showLogo);
    EXPECT_EQ(splash.logoStyle, 0);
    EXPECT_EQ(splash.animation, 2);
    EXPECT_FLOAT_EQ(splash.backgroundAnimationZoom, 0.25f);
    EXPECT_FLOAT_EQ(splash.overlayOpacity, 0.5f);
    EXPECT_FLOAT_EQ(splash.backgroundColor.b, 0.3f);
    EXPECT_FLOAT_EQ(splash.backgroundLandscapeAspect, 2.0f);
    EXPECT_FLOAT_EQ(splash.backgroundLandscapeUvs.y, 0.25f);
    EXPECT_FLOAT_EQ(splash.backgroundLandscapeUvs.height, 0.5f);
    // The stored reference is an instance id, which has to resolve to a Texture2D of the sky
    // source's width, 4. The portrait background has no line in the source, so its reference stays
    // 0.
    Object* sky = ResolveInstanceID(splash.backgroundLandscape.instanceID);
    ASSERT_NE(sky, nullptr) << "the texture is stored with the global managers' assets";
    ASSERT_TRUE(sky->Is<Texture2D>());
    EXPECT_EQ(static_cast<Texture2D*>(sky)->GetDataWidth(), 4);
    EXPECT_EQ(splash.backgroundPortrait.instanceID, 0);

    // Each entry in order: a sprite over its whole texture, the same file giving the same sprite;
    // the background texture and the second logo's texture are one asset.
    ASSERT_EQ(splash.logos.size(), 3u);
    // The expected entries in source order: studio for 3 seconds, sky for 0.5, studio again for 1.
    // The widths 6, 4 and 6 identify the textures, and half of each (3, 2 and 3) is the height of
    // the sprite's texture rectangle.
    const float durations[] = {3.0f, 0.5f, 1.0f};
    const int32_t widths[] = {6, 4, 6};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(splash.logos[i].duration, durations[i]);
        Object* object = ResolveInstanceID(splash.logos[i].logo.instanceID);
        ASSERT_NE(object, nullptr) << "logo " << i;
        ASSERT_TRUE(object->Is<Sprite>());
        const Sprite& sprite = *static_cast<Sprite*>(object);
        EXPECT_FLOAT_EQ(sprite.GetRect().width, static_cast<float>(widths[i]));
        EXPECT_FLOAT_EQ(sprite.GetRenderData().textureRect.height, static_cast<float>(widths[i] / 2));
        const Texture2D* texture = sprite.GetRenderData().texture;
        ASSERT_NE(texture, nullptr) << "logo " << i;
        EXPECT_EQ(texture->GetDataWidth(), widths[i]);
    }
    // Equal ids show that the studio sprite was made once and is referred to twice, and the next
    // check shows the same for the sky texture, which serves both as background and as the second
    // logo's picture.
    EXPECT_EQ(splash.logos[0].logo.instanceID, splash.logos[2].logo.instanceID);
    EXPECT_EQ(static_cast<Sprite*>(ResolveInstanceID(splash.logos[1].logo.instanceID))->GetRenderData().texture.GetInstanceID(),
              splash.backgroundLandscape.instanceID);
}

TEST_F(SceneComponentsTest, WithoutAPlayerSettingsSourceTheSplashIsOffAndBadMembersAreRefused)
{
    // The folder has no player-settings.txt yet at this point. The cases below create one, so this
    // part has to come first.
    WriteAndLoad("Root\n");
    const PlayerSettings* settings = WrittenPlayerSettings(m_Bundle);
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(settings->GetSplashScreen().showSplashScreen);

    const struct
    {
        const char* line;
        const char* error;
    } kCases[] = {
        {"m_ShowVexraSplashScreen 2", "player-settings.txt line 1: m_ShowVexraSplashScreen takes 0 or 1"},
        {"m_SplashScreenAnimation 1.5", "player-settings.txt line 1: m_SplashScreenAnimation takes an integer"},
        {"m_SplashScreenOverlayOpacity nan", "player-settings.txt line 1: m_SplashScreenOverlayOpacity takes a number"},
        {"m_SplashScreenBackgroundColor 1 1 1",
         "player-settings.txt line 1: m_SplashScreenBackgroundColor takes four numbers (r g b a)"},
        {"m_SplashScreenLogos 1",
         "player-settings.txt line 1: m_SplashScreenLogos takes a texture source file and a duration (seconds, not negative)"},
        {"m_SplashScreenLogos logo.texture -1",
         "player-settings.txt line 1: m_SplashScreenLogos takes a texture source file and a duration (seconds, not negative)"},
        {"m_SplashScreenLogos missing.texture 2",
         "player-settings.txt line 1: m_SplashScreenLogos: cannot read the texture 'missing.texture'"},
        {"m_SplashScreenLogo 1", "player-settings.txt line 1: unknown member 'm_SplashScreenLogo'"},
        {"m_SplashScreenBackgroundPortrait missing.texture",
         "player-settings.txt line 1: m_SplashScreenBackgroundPortrait: cannot read the texture 'missing.texture'"},
        {"defaultScreenOrientation 5", "player-settings.txt line 1: defaultScreenOrientation takes a whole number from 0 to 4"},
        {"allowedAutorotateToPortrait yes",
         "player-settings.txt line 1: allowedAutorotateToPortrait takes a whole number from 0 to 1"},
        {"m_StackTraceTypes 1 1 0 0 1", 
         "player-settings.txt line 1: m_StackTraceTypes takes six kinds (0 none, 1 script only, 2 full): error, assert, warning, log, exception and the sixth entry"},
        {"m_StackTraceTypes 1 1 3 0 1 1", 
         "player-settings.txt line 1: m_StackTraceTypes takes six kinds (0 none, 1 script only, 2 full): error, assert, warning, log, exception and the sixth entry"},
    };
    for (const auto& c : kCases)
    {
        // Every case overwrites the settings file of the one before, and the scene is a single
        // plain object, so the settings line is the one thing the writer can refuse here.
        ASSERT_TRUE(WriteText(std::string(c.line) + "\n", m_Sources + "/player-settings.txt"));
        EXPECT_EQ(WriteError("Root\n"), c.error) << c.line;
    }
}

// Beside the splash the source gives the start orientation, the orientations auto-rotation may
// use and the stack-trace kind of each log type; members it leaves out keep their defaults.
TEST_F(SceneComponentsTest, TheWriterStoresTheOrientationAndStackTraceMembersOfThePlayerSettings)
{
    // The six stack-trace kinds are not all alike, so that a shifted or shortened list would be
    // noticed. The landscape orientations are left out to see that they keep their default, which
    // the check of allowedAutorotateToLandscapeLeft shows to be true.
    ASSERT_TRUE(WriteText("defaultScreenOrientation 3\nallowedAutorotateToPortrait 0\n"
                          "allowedAutorotateToPortraitUpsideDown 0\nm_StackTraceTypes 1 1 0 0 2 1\n",
                          m_Sources + "/player-settings.txt"));
    WriteBundle("Root\n");
    const PlayerSettings* settings = WrittenPlayerSettings(m_Bundle);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->defaultScreenOrientation, 3);
    EXPECT_FALSE(settings->allowedAutorotateToPortrait);
    EXPECT_FALSE(settings->allowedAutorotateToPortraitUpsideDown);
    EXPECT_TRUE(settings->allowedAutorotateToLandscapeLeft);
    EXPECT_EQ(std::vector<int32_t>(settings->m_StackTraceTypes.begin(), settings->m_StackTraceTypes.end()),
              (std::vector<int32_t>{1, 1, 0, 0, 2, 1}));
    // A settings source that exists but does not mention the splash leaves it off, just as a
    // missing source does.
    EXPECT_FALSE(settings->GetSplashScreen().showSplashScreen);
}

// The writer's "engine" blocks for sprites (the built-in engine logo is one): the rectangle, pivot
// and scale as given, the texture a reference into the file; a malformed block makes nothing.
TEST_F(SceneComponentsTest, SpriteBlocksOfTheWriterMakeTheirSpriteOrNameTheBadLine)
{
    using Lines = std::vector<std::pair<int, std::string>>;
    {
        SerializedFileWriter writer(SerializedFileWriterOptions{});
        core::string error;
        // Ids generated here and again in the loop below bracket the ids handed out while the
        // sprite is made. As they count downwards, everything the call generated lies strictly
        // between the two: if this were -10 and the later one -14, the ids to look at would be
        // -11, -12 and -13.
        const int32_t before = Object::GenerateInstanceID();   // run-time ids count down
        ASSERT_TRUE(MakeSpriteFromSource("Sprite", 5,
                                         Lines{{1, "name Logo"}, {2, "texture 0 4"}, {3, "rect 1 2 8 4"},
                                               {4, "pivot 0 1"}, {5, "pixelsperunit 32"}, {6, "border 1 2 3 0"}},
                                         writer, error))
            << error.c_str();
        SpriteSource source;
        // The parsing step is also run by itself, as the border can be read directly from the
        // parsed source. The statement's four numbers, left, bottom, right and top, land in x, y,
        // z and w in that order.
        ASSERT_TRUE(ReadSpriteSource(Lines{{1, "texture 0 4"}, {2, "rect 0 0 8 8"}, {3, "border 1 2 3 0"}}, source, error));
        EXPECT_EQ(source.border, Vector4f(1, 2, 3, 0));
        // Both start at -1, so that the checks below fail if no id in the range is mapped.
        int32_t fileIndex = -1;
        int64_t pathID = -1;
        bool found = false;
        // Tries each id of the bracket until one is mapped to path id 4. The loop ends as soon as
        // it is found, so fileIndex still holds the file of that reference: 0, as in the source's
        // "texture 0 4".
        for (int32_t id = before - 1, after = Object::GenerateInstanceID(); id > after && !found; --id)
            found = writer.LookupInstanceID(id, fileIndex, pathID) && pathID == 4;
        EXPECT_TRUE(found) << "the texture reference is mapped to path id 4 of the file";
        EXPECT_EQ(fileIndex, 0);
        ReleaseSourceSprites();
    }
    const struct
    {
        Lines lines;
        const char* error;
    } kCases[] = {
        {{{1, "texture 0 4"}}, "a sprite needs a texture and a rect statement"},
        {{{1, "rect 0 0 4 4"}}, "a sprite needs a texture and a rect statement"},
        {{{1, "texture 0 4"}, {2, "rect 0 0 0 4"}},
         "line 2: malformed rect statement (rect <x> <y> <width> <height>, a positive size)"},
        {{{3, "texture 0"}}, "line 3: malformed texture statement (texture <file index> <path id>)"},
        {{{1, "pixelsperunit -1"}}, "line 1: malformed pixelsperunit statement (pixelsperunit <positive number>)"},
        {{{1, "border 1 1 1"}}, "line 1: malformed border statement (border <left> <bottom> <right> <top>, none negative)"},
        {{{2, "border 1 -1 1 1"}}, "line 2: malformed border statement (border <left> <bottom> <right> <top>, none negative)"},
        {{{1, "outline 1"}}, "line 1: unknown statement"},
    };
    for (const auto& c : kCases)
    {
        SerializedFileWriter writer(SerializedFileWriterOptions{});
        core::string error;
        EXPECT_FALSE(MakeSpriteFromSource("Sprite", 5, c.lines, writer, error));
        EXPECT_EQ(std::string(error.c_str()), c.error);
    }
    ReleaseSourceSprites();
}

// Two cameras as the culling scenes have them: the second renders after the first into the upper
// right quarter and sees two layers; a camera with damaged values is mended when it loads.
TEST_F(SceneComponentsTest, CamerasLoadWithTheirViewportsDepthsAndMasks)
{
    // Three cameras: one with plain values, one with a value out of range (renderingPath 9) and
    // one whose planes cannot be used as stored. The checks below compare what the loaded
    // components hold, so they cover both the writing of the settings and the mending on load.
    WriteAndLoad("Main @0,1,-10\n"
                 "+ Camera fieldOfView=75 nearClipPlane=0.5 farClipPlane=100 depth=0 cullingMask=-1\n"
                 "Overlay @0,0,-5\n"
                 "+ Camera depth=1 rectX=0.5 rectY=0.5 rectWidth=0.5 rectHeight=0.5 cullingMask=-2147483647 "
                 "orthographic=1 orthographicSize=3 clearFlags=3 renderingPath=9\n"
                 "Broken\n"
                 "+ Camera nearClipPlane=0 farClipPlane=0.001\n");
    GameObject* mainObject = FindByName("Main");
    GameObject* overlayObject = FindByName("Overlay");
    GameObject* brokenObject = FindByName("Broken");
    ASSERT_TRUE(mainObject != nullptr && overlayObject != nullptr && brokenObject != nullptr);
    Camera* main = mainObject->QueryComponent<Camera>();
    Camera* overlay = overlayObject->QueryComponent<Camera>();
    Camera* broken = brokenObject->QueryComponent<Camera>();
    ASSERT_TRUE(main != nullptr && overlay != nullptr && broken != nullptr);
    EXPECT_FLOAT_EQ(main->GetFieldOfView(), 75.0f);
    EXPECT_FLOAT_EQ(main->GetNear(), 0.5f);
    EXPECT_FLOAT_EQ(main->GetFar(), 100.0f);
    EXPECT_EQ(main->GetCullingMask(), 0xFFFFFFFFu);
    EXPECT_EQ(main->GetNormalizedViewportRect(), (Rectf{0, 0, 1, 1}));
    // The entry in row 2, column 3 is the depth that the matrix adds. The camera stands at z -10
    // and looks towards the origin, which comes out at -10, so what lies in front of a camera has
    // a negative z in its space. The camera's height of 1 does not enter this row.
    EXPECT_NEAR(main->GetWorldToCameraMatrix().Get(2, 3), -10.0f, 1e-5f);  // the origin 10 in front
    EXPECT_EQ(overlay->GetDepth(), 1.0f);
    EXPECT_EQ(overlay->GetNormalizedViewportRect(), (Rectf{0.5f, 0.5f, 0.5f, 0.5f}));
    // The scene writes the mask as a signed number. -2147483647 is the bit pattern 0x80000001, so
    // the bits of layers 0 and 31 are set; -1 in the first camera sets all 32.
    EXPECT_EQ(overlay->GetCullingMask(), 0x80000001u);
    EXPECT_TRUE(overlay->GetOrthographic());
    EXPECT_FLOAT_EQ(overlay->GetOrthographicSize(), 3.0f);
    EXPECT_EQ(overlay->GetClearFlags(), 3u);
    EXPECT_EQ(overlay->GetRenderingPath(), 3);  // clamped on load
    // The near plane of 0 is raised to 0.01, and the far plane of 0.001, which would then lie in
    // front of it, to 0.02. The far plane stays beyond the near one, and the camera counts as
    // valid to render.
    EXPECT_FLOAT_EQ(broken->GetNear(), 0.01f);
    EXPECT_FLOAT_EQ(broken->GetFar(), 0.02f);
    EXPECT_TRUE(broken->IsValidToRender());
}

// A game object line's settings give the stored layer (an index or a name of the tag manager's
// lists: built-in or the build list's), tag, active flag and local scale; an inactive parent leaves its child
// inactive in the hierarchy with its own flag set. A layer out of 0..31, an unknown name and an
// unknown setting name the line.
TEST_F(SceneComponentsTest, GameObjectLinesGiveTheirLayerTagAndActiveFlagOrNameTheBadLine)
{
    // This file lists the scenes and adds a name for layer 12 and one tag of its own. It stays in
    // the folder for the whole test, so the refused names further down are looked up in the same
    // lists.
    ASSERT_TRUE(WriteText("scene level0\nscene level1\nlayer 12 Front\ntag Marker\n", m_Sources + "/build-settings.txt"));
    // The second word of a line is the parent when it is no setting: "Front Interface" is an
    // object Front below Interface, and "Below Hidden" an object Below under the inactive Hidden.
    // A name with a space needs quotes, as in the layer "Ignore Raycast".
    WriteAndLoad("Plain\n"
                 "Interface layer=UI tag=Marker\n"
                 "Front Interface @0,0,1 layer=12 ^30\n"
                 "Named layer=Front tag=MainCamera active=1\n"
                 "Quoted layer=\"Ignore Raycast\"\n"
                 "Hidden active=0\n"
                 "Below Hidden layer=31\n");
    struct Expected
    {
        const char* name;
        uint32_t layer;
        uint16_t tag;
        bool active;
        bool activeInHierarchy;
    };
    // UI is the built-in layer 5 and Ignore Raycast layer 2, MainCamera is the built-in tag 5, and
    // Marker, the first tag of the build settings, gets the first number for user tags. Front and
    // Named reach layer 12 by its index and by its name. Below is active by its own flag but not
    // in the hierarchy.
    const Expected expected[] = {
        {"Plain", 0, 0, true, true},    {"Interface", 5, TagManager::kFirstUserTag, true, true},
        {"Front", 12, 0, true, true},   {"Named", 12, 5, true, true},
        {"Quoted", 2, 0, true, true},   {"Hidden", 0, 0, false, false},
        {"Below", 31, 0, true, false},
    };
    for (const Expected& e : expected)
    {
        GameObject* gameObject = FindByName(e.name);
        ASSERT_NE(gameObject, nullptr) << e.name;
        EXPECT_EQ(gameObject->GetLayer(), e.layer) << e.name;
        EXPECT_EQ(gameObject->GetTag(), e.tag) << e.name;
        EXPECT_EQ(gameObject->IsActive(), e.active) << e.name;
        EXPECT_EQ(gameObject->IsActiveInHierarchy(), e.activeInHierarchy) << e.name;
    }
    const struct
    {
        const char* level0;
        const char* error;
    } cases[] = {
        {"A\nB layer=32\n", "level0.scene line 2: layer '32' is not 0 to 31 nor a layer the tag manager names"},
        {"A layer=-1\n", "level0.scene line 1: layer '-1' is not 0 to 31 nor a layer the tag manager names"},
        {"A layer=Back\n", "level0.scene line 1: layer 'Back' is not 0 to 31 nor a layer the tag manager names"},
        {"A layer=\n", "level0.scene line 1: layer '' is not 0 to 31 nor a layer the tag manager names"},
        {"A tag=Nobody\n", "level0.scene line 1: tag 'Nobody' is not a tag the tag manager names"},
        {"A active=2\n", "level0.scene line 1: 'active=2' is not layer=<0..31 or name>, tag=<name>, active=0|1 or scale=<s or x,y,z>"},
        {"A\nB A size=2\n", "level0.scene line 2: 'size=2' is not layer=<0..31 or name>, tag=<name>, active=0|1 or scale=<s or x,y,z>"},
        {"A scale=0\n", "level0.scene line 1: scale '0' is not a factor or x,y,z of finite numbers other than 0"},
        {"A scale=1,2\n", "level0.scene line 1: scale '1,2' is not a factor or x,y,z of finite numbers other than 0"},
        {"A scale=nan\n", "level0.scene line 1: scale 'nan' is not a factor or x,y,z of finite numbers other than 0"},
    };
    // A scale of one factor or of three stands as the transform's local scale.
    WriteAndLoad("Uniform scale=0.1\nStretched @1,0,0 scale=2,1,-0.5\n");
    // Uniform gives one factor for all three axes, Stretched one for each, the last of them
    // negative: a mirrored axis is accepted, unlike a factor of 0.
    GameObject* uniform = FindByName("Uniform");
    GameObject* stretched = FindByName("Stretched");
    ASSERT_TRUE(uniform != nullptr && stretched != nullptr);
    EXPECT_EQ(static_cast<Transform*>(uniform->GetTransform())->GetLocalScale(), Vector3f(0.1f, 0.1f, 0.1f));
    EXPECT_EQ(static_cast<Transform*>(stretched->GetTransform())->GetLocalScale(), Vector3f(2.0f, 1.0f, -0.5f));
    EXPECT_EQ(static_cast<Transform*>(stretched->GetTransform())->GetLocalPosition(), Vector3f(1.0f, 0.0f, 0.0f));
    for (const auto& c : cases)
        EXPECT_EQ(WriteError(c.level0), c.error) << c.level0;
}

// A line without @x,y,z puts its object at its parent's origin (its local position zero, under a
// moved and scaled parent too), and a prefab copied under a parent keeps its root's own local
// position there; @x,y,z gives the local position.
TEST_F(SceneComponentsTest, ALineWithoutAPositionStandsAtItsParentsOrigin)
{
    std::filesystem::create_directories(m_Sources + "/resources");
    // The prefab's root has a position other than zero, so that a copy which dropped it could be
    // told from one which kept it. Its child Tip has none and must end up where the root is.
    ASSERT_TRUE(WriteText("Root @5,0,0\nTip Root\n", m_Sources + "/resources/Piece.prefab"));
    // The line beginning with "<" puts a copy of the prefab Piece under Base. Base is both moved
    // and doubled in size, so that local and world positions differ for every object that is not
    // at its origin.
    WriteAndLoad("Base @10,20,0 scale=2\n"
                 "Child Base\n"
                 "Placed Base @1,0,0\n"
                 "< Piece Base\n");
    // World positions follow from Base at (10, 20, 0) with scale 2. Placed: 10 + 2 * 1 = 12. The
    // prefab's Root: 10 + 2 * 5 = 20, and Tip, at Root's origin, the same. Child has local zero
    // and so sits on Base itself. The numbers are small integers that a float holds exactly, so
    // they are compared without a tolerance.
    const struct
    {
        const char* name;
        Vector3f local, world;
    } cases[] = {
        {"Child", Vector3f(0, 0, 0), Vector3f(10, 20, 0)},
        {"Placed", Vector3f(1, 0, 0), Vector3f(12, 20, 0)},
        {"Root", Vector3f(5, 0, 0), Vector3f(20, 20, 0)},
        {"Tip", Vector3f(0, 0, 0), Vector3f(20, 20, 0)},
    };
    for (const auto& c : cases)
    {
        GameObject* gameObject = FindByName(c.name);
        ASSERT_NE(gameObject, nullptr) << c.name;
        const Transform* transform = static_cast<Transform*>(gameObject->GetTransform());
        EXPECT_EQ(transform->GetLocalPosition(), c.local) << c.name;
        EXPECT_EQ(transform->GetPosition(), c.world) << c.name;
    }
}

// A directional sun and two point lights; loading clamps what a script's setter kept (spot angle
// 0 becomes 1) and derives the record's values from the light's transform.
TEST_F(SceneComponentsTest, LightsLoadWithTheirTypeColourIntensityAndRange)
{
    // The types are the stored numbers: 1 directional, 2 point and 0 spot. The colours come in two
    // forms, a hexadecimal one and a name, and Spot has neither and so relies on the defaults.
    WriteAndLoad("Sun\n"
                 "+ Light type=1 color=\"#ffcc80\" intensity=0.75 shadows=2\n"
                 "Lamp @1,2,3\n"
                 "+ Light type=2 color=\"red\" intensity=2 range=5 renderMode=1 cullingMask=6\n"
                 "Spot @0,4,0\n"
                 "+ Light type=0 range=12 spotAngle=0\n");
    GameObject* sunObject = FindByName("Sun");
    GameObject* lampObject = FindByName("Lamp");
    GameObject* spotObject = FindByName("Spot");
    ASSERT_TRUE(sunObject != nullptr && lampObject != nullptr && spotObject != nullptr);
    Light* sun = sunObject->QueryComponent<Light>();
    Light* lamp = lampObject->QueryComponent<Light>();
    Light* spot = spotObject->QueryComponent<Light>();
    ASSERT_TRUE(sun != nullptr && lamp != nullptr && spot != nullptr);
    EXPECT_EQ(sun->GetLightType(), kLightDirectional);
    // The two digits of each channel of #ffcc80 are 255, 204 and 128, and alpha becomes 255 as the
    // text gives none.
    EXPECT_EQ(sun->GetColor(), ColorRGBA32(255, 204, 128, 255).ToColorRGBAf());
    EXPECT_FLOAT_EQ(sun->GetIntensity(), 0.75f);
    EXPECT_EQ(sun->GetShadows(), kShadowsSoft);
    EXPECT_EQ(lamp->GetColor(), ColorRGBAf(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(lamp->GetRange(), 5.0f);
    EXPECT_EQ(lamp->GetRenderMode(), kLightRenderModeImportant);
    EXPECT_EQ(lamp->GetCullingMask(), 6u);
    // The record's position is the world position of the Lamp line, with 1 in w. The scene does
    // not store it, so a correct value shows that it was worked out from the transform after
    // loading.
    EXPECT_EQ(lamp->GetLightData().shaderRecord.position, Vector4f(1, 2, 3, 1));
    EXPECT_EQ(spot->GetSpotAngle(), 1.0f);
    EXPECT_TRUE(lamp->IsInLightList());
    // Of the three lights the directional one is picked as the main light, although the lamp is
    // brighter (intensity 2 against 0.75).
    EXPECT_EQ(Light::FindMainLight(true), sun);
    EXPECT_NE(WriteError("A\n+ Light color=\"mauve\"\n").find("Light setting 'color' has an unknown colour \"mauve\""),
              std::string::npos);
    EXPECT_NE(WriteError("A\n+ Light color=3\n").find("Light setting 'color' takes a quoted colour"), std::string::npos);
}

TEST_F(SceneComponentsTest, MeshFiltersAndRenderersLoadWithTheirMesh)
{
    // A triangle with corners at (0, 0, 0), (2, 0, 0) and (0, 2, 0). Its box runs from 0 to 2 in x
    // and y, so the centre is (1, 1, 0), which is checked below as the renderer's local bounds.
    ASSERT_TRUE(WriteText("Mesh name=\"tri\"\nvertices\n0 0 0\n2 0 0\n0 2 0\nsubmesh triangles\n0 1 2\n",
                          m_Sources + "/tri.mesh"));
    WriteAndLoad("Cube\n"
                 "+ MeshFilter mesh=\"tri.mesh\"\n"
                 "+ MeshRenderer castShadows=0 receiveShadows=0 sortingOrder=3\n"
                 "Other\n"
                 "+ MeshFilter mesh=\"tri.mesh\"\n"
                 "+ MeshRenderer\n");
    GameObject* cube = FindByName("Cube");
    GameObject* other = FindByName("Other");
    ASSERT_TRUE(cube != nullptr && other != nullptr);
    MeshFilter* filter = cube->QueryComponent<MeshFilter>();
    MeshRenderer* renderer = cube->QueryComponent<MeshRenderer>();
    ASSERT_TRUE(filter != nullptr && renderer != nullptr);
    Mesh* mesh = filter->GetSharedMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_STREQ(mesh->GetName(), "tri");
    // A persistent object belongs to a file. Together with the name this shows that the filter
    // refers to the mesh stored with the bundle.
    EXPECT_TRUE(mesh->IsPersistent());
    // The scene's MeshRenderer line names no mesh. The renderer gets it from the MeshFilter on the
    // same game object, and its bounds and place in the render scene depend on that link.
    EXPECT_EQ(renderer->GetCachedMesh(), mesh);
    EXPECT_EQ(other->QueryComponent<MeshRenderer>()->GetCachedMesh(), mesh);   // one shared asset
    EXPECT_EQ(renderer->GetTransformCache().localAABB.GetCenter(), Vector3f(1, 1, 0));
    EXPECT_EQ(renderer->GetShadowCastingMode(), 0);
    EXPECT_EQ(renderer->GetSortingOrder(), 3);
    EXPECT_TRUE(renderer->IsInScene());
    EXPECT_EQ(WriteError("Cube\n+ MeshRenderer shiny=1\n").find("MeshRenderer has no setting 'shiny'") != std::string::npos, true);
}

// A skinned renderer keeps its skinned mesh, its bones in the listed order and its root bone, each
// found by name in its own hierarchy (an object of the same name elsewhere is not taken).
TEST_F(SceneComponentsTest, SkinnedRenderersLoadWithTheirMeshBonesAndRootBone)
{
    // Three vertices with skin data and two bind poses, one for each bone the scene lists. The
    // matrices are written row by row: the first is the identity and the second moves by -1 in y,
    // the opposite of Head's position one unit above Hip.
    ASSERT_TRUE(WriteText("Mesh name=\"skin\"\nvertices\n0 0 0\n1 0 0\n0 1 0\nsubmesh triangles\n0 1 2\n"
                          "skin\n1 0 0 0 0 0 0 0\n1 0 0 0 0 0 0 0\n1 1 0 0 0 0 0 0\n"
                          "bindpose\n1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n"
                          "bindpose\n1 0 0 0 0 1 0 -1 0 0 1 0 0 0 0 1\n",
                          m_Sources + "/skin.mesh"));
    // The first Head stands at the top of the scene and comes before the one under Hip, so a
    // search by name through the whole scene would find the wrong object first. The renderer's own
    // line comes after the bones it names.
    WriteAndLoad("Head\n"
                 "Figure\n"
                 "Hip Figure @0,0,0\n"
                 "Head Hip @0,1,0\n"
                 "Skin Figure\n"
                 "+ SkinnedMeshRenderer mesh=\"skin.mesh\" bones=\"Hip,Head\" rootBone=\"Hip\" quality=2\n");
    GameObject* figure = FindByName("Figure");
    ASSERT_NE(figure, nullptr);
    // The expected bones are reached by child index from Figure, since looking up "Head" by name
    // could give either of the two objects.
    Transform& figureAt = *figure->QueryComponent<Transform>();
    ASSERT_EQ(figureAt.GetChildrenCount(), 2u);
    Transform& hip = figureAt.GetChild(0);
    Transform& head = hip.GetChild(0);
    auto* skin = figureAt.GetChild(1).GetGameObject().QueryComponent<SkinnedMeshRenderer>();
    ASSERT_NE(skin, nullptr);
    ASSERT_NE(skin->GetMesh(), nullptr);
    EXPECT_EQ(skin->GetMesh()->GetBindPoses().size(), 2u);
    ASSERT_EQ(skin->GetBones().size(), 2u);
    EXPECT_EQ(static_cast<Transform*>(skin->GetBones()[0]), &hip);
    EXPECT_EQ(static_cast<Transform*>(skin->GetBones()[1]), &head) << "the hierarchy's Head, not the other one";
    EXPECT_TRUE(skin->HasRootBone());
    // No object called Spine exists anywhere in this scene, and the message says where the writer
    // looked for it.
    EXPECT_NE(WriteError("A\n+ SkinnedMeshRenderer bones=\"Spine\"\n")
                  .find("SkinnedMeshRenderer setting 'bones' names no game object 'Spine' above it in its hierarchy"),
              std::string::npos);
}

// A scene with realtime GI: its lightmap settings carry the mapping of the GI tool's listing (one
// system, atlas 0 at its corner) with an entry per renderer put on a chart, each renderer has
// realtime lightmap 0 with its chart's rectangle in the atlas, and the tool's files are copied to
// where the player reads the scene's GI folder; each entry's instance is its chart's hash. Bad listings and chart names name their line.
TEST_F(SceneComponentsTest, RenderersOnGIChartsGiveTheScenesGIMappingAndItsFiles)
{
    // The hash names the system, and its first two digits are the name of the folder that holds
    // the system's file, both in the source folder and in the written data.
    const std::string hash = "00112233445566778899aabbccddeeff";
    ASSERT_TRUE(CreateDirectoryRecursive(core::string((m_Sources + "/gi/00").c_str())));
    // An atlas of 8 with two charts, each given by its x, y, width and height. Wall covers 0 to 4
    // in both directions and floor covers 4 to 8 in x and 0 to 2 in y, so together they take up 8
    // x 4. The differing heights of the system and the atlas keep the two scale values checked
    // below apart.
    ASSERT_TRUE(WriteText("system box radiosity " + hash + " atlas 8\nchart wall 0 0 4 4\nchart floor 4 0 4 2\n",
                          m_Sources + "/gi/gi-mapping.txt"));
    ASSERT_TRUE(WriteText("core bytes", m_Sources + "/gi/00/" + hash + ".rsc.neo"));
    ASSERT_TRUE(WriteText("Mesh name=\"tri\"\nvertices\n0 0 0\n2 0 0\n0 2 0\nsubmesh triangles\n0 1 2\n",
                          m_Sources + "/tri.mesh"));
    // The line with the GI folder comes before the renderers because their giChart names are
    // looked up in its listing. Plain has no chart and serves as the counterexample.
    WriteAndLoad("= LightmapSettings gi=\"gi\"\n"
                 "Wall\n+ MeshFilter mesh=\"tri.mesh\"\n+ MeshRenderer giChart=\"wall\"\n"
                 "Floor\n+ MeshFilter mesh=\"tri.mesh\"\n+ MeshRenderer giChart=\"floor\"\n"
                 "Plain\n+ MeshFilter mesh=\"tri.mesh\"\n+ MeshRenderer\n");
    LightmapSettings* settings = GetLightmapSettingsIfExists();
    ASSERT_NE(settings, nullptr);
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    ASSERT_EQ(mapping.m_Systems.size(), 1u);
    ASSERT_EQ(mapping.m_SystemAtlases.size(), 1u);
    EXPECT_EQ(mapping.m_SystemAtlases[0].atlasSize, 8);
    EXPECT_EQ(std::string(Hash128ToString(&mapping.m_Systems[0].radiositySystemHash).c_str()), hash);
    EXPECT_EQ(mapping.m_Systems[0].inputSystemHash, mapping.m_Systems[0].radiositySystemHash);
    EXPECT_EQ(mapping.m_Systems[0].rendererSize, 2u);
    MeshRenderer* wall = FindByName("Wall")->QueryComponent<MeshRenderer>();
    MeshRenderer* floor = FindByName("Floor")->QueryComponent<MeshRenderer>();
    MeshRenderer* plain = FindByName("Plain")->QueryComponent<MeshRenderer>();
    ASSERT_TRUE(wall != nullptr && floor != nullptr && plain != nullptr);
    const EnlightenRendererInformation* floorInfo = mapping.GetRendererInformation(floor->GetInstanceID());
    ASSERT_NE(floorInfo, nullptr);
    // Scale in x and y, then offset in x and y, of the floor chart within the system: 4/8, 2/4,
    // 4/8 and 0/4.
    EXPECT_EQ(floorInfo->dynamicLightmapSTInSystem, Vector4f(0.5f, 0.5f, 0.5f, 0.0f));   // the system is 8 x 4
    // The instance is the chart's as the GI files name it (the GI tool hashes the quad's name), not
    // the game object's.
    Hash128 floorChart;
    // The hash is taken over the five letters of the name without a terminator. The result must
    // equal the one in the tool's files, or the renderer would not be matched with its chart.
    SpookyHash::Hash128("floor", 5, &floorChart.hash1, &floorChart.hash2);
    EXPECT_EQ(floorInfo->instanceHash, floorChart);
    EXPECT_NE(mapping.GetRendererInformation(wall->GetInstanceID()), nullptr);
    EXPECT_EQ(mapping.GetRendererInformation(plain->GetInstanceID()), nullptr);
    uint16_t baked = 0, dynamic = 0;
    ASSERT_TRUE(Renderer::GetLightmapIndicesOf(floor->GetInstanceID(), baked, dynamic));
    EXPECT_EQ(dynamic, 0);
    // The same chart measured against the atlas of 8 by 8 and not against the system: the height
    // is now 2/8 = 0.25 where it was 0.5 above. The renderer samples the atlas texture, so it
    // needs this form.
    EXPECT_EQ(floor->GetLightmapTilingOffsetDynamic(), Vector4f(0.5f, 0.25f, 0.5f, 0.0f));   // in the atlas of 8
    ASSERT_TRUE(Renderer::GetLightmapIndicesOf(plain->GetInstanceID(), baked, dynamic));
    // A renderer without a chart carries a reserved index instead of 0, as 0 is a real lightmap.
    EXPECT_EQ(dynamic, LightmapSettings::kFirstReservedIndex + 1);
    core::string copied;
    EXPECT_TRUE(ReadStringFromFile(&copied, AppendPathName(m_Bundle.folder, core::string(("Data/Assets/Scenes/GI/level0/00/" +
                                                                                         hash + ".rsc.neo").c_str()))));
    EXPECT_EQ(std::string(copied.c_str()), "core bytes");

    // One refused scene, with the listing to put in place first if it needs a bad one. The
    // messages are matched in part, so a case may give just the piece that tells it from the
    // others.
    struct Case
    {
        const char* listing;   // null: the listing above
        const char* level0;
        const char* error;
    };
    // The cases without a listing of their own come first: a listing written by a later case stays
    // in the folder, so a null after it would no longer mean the good one. The hash beginning with
    // a minus sign has the full 32 characters, so its length alone does not give it away. The
    // chart at 6 with a width of 4 would end at 10 in an atlas of 8.
    const Case cases[] = {
        {nullptr, "= LightmapSettings gi=\"nothing\"\n", "cannot read the GI listing 'nothing/gi-mapping.txt'"},
        {nullptr, "= LightmapSettings\n", "level0.scene line 1: LightmapSettings takes gi=\"<folder>\" alone"},
        {nullptr, "= LightmapSettings gi=\"gi\"\n= LightmapSettings gi=\"gi\"\n",
         "level0.scene line 2: the scene has its LightmapSettings already"},
        {nullptr, "Wall\n+ MeshRenderer giChart=\"wall\"\n", "giChart needs the scene's \"= LightmapSettings gi=...\" line before it"},
        {nullptr, "= LightmapSettings gi=\"gi\"\nWall\n+ MeshRenderer giChart=\"roof\"\n", "no chart 'roof' in the GI listing"},
        {"chart wall 0 0 4 4\n", "= LightmapSettings gi=\"gi\"\n", "gi/gi-mapping.txt line 1: expected"},
        {"system box radiosity 0011 atlas 8\n", "= LightmapSettings gi=\"gi\"\n", "gi/gi-mapping.txt line 1: expected"},
        {"system box radiosity -1112233445566778899aabbccddeeff atlas 8\n", "= LightmapSettings gi=\"gi\"\n",
         "gi/gi-mapping.txt line 1: expected"},
        {"system box radiosity 00112233445566778899aabbccddeeff atlas 8\nchart wall 6 0 4 4\n",
         "= LightmapSettings gi=\"gi\"\n", "gi/gi-mapping.txt line 2: expected"},
        {"system box radiosity 00112233445566778899aabbccddeeff atlas 99999\n", "= LightmapSettings gi=\"gi\"\n",
         "gi/gi-mapping.txt line 1: expected"},
        {"", "= LightmapSettings gi=\"gi\"\n", "gi/gi-mapping.txt: no system"},
    };
    for (const Case& c : cases)
    {
        if (c.listing != nullptr)
        {
            ASSERT_TRUE(WriteText(c.listing, m_Sources + "/gi/gi-mapping.txt"));
        }
        const std::string error = WriteError(c.level0);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.level0 << " gave " << error;
    }
}

// A GI listing's probe set becomes the scene's light probes: their positions, the set's slice from
// probe 0 (kept through the written file) and the set in the GI mapping. A listing whose probes
// do not match their count names its line or the shortfall.
TEST_F(SceneComponentsTest, TheGIListingsProbeSetBecomesTheScenesLightProbes)
{
    const std::string system = "00112233445566778899aabbccddeeff", probeSet = "ffeeddccbbaa99887766554433221100";
    const std::string head = "system box radiosity " + system + " atlas 8\nchart wall 0 0 4 4\n";
    ASSERT_TRUE(CreateDirectoryRecursive(core::string((m_Sources + "/gi").c_str())));
    ASSERT_TRUE(WriteText(head + "probes " + probeSet + " count 2\nprobe 1 1 1\nprobe 0.5 -2 3\n",
                          m_Sources + "/gi/gi-mapping.txt"));
    WriteAndLoad("= LightmapSettings gi=\"gi\"\nBox\n");
    LightProbes* probes = GetLightProbes();
    ASSERT_NE(probes, nullptr);
    // The set is an object of the scene's file that the scene's unload leaves (as its other
    // assets): it goes here, so that the next scene's objects do not meet it under its path id.
    struct DeleteAtEnd
    {
        LightProbes* probes;
        // A destructor does this because a failing ASSERT returns from the test at once, and a
        // call at the end of the body would then be skipped.
        ~DeleteAtEnd() { Object::Delete(probes); }
    } deleteAtEnd{probes};
    ASSERT_EQ(probes->GetProbeCount(), 2);
    EXPECT_EQ(probes->GetData().positions[1], Vector3f(0.5f, -2, 3));
    const EnlightenSceneMapping& mapping = GetLightmapSettingsIfExists()->GetEnlightenSceneMapping();
    ASSERT_EQ(mapping.m_Probesets.size(), 1u);
    EXPECT_EQ(std::string(Hash128ToString(&mapping.m_Probesets[0]).c_str()), probeSet);
    // The set begins at probe 0. A hash that is no probe set, here that of the radiosity system,
    // gives -1, so 0 cannot be mistaken for "not found".
    EXPECT_EQ(probes->FindProbeSetFirstProbe(mapping.m_Probesets[0]), 0);
    EXPECT_EQ(probes->FindProbeSetFirstProbe(mapping.m_Systems[0].radiositySystemHash), -1);

    // Too few probes can be seen only at the end of the listing, so that message names the counts
    // and no line. One probe too many is refused on its own line, 5. A probe without a set, a set
    // of none and a coordinate that is not finite are refused where they stand.
    const struct
    {
        const char* probes;
        const char* error;
    } cases[] = {
        {"probes ffeeddccbbaa99887766554433221100 count 2\nprobe 1 1 1\n", "the probe set lists 1 of its 2 probes"},
        {"probes ffeeddccbbaa99887766554433221100 count 1\nprobe 1 1 1\nprobe 2 2 2\n", "gi-mapping.txt line 5: expected"},
        {"probe 1 1 1\n", "gi-mapping.txt line 3: expected"},
        {"probes ffeeddccbbaa99887766554433221100 count 0\n", "gi-mapping.txt line 3: expected"},
        {"probes ffeeddccbbaa99887766554433221100 count 1\nprobe 1 nan 1\n", "gi-mapping.txt line 4: expected"},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(WriteText(head + c.probes, m_Sources + "/gi/gi-mapping.txt"));
        const std::string error = WriteError("= LightmapSettings gi=\"gi\"\nBox\n");
        EXPECT_NE(error.find(c.error), std::string::npos) << c.probes << " gave " << error;
    }
}

// Renderer materials, the skybox and a camera's background from the scene sources: each material
// names the built-in file's shader through its external reference and its textures by their
// source files; a file named twice is one asset.
TEST_F(SceneComponentsTest, RenderersLoadTheirMaterialsWithShaderColoursAndTextures)
{
    ASSERT_TRUE(WriteText("Mesh name=\"tri\"\nvertices\n0 0 0\n2 0 0\n0 2 0\nsubmesh triangles\n0 1 2\n",
                          m_Sources + "/tri.mesh"));
    ASSERT_TRUE(WriteText("Texture2D size=2x2 name=\"checks\"\nformula x*255 y*255 0 255\n", m_Sources + "/checks.texture"));
    // The "external" line is the first entry of the material's file list, and "shader 1 72" means
    // path id 72 in that entry. The texture is named by its source file instead and belongs to the
    // bundle.
    ASSERT_TRUE(WriteText("external \"library/vexra default resources\"\nname Red\nshader 1 72\n"
                          "color _Color 1 0 0 1\ntexture _MainTex checks.texture scale 2 2\n",
                          m_Sources + "/red.material"));
    // No shader statement here, which gives the case of a material whose shader reference stays
    // empty. It names the same texture file as the red one and also serves as the skybox, so that
    // sharing can be seen for textures and materials alike.
    ASSERT_TRUE(WriteText("name Plain\nfloat _Glossiness 0.25\ntexture _MainTex checks.texture\n", m_Sources + "/plain.material"));
    WriteAndLoad("= RenderSettings skybox=\"plain.material\"\n"
                 "View\n"
                 "+ Camera backgroundColor=\"0.25,0.5,1\"\n"
                 "Tri\n"
                 "+ MeshFilter mesh=\"tri.mesh\"\n"
                 "+ MeshRenderer materials=\"red.material,plain.material\"\n"
                 "Sparks\n"
                 "+ ParticleSystem\n"
                 "+ ParticleSystemRenderer materials=\"red.material\"\n");
    // A particle renderer's list fills its particles' slot first (the trails' stays empty).
    const ParticleSystemRenderer* sparks = FindByName("Sparks")->QueryComponent<ParticleSystemRenderer>();
    ASSERT_NE(sparks, nullptr);
    // There are two slots though the scene lists one material. A list for a particle renderer is
    // filled from the front and the slots left over are null.
    ASSERT_EQ(sparks->GetMaterialCount(), 2);
    EXPECT_STREQ(static_cast<Material*>(sparks->GetMaterial(0))->GetName(), "Red");
    EXPECT_TRUE(sparks->GetMaterial(1).IsNull());
    MeshRenderer* renderer = FindByName("Tri")->QueryComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    ASSERT_EQ(renderer->GetMaterialCount(), 2);
    Material* red = renderer->GetMaterial(0);
    Material* plain = renderer->GetMaterial(1);
    ASSERT_TRUE(red != nullptr && plain != nullptr);
    EXPECT_STREQ(red->GetName(), "Red");
    EXPECT_TRUE(red->IsPersistent());
    const VexraPropertySheet& saved = red->GetSavedProperties();
    // The properties are kept in maps keyed by the number of the property's name, so the name is
    // turned into its number first. The iterator is checked against the end before it is read, as
    // a colour that was not written has no entry.
    const auto color = saved.m_Colors.find(ShaderPropertyName::Find("_Color"));
    ASSERT_NE(color, saved.m_Colors.end());
    EXPECT_EQ(color->second.r, 1.0f);
    const auto mainTex = saved.m_TexEnvs.find(ShaderPropertyName::Find("_MainTex"));
    ASSERT_NE(mainTex, saved.m_TexEnvs.end());
    EXPECT_EQ(mainTex->second.m_Scale, Vector2f(2, 2));
    Texture* checks = mainTex->second.m_Texture;
    ASSERT_NE(checks, nullptr);
    EXPECT_STREQ(checks->GetName(), "checks");
    const Texture* plainTexture =
        plain->GetSavedProperties().m_TexEnvs.find(ShaderPropertyName::Find("_MainTex"))->second.m_Texture;
    // The same pointer for both materials means one stored texture, although each material source
    // names the file for itself.
    EXPECT_EQ(plainTexture, checks);
    // The shader stays in the built-in resource file, at its path id there.
    SerializedObjectIdentifier shader;
    // The identifier splits the reference into a file and a path id within it. That it leads to
    // the built-in file shows that the writer stored a reference and not a copy of the shader.
    ASSERT_TRUE(GetPathNamePersistentManager()->InstanceIDToIdentifier(red->GetShaderPPtr().GetInstanceID(), shader));
    EXPECT_EQ(shader.pathID, 72);
    EXPECT_STREQ(GetPathNamePersistentManager()->PathNameForIndex(shader.fileID).c_str(), "library/vexra default resources");
    // An instance id of 0 is the empty reference.
    EXPECT_EQ(plain->GetShaderPPtr().GetInstanceID(), 0);
    ASSERT_NE(GetRenderSettings(), nullptr);
    EXPECT_EQ(GetRenderSettings()->GetSkyboxMaterial(), plain);
    EXPECT_EQ(FindByName("View")->QueryComponent<Camera>()->GetBackgroundColor().b, 1.0f);
}

// A scene's render settings from its "=" lines: loaded into the scene's slot, clamped on load as any
// stored settings are (fog from 50 to 20 ends at 50.01).
TEST_F(SceneComponentsTest, RenderSettingsLoadWithTheSceneAndTheirErrorsNameTheLine)
{
    // Two lines for the same manager with an object between them: the second adds to the first and
    // does not start afresh, as the fog values and the ambient values are both there after
    // loading. The fog colour has three numbers and gets an alpha of 1, the sky colour has four
    // and keeps its 0.4.
    WriteAndLoad("= RenderSettings fog=1 fogMode=1 fogColor=\"0.5,0.25,1\" fogStartDistance=50 fogEndDistance=20\n"
                 "Ground\n"
                 "= RenderSettings ambientMode=3 ambientSkyColor=\"0.1,0.2,0.3,0.4\" defaultReflectionResolution=100\n");
    RenderSettings* settings = GetRenderSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->GetUseFog());
    EXPECT_EQ(settings->GetFogMode(), RenderSettings::kFogLinear);
    EXPECT_EQ(settings->GetFogColor(), ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
    EXPECT_FLOAT_EQ(settings->GetFogStartDistance(), 50.0f);
    EXPECT_FLOAT_EQ(settings->GetFogEndDistance(), 50.01f);
    EXPECT_EQ(settings->GetAmbientMode(), RenderSettings::kAmbientFlat);
    EXPECT_EQ(settings->GetAmbientSkyColor(), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    // The 100 asked for in the scene becomes 128 on load, a power of two.
    EXPECT_EQ(settings->GetDefaultReflectionResolution(), 128);

    struct Case
    {
        const char* level0;
        const char* error;
    };
    // A colour needs three or four numbers: two, five and a letter among them are refused, the
    // whole text being quoted in the message. An "=" line that names a component such as Camera
    // gets the same answer as one that names nothing.
    const Case cases[] = {
        {"= Camera\n", "level0.scene line 1: '=' needs the scene manager RenderSettings or LightmapSettings"},
        {"=\n", "level0.scene line 1: '=' needs the scene manager RenderSettings or LightmapSettings"},
        {"= RenderSettings fogginess=1\n", "level0.scene line 1: RenderSettings has no setting 'fogginess'"},
        {"= RenderSettings fogColor=1\n", "level0.scene line 1: RenderSettings setting 'fogColor' takes a quoted colour"},
        {"= RenderSettings fogColor=\"1,0\"\n", "level0.scene line 1: RenderSettings setting 'fogColor' has an unknown colour \"1,0\""},
        {"= RenderSettings fogColor=\"1,0,0,1,1\"\n",
         "level0.scene line 1: RenderSettings setting 'fogColor' has an unknown colour \"1,0,0,1,1\""},
        {"= RenderSettings fogColor=\"1,0,x\"\n", "level0.scene line 1: RenderSettings setting 'fogColor' has an unknown colour \"1,0,x\""},
        {"= RenderSettings fogMode=1.5\n", "level0.scene line 1: RenderSettings setting 'fogMode' takes an int"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WriteError(c.level0), c.error) << c.level0;
}

TEST_F(SceneComponentsTest, NativeComponentsLoadWithTheirSettingsPositionsAndAssets)
{
    // The Speaker carries two audio sources on one clip with quite different settings, so that
    // values written to the wrong component would be noticed. The trailing remark on its line is
    // not part of the position.
    WriteAndLoad("Listener @0,1.5,0\n"
                 "+ AudioListener\n"
                 "Speaker Listener @-3,0,2.25   # left of the listener\n"
                 "+ AudioSource clip=\"tone.wav\" loop=1 volume=0.5 pitch=1.25 minDistance=2 maxDistance=40 rolloffMode=1\n"
                 "+ AudioSource clip=\"tone.wav\" spatialBlend=1 spread=90 dopplerLevel=0 playOnAwake=0 priority=7\n"
                 "Cube\n"
                 "+ Animation clip=\"spin.clip\" clips=\"bob.clip\" wrapMode=2 playAutomatically=0\n");

    GameObject* listener = FindByName("Listener");
    GameObject* speaker = FindByName("Speaker");
    GameObject* cube = FindByName("Cube");
    ASSERT_TRUE(listener != nullptr && speaker != nullptr && cube != nullptr);
    EXPECT_NE(listener->QueryComponent<AudioListener>(), nullptr);
    Transform* speakerTransform = static_cast<Transform*>(speaker->GetTransform());
    EXPECT_EQ(speakerTransform->GetParent(), listener->GetTransform());
    EXPECT_EQ(speakerTransform->GetLocalPosition(), Vector3f(-3.0f, 0.0f, 2.25f));
    EXPECT_EQ(static_cast<Transform*>(listener->GetTransform())->GetLocalPosition(), Vector3f(0.0f, 1.5f, 0.0f));
    EXPECT_EQ(static_cast<Transform*>(cube->GetTransform())->GetLocalPosition(), Vector3f::zero);

    // Both sources share the one clip asset; each keeps its own settings.
    std::vector<AudioSource*> sources;
    // The components are walked by index because the object has two of the same type and both are
    // needed. They come in the order of their lines in the scene, which is what lets the first be
    // taken as the looping one.
    for (size_t i = 0; i < speaker->GetComponentCount(); ++i)
        if (speaker->GetComponentAtIndex(i).Is<AudioSource>())
            sources.push_back(static_cast<AudioSource*>(&speaker->GetComponentAtIndex(i)));
    ASSERT_EQ(sources.size(), 2u);
    const AudioSource& looping = *sources[0];
    EXPECT_TRUE(looping.GetLoop());
    EXPECT_FLOAT_EQ(looping.GetVolume(), 0.5f);
    EXPECT_FLOAT_EQ(looping.GetPitch(), 1.25f);
    EXPECT_FLOAT_EQ(looping.GetMinDistance(), 2.0f);
    EXPECT_FLOAT_EQ(looping.GetMaxDistance(), 40.0f);
    EXPECT_EQ(looping.GetRolloffMode(), 1);
    EXPECT_TRUE(looping.GetPlayOnAwake());
    const AudioSource& spatial = *sources[1];
    EXPECT_FALSE(spatial.GetLoop());
    EXPECT_FALSE(spatial.GetPlayOnAwake());
    EXPECT_EQ(spatial.GetPriority(), 7);
    EXPECT_FLOAT_EQ(spatial.GetDopplerLevel(), 0.0f);
    // The blend of 1 is not a plain number in the loaded component but a curve with a single key,
    // that is, a constant over the distance. The spread is stored the same way as a part of a full
    // turn: 90 / 360 = 0.25.
    ASSERT_EQ(spatial.m_PanLevelCustomCurve.GetKeyCount(), 1);
    EXPECT_FLOAT_EQ(spatial.m_PanLevelCustomCurve.GetKey(0).value, 1.0f);
    ASSERT_EQ(spatial.m_SpreadCustomCurve.GetKeyCount(), 1);
    EXPECT_FLOAT_EQ(spatial.m_SpreadCustomCurve.GetKey(0).value, 0.25f);

    AudioClip* clip = looping.GetClip();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(spatial.GetClip(), clip);
    EXPECT_TRUE(clip->IsPersistent());
    EXPECT_STREQ(clip->GetName(), "tone");
    EXPECT_EQ(clip->GetChannels(), 1);
    EXPECT_EQ(clip->GetFrequency(), 22050);
    // Eight samples at 22050 Hz, about 0.36 milliseconds.
    EXPECT_FLOAT_EQ(clip->GetLength(), 8.0f / 22050.0f);
    // The clip's resource is a bank in the scene's resource file whose one sound is the WAV file.
    const StreamedResource& resource = clip->GetResource();
    EXPECT_EQ(std::string(resource.m_Source.c_str()), "sharedassets0.resource");
    // The clip stores where its sound lies as a file name, an offset and a size. Exactly that
    // range is read, so what follows checks the stored numbers as well as the bytes.
    std::vector<uint8_t> bank(resource.m_Size);
    ASSERT_TRUE(ReadFileRange(m_Bundle.Data("sharedassets0.resource"), bank.data(), resource.m_Offset, resource.m_Size));
    uint32_t count = 0;
    // The bank starts with a header that gives the number of entries, and the entries follow
    // directly after it. An entry's offset counts from the start of the bank, so the sound's bytes
    // can be cut out of the same buffer and compared with the WAV file that went in.
    ASSERT_TRUE(fmodkit::ReadBankHeader(bank.data(), bank.size(), &count));
    ASSERT_EQ(count, 1u);
    fmodkit::BankEntry entry;
    ASSERT_TRUE(fmodkit::ReadBankEntry(bank.data() + fmodkit::kBankHeaderSize, count, bank.size(), &entry));
    EXPECT_EQ(std::vector<uint8_t>(bank.begin() + long(entry.offset), bank.begin() + long(entry.offset + entry.size)), m_Wav);

    // The audio kit opens the clip through the engine's file system, from the data folder the
    // player runs in.
    {
        // The clip names its resource file without a folder, so it can be opened only while the
        // data folder is the current directory. The previous one is put back at the end of the
        // block, since the rest of the test uses the sources as before.
        core::string previous;
        ASSERT_TRUE(GetFileSystem()->SetCurrentDirectory(AppendPathName(m_Bundle.folder, core::string("Data")), &previous));
        // An audio manager for this block alone. It is put in its global slot before
        // AwakeFromLoad, and afterwards the slot is emptied before the object is deleted, so that
        // the slot does not keep a pointer to a deleted manager. The clip's data is unloaded while
        // the manager is still there.
        AudioManager* audio = Object::Produce<AudioManager>();
        audio->Reset();
        SetGameManager(kAudioManager, audio);
        audio->AwakeFromLoad(kDidLoadFromDisk);
        ASSERT_FALSE(audio->IsAudioDisabled());
        EXPECT_TRUE(clip->LoadAudioData());
        EXPECT_EQ(clip->GetLoadState(), SoundHandle::kLoadStateLoaded);
        clip->UnloadAudioData();
        SetGameManager(kAudioManager, nullptr);
        Object::Delete(audio);
        GetFileSystem()->SetCurrentDirectory(previous);
    }

    // The default clip comes first in the list, then the other clips.
    Animation* animation = cube->QueryComponent<Animation>();
    ASSERT_NE(animation, nullptr);
    ASSERT_NE(animation->GetDefaultClip(), nullptr);
    EXPECT_STREQ(animation->GetDefaultClip()->GetName(), "spin");
    // The default clip counts as one of the two: spin from the "clip" setting and bob from
    // "clips".
    EXPECT_EQ(animation->GetClipCount(), 2u);
    EXPECT_EQ(animation->GetWrapMode(), 2);
    EXPECT_FALSE(animation->GetPlayAutomatically());
    ASSERT_NE(animation->GetState("bob"), nullptr) << "a clip source without a name is named after its file";
}

TEST_F(SceneComponentsTest, BadComponentLinesNameTheFileAndLine)
{
    // Sources that can be read but hold something wrong: a file that is no sound, a key whose time
    // is a word, a parameters line with no event before it, and a parameters line whose second
    // number is not an integer.
    ASSERT_TRUE(WriteText("not a sound at all", m_Sources + "/noise.wav"));
    ASSERT_TRUE(WriteText("legacy 1\nposition\n  key zero 0 0 0\n", m_Sources + "/broken.clip"));
    ASSERT_TRUE(WriteText("legacy 1\nparameters 0.5 1\n", m_Sources + "/early.clip"));
    ASSERT_TRUE(WriteText("event 0 Hit\nparameters 0.5 1.5\n", m_Sources + "/fraction.clip"));
    struct Case
    {
        const char* level0;
        const char* error;
    };
    const Case cases[] = {
        {"A @1,2\n", "level0.scene line 1: '@1,2' is not a position @x,y,z"},
        {"A @1,2,x\n", "level0.scene line 1: '@1,2,x' is not a position @x,y,z"},
        {"A @1,2,3,4\n", "level0.scene line 1: '@1,2,3,4' is not a position @x,y,z"},
        {"A\nB A Extra @1,2,3\n", "level0.scene line 2: expected \"name\" or \"name parent\""},
        {"A\n+ Transform\n", "level0.scene line 2: a game object has its Transform already"},
        {"A\n+ AudioSource looping=1\n", "level0.scene line 2: AudioSource has no setting 'looping'"},
        {"A\n+ AudioListener volume=1\n", "level0.scene line 2: AudioListener has no setting 'volume'"},
        {"A\n+ AudioSource loop=2\n", "level0.scene line 2: AudioSource setting 'loop' takes 0 or 1"},
        {"A\n+ AudioSource priority=1.5\n", "level0.scene line 2: AudioSource setting 'priority' takes an int"},
        {"A\n+ AudioSource volume=\"loud\"\n", "level0.scene line 2: AudioSource setting 'volume' takes a number"},
        {"A\n+ AudioSource clip=3\n", "level0.scene line 2: AudioSource setting 'clip' takes a quoted file name"},
        {"A\n+ AudioSource clip=\"missing.wav\"\n", "level0.scene line 2: cannot read the audio file 'missing.wav'"},
        {"A\n\n+ AudioSource clip=\"noise.wav\"\n",
         "level0.scene line 3: 'noise.wav' does not decode as a WAV file (The data format is not supported or the data is damaged.)"},
        {"A\n+ AudioSource clip=\"spin.clip\"\n",
         "level0.scene line 2: 'spin.clip' does not decode as a WAV file (The data format is not supported or the data is damaged.)"},
        {"A\n+ Animation clip=\"spin.clip\"\n+ AudioSource clip=\"spin.clip\"\n",
         "level0.scene line 3: 'spin.clip' is an animation clip, not a WAV file"},
        {"A\n+ Animation clip=\"broken.clip\"\n", "level0.scene line 2: broken.clip line 3: unknown or malformed clip statement"},
        {"A\n+ Animation clips=\"spin.clip,\"\n", "level0.scene line 2: cannot read the animation clip ''"},
        {"A\n+ Animation clip=\"tone.wav\"\n", "level0.scene line 2: tone.wav line 1: unknown or malformed clip statement"},
        {"A\n+ Animation clip=\"early.clip\"\n", "level0.scene line 2: early.clip line 2: parameters before any event"},
        {"A\n+ Animation clip=\"fraction.clip\"\n",
         "level0.scene line 2: fraction.clip line 2: parameters take a float and an int"},
        {"A\n+ MeshRenderer materials=\"missing.material\"\n", "level0.scene line 2: cannot read the material 'missing.material'"},
        {"A\n+ MeshRenderer materials=\"bad.material\"\n",
         "level0.scene line 2: bad.material line 2: malformed float statement (float <name> <value>)"},
        {"A\n+ MeshRenderer materials=\"lost.material\"\n", "level0.scene line 2: lost.material line 1: cannot read the texture 'none.texture'"},
        {"A\n+ MeshRenderer materials=\"inside.material\"\n",
         "level0.scene line 2: inside.material: the reference to file 0, path id 5 names no \"external\" file (name a texture by its source file)"},
        {"A\n+ MeshRenderer materials=\"far.material\"\n",
         "level0.scene line 2: far.material: the reference to file 2, path id 72 names no \"external\" file"},
        {"= RenderSettings skybox=\"spin.clip\"\n", "level0.scene line 1: spin.clip line 2: unknown statement"},
        {"A\n+ Camera backgroundColor=\"mauve-ish\"\n", "level0.scene line 2: Camera setting 'backgroundColor' has an unknown colour \"mauve-ish\""},
        {"A\n+ ParticleSystem subEmitter=\"Nobody\"\n",
         "level0.scene line 2: ParticleSystem setting 'subEmitter' names no other particle system 'Nobody'"},
        {"Solo\n+ ParticleSystem subEmitter=\"Solo\"\n",
         "level0.scene line 2: ParticleSystem setting 'subEmitter' names no other particle system 'Solo'"},
    };
    // These materials are needed when the loop runs, not when the table above is built. The first
    // two fail in their own text, on a value left out and on a missing texture. The other two
    // refer to files by number: 0 is the material's own file, where no path id may be named, and 2
    // goes past the single "external" line.
    ASSERT_TRUE(WriteText("name Bad\nfloat _Cutoff\n", m_Sources + "/bad.material"));
    ASSERT_TRUE(WriteText("texture _MainTex none.texture\n", m_Sources + "/lost.material"));
    ASSERT_TRUE(WriteText("texture _MainTex 0 5\n", m_Sources + "/inside.material"));
    ASSERT_TRUE(WriteText("external \"library/vexra default resources\"\nshader 2 72\n", m_Sources + "/far.material"));
    for (const Case& c : cases)
        EXPECT_EQ(WriteError(c.level0), c.error) << c.level0;
}

// A clip source's "sprite" and "material" lines give the objects its "mapping" lines name: the
// loaded clip's reference table holds the bundle's sprite and material. Bad lines name their file
// and line.
TEST_F(SceneComponentsTest, AClipsSpriteAndMaterialLinesAreTheObjectsOfItsMappingOrNameTheBadLine)
{
    ASSERT_TRUE(WriteText("Texture2D size=4x2 format=RGBA32 name=\"sky\"\nformula 10 20 30 255\n", m_Sources + "/sky.texture"));
    ASSERT_TRUE(WriteText("name Plain\nfloat _Glossiness 0.25\n", m_Sources + "/plain.material"));
    // The numbers 1 and 2 are labels within this source, and each "mapping" line adds one entry to
    // the table. In the order given the table becomes the material, an empty entry for the line
    // without a number, and the sprite. The name of the texture is quoted here and that of the
    // material is not: both forms are read.
    ASSERT_TRUE(WriteText("name swaps\nsprite 1 \"sky.texture\"  # the sky\nmaterial 2 plain.material\nmapping 2\nmapping\nmapping 1\n",
                          m_Sources + "/swaps.clip"));
    // Refused forms of the same statements: a word for the number, a file left out, a number used
    // twice across both kinds, a number that was not given and an open quote. A material that
    // cannot be read is reported without a line of the clip.
    const struct
    {
        const char* clip;
        const char* error;
    } cases[] = {
        {"sprite one sky.texture\n", "bad.clip line 1: malformed sprite statement (sprite <number> \"<texture file>\")"},
        {"name x\nmaterial 2\n", "bad.clip line 2: malformed material statement (material <number> \"<material file>\")"},
        {"sprite 1 sky.texture\nmaterial 1 plain.material\n", "bad.clip line 2: the number 1 is given twice"},
        {"material 1 none.material\n", "cannot read the material 'none.material'"},
        {"sprite 1 sky.texture\nmapping 3\n", "bad.clip line 2: mapping names an object the source does not have"},
        {"sprite 1 \"sky.texture\n", "bad.clip line 1: a quote is not closed"},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(WriteText(c.clip, m_Sources + "/bad.clip"));
        EXPECT_EQ(WriteError("A\n+ Animation clip=\"bad.clip\"\n"), std::string("level0.scene line 2: ") + c.error) << c.clip;
    }

    WriteAndLoad("Swapper\n+ Animation clip=\"swaps.clip\" playAutomatically=0\n");
    GameObject* swapper = FindByName("Swapper");
    ASSERT_NE(swapper, nullptr);
    const Animation* animation = swapper->QueryComponent<Animation>();
    ASSERT_TRUE(animation != nullptr && animation->GetDefaultClip() != nullptr);
    const auto& table = animation->GetDefaultClip()->GetBindingConstant().pptrCurveMapping;
    // Three entries for the three "mapping" lines, the empty one included: it keeps its place as
    // an id of 0, so that the positions of the others do not move.
    ASSERT_EQ(table.size(), 3u);
    const Object* material = ResolveInstanceID(table[0].GetInstanceID());
    ASSERT_TRUE(material != nullptr && material->Is<Material>());
    EXPECT_STREQ(material->GetName(), "Plain");
    EXPECT_EQ(table[1].GetInstanceID(), 0);
    const Object* sprite = ResolveInstanceID(table[2].GetInstanceID());
    ASSERT_TRUE(sprite != nullptr && sprite->Is<Sprite>());
}

// An animator's ".controller" source: its "asset" lines name the clip files its "clip" statements
// take; the loaded animator has the controller, its clips and its settings. A bad source names
// its file and line.
TEST_F(SceneComponentsTest, AnimatorsLoadTheirControllerSourcesOrNameTheBadLine)
{
    // "asset 1" gives the clip file a number within this source, and "clip 1" takes it up by that
    // number. The layer's machine and the machine's one state follow, which is enough for a
    // controller that loads with its constant data.
    ASSERT_TRUE(WriteText("# one state\nasset 1 \"spin.clip\"\nname Spinner\nclip 1\nmachine Base\n  state Spin\n    tree\n"
                          "      leaf 0\nlayer Base machine 0 weight 1\n",
                          m_Sources + "/spin.controller"));
    ASSERT_TRUE(WriteText("asset one spin.clip\n", m_Sources + "/word.controller"));
    ASSERT_TRUE(WriteText("asset 1 none.clip\n", m_Sources + "/lost.controller"));
    ASSERT_TRUE(WriteText("asset 1 spin.clip\nclip 1\nfrobnicate 3\n", m_Sources + "/bad.controller"));
    // The second clip statement asks for an asset number that no line gives. This comes out only
    // when the references are followed, so the message names the number and not a line.
    ASSERT_TRUE(WriteText("asset 1 spin.clip\nclip 1\nclip 2\n", m_Sources + "/far.controller"));
    struct Case
    {
        const char* level0;
        const char* error;
    };
    // A scene line can fail on its controller file, on a statement within that file, on a clip
    // that the file names or on the animator's own settings; the messages go from the scene's line
    // down to the place of the mistake. A file that was already used as a clip cannot be used as a
    // controller as well.
    const Case cases[] = {
        {"A\n+ Animator controller=\"missing.controller\"\n", "level0.scene line 2: cannot read the animator controller 'missing.controller'"},
        {"A\n+ Animator controller=\"word.controller\"\n",
         "level0.scene line 2: word.controller line 1: malformed asset statement (asset <number> \"<clip file>\")"},
        {"A\n+ Animator controller=\"lost.controller\"\n", "level0.scene line 2: cannot read the animation clip 'none.clip'"},
        {"A\n+ Animator controller=\"bad.controller\"\n", "level0.scene line 2: bad.controller line 3: unknown statement \"frobnicate\""},
        {"A\n+ Animator controller=\"far.controller\"\n", "level0.scene line 2: far.controller: 2 names no \"asset\" line"},
        {"A\n+ Animation clip=\"spin.clip\"\n+ Animator controller=\"spin.clip\"\n",
         "level0.scene line 3: 'spin.clip' is another kind of asset, not an animator controller"},
        {"A\n+ Animator culling=1\n", "level0.scene line 2: Animator has no setting 'culling'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WriteError(c.level0), c.error) << c.level0;

    // The animator is switched off in the scene, so the test looks at what was loaded and nothing
    // plays.
    WriteAndLoad("Spinner\n+ Animator controller=\"spin.controller\" applyRootMotion=1 enabled=0 cullingMode=1\n");
    GameObject* spinner = scenetest::FindByName("Spinner");
    ASSERT_NE(spinner, nullptr);
    Animator* animator = spinner->QueryComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_FALSE(animator->GetEnabled());
    EXPECT_TRUE(animator->GetApplyRootMotion());
    EXPECT_EQ(animator->GetCullingMode(), 1);
    // The animator hands out its controller through a more general type, so the cast also checks
    // that the loaded object is a plain controller. A null from either step ends the test at the
    // next line.
    auto* controller = dynamic_cast<AnimatorController*>(animator->GetRuntimeAnimatorController());
    ASSERT_NE(controller, nullptr);
    EXPECT_STREQ(controller->GetName(), "Spinner");
    ASSERT_EQ(controller->GetClipList().size(), 1u);
    ASSERT_NE(controller->GetClipList()[0].Get(), nullptr);
    EXPECT_STREQ(controller->GetClipList()[0]->GetName(), "spin");
    EXPECT_NE(controller->GetControllerConstant(), nullptr);
}

// An animator's avatar comes from its ".avatar" source; a controller's "script" lines make the state
// machine behaviours its "behaviour" statements name (written as script objects without a game
// object; the player's animator scene loads them). Bad statements name their file and line.
TEST_F(SceneComponentsTest, AnimatorsLoadTheirAvatarsAndTheirControllersBehavioursOrNameTheBadLine)
{
    ASSERT_TRUE(WriteText("name Stick\nnode Root - 0 0 0\nnode Body Root 0 1 0\nnode Arm Body 0.3 1.2 0\naxes Arm 0 aim 1 0 0\n",
                          m_Sources + "/stick.avatar"));
    ASSERT_TRUE(WriteText("node Root - 0 0 0\nnode Body Nowhere 0 1 0\n", m_Sources + "/orphan.avatar"));
    const char* const kMachine = "machine Base\n  state Spin\n    tree\n      leaf 0\nlayer Base machine 0 weight 1\n";
    ASSERT_TRUE(WriteText("# one state\nasset 1 \"spin.clip\"\nname Spinner\nclip 1\nmachine Base\n  state Spin\n    tree\n"
                          "      leaf 0\nlayer Base machine 0 weight 1\n",
                          m_Sources + "/spin.controller"));
    // "script" lines give numbers to script objects just as "asset" lines do to clips, and the
    // "behaviour" lines take them up in an order of their own, here 3 before 2. The range at the
    // end ties them to the state Base.Spin through the two indices.
    ASSERT_TRUE(WriteText(std::string("asset 1 spin.clip\nscript 2 Sample.StateLogger log=\"Spin\" states=\"Base.Spin\"\n"
                                      "script 3 Sample.EventLogger\nclip 1\nbehaviour 3\nbehaviour 2\n") +
                              kMachine + "range Base.Spin 0 0 2\nindices 0 1\n",
                          m_Sources + "/logged.controller"));
    // The error texts begin with what follows the file name in the message, a space or a colon,
    // because the loop puts the common beginning in front. A class without a namespace is refused,
    // and numbers must be unique among the scripts.
    const struct
    {
        const char* controller;
        const char* error;
    } badControllers[] = {
        {"script two Sample.StateLogger\n", " line 1: malformed script statement (script <number> Namespace.Class field=value ...)"},
        {"script 2 StateLogger\n", " line 1: malformed script statement (script <number> Namespace.Class field=value ...)"},
        {"script 2 Sample.StateLogger loud\n", " line 1: expected field=value, not 'loud'"},
        {"script 2 Sample.StateLogger\nscript 2 Sample.EventLogger\n", " line 2: the number 2 is given twice"},
        {"asset 1 spin.clip\nclip 1\nbehaviour 4\n", ": 4 names no \"asset\" line"},
    };
    for (const auto& bad : badControllers)
    {
        ASSERT_TRUE(WriteText(bad.controller, m_Sources + "/bad.controller"));
        EXPECT_EQ(WriteError("A\n+ Animator controller=\"bad.controller\"\n"), std::string("level0.scene line 2: bad.controller") + bad.error)
            << bad.controller;
    }
    EXPECT_EQ(WriteError("A\n+ Animator avatar=\"missing.avatar\"\n"), "level0.scene line 2: cannot read the avatar 'missing.avatar'");
    // rfind with position 0 asks whether the message starts with this text. What follows the file
    // name is left open, as it depends on how the avatar reader words its refusal of a clip's
    // first statement.
    EXPECT_EQ(WriteError("A\n+ Animator avatar=\"spin.clip\"\n+ Animation clip=\"spin.clip\"\n").rfind("level0.scene line 2: spin.clip ", 0), 0u);
    const std::string orphan = WriteError("A\n+ Animator avatar=\"orphan.avatar\"\n");
    EXPECT_EQ(orphan.rfind("level0.scene line 2: orphan.avatar line 2: ", 0), 0u) << orphan;

    WriteAndLoad("Stick\n+ Animator controller=\"spin.controller\" avatar=\"stick.avatar\" enabled=0\nBody Stick @0,1,0\n");
    GameObject* stick = scenetest::FindByName("Stick");
    ASSERT_NE(stick, nullptr);
    Animator* animator = stick->QueryComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    ASSERT_NE(animator->GetAvatar(), nullptr);
    EXPECT_STREQ(animator->GetAvatar()->GetName(), "Stick");
    // The source describes bare nodes and axes and no human, so the avatar is a generic one but
    // still has its constant data.
    EXPECT_FALSE(animator->GetAvatar()->IsHuman());
    EXPECT_NE(animator->GetAvatar()->GetAvatarConstant(), nullptr);
    ASSERT_NE(animator->GetRuntimeAnimatorController(), nullptr);
    // The behaviours' controller writes; its script objects need the scripts' assembly to load.
    ASSERT_TRUE(WriteText("Stick\n+ Animator controller=\"logged.controller\"\n", m_Sources + "/level0.scene"));
    // The second bundle goes to a folder of its own and is not loaded, which leaves the scene
    // loaded above untouched.
    core::string error;
    EXPECT_TRUE(WriteSampleBundle(core::string(m_Sources.c_str()), core::string((m_Sources + "/logged").c_str()), error)) << error.c_str();
}

namespace
{
// The sound's speed is given to the audio source through a plain function pointer, which cannot
// carry data of its own, so the object and its velocity are kept here. The test sets them before
// each step and takes the query away at the end.
GameObject* s_MovingSine = nullptr;
Vector3f s_SineVelocity(0, 0, 0);
// Answers for the one moving object and returns false for any other, so the click is treated as an
// object without a body. The velocity may be null when the caller wants to know only whether there
// is a body.
bool MovingSineQuery(GameObject& gameObject, bool, Vector3f* velocity)
{
    if (&gameObject != s_MovingSine)
        return false;
    if (velocity != nullptr)
        *velocity = s_SineVelocity;
    return true;
}
}  // namespace

// A scene from the writer, heard: a listener, a looping sine on its left that comes towards it and
// goes away again, and a click on its right played at a DSP time, mixed block by block into a file.
TEST_F(SceneComponentsTest, AWrittenSceneIsHeardWithRolloffDopplerAndAScheduledClick)
{
    // A block of 1024 frames at 48000 Hz lasts about 21.3 milliseconds. Every time in this test is
    // counted in such blocks.
    constexpr int kRate = 48000, kBlock = 1024;
    const std::vector<uint8_t> sine = audiotest::Encode(audiotest::Sine(1000, kRate, 1, 1.0, 0.5f), kRate, 1,
                                                        SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    ASSERT_TRUE(WriteBytesToFile(sine.data(), sine.size(), core::string((m_Sources + "/sine.wav").c_str())));
    // A hundredth of a second, 480 samples, of which the first 48 are at 0.8 and the rest silent:
    // a sharp edge whose start can be found in the recording to the sample.
    std::vector<float> click(kRate / 100, 0.0f);
    for (size_t i = 0; i < 48; ++i)
        click[i] = 0.8f;
    const std::vector<uint8_t> clickWav = audiotest::Encode(click, kRate, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    ASSERT_TRUE(WriteBytesToFile(clickWav.data(), clickWav.size(), core::string((m_Sources + "/click.wav").c_str())));

    // The manager starts before the scene loads, so the sources find the kit when they wake.
    AudioManager* audio = Object::Produce<AudioManager>();
    audio->Reset();
    audio->m_SampleRate = kRate;
    audio->m_DSPBufferSize = kBlock;
    // The mix is written to a file as floats and does not wait for real time, so the three seconds
    // of sound take only as long as the mixing does and the result does not depend on the
    // machine's speed.
    AudioOutputSettings output;
    output.wavPath = (m_Sources + "/heard.wav").c_str();
    output.floatSamples = true;
    output.realTime = false;
    AudioManager::SetOutputSettings(output);
    InitializeAudioModule();
    SetGameManager(kAudioManager, audio);
    audio->AwakeFromLoad(kDidLoadFromDisk);
    // The start of 40 has to agree with the Sine line in the scene, which stands at -40. The speed
    // is chosen for a shift in pitch of a tenth, upwards and downwards.
    const float speed = 34.0f, start = 40.0f;
    WriteAndLoad("Ear\n"
                 "+ AudioListener\n"
                 "Sine @-40,0,0\n"
                 "+ AudioSource clip=\"sine.wav\" loop=1 spatialBlend=1\n"
                 "Click @1,0,0\n"
                 "+ AudioSource clip=\"click.wav\" spatialBlend=1 playOnAwake=0\n",
                 true);
    GameObject* sineObject = FindByName("Sine");
    GameObject* clickObject = FindByName("Click");
    ASSERT_TRUE(sineObject != nullptr && clickObject != nullptr);
    AudioSource* sineSource = sineObject->QueryComponent<AudioSource>();
    AudioSource* clickSource = clickObject->QueryComponent<AudioSource>();
    ASSERT_EQ(sineSource->GetClip()->GetLoadState(), SoundHandle::kLoadStateLoaded);
    ASSERT_EQ(clickSource->GetClip()->GetLoadState(), SoundHandle::kLoadStateLoaded);
    s_MovingSine = sineObject;
    AudioSource::SetRigidbodyQuery(&MovingSineQuery);
    sineSource->Play();
    // The click's source does not play on awake; it is started here for the DSP time of 1.5
    // seconds, which is frame 72000 of the recording.
    clickSource->Play(1.5);

    // 1.05 s towards the listener (from 40 units left to about 4), then 1.95 s away again.
    const double block = double(kBlock) / kRate;
    // 1.05 s is 49 whole blocks and 3 s are 140. At about 0.725 units a block the sine comes from
    // -40 to about -4.5 and then goes back out to about -70. x stays negative throughout, so the
    // sound does not cross to the other side of the listener.
    const int turn = int(1.05 / block), blocks = 3 * kRate / kBlock;
    Transform& moving = *static_cast<Transform*>(sineObject->GetTransform());
    std::vector<float> distance;
    float x = -start;
    for (int i = 0; i < blocks; ++i)
    {
        const float v = i < turn ? speed : -speed;
        s_SineVelocity = Vector3f(v, 0, 0);
        // The distance is noted before the step, so that entry i is the one that applies while
        // block i is mixed.
        distance.push_back(-x);
        moving.SetPosition(Vector3f(x, 0, 0));
        // The order of one frame: the source has been moved and its velocity set, then the
        // manager's fixed and normal updates run, then the sound manager's if there is one.
        // Position and velocity must change together, as one gives the level and the other the
        // pitch.
        audio->FixedUpdate();
        audio->Update();
        if (SoundManager* sounds = GetSoundManager())
            sounds->Update();
        x += v * float(block);
    }
    // The manager shuts down before the recording is read, so nothing more is mixed into the file
    // while it is being examined. The velocity query is taken away next, since it refers to an
    // object that goes with the scene.
    audio->CleanupBeforeDestroy();
    AudioSource::SetRigidbodyQuery(nullptr);
    s_MovingSine = nullptr;
    const audiotest::Recording r = audiotest::ReadWav(m_Sources + "/heard.wav");
    // 140 blocks would be 143360 frames. The check asks for 120000, which leaves room for some
    // delay at the start and still covers the furthest level measured, which ends at block 129.
    ASSERT_GE(r.Frames(), size_t(2.5 * kRate));

    // Approaching at 34 units/s: pitch 1.1; going away: 0.9.
    EXPECT_NEAR(audiotest::ZeroCrossingHz(r, 0, size_t(0.2 * kRate), size_t(0.95 * kRate)), 1100.0, 3.0);
    // Both stretches of time lie well inside one direction of movement: the turn comes at about
    // 1.05 s and the last block ends near 2.99 s. A stretch across the turn would mix the two
    // pitches.
    EXPECT_NEAR(audiotest::ZeroCrossingHz(r, 0, size_t(1.3 * kRate), size_t(2.9 * kRate)), 900.0, 3.0);
    // The left level follows the inverse rolloff at five points while it goes away.
    const size_t window = size_t(kBlock) * 4;
    // The level of the left channel over four blocks from block b. Its middle lies two blocks
    // later, which is why the distances below are taken at p + 2.
    auto levelAt = [&](size_t b) { return audiotest::RmsDb(r, 0, b * kBlock, b * kBlock + window); };
    // The first point lies six blocks after the turn, at block 55, so that its window holds only
    // movement away from the listener.
    const size_t first = size_t(turn) + 6;
    const size_t points[5] = {first, first + 15, first + 30, first + 50, first + 70};
    for (size_t p : points)
    {
        // Inverse rolloff means that the level falls with the ratio of the distances. From about
        // 10.3 units at the first point to about 61 at the last, 20 * log10(10.3 / 61) is roughly
        // -15.5 dB. Only differences from the first point are compared, so the sine's own level
        // and the panning drop out.
        const double expected = 20.0 * std::log10(distance[first + 2] / distance[p + 2]);
        EXPECT_NEAR(levelAt(p) - levelAt(first), expected, 0.5) << "block " << p;
    }
    // The click: on the right only, within one block of its time.
    const size_t clickAt = audiotest::FirstAbove(r, 1, 0, 0.1f);
    // FirstAbove gives SIZE_MAX when the channel stays below the threshold, which would mean that
    // the click was not heard on the right.
    ASSERT_NE(clickAt, SIZE_MAX);
    EXPECT_NEAR(double(clickAt), 1.5 * kRate, double(kBlock));
    // The samples of the two channels alternate, so frame n has its left sample at 2 * n. The sine
    // is still sounding on the left at this moment but is far enough away to stay below 0.1.
    EXPECT_LT(std::fabs(r.samples[clickAt * 2]), 0.1f);

    SetGameManager(kAudioManager, nullptr);
    Object::Delete(audio);
    CleanupAudioModule();
}

namespace
{
// The animated scene (the sample bundle's without its script): a cube with a three-bone chain and
// a flag child; its default clip "Idle" loops (a position, a rotation, the flag's active flag, a
// script field and a material colour that nothing here binds, two events), "Wave" plays once
// (scale and Euler rotation of the tip, a position, an event) and "Bow" once (a position, an
// event).
constexpr const char* kAnimatedScene = "Cube\n"
                                       "+ Animation clip=\"idle.clip\" clips=\"wave.clip,bow.clip\"\n"
                                       "Bone1 Cube @0,1,0\n"
                                       "Bone2 Bone1\n"
                                       "Bone3 Bone2\n"
                                       "Flag Cube\n";
// The clips are the animated sample bundle's (Samples/AnimatedBundle), which the player runs too.
constexpr const char* kAnimatedClips[] = {"idle.clip", "wave.clip", "bow.clip"};

// The time that the loop sees. Frame moves it on, so a run gives the same times on any machine.
double s_Clock = 0.0;
double FakeClock()
{
    return s_Clock;
}
// Stands in slot 0 of the player loop and lets the time manager take the new time before the
// animation stages of the same frame use it.
void TimeStage()
{
    TimeManagerServices::Update();
}

// Where LogEvent appends its lines. The dispatcher is a plain function, so the fixture points this
// at its own string in SetUp and clears it in TearDown, after the dispatcher has been taken away.
std::string* s_EventLog = nullptr;
// The number that LogEvent puts in front of an event. The golden text test uses it as its loop
// counter, so events carry the number of the frame in which they were sent.
int s_EventFrame = 0;
void LogEvent(const AnimationEvent& event, GameObject& gameObject, AnimationState* state)
{
    *s_EventLog += Format("frame %d event %s on %s state '%s' data '%s' float %.6f int %d\n", s_EventFrame,
                          event.functionName.c_str(), gameObject.GetName(), state != nullptr ? state->GetName().c_str() : "",
                          event.data.c_str(), event.floatParameter, event.intParameter)
                       .c_str();
}

// The player loop with its time stage and the player's animation module only (slots 0, 39, 61),
// on a clock that advances 1/30 s a frame.
class AnimatedSceneTest : public SceneComponentsTest
{
protected:
    // Puts together a small player around the base fixture: the clips go into the source folder,
    // the loop gets its stages, and the clock and time manager are set up before any scene loads.
    // TearDown takes it apart with the scene going first.
    void SetUp() override
    {
        SceneComponentsTest::SetUp();
        for (const char* clip : kAnimatedClips)
        {
            core::string text;
            ASSERT_TRUE(ReadStringFromFile(&text, core::string(VEXRA_SOURCE_DIR "/Samples/AnimatedBundle/") + clip));
            ASSERT_TRUE(WriteText(std::string(text.c_str(), text.size()), m_Sources + "/" + clip));
        }
        // The loop's slots are shared by the whole process, so stages left there by others are
        // removed first. The animation module then registers and initializes, and the time stage
        // is set after that, as clearing the slots would have removed it.
        PlayerLoopStages::ClearAllSlots();
        const PlayerModuleEntry* entries = GetPlayerModuleEntries();
        for (int32_t i = 0; i < kPlayerModuleCount; ++i)
            if (std::strcmp(entries[i].name, "Animation") == 0)
                entries[i].registration(m_Modules);
        m_Modules.moduleInitialize.Invoke();
        PlayerLoopSlots[0] = &TimeStage;
        s_Clock = 0.0;
        // The clock is replaced before the time manager is made and reset, so that its starting
        // time comes from the fake clock at 0.
        TimeManager::SetClock(&FakeClock);
        m_Time = Object::Produce<TimeManager>();
        m_Time->Reset();
        SetGameManager(kTimeManager, m_Time);
        m_Time->ResetTime(true);
        s_EventLog = &m_Events;
        SetAnimationEventDispatcher(&LogEvent);
    }
    void TearDown() override
    {
        // The dispatcher goes first, so that nothing writes to the log while the scene is torn
        // down. The base class then unloads the scene while the animation module and the time
        // manager still exist; only afterwards are the module cleaned up, the slots cleared and
        // the manager removed.
        SetAnimationEventDispatcher(nullptr);
        s_EventLog = nullptr;
        SceneComponentsTest::TearDown();
        m_Modules.moduleCleanup.Invoke();
        PlayerLoopStages::ClearAllSlots();
        SetGameManager(kTimeManager, nullptr);
        Object::Delete(m_Time);
        TimeManager::SetClock(nullptr);
    }
    void Frame()
    {
        // The clock moves before the loop runs, so every call is a frame of exactly one thirtieth
        // of a second. Moving it afterwards would give the first frame no time at all.
        s_Clock += 1.0 / 30.0;
        PlayerLoop();
    }
    // The object must exist: the result of the search is used without a check. A test that has
    // destroyed a bone may not ask for it here, nor call Pose, which reads Bone3 and Flag.
    Transform& Find(const char* name) { return *static_cast<Transform*>(FindByName(name)->GetTransform()); }
    // The part of the pose that the Idle clip drives on the bones, printed with six decimals. The
    // same text is made while the clip plays and again when it is sampled, and the two are
    // compared.
    std::string IdlePose()
    {
        const Vector3f p = Find("Bone1").GetLocalPosition();
        const Quaternionf q = Find("Bone2").GetLocalRotation();
        return Format("pos %.6f %.6f %.6f rot %.6f %.6f %.6f %.6f", p.x, p.y, p.z, q.x, q.y, q.z, q.w).c_str();
    }
    // Adds what Wave moves at the tip, and the flag's own active flag, which Idle switches.
    std::string Pose()
    {
        const Quaternionf r = Find("Bone3").GetLocalRotation();
        const Vector3f s = Find("Bone3").GetLocalScale();
        return IdlePose() + Format(" tip %.6f %.6f %.6f %.6f scale %.6f %.6f %.6f flag %d", r.x, r.y, r.z, r.w, s.x,
                                   s.y, s.z, FindByName("Flag")->IsActive() ? 1 : 0)
                                .c_str();
    }

    ModuleCallbacks m_Modules;
    TimeManager* m_Time = nullptr;
    std::string m_Events;
};
}  // namespace

// The cube plays its default loop clip from the scene, cross-fades to "Wave" at frame 30 and
// queues "Bow"; poses and events of every frame match the golden text, and sampling "Idle" at the
// times frames passed gives those frames' poses.
TEST_F(AnimatedSceneTest, AWrittenSceneCrossFadesAndQueuesAsTheGoldenTextSays)
{
    // The first frame runs before the load, as in the player: the component starts its default
    // clip while the frame plays.
    Frame();
    WriteAndLoad(kAnimatedScene);
    Animation* animation = FindByName("Cube")->QueryComponent<Animation>();
    ASSERT_NE(animation, nullptr);
    ASSERT_EQ(CountLinkedAnimations(false), 1);
    ASSERT_TRUE(animation->IsPlaying("Idle"));
    ASSERT_EQ(animation->GetClipCount(), 3u);
    ASSERT_NE(animation->GetState("bow"), nullptr) << "a clip source without a name is named after its file";

    std::string log;
    std::vector<std::pair<double, std::string>> idleFrames;
    // The static counter itself runs through the frames, so that LogEvent sees the current number
    // without being told.
    for (s_EventFrame = 1; s_EventFrame <= 120; ++s_EventFrame)
    {
        // Both calls come before the frame runs, so frame 30 is the first with any of Wave in it.
        // The fade of 0.3 s lasts nine frames. Bow waits until the other clips have finished.
        if (s_EventFrame == 30)
        {
            animation->CrossFade("Wave", 0.3f, kPlayStopSameLayer);
            animation->PlayQueued("bow", kQueueCompleteOthers, kPlayStopSameLayer);
        }
        Frame();
        // Two frames from before the fade, when Idle alone makes the pose at full weight. Their
        // times are stored with them for the sampling at the end.
        if (s_EventFrame == 10 || s_EventFrame == 20)
            idleFrames.emplace_back(animation->GetState("Idle")->GetTime(), IdlePose());
        // The events of a frame come before its pose in the log, and the buffer is emptied after
        // each frame, so that no event is written twice.
        log += m_Events + Format("frame %d %s\n", s_EventFrame, Pose().c_str()).c_str();
        m_Events.clear();
    }
    goldentext::ExpectMatchesFile(log, VEXRA_SOURCE_DIR "/Runtime/Player/Tests/Golden/AnimatedScene.txt");

    // Sample writes the pose of a time without advancing.
    animation->Stop();
    AnimationState& idle = *animation->GetState("Idle");
    for (const auto& [time, pose] : idleFrames)
    {
        // After Stop the state has to be switched on again and given its full weight, or sampling
        // would not show the clip as it played. It is switched off after each pose, so the next
        // one starts from the same condition. The poses must agree although the clips have moved
        // the bones elsewhere in between.
        idle.SetEnabled(true, m_Time->GetCurTime());
        idle.SetWeight(1.0f);
        idle.SetTime(time);
        animation->Sample();
        goldentext::ExpectSameText(IdlePose(), pose);
        idle.SetEnabled(false, m_Time->GetCurTime());
    }
}

// Curves whose targets were destroyed bind again and skip them; the others still play.
TEST_F(AnimatedSceneTest, CurvesOnDestroyedTargetsAreSkippedAndTheRestPlays)
{
    Frame();
    WriteAndLoad(kAnimatedScene);
    Animation* animation = FindByName("Cube")->QueryComponent<Animation>();
    ASSERT_NE(animation, nullptr);
    animation->Play("Wave", kPlayStopSameLayer);
    Frame();
    // Capturing starts before the targets are destroyed, so that any message about missing targets
    // in the following frames is counted.
    LogCapture log;
    // Bone3 is the tip that Wave scales and turns, and Flag is the object that Idle switches on
    // and off, so each of the two clips loses a target.
    DestroyObject(FindByName("Bone3"));
    DestroyObject(FindByName("Flag"));
    // Bone1 remains. Its height must grow by more than 0.05 in five frames, a sixth of a second,
    // which shows that Wave's position curve still runs beside the ones that were dropped.
    const Vector3f before = Find("Bone1").GetLocalPosition();
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_GT(Find("Bone1").GetLocalPosition().y, before.y + 0.05f);
    // The fade back takes 0.2 s, that is six frames, so the ten frames that follow take it to its
    // end. Idle had the destroyed flag among its targets and must play without a message as well.
    animation->CrossFade("Idle", 0.2f, kPlayStopSameLayer);
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_TRUE(animation->IsPlaying("Idle"));
}

namespace
{
// The value as the written files store it, lowest byte first: 3 becomes 03 00 00 00. The string
// holds zero bytes, so it has to be handled by its size.
std::string LittleEndian32(uint32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>(value >> (8 * i));
    return bytes;
}
std::string ReadWholeFile(const core::string& path)
{
    core::string bytes;
    EXPECT_TRUE(ReadStringFromFile(&bytes, path));
    // The size is passed along, as the file's bytes contain zeros and the copy would otherwise end
    // at the first.
    return std::string(bytes.c_str(), bytes.size());
}
void WriteWholeFile(const core::string& path, const std::string& bytes)
{
    ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), path));
}
}  // namespace

// Damaged animation data in written scenes: a clip list claiming 2^31 entries and an event whose
// function name runs past the end of its clip. Each load reports the damage and the player runs on.
TEST_F(AnimatedSceneTest, DamagedClipListsAndEventsAreReportedAndTheSceneRunsOn)
{
    struct Case
    {
        const char* what;
        const char* file;
        std::string found;         // the bytes to look for
        std::string replacement;   // what their first four bytes become
        const char* mismatch;      // the size mismatch the read reports
    };
    // The first pattern is the clip list as it lies in the file: the count 3, then the file index
    // 1 and the eight-byte path id 2 of its first entry. The second is the length 5 in front of
    // the text "Bowed". In both only the number in front is replaced. The eight bytes are given
    // with their length because the literal contains zeros.
    const Case cases[] = {
        {"a clip list of 2^31 entries", "level0",
         LittleEndian32(3) + LittleEndian32(1) + std::string("\x02\0\0\0\0\0\0\0", 8), LittleEndian32(0x80000000u),
         "Mismatched serialization in the builtin class 'Animation'. (Read 32 bytes but expected 80 bytes)"},
        {"an unterminated event name", "sharedassets0.assets", LittleEndian32(5) + "Bowed", LittleEndian32(0x7FFFFFF0u),
         "Mismatched serialization in the builtin class 'AnimationClip'. (Read 2036 bytes but expected 2076 bytes)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Frame();
        // The bundle is written anew for each case and altered before it is loaded, so the damage
        // of one case does not reach the next.
        WriteBundle(kAnimatedScene);
        const core::string path = m_Bundle.Data(c.file);
        std::string bytes = ReadWholeFile(path);
        const size_t at = bytes.find(c.found);
        ASSERT_NE(at, std::string::npos);
        // The pattern must occur once. With a second match the test might damage some other object
        // and the expected messages would not fit.
        ASSERT_EQ(bytes.find(c.found, at + 1), std::string::npos) << "one place only";
        // Four bytes for four bytes: the file keeps its length, and the offsets and sizes stored
        // in it still hold. Only the one number is wrong.
        bytes.replace(at, 4, c.replacement);
        WriteWholeFile(path, bytes);
        LogCapture log;
        LoadLevel0();
        EXPECT_TRUE(log.Contains(Format("The file '%s' is corrupted! Remove it and launch vexra again!\n"
                                        "[Position out of bounds!]",
                                        path.c_str())
                                     .c_str()));
        EXPECT_TRUE(log.Contains(c.mismatch)) << log.Console();
        // The damage must be noticed while the object is read and not later, when its animation
        // data would be unpacked, so no message of that second kind may appear.
        for (const CapturedMessage& m : log.Messages())
            EXPECT_EQ(m.message.find("damaged muscle clip"), std::string::npos) << m.message;
        GameObject* cube = FindByName("Cube");
        ASSERT_NE(cube, nullptr);
        Animation* animation = cube->QueryComponent<Animation>();
        ASSERT_NE(animation, nullptr);
        // How many clips survive depends on the case, so the check gives an upper bound only.
        // Playing Wave and running a few frames then shows that the loop carries on with whatever
        // was loaded.
        EXPECT_LE(animation->GetClipCount(), 3u);
        animation->Play("Wave", kPlayStopSameLayer);
        for (int i = 0; i < 5; ++i)
            Frame();
        scenetest::UnloadWrittenBundle(m_Bundle);
    }
}

// A script field &"file.atlas" names an atlas source: the writer paints its texture and writes
// it with the atlas's material (the texture as its main texture) and the two variants (copies
// with one switch at 1) into the scene's shared assets; bad references and bad atlas lines name
// the scene's line and the atlas's.
TEST_F(SceneComponentsTest, AtlasReferencesWriteThePaintedTextureTheMaterialAndItsVariantsOrNameTheBadLine)
{
    ASSERT_TRUE(WriteText("external \"library/vexra default resources\"\nname Ui\nshader 1 75\ncolor _Color 1 1 1 1\n",
                          m_Sources + "/ui.material"));
    // The two names after "variants" are the switches: each makes one further material. The two
    // sprites lie next to each other within the 8x4 texels.
    ASSERT_TRUE(WriteText("atlas size=8x4 material=\"ui.material\" variants=_Fade,_OutlineColor\n"
                          "sprite Red 0,0,4,4 border=1,1,1,1 flat #ff0000\nsprite Dot 4,0,1,1 flat white\n",
                          m_Sources + "/ui.atlas"));
    // The sprite is 9 wide in an atlas of 8, and the message names the sprite and the atlas's size
    // along with the line.
    ASSERT_TRUE(WriteText("atlas size=8x4 material=\"ui.material\" variants=_Fade,_OutlineColor\n"
                          "sprite Red 0,0,9,4 flat red\n",
                          m_Sources + "/wide.atlas"));
    ASSERT_TRUE(WriteText("atlas size=8x4 material=\"none.material\" variants=_A,_B\nsprite Red 0,0,1,1 flat red\n",
                          m_Sources + "/lost.atlas"));
    // "ui.shader" is refused by its ending, before anything looks for the file, while
    // "missing.atlas" has a valid ending and cannot be read. An empty name does not count as a
    // value at all. References with & belong to script fields; a setting of an engine component
    // takes its file as a plain quoted string.
    struct Case
    {
        const char* level0;
        const char* error;
    } cases[] = {
        {"A\n+ Sample.Holder atlas=&\"missing.atlas\"\n", "level0.scene line 2: cannot read the atlas 'missing.atlas'"},
        {"A\n+ Sample.Holder atlas=&\"ui.shader\"\n",
         "level0.scene line 2: 'ui.shader' names no asset a script field refers to (an .atlas source, a .font, .texture, "
         ".material, .clip or .controller source, a .wav or .tone file)"},
        {"A\n+ Sample.Holder atlas=&\"wide.atlas\"\n",
         "level0.scene line 2: wide.atlas line 2: the sprite 'Red' reaches past the atlas's 8x4 texels"},
        {"A\n+ Sample.Holder atlas=&\"lost.atlas\"\n", "level0.scene line 2: lost.atlas: cannot read the material 'none.material'"},
        {"A\n+ Sample.Holder atlas=&\"\"\n",
         "level0.scene line 2: 'atlas=&\"\"' is not name=value with an int, a float, a quoted string, &\"file\" or *\"object\""},
        {"A\n+ Light color=&\"ui.atlas\"\n",
         "level0.scene line 2: an engine component's setting names its file as a quoted string"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WriteError(c.level0), c.error) << c.level0;
    // Behaviours of one class storing other fields, or fields of other kinds, are written, each
    // layout with a stored type of its own.
    for (const char* level0 : {"A\n+ Sample.Holder atlas=&\"ui.atlas\" depth=1\nB\n+ Sample.Holder atlas=&\"ui.atlas\"\n",
                               "A\n+ Sample.Holder depth=1\nB\n+ Sample.Holder depth=1.5\n"})
    {
        // Written only and not loaded, like the other bundles of this test that go to the output
        // folder. In the first scene one Holder has a field the other lacks, in the second the
        // same field is an integer once and a float once.
        ASSERT_TRUE(WriteText(level0, m_Sources + "/level0.scene"));
        core::string error;
        EXPECT_TRUE(WriteSampleBundle(core::string(m_Sources.c_str()), core::string((m_Sources + "/out").c_str()), error))
            << level0 << error.c_str();
    }

    // Two behaviours naming one atlas share its assets.
    WriteBundle("A\n+ Sample.Holder atlas=&\"ui.atlas\"\nB\n+ Sample.Holder atlas=&\"ui.atlas\"\n");
    const std::string shared = m_Bundle.Data("sharedassets0.assets").c_str();
    // Fetches an object of the shared assets by its path id: the file and the id give an instance
    // id, and resolving the reference gives the object. The path ids used below are the order in
    // which the atlas's assets are stored: the texture 2, the material 3 and the variants 4 and 5.
    // The casts that follow turn both a missing object and one of another type into null.
    auto load = [&](int64_t pathID) {
        return PPtr<Object>::FromInstanceID(
                   GetPathNamePersistentManager()->GetInstanceIDFromPathAndFileID(shared.c_str(), pathID))
            .Get();
    };
    auto* texture = dynamic_cast<Texture*>(load(2));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDataWidth(), 8);
    EXPECT_EQ(texture->GetDataHeight(), 4);
    auto* material = dynamic_cast<Material*>(load(3));
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->GetName(), "Ui");
    const int32_t mainTex = ShaderPropertyName::Find("_MainTex");
    EXPECT_EQ(static_cast<Texture*>(material->GetSavedProperties().m_TexEnvs.at(mainTex).m_Texture), texture);
    // Variant A belongs to the first switch and variant B to the second, in the order of the atlas
    // line.
    const char* switches[] = {"_Fade", "_OutlineColor"};
    const char* names[] = {"Ui (variant A)", "Ui (variant B)"};
    for (int v = 0; v < 2; ++v)
    {
        SCOPED_TRACE(names[v]);
        auto* variant = dynamic_cast<Material*>(load(4 + v));
        ASSERT_NE(variant, nullptr);
        EXPECT_STREQ(variant->GetName(), names[v]);
        EXPECT_EQ(variant->GetShaderPPtr().GetInstanceID(), material->GetShaderPPtr().GetInstanceID());
        EXPECT_EQ(static_cast<Texture*>(variant->GetSavedProperties().m_TexEnvs.at(mainTex).m_Texture), texture);
        const VexraPropertySheet::FloatMap& floats = variant->GetSavedProperties().m_Floats;
        // A variant has its own switch at 1 and no entry for the other one, whose index is 1 - v.
        // The shader and the texture are the same as in the material it was copied from.
        EXPECT_EQ(floats.count(ShaderPropertyName::Find(switches[v])), 1u);
        EXPECT_EQ(floats.count(ShaderPropertyName::Find(switches[1 - v])), 0u);
        EXPECT_EQ(floats.at(ShaderPropertyName::Find(switches[v])), 1.0f);
    }
    // The switch is set on the copy, so the base material must not have it.
    EXPECT_EQ(material->GetSavedProperties().m_Floats.count(ShaderPropertyName::Find("_Fade")), 0u);
}

// A script field &"file.font" names a font source: the writer stores the font with the bytes of
// its data file, an empty Alpha8 glyph texture and the material it names (the
// glyph texture as its main texture), once however many fields name it; bad font lines name the
// scene's line and the font's.
TEST_F(SceneComponentsTest, FontReferencesWriteTheDynamicFontItsGlyphTextureAndMaterialOrNameTheBadLine)
{
    // The test reads a font installed on the machine. Where it is missing, the good bundle cannot
    // be written, as its data statement names this path.
    const char* data = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    ASSERT_TRUE(WriteText("external \"library/vexra default resources\"\nname UiFont\nshader 1 75\n",
                          m_Sources + "/ui-font.material"));
    // The data line ends in two spaces, which must not become part of the path.
    ASSERT_TRUE(WriteText(std::string("# the interface font\nname Interface\nsize 12\ndynamic\nfamily DejaVu Sans\ndata ") + data +
                              "  \ntexture 64x32\nmaterial ui-font.material\n",
                          m_Sources + "/ui.font"));
    // The first three cases show when the data statement may be left out: neither a "dynamic" line
    // alone nor a "family" line alone is enough. The others are a data file that is not there, a
    // texture side of 0, a material with another ending, a missing statement and an unknown one.
    // Mistakes in a statement name its line; something left out altogether names only the file.
    struct Case
    {
        const char* font;
        const char* error;
    } cases[] = {
        {"name A\nsize 12\ntexture 64x32\nmaterial ui-font.material\n",
         "bad.font: a font needs its data statement (the font file's bytes)"},
        {"name A\nsize 12\ndynamic\ntexture 64x32\nmaterial ui-font.material\n",
         "bad.font: a font needs its data statement (the font file's bytes)"},
        {"name A\nsize 12\nfamily DejaVu Sans\ntexture 64x32\nmaterial ui-font.material\n",
         "bad.font: a font needs its data statement (the font file's bytes)"},
        {"name A\ndata /nowhere/none.ttf\ntexture 64x32\nmaterial ui-font.material\n",
         "bad.font line 2: the font data file cannot be read"},
        {"name A\ntexture 64x0\nmaterial ui-font.material\n",
         "bad.font line 2: malformed texture statement (texture <width>x<height>, sides 1..4096)"},
        {"name A\ntexture 64x32\nmaterial ui-font.texture\n",
         "bad.font line 3: malformed material statement (material <file>.material)"},
        {"name A\ntexture 64x32\n", "bad.font: a font needs its texture and material statements"},
        {"name A\nweight bold\ntexture 64x32\nmaterial ui-font.material\n",
         "bad.font line 2: unknown or malformed font statement"},
        {"name A\ndata /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\ntexture 64x32\nmaterial none.material\n",
         "bad.font: cannot read the material 'none.material'"},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(WriteText(c.font, m_Sources + "/bad.font"));
        EXPECT_EQ(WriteError("A\n+ Sample.Holder atlas=&\"bad.font\"\n"), std::string("level0.scene line 2: ") + c.error)
            << c.font;
    }

    WriteBundle("A\n+ Sample.Holder atlas=&\"ui.font\"\nB\n+ Sample.Holder atlas=&\"ui.font\"\n");
    const std::string shared = m_Bundle.Data("sharedassets0.assets").c_str();
    // The font's assets lie in the shared file one after another: the font has path id 2, its
    // glyph texture 3 and its material 4. A second copy for the second behaviour would be found at
    // 5.
    auto load = [&](int64_t pathID) {
        return PPtr<Object>::FromInstanceID(
                   GetPathNamePersistentManager()->GetInstanceIDFromPathAndFileID(shared.c_str(), pathID))
            .Get();
    };
    auto* font = dynamic_cast<TextRendering::Font*>(load(2));
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(font->GetName(), "Interface");
    EXPECT_EQ(font->m_FontSize, 12);
    // The same file is read again here and the sizes are compared, so the expected number follows
    // the installed version of the font.
    core::string bytes;
    ASSERT_TRUE(ReadStringFromFile(&bytes, core::string(data)));
    EXPECT_EQ(font->GetImpl().m_FontData.size(), bytes.size()) << "the data file's bytes";
    auto* texture = dynamic_cast<Texture2D*>(load(3));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatAlpha8);   // the loaded font sizes it as it fills
    EXPECT_EQ(static_cast<Texture*>(font->m_Texture), texture);
    auto* material = dynamic_cast<Material*>(load(4));
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->GetName(), "UiFont");
    // The font refers to the material and the material refers to the font's own texture, although
    // the material source names no texture: the writer has put it in.
    EXPECT_EQ(font->m_DefaultMaterial.GetInstanceID(), material->GetInstanceID());
    EXPECT_EQ(static_cast<Texture*>(
                  material->GetSavedProperties().m_TexEnvs.at(ShaderPropertyName::Find("_MainTex")).m_Texture),
              texture);
    EXPECT_EQ(load(5), nullptr) << "one font for both fields";
}

// A dynamic font that names families and no data file is stored without bytes, its families in
// order: its faces are the installed fonts of those families, looked up when it draws.
TEST_F(SceneComponentsTest, ADynamicFontOfFamiliesAloneIsWrittenWithoutBytes)
{
    ASSERT_TRUE(WriteText("external \"library/vexra default resources\"\nname UiFont\nshader 1 75\n",
                          m_Sources + "/ui-font.material"));
    // With both "dynamic" and "family" lines the data statement can be left out. Each family line
    // adds a name, and the whole rest of the line belongs to it, spaces included.
    ASSERT_TRUE(WriteText("name Interface\nsize 12\ndynamic\nfamily DejaVu Sans\nfamily Noto Sans CJK JP\n"
                          "texture 64x32\nmaterial ui-font.material\n",
                          m_Sources + "/ui.font"));
    WriteBundle("A\n+ Sample.Holder atlas=&\"ui.font\"\n");
    const std::string shared = m_Bundle.Data("sharedassets0.assets").c_str();
    auto* font = dynamic_cast<TextRendering::Font*>(
        PPtr<Object>::FromInstanceID(GetPathNamePersistentManager()->GetInstanceIDFromPathAndFileID(shared.c_str(), 2))
            .Get());
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->GetImpl().IsDynamic());
    // No bytes are stored, so the list of names is all that is left to find the faces by. Its
    // order is that of the source.
    EXPECT_TRUE(font->GetImpl().m_FontData.empty());
    ASSERT_EQ(font->GetImpl().m_FontNames.size(), 2u);
    EXPECT_STREQ(font->GetImpl().m_FontNames[0].c_str(), "DejaVu Sans");
    EXPECT_STREQ(font->GetImpl().m_FontNames[1].c_str(), "Noto Sans CJK JP");
}

// A ".tone" source (frequency, length) is synthesised into the WAV file its clip is made from, for
// a component's clip and a script field's reference alike (one clip however many name it); bad
// tone lines name the scene's line and the tone's.
TEST_F(SceneComponentsTest, ToneSourcesBecomeClipsOrNameTheBadLine)
{
    // The leading remark is passed over, but it still counts as a line in the messages for the bad
    // sources.
    ASSERT_TRUE(WriteText("# the click\ntone frequency=880 length=0.05 volume=0.4\n", m_Sources + "/click.tone"));
    // Frequency and length are required and the volume may be left out. The highest frequency,
    // 11025 Hz, is half the rate of 22050 at which the clip is made, the most that such a file can
    // hold. A file with nothing but a remark has no line to name, and a second statement is
    // refused on its own line.
    struct Case
    {
        const char* tone;
        const char* error;
    } cases[] = {
        {"# nothing\n", "bad.tone: no tone statement"},
        {"beep frequency=880 length=1\n",
         "bad.tone line 1: 'beep' is not a tone statement (tone frequency=<Hz> length=<seconds> [volume=<0..1>])"},
        {"tone frequency=880\n", "bad.tone line 1: the tone needs frequency=<Hz> and length=<seconds>"},
        {"tone frequency=12000 length=1\n", "bad.tone line 1: 'frequency=12000' is not frequency=<20 to 11025 Hz>"},
        {"tone frequency=880 length=0\n", "bad.tone line 1: 'length=0' is not length=<0.001 to 10 seconds>"},
        {"tone frequency=880 length=1 volume=2\n", "bad.tone line 1: 'volume=2' is not volume=<0 to 1>"},
        {"tone frequency=880 length=1 pitch=2\n", "bad.tone line 1: the tone has no setting 'pitch'"},
        {"tone frequency=880 length=1\ntone frequency=440 length=1\n", "bad.tone line 2: a second tone statement"},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(WriteText(c.tone, m_Sources + "/bad.tone"));
        EXPECT_EQ(WriteError("A\n+ AudioSource clip=\"bad.tone\"\n"), std::string("level0.scene line 2: ") + c.error)
            << c.tone;
    }

    // Loaded from inside the data folder, since the clip names its resource file relative to it.
    // Both components name the same source, which must lead to one clip.
    WriteAndLoad("Speaker\n+ AudioSource clip=\"click.tone\"\n+ AudioSource clip=\"click.tone\"\n", true);
    GameObject* speaker = FindByName("Speaker");
    ASSERT_NE(speaker, nullptr);
    dynamic_array<AudioSource*> sources(MemLabel::TempAlloc);
    for (size_t i = 0; i < speaker->GetComponentCount(); ++i)
        if (auto* source = dynamic_cast<AudioSource*>(&speaker->GetComponentAtIndex(i)))
            sources.push_back(source);
    ASSERT_EQ(sources.size(), 2u);
    AudioClip* clip = sources[0]->GetClip();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(sources[1]->GetClip(), clip);
    EXPECT_STREQ(clip->GetName(), "click");
    EXPECT_EQ(clip->GetChannels(), 1);
    EXPECT_EQ(clip->GetFrequency(), 22050);
    // 0.05 s at 22050 Hz would be 1102.5 samples. A clip holds whole samples, so its length may
    // differ from the source by a part of one, and the tolerance is one sample.
    EXPECT_NEAR(clip->GetLength(), 0.05f, 1.0f / 22050.0f);
}
