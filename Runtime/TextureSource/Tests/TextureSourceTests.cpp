// Textures written from ".texture" sources load from serialized files and sample on Mesa through
// the OpenGL ES device: level by level, compressed as their decoders predict, streamed ones over
// several frames; bad sources and bad stored data give clear errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Persistence/SerializedFile.h"
#include "Runtime/Textures/AsyncUploadManager.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/CubemapArray.h"
#include "Runtime/Textures/Texture2DArray.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Image/SharedTextureData.h"
#include "Runtime/Image/TextureDecompression.h"
#include "Runtime/Textures/Tests/TextureOnMesa.h"
#include "Runtime/Textures/TextureObjectMap.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"
#include "Runtime/TextureSource/TextureSource.h"
#include "Runtime/TextureSource/Tests/TextureSourceFiles.h"

namespace
{
// The texture classes over the OpenGL ES device on Mesa (in place of the recording device), with
// the upload manager and the file system a load has.
class TextureSourceOnMesa : public TextureOnMesaTest
{
protected:
    // The file system must exist before its current directory can be changed, and the base class's
    // set up comes before the upload hooks and manager. TearDown undoes these steps largely in
    // reverse.
    void SetUp() override
    {
        char folder[] = "/tmp/vexra-texture-source-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(folder));
        m_Folder = folder;
        CreateFileSystem();
        // Stored stream paths are relative to the data folder, the current directory when loading.
        GetFileSystem()->SetCurrentDirectory(core::string(m_Folder.c_str()), &m_SavedDirectory);
        TextureOnMesaTest::SetUp();
        GfxDeviceHooks hooks;
        // The hooks are filled in first and then registered, so the device calls into the upload
        // code before the manager that serves it is created.
        SetAsyncUploadDeviceHooks(hooks);
        SetGfxDeviceHooks(&hooks);
        CreateAsyncUploadManager();
    }
    void TearDown() override
    {
        // Textures are deleted while the upload manager and the device still exist, since a test
        // may end with an upload under way.
        DeleteTextures();
        DestroyAsyncUploadManager();
        SetGfxDeviceHooks(nullptr);
        TextureOnMesaTest::TearDown();
        // The saved directory is restored before the file system goes and the folder is removed,
        // so that no later test starts in a deleted directory.
        GetFileSystem()->SetCurrentDirectory(m_SavedDirectory);
        DestroyFileSystem();
        std::filesystem::remove_all(m_Folder);
    }

    // The sources written into one file (path ids 1, 2, ...) as the tool writes them, then read
    // back into new textures and woken as a load wakes them.
    std::vector<Texture*> WriteAndLoadTextures(const std::vector<std::string>& sources, bool bigEndian = false,
                                         void (*tamper)(Texture2D&) = nullptr)
    {
        // The loaded textures are added to m_Textures, which DeleteTextures clears. Callers get
        // them before AwakeFromLoad and call it themselves, so they can look at the stored data
        // first.
        return WriteAndLoadTextureSources(m_Folder, sources, bigEndian, tamper, m_Textures);
    }

    // The same for sources of the Texture2D classes (Texture2D, Cubemap).
    std::vector<Texture2D*> WriteAndLoad(const std::vector<std::string>& sources, bool bigEndian = false,
                                         void (*tamper)(Texture2D&) = nullptr)
    {
        std::vector<Texture2D*> loaded;
        // The cast is unchecked: sources of the array, volume or cube-array classes must go
        // through WriteAndLoadTextures instead.
        for (Texture* texture : WriteAndLoadTextures(sources, bigEndian, tamper))
            loaded.push_back(static_cast<Texture2D*>(texture));
        return loaded;
    }

    // Frames of the upload step until no texture waits for its pixels (at most 1000).
    template <class T>
    static int UploadOverFrames(const std::vector<T*>& textures)
    {
        // Counts the update steps run, including the one that finds nothing pending, so the result
        // is at least 1. A result of 1000 means the limit was reached, which the callers treat as
        // a failure.
        int frames = 0;
        for (bool pending = true; pending && frames < 1000; ++frames)
        {
            UpdateAsyncUploads();
            pending = false;
            // One pending texture is enough for another frame; the flag is gathered over the whole
            // list after each update.
            for (const T* texture : textures)
                pending |= texture->IsStreamedUploadPending();
            // Waiting for the read in progress makes the frame count depend on upload steps rather
            // than on how fast the disk answers; without it the loop could use up its 1000 frames
            // while a read is still running.
            if (pending)
                GetAsyncUploadManager()->WaitForCurrentRead();
        }
        return frames;
    }

