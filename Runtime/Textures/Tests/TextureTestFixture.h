/*
 * Replaces the graphics device with a recording one and gives each test its own texture class
 * registry. SetUp saves the capabilities, registers the classes, then installs the device and
 * creates the lookup map. Textures come from Make, which also enters them in the list that
 * TearDown cleans up and deletes. Calls they make on the device end up in its public vectors, and
 * creating uploads also pass through Created, which compares them with the ids that are still
 * live. TearDown must empty the texture list before it removes the lookup map and the device.
 */
#pragma once
// The texture classes registered over a device that records what textures ask of it: every
// upload with its sizes and bytes, every sampler setting and name, and every deletion. The
// capabilities, the texture policies and the texture-id counter are restored after each test.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/CubemapArray.h"
#include "Runtime/Textures/LowerResBlitTexture.h"
#include "Runtime/Textures/LightmapSettings.h"
#include "Runtime/Textures/QualitySettings.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Image/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture2DArray.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/TextureObjectMap.h"

// The record vectors grow for the whole life of the device, so a test clears the one it is about
// to count, after the setup calls that may already have added to it.
class TextureRecordingDevice : public SpyGfxDevice
{
public:
    struct Upload
    {
        TextureID texture;
        int32_t format, width, height, mipCount;
        uint32_t flags;
        std::vector<uint8_t> bytes;
    };
    struct CubeUpload
    {
        TextureID texture;
        int32_t format, faceSize, mipCount;
        std::vector<uint8_t> bytes;
        uint32_t flags = 0;
    };
    struct Params
    {
        TextureID texture;
        int32_t dimension;
        GfxTextureSettings settings;
    };
    void UploadTexture2D(TextureID texture, const uint8_t* data, size_t size, int32_t format, int32_t width,
                         int32_t height, int32_t mipCount, uint32_t uploadFlags) override
    {
        Created(texture);
        // The bytes are copied into the record, so a test can still compare them after the texture
        // has released its CPU copy.
        uploads.push_back({texture, format, width, height, mipCount, uploadFlags, std::vector<uint8_t>(data, data + size)});
    }
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, int32_t format, int32_t faceSize,
                           int32_t mipCount, uint32_t uploadFlags) override
    {
        Created(texture);
        cubeUploads.push_back({texture, format, faceSize, mipCount, std::vector<uint8_t>(data, data + size), uploadFlags});
    }
    // Arrays and volumes: width, height and depth (slices, 6 x cubes) in one record.
    void UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int32_t format, int32_t width,
                         int32_t height, int32_t depth, int32_t mipCount, uint32_t uploadFlags) override
    {
        Created(texture);
        blockUploads.push_back({kTexDim3D, {texture, format, width, height, mipCount, uploadFlags, {data, data + size}}, depth});
    }
    void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t size, int32_t format, int32_t width,
                              int32_t height, int32_t slices, int32_t mipCount, uint32_t uploadFlags) override
    {
        Created(texture);
        blockUploads.push_back(
            {kTexDim2DArray, {texture, format, width, height, mipCount, uploadFlags, {data, data + size}}, slices});
    }
    void UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t size, int32_t format, int32_t faceSize,
                                int32_t cubes, int32_t mipCount, uint32_t uploadFlags) override
    {
        Created(texture);
        // Faces are square, so the one face size fills both width and height. The depth is counted
        // in faces: 2 cubes are recorded as 12.
        blockUploads.push_back(
            {kTexDimCubeArray, {texture, format, faceSize, faceSize, mipCount, uploadFlags, {data, data + size}}, 6 * cubes});
    }
    // A level replaced in place: the device texture stays.
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int32_t mipLevel, const RectInt& rect,
                                int32_t format) override
    {
        // The call passes no byte count, so it is worked out from the rectangle as tightly packed
        // texels: a 4 x 2 RGBA32 level copies 4 * 2 * 4 = 32 bytes. Created is not called, as
        // replacing a level makes no new device texture.
        const size_t bytes = size_t(rect.width) * size_t(rect.height) * size_t(GetBytesPerPixel(format));
        subUploads.push_back({texture, format, rect.width, rect.height, mipLevel, 0, std::vector<uint8_t>(data, data + bytes)});
    }
    void SetTextureParams(TextureID texture, int32_t dimension, const GfxTextureSettings& settings) override
    {
        params.push_back({texture, dimension, settings});
    }
    void SetTextureName(TextureID texture, const char* name) override { names.emplace_back(texture, name); }
    void DeleteTexture(TextureID texture) override
    {
        deleted.push_back(texture);
        live.erase(texture);
    }

    std::vector<Upload> uploads;
    std::vector<Upload> subUploads;   // mipCount holds the level
    std::vector<CubeUpload> cubeUploads;
    struct BlockUpload
    {
        int32_t dimension;
        Upload upload;
        int32_t depth;
    };
    std::vector<BlockUpload> blockUploads;
    std::vector<Params> params;
    std::vector<std::pair<TextureID, std::string>> names;
    std::vector<TextureID> deleted;
    // The ids holding a device texture, and the uploads that came while their id still held one
    // (each leaves the previous device texture behind).
    std::set<TextureID> live;
    int32_t uploadsOverLiveTextures = 0;

private:
    // Every upload creates the id's device texture.
    void Created(TextureID texture)
    {
        // The insert reports false when the id is already in the set. Two uploads of one id add 1
        // to the counter, while upload, delete, upload adds nothing because DeleteTexture erases
        // the id in between.
        if (!live.insert(texture).second)
            ++uploadsOverLiveTextures;
    }
};

class TextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A copy of the whole structure is kept, so a test may change any capability through the
        // reference and TearDown undoes it. The two values set next are the starting point that
        // tests rely on unless they set their own.
        m_SavedCaps = GetGraphicsCaps();
        GetGraphicsCaps().npotSupport = 2;
        GetGraphicsCaps().maxTextureSize = 16384;
        TypeRegistryStartup();
        RegisterClassList(*GetTypeRegistry(), GetObjectModelTestClassList());
        RegisterClass(*GetTypeRegistry(), Texture::MakeRegistration(27, true));
        RegisterClass(*GetTypeRegistry(), Texture2D::MakeRegistration(28));
        RegisterClass(*GetTypeRegistry(), Cubemap::MakeRegistration(89));
        RegisterClass(*GetTypeRegistry(), Texture3D::MakeRegistration(117));
        RegisterClass(*GetTypeRegistry(), Texture2DArray::MakeRegistration(187));
        RegisterClass(*GetTypeRegistry(), LowerResBlitTexture::MakeRegistration(1480428607));
        RegisterClass(*GetTypeRegistry(), RenderTexture::MakeRegistration(84));
        RegisterClass(*GetTypeRegistry(), QualitySettings::MakeRegistration(47));
        RegisterClass(*GetTypeRegistry(), LightmapSettings::MakeRegistration(157));
        // The cube-map array has no stored class id; the tests give it one of their own.
        RegisterClass(*GetTypeRegistry(), CubemapArray::MakeRegistration(kCubemapArrayTestClassID));
        // Runs after the last RegisterClass call, so that the types are set up with all the
        // classes above already in the registry.
        InitializeTypes(*GetTypeRegistry());
        Object::InitializeObjectModel();
        SetGfxDevice(&device);
        CreateTextureLookupMap();
    }
    void TearDown() override
    {
        // The fixture owns what Make returned, so a test must not delete such a texture itself. It
        // may call MainThreadCleanup early, in which case the call here is the second one for that
        // texture.
        for (Texture* texture : m_Textures)
        {
            texture->MainThreadCleanup();
            Object::Delete(texture);
        }
        DestroyTextureLookupMap();
        SetGfxDevice(nullptr);
        TypeRegistryCleanup();
        Texture::ResetGlobalState();
        ResetTextureIDCounter();
        GetGraphicsCaps() = m_SavedCaps;
    }
    static constexpr int32_t kCubemapArrayTestClassID = 0x7E570001;
    template <class T = Texture2D>
    T* Make()
    {
        // Reset follows at once, so the test receives an object with its default settings. The
        // pointer is also stored for TearDown, which makes the texture valid until the end of the
        // test, even when it was created inside a loop.
        T* texture = Object::Produce<T>();
        texture->Reset();
        m_Textures.push_back(texture);
        return texture;
    }
    // An RGBA32 texture whose texel (x, y) of level l holds (x, y, l, 255).
    Texture2D* MakeRGBA(int32_t width, int32_t height, bool mips)
    {
        Texture2D* texture = Make();
        // ASSERT_TRUE needs a function returning void, so EXPECT_TRUE is used: a refused size is
        // recorded as a failure but does not stop the helper here.
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, mips ? Texture2D::kMipmapMask : 0, 1, -1, 0));
        for (int32_t level = 0; level < texture->CountMipmaps(); ++level)
        {
            const PixelBufferView view = texture->GetCPUData()->GetImage(0, level);
            for (int32_t y = 0; y < view.height; ++y)
                for (int32_t x = 0; x < view.width; ++x)
                {
                    // Rows are found through the view and texels by 4 bytes each. The casts keep
                    // the low 8 bits, so x = 256 would store 0 again; tests that identify a texel
                    // by its colour need sides of at most 256.
                    uint8_t* texel = view.GetRow(y) + x * 4;
                    texel[0] = static_cast<uint8_t>(x);
                    texel[1] = static_cast<uint8_t>(y);
                    texel[2] = static_cast<uint8_t>(level);
                    texel[3] = 255;
                }
        }
        return texture;
    }

    TextureRecordingDevice device;
    GraphicsCaps m_SavedCaps;
    std::vector<Texture*> m_Textures;
};