    std::string m_Folder;
    core::string m_SavedDirectory;
};

// Texel (x, y) of level l of the formula "x y l*40 255".
std::vector<uint8_t> FormulaLevel(int32_t w, int32_t h, int32_t level)
{
    // The casts keep the low eight bits, as the formula's own encoding does: at x = 300 red is 44.
    std::vector<uint8_t> texels;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            texels.insert(texels.end(), {uint8_t(x), uint8_t(y), uint8_t(level * 40), 255});
    return texels;
}

// Runs once with the CPU copy kept and once with it dropped. Both must give the same texels from
// the device, which shows that the upload happens before the copy is released.
TEST_F(TextureSourceOnMesa, MipmappedRGBA32ReadsBackLevelByLevelAndDropsItsCPUCopy)
{
    for (const bool readable : {true, false})
    {
        const std::string source = "Texture2D size=100x60 format=RGBA32 mips=1 readable=" +
                                   std::to_string(readable ? 1 : 0) + "\nformula x y level*40 255\n";
        std::vector<Texture2D*> loaded = WriteAndLoad({source});
        ASSERT_EQ(1u, loaded.size());
        Texture2D& texture = *loaded[0];
        // 100x60 halves through 50x30, 25x15, 12x7, 6x3 and 3x1 to 1x1, seven levels with the
        // first.
        ASSERT_EQ(7, texture.CountMipmaps());
        // Before AwakeFromLoad the pixels are present even with readable=0; the setting takes
        // effect in that call.
        ASSERT_NE(nullptr, texture.GetCPUData());
        texture.AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(readable, texture.GetCPUData() != nullptr);
        // The texture must also be registered under its id once it is awake, as lookups by id
        // depend on it.
        EXPECT_EQ(&texture, Texture::FindTextureByID(texture.GetTextureID()));
        for (int32_t level = 0; level < 7; ++level)
        {
            const int32_t w = std::max(100 >> level, 1), h = std::max(60 >> level, 1);
            EXPECT_EQ(FormulaLevel(w, h, level), ReadLevel(texture.GetTextureID(), level, w, h))
                << "level " << level << (readable ? " readable" : " not readable");
        }
    }
}

// Writes the same source in both byte orders. TextureSourceSet reverses each two-byte texel for
// the big-endian file, so the loaded data match only if reading reverses them again.
TEST_F(TextureSourceOnMesa, SixteenBitTexelsSurviveTheByteSwappedFile)
{
    const std::string source = "Texture2D size=8x4 format=RGB565 mips=1\nformula x*32 y*64 level*80 255\n";
    const std::vector<Texture2D*> little = WriteAndLoad({source}, false);
    const std::vector<Texture2D*> big = WriteAndLoad({source}, true);
    ASSERT_EQ(1u, little.size());
    ASSERT_EQ(1u, big.size());
    ASSERT_NE(nullptr, big[0]->GetCPUData());
    const SharedTextureData& a = *little[0]->GetCPUData();
    const SharedTextureData& b = *big[0]->GetCPUData();
    // The sizes are compared first because the memcmp below reads the length of the first block
    // from both.
    ASSERT_EQ(a.GetImageSize(), b.GetImageSize());
    EXPECT_EQ(0, std::memcmp(a.GetData(), b.GetData(), static_cast<size_t>(a.GetImageSize())));
    // Red of texel (1, 0) is 32: 4 in five bits, stored in the high bits of the 16-bit value.
    uint16_t texel = 0;
    // Texel (1, 0) starts two bytes in. Comparing the two loads alone would miss a mistake common
    // to both, so this checks one value against the formula.
    std::memcpy(&texel, a.GetData() + 2, 2);
    EXPECT_EQ(4, texel >> 11);
}

// Each picture is decoded in software from the stored blocks, and the device must sample exactly
// those texels. A separate, looser check compares the decode with the formula, so that blocks
// which decode consistently to a wrong picture also fail.
TEST_F(TextureSourceOnMesa, CompressedFixturesSampleAsTheirDecodePredicts)
{
    // PVRTC has no support on Mesa and arrives decoded in software; ETC2 Mesa samples itself.
    struct Case
    {
        const char* source;
        int32_t format;
        int32_t side;
    };
    // The formulas stay within a byte, so the pictures are smooth ramps without wrapping: (x+y)*4
    // reaches 248 at side 32, and x*16 reaches 240 at side 16.
    const Case cases[] = {
        {"Texture2D size=32x32 format=PVRTC_RGB4\nformula x*8 y*8 (x+y)*4 255\n", kTexFormatPVRTC_RGB4, 32},
        {"Texture2D size=32x32 format=ETC2_RGB\nformula x*8 255-y*8 64 255\n", kTexFormatETC2_RGB, 32},
        {"Texture2D size=16x16 format=ETC2_RGBA8\nformula x*16 y*16 0 x*16\n", kTexFormatETC2_RGBA8, 16},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        const std::vector<Texture2D*> loaded = WriteAndLoad({c.source});
        ASSERT_EQ(1u, loaded.size());
        Texture2D& texture = *loaded[0];
        ASSERT_EQ(c.format, texture.GetTextureFormat());
        // Taken before AwakeFromLoad, while the stored blocks are certain to be in memory, and
        // passed to the decoder as they came from the file.
        const SharedTextureData& data = *texture.GetCPUData();
        std::vector<uint8_t> expected(static_cast<size_t>(c.side) * c.side * 4);
        ASSERT_TRUE(DecompressNativeTextureFormat(c.format, c.side, c.side, data.GetData(),
                                                  static_cast<size_t>(data.GetImageSize()), c.side, c.side,
                                                  expected.data()));
        texture.AwakeFromLoad(kDidLoadFromDisk);
        // The match is exact, with no tolerance: a device that samples the format itself must
        // agree with the software decoder to the byte.
        EXPECT_EQ(expected, SampleLevel(texture.GetTextureID(), c.side, c.side)) << c.source;
        // The encoders keep the picture: the decode stays near the formula's texels.
        int64_t error = 0;
        // Repeats the formulas of the cases table in C++; a changed formula there needs the same
        // change here.
        const std::vector<uint8_t> wanted = [&] {
            std::vector<uint8_t> t;
            for (int32_t y = 0; y < c.side; ++y)
                for (int32_t x = 0; x < c.side; ++x)
                    if (c.format == kTexFormatPVRTC_RGB4)
                        t.insert(t.end(), {uint8_t(x * 8), uint8_t(y * 8), uint8_t((x + y) * 4), 255});
                    else if (c.format == kTexFormatETC2_RGB)
                        t.insert(t.end(), {uint8_t(x * 8), uint8_t(255 - y * 8), 64, 255});
                    else
                        t.insert(t.end(), {uint8_t(x * 16), uint8_t(y * 16), 0, uint8_t(x * 16)});
            return t;
        }();
        for (size_t i = 0; i < wanted.size(); ++i)
            error += std::abs(int32_t(wanted[i]) - int32_t(expected[i]));
        // This is the mean difference per channel byte. For a 32x32 picture there are 4096 bytes,
        // so the summed difference must stay below 65536.
        EXPECT_LT(error / static_cast<int64_t>(wanted.size()), 16) << c.source;
    }
}

TEST_F(TextureSourceOnMesa, ArraysVolumesAndCubeArraysReadBackAsWritten)
{
    // Every slice of every level of the array and the volume (whose levels halve its depth) reads
    // back as the formula gives it; each face of both cubes samples its colour by direction.
    // Streamed, the pixels are still on their way after the load and arrive over frames.
    const bool cubeArrays = GetGraphicsCaps().gles.hasCubeArrayTextures;
    // The general capability is set from what the OpenGL ES context reports, so the engine's own
    // check agrees with the decision here to include a cube array.
    GetGraphicsCaps().hasCubeArrayTextures = cubeArrays;
    for (const bool streamed : {false, true})
    {
        // The sources share one resource file, so their regions lie one after another in it and
        // each must be found by its stored offset.
        const std::string stream = streamed ? " stream=\"blocks.resource\"" : "";
        std::vector<std::string> sources = {
            "Texture2DArray size=256x128 slices=6 mips=1 readable=0" + stream + "\nformula x*30 y*60 level*40+image*7 255\n",
            "Texture3D size=4x8 depth=4 mips=1" + stream + "\nformula x*60 y*30 level*40+image*50 255\n",
        };
        if (cubeArrays)
            sources.push_back("CubemapArray size=4x4 cubes=2 readable=0" + stream + "\nformula image*40 10 0 255\n");
        // The results keep the order of sources: the array is 0, the volume 1 and the cube array,
        // if included, 2. The indices below rely on that.
        const std::vector<Texture*> loaded = WriteAndLoadTextures(sources);
        ASSERT_EQ(sources.size(), loaded.size());
        for (Texture* texture : loaded)
        {
            texture->AwakeFromLoad(kDidLoadFromDisk);
            // IsUploaded already holds for a streamed texture whose pixels have not arrived; the
            // pending flag and the missing device record on the next lines tell the two states
            // apart.
            ASSERT_TRUE(static_cast<BlockTexture*>(texture)->IsUploaded()) << streamed;
            EXPECT_EQ(streamed, texture->IsStreamedUploadPending());
            EXPECT_EQ(streamed, m_Device->FindTextureRecord(texture->GetTextureID()) == nullptr);
        }
        const int frames = streamed ? UploadOverFrames(loaded) : 0;
        // Streaming has to take more than one frame and end before the limit of 1000, while
        // unstreamed textures need no frames.
        EXPECT_TRUE(streamed ? frames > 1 && frames < 1000 : frames == 0) << frames;
        for (size_t i = 0; i < 2; ++i)
        {
            const BlockTexture& texture = static_cast<const BlockTexture&>(*loaded[i]);
            const bool volume = i == 1;
            // The array asks for readable=0 and the volume keeps the default of 1. When streamed,
            // the volume has no block in memory either.
            EXPECT_EQ(volume && !streamed, texture.GetImageData() != nullptr) << "only the readable volume keeps its block";
            const int32_t width = texture.GetDataWidth(), height = texture.GetDataHeight(), depth = texture.GetDataDepth();
            // The longest side decides: 4x8 gives 4 levels (8, 4, 2, 1) and 256x128 gives 9.
            EXPECT_EQ(volume ? 4 : 9, texture.CountMipmaps()) << i;
            for (int32_t level = 0; level < texture.CountMipmaps(); ++level)
            {
                const int32_t w = std::max(width >> level, 1), h = std::max(height >> level, 1);
                // The volume has 4, 2, 1 and 1 slices over its levels, while the array keeps its 6
                // at each level.
                const int32_t slices = volume ? std::max(depth >> level, 1) : depth;
                for (int32_t z = 0; z < slices; ++z)
                {
                    // Values past 255 wrap as they do in the encoding: the array's last slice at
                    // level 8 has blue 8*40 + 5*7 = 355, stored as 99.
                    std::vector<uint8_t> expected;
                    for (int32_t y = 0; y < h; ++y)
                        for (int32_t x = 0; x < w; ++x)
                            expected.insert(expected.end(), {uint8_t(volume ? x * 60 : x * 30), uint8_t(volume ? y * 30 : y * 60),
                                                             uint8_t(level * 40 + z * (volume ? 50 : 7)), 255});
                    EXPECT_EQ(expected, ReadLevel(texture.GetTextureID(), level, w, h, GL_TEXTURE_2D, z))
                        << sources[i].substr(0, 14) << " level " << level << " slice " << z << " streamed " << streamed;
                }
            }
        }
        // The loop tests cubeArrays too, because loaded[2] exists only when the cube-array source
        // was added.
        for (int32_t cube = 0; cubeArrays && cube < 2; ++cube)
        {
            // Images are numbered through the cubes, six faces each. Face 0 of cube 1 is image 6
            // with red 240, and its face 5 is image 11 with red 440, which wraps to 184.
            std::vector<uint8_t> expected;
            for (int32_t face = 0; face < 6; ++face)
                expected.insert(expected.end(), {uint8_t((cube * 6 + face) * 40), 10, 0, 255});
            EXPECT_EQ(expected, SampleAxes(loaded[2]->GetTextureID(), true, cube)) << "cube " << cube << " streamed " << streamed;
        }
        // The first pass's textures are deleted here, so the streamed pass starts with m_Textures
        // empty and the device holds one set at a time.
        DeleteTextures();
    }
    // The skip comes last so that the array and the volume are still checked on a context without
    // cube arrays.
    if (!cubeArrays)
        GTEST_SKIP() << "the context has no cube-map arrays";
}

// Four mipmapped textures share one resource file, and none may appear on the device until the
// upload steps have run. The number added to red differs per texture, which reveals pixels taken
// from a neighbour's region.
TEST_F(TextureSourceOnMesa, StreamedTexturesUploadOverSeveralFramesAfterTheLoad)
{
    std::vector<std::string> sources;
    for (int i = 0; i < 4; ++i)
        sources.push_back("Texture2D size=512x256 format=RGBA32 mips=1 readable=0 stream=\"level.resource\" name=\"t" +
                          std::to_string(i) + "\"\nformula x+" + std::to_string(i) + " y level*40 255\n");
    const std::vector<Texture2D*> loaded = WriteAndLoad(sources);
    ASSERT_EQ(4u, loaded.size());
    for (Texture2D* texture : loaded)
    {
        // A streamed texture's object holds just a path, offset and size, so there is no CPU data
        // right after the read.
        EXPECT_EQ(nullptr, texture->GetCPUData());
        texture->AwakeFromLoad(kDidLoadFromDisk);
        // The load is done; the texture's pixels are still on their way.
        EXPECT_TRUE(texture->IsStreamedUploadPending());
        EXPECT_EQ(nullptr, m_Device->FindTextureRecord(texture->GetTextureID()));
    }
    const int frames = UploadOverFrames(loaded);
    EXPECT_GT(frames, 1);
    EXPECT_LT(frames, 1000);
    // Checks the largest level, one in the middle (64x32) and the last (1x1), enough to catch a
    // wrong level offset without reading back all ten.
    for (int i = 0; i < 4; ++i)
        for (int32_t level : {0, 3, 9})
        {
            const int32_t w = std::max(512 >> level, 1), h = std::max(256 >> level, 1);
            std::vector<uint8_t> expected = FormulaLevel(w, h, level);
            // Adding after the cast wraps in the same way as the formula: at x = 255 in texture 1
            // both give 0.
            for (size_t t = 0; t < expected.size(); t += 4)
                expected[t] = static_cast<uint8_t>(expected[t] + i);
            EXPECT_EQ(expected, ReadLevel(loaded[i]->GetTextureID(), level, w, h)) << "texture " << i << " level " << level;
        }
}

// Each case changes the stored stream region of a correct texture before it is written. The load
// must report the problem, and the texture must stop waiting, since otherwise anything that waits
// for its pixels would hang.
TEST_F(TextureSourceOnMesa, BadStoredStreamDataGivesClearErrorsAndEndsTheWait)
{
    struct Case
    {
        const char* what;
        // A plain function pointer, so the lambdas in the table may not capture anything.
        void (*tamper)(Texture2D&);
        const char* message;   // logged or printed
    };
    // The 16x16 RGBA32 image takes 1024 bytes. The first case claims 1023, the second points far
    // beyond the end of the file, and the third names a path that does not exist.
    const Case cases[] = {
        {"region one byte short", [](Texture2D& t) { StreamingInfo s = t.GetStreamData(); --s.size; t.SetStreamData(s); },
         "does not hold its image data"},
        {"offset past the file's end", [](Texture2D& t) { StreamingInfo s = t.GetStreamData(); s.offset = 0x7fffffff; t.SetStreamData(s); },
         "async texture load: failed to load bad from"},
        {"missing resource file", [](Texture2D& t) { StreamingInfo s = t.GetStreamData(); s.path = "/nonexistent/none.resource"; t.SetStreamData(s); },
         "async texture load: failed to load bad from /nonexistent/none.resource"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        const std::vector<Texture2D*> loaded =
            WriteAndLoad({"Texture2D size=16x16 name=\"bad\" stream=\"s.resource\"\nformula x y 0 255\n"}, false, c.tamper);
        ASSERT_EQ(1u, loaded.size());
        loaded[0]->AwakeFromLoad(kDidLoadFromDisk);
        // Forces the upload to its end at once instead of running frames; the pending flag must be
        // clear afterwards although no pixels came.
        loaded[0]->CompleteStreamedUpload();
        EXPECT_FALSE(loaded[0]->IsStreamedUploadPending()) << c.what;
        // The message may arrive on the console or as a logged message, so both are searched, and
        // for a part of the text only.
        bool found = log.Console().find(c.message) != std::string::npos;
        for (const CapturedMessage& message : log.Messages())
            found |= message.message.find(c.message) != std::string::npos;
        EXPECT_TRUE(found) << c.what << ": " << log.Console();
    }
}

// Needs no device of its own, so it uses the plain TextureTest fixture. The whole message is
// compared, file name and line included, which makes the wording in TextureSource.cpp part of what
// is tested.
TEST_F(TextureTest, BadTextureSourceLinesNameTheFileAndLine)
{
    // Roughly ordered as the parser meets them: the header's class and settings, then the formula,
    // then the hex rows and the image lines. A fault found only at the end of the text is reported
    // at the last line read.
    const std::pair<std::string, std::string> cases[] = {
        {"", "wall.texture line 1: the source names no texture class"},
        {"Texture1D size=4x4\nformula 0 0 0 0\n",
         "wall.texture line 1: 'Texture1D' is not a texture class this tool writes (Texture2D, Cubemap, Texture2DArray, "
         "Texture3D, CubemapArray)"},
        {"Texture2DArray size=4x4 slices=0\nformula 0 0 0 0\n", "wall.texture line 1: setting 'slices' takes 1 to 2048"},
        {"Texture3D size=4x4 depth=x\nformula 0 0 0 0\n", "wall.texture line 1: setting 'depth' takes 1 to 2048"},
        {"Texture2D size=4x4 depth=2\nformula 0 0 0 0\n", "wall.texture line 1: Texture2D has no setting 'depth'"},
        {"Texture3D size=4x4 slices=2\nformula 0 0 0 0\n", "wall.texture line 1: Texture3D has no setting 'slices'"},
        {"CubemapArray size=4x2 cubes=2\nformula 0 0 0 0\n", "wall.texture line 1: CubemapArray images must be square"},
        {"Texture3D size=4x4 depth=2 format=DXT1\nformula 0 0 0 0\n",
         "wall.texture line 1: the engine refuses a texture of that size and format"},
        {"Texture2DArray size=1x1 slices=2\nimage 0\nff0000ff\n", "wall.texture line 3: image 1 has fewer than 1 rows"},
        {"CubemapArray size=1x1 cubes=2\nimage 12\n", "wall.texture line 2: image takes an index of 0 to 11"},
        {"Texture2D\nformula 0 0 0 0\n", "wall.texture line 1: the size is missing (size=WxH)"},
        {"Texture2D size=0x4\nformula 0 0 0 0\n", "wall.texture line 1: 'size=0x4' is not size=WxH with sides of 1 to 16384"},
        {"Texture2D size=4x4 format=BC7\nformula 0 0 0 0\n", "wall.texture line 1: 'BC7' is not a format this tool writes"},
        {"Texture2D size=4x4 mips=2\nformula 0 0 0 0\n", "wall.texture line 1: setting 'mips' takes 0 to 1"},
        {"Texture2D size=4x4 looping=1\nformula 0 0 0 0\n", "wall.texture line 1: Texture2D has no setting 'looping'"},
        {"Texture2D size=4x4 name=\"open\nformula 0 0 0 0\n", "wall.texture line 1: a quote is not closed"},
        {"Cubemap size=4x8\nformula 0 0 0 0\n", "wall.texture line 1: Cubemap images must be square"},
        {"Texture2D size=12x8 format=PVRTC_RGB4\nformula 0 0 0 0\n", "wall.texture line 1: PVRTC needs sides that are powers of two"},
        {"Texture2D size=4x4\n", "wall.texture line 1: no pixels follow (formula or hex rows)"},
        {"Texture2D size=4x4\nformula x y 0\n", "wall.texture line 2: formula takes four expressions: red, green, blue, alpha"},
        {"Texture2D size=4x4\nformula x+ y 0 0\n", "wall.texture line 2: 'x+': an expression ends early"},
        {"Texture2D size=4x4\nformula (x y 0 0\n", "wall.texture line 2: '(x': a '(' is not closed"},
        {"Texture2D size=4x4\nformula z y 0 0\n", "wall.texture line 2: 'z': unknown name 'z'"},
        {"Texture2D size=4x4\nformula " + std::string(100, '(') + " 0 0 0\n",
         "wall.texture line 2: '" + std::string(100, '(') + "': the expression nests too deep"},
        {"Texture2D size=2x1\nff0000ff\n", "wall.texture line 2: a row holds 2 texels, not 1"},
        {"Texture2D size=1x1\nff0000f\n", "wall.texture line 2: 'ff0000f' is not a texel RRGGBBAA in hex"},
        {"Texture2D size=1x1\n+f0000ff\n", "wall.texture line 2: '+f0000ff' is not a texel RRGGBBAA in hex"},
        {"Texture2D size=1x1\nff0000ff\nff0000ff\n", "wall.texture line 3: image 0 has more than 1 rows"},
        {"Texture2D size=1x2\nff0000ff\n", "wall.texture line 2: image 0 has fewer than 2 rows"},
        {"Cubemap size=1x1\nff0000ff\n", "wall.texture line 2: the rows of each image follow its 'image N' line"},
        {"Cubemap size=1x1\nimage 1\n", "wall.texture line 2: expected image 0"},
        {"Cubemap size=1x1\nimage 6\n", "wall.texture line 2: image takes an index of 0 to 5"},
        {"Cubemap size=1x1\nimage 0\nff0000ff\nimage 1\nff0000ff\n", "wall.texture line 5: image 2 has fewer than 1 rows"},
    };
    for (const auto& [source, message] : cases)
    {
        // A new set per case, so a texture that was created and then refused is deleted before the
        // next case.
        TextureSourceSet set(core::string("/tmp"));
        core::string error;
        EXPECT_EQ(nullptr, set.Make(core::string(source.c_str()), "wall.texture", error)) << source.substr(0, 80);
        EXPECT_EQ(message, std::string(error.c_str())) << source.substr(0, 80);
    }
    // The hex rows of a cube's six images make a whole texture.
    {
    TextureSourceSet set(core::string("/tmp"));
    core::string error;
    // Each face's red is its own index (00 to 05), so the loop after Make can tell from one byte
    // whether the images landed in order.
    std::string cube = "Cubemap size=1x1 format=RGB24\n";
    for (int face = 0; face < 6; ++face)
        cube += "image " + std::to_string(face) + "\n0" + std::to_string(face) + "0000ff\n";
    Texture2D* made = static_cast<Texture2D*>(set.Make(core::string(cube.c_str()), "sky.texture", error));
    ASSERT_NE(nullptr, made) << error.c_str();
    // The source gives no name setting, so the name is the file name without its extension.
    EXPECT_STREQ("sky", made->GetName());
    // The images lie one image size apart, and an RGB24 texel starts with red, so the byte at face
    // times that size is the red of that face.
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(face, made->GetCPUData()->GetData()[face * made->GetCPUData()->GetImageSize()]);
    }
    // A volume's next level averages 2x2 texels of two slices.
    {
    TextureSourceSet set(core::string("/tmp"));
    core::string error;
    // Red alone varies, and its eight values sum to 228. The code averages each slice first, (48 +
    // 2) / 4 = 12 and (180 + 2) / 4 = 45, then the pair, (12 + 45 + 1) / 2 = 29.
    Texture* made = set.Make(core::string("Texture3D size=2x2 depth=2 mips=1\nimage 0\n00000000 08000000\n10000000 18000000\n"
                                          "image 1\n20000000 28000000\n30000000 3c000000\n"),
                             "fog.texture", error);
    ASSERT_NE(nullptr, made) << error.c_str();
    ASSERT_EQ(2, made->CountMipmaps());
    // Level 0 takes 2*2*2 texels of 4 bytes, so byte 32 is the red of the next level. Averaging in
    // two steps can round differently from one step over eight texels; these values were chosen
    // where both give 29.
    EXPECT_EQ((0x0 + 0x8 + 0x10 + 0x18 + 0x20 + 0x28 + 0x30 + 0x3c + 4) / 8,
              static_cast<BlockTexture*>(made)->GetImageData()[2 * 2 * 2 * 4]);
    }
}
}  // namespace
