/*
 * Gives text tests a small running engine: SetUp registers the classes, installs the device and
 * creates the texture map and managers, and TearDown deletes the objects while those services
 * still exist. Fonts and textures made through MakeDynamicFont belong to the fixture's two lists,
 * and a test that builds its own font hands it over by adding it to m_Fonts. A derived fixture
 * calls the base SetUp before its own work and the base TearDown after it. Global state such as
 * the graphics caps and the callbacks is reset after each test.
 */
#pragma once
// Fonts over a recording device: the texture, mesh, time manager and font classes registered, a
// time manager in its slot whose frames the test advances, and dynamic fonts made from the bytes
// of the installed DejaVu faces (the system's font lookup pointed at a folder of the test's own).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Kits/CoreText/FontDescriptor.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshGeneratorCache.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureObjectMap.h"

inline constexpr const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu";

// A file that cannot be opened gives an empty array and no error, so a machine without the face
// shows it only in a test's later checks.
inline dynamic_array<uint8_t> ReadFontBytes(const char* file)
{
    dynamic_array<uint8_t> bytes(MemLabel::Font);
    const std::filesystem::path path = std::filesystem::path(kDejaVuFolder) / file;
    if (FILE* f = std::fopen(path.c_str(), "rb"))
    {
        uint8_t buffer[65536];
        size_t n;
        // The last block is usually short, so only the n bytes just read are appended.
        while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return bytes;
}

// A dynamic font of the file's bytes (none for null) at the size, with a new glyph texture,
// awakened as loaded; the caller deletes both.
inline TextRendering::Font* NewDynamicFont(const char* file, int32_t size, const char* name, Texture2D*& texture)
{
    TextRendering::Font* font = Object::Produce<TextRendering::Font>(MemLabel::Font);
    // Reset comes before the assignments so that they are not overwritten by defaults, and
    // AwakeFromLoad comes last so that it finds the fields and the texture in place, as after a
    // real load.
    font->Reset();
    font->SetName(name);
    font->m_FontSize = size;
    TextRendering::FontImpl& impl = font->GetImpl();
    impl.m_ConvertCase = -2;
    impl.m_FontNames.assign(1, core::string("DejaVu Sans"));
    // With no file the font data stays empty, and the family name set above is all that is left to
    // find a face by.
    if (file != nullptr)
        impl.m_FontData = ReadFontBytes(file);
    texture = Object::Produce<Texture2D>();
    texture->Reset();
    // The font refers to the texture by instance ID, so the texture has to be produced first.
    font->m_Texture = PPtr<Texture>::FromInstanceID(texture->GetInstanceID());
    font->AwakeFromLoad(kDidLoadFromDisk);
    return font;
}

// Counts full texture uploads and keeps the content of partial ones, so a test can look at the
// exact glyph pixels sent to the device.
class GlyphRecordingDevice : public SpyGfxDevice
{
public:
    struct SubUpload
    {
        TextureID texture;
        RectInt rect;
        std::vector<uint8_t> bytes;
    };
    void UploadTexture2D(TextureID, const uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t, uint32_t) override { ++fullUploads; }
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int32_t, const RectInt& rect, int32_t) override
    {
        // Copies the pixels, because the caller's buffer need not outlive the call. The size
        // assumes one byte per pixel and rows without gaps: an 8 by 4 rectangle is 32 bytes.
        subUploads.push_back({texture, rect, std::vector<uint8_t>(data, data + size_t(rect.width) * rect.height)});
    }
    int fullUploads = 0;
    std::vector<SubUpload> subUploads;
};

class TextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedCaps = GetGraphicsCaps();
        // Fixed limits make texture sizes independent of whatever caps were set before; the saved
        // copy goes back in TearDown.
        GetGraphicsCaps().maxTextureSize = 16384;
        GetGraphicsCaps().npotSupport = 2;
        // The process ID keeps test processes running at the same time out of each other's folder,
        // which TearDown deletes.
        m_Folder = std::filesystem::temp_directory_path() / ("text-fonts-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_Folder);
        // The folder starts empty, so the lookup sees no system font until InstallFont copies one
        // in.
        ct::SetFontFolder(m_Folder.c_str());
        TypeRegistryStartup();
        RegisterClassList(*GetTypeRegistry(), GetObjectModelTestClassList());
        RegisterClass(*GetTypeRegistry(), Texture::MakeRegistration(27, true));
        RegisterClass(*GetTypeRegistry(), Texture2D::MakeRegistration(28));
        RegisterClass(*GetTypeRegistry(), Mesh::MakeRegistration(43));
        RegisterClass(*GetTypeRegistry(), TimeManager::MakeRegistration(5));
        RegisterClass(*GetTypeRegistry(), InputManager::MakeRegistration(13));
        RegisterClass(*GetTypeRegistry(), TextRendering::Font::MakeRegistration(128));
        // Comes after the registrations above. A derived fixture that registers more classes has
        // to call it again.
        InitializeTypes(*GetTypeRegistry());
        CallInitializeClassCallbacks(*GetTypeRegistry());
        Object::InitializeObjectModel();
        SetGfxDevice(&device);
        CreateTextureLookupMap();
        m_Managers.Make(100.0);
        TextRendering::SetFontTextureRebuiltCallback(&CountRebuilt);
        // The counter is static because the callback is a plain function, so it outlives the
        // fixture and must be zeroed for each test.
        s_Rebuilt = 0;
    }
    void TearDown() override
    {
        // Drops the cached meshes first, while the fonts they were laid out with and the class
        // registry still exist.
        TextRendering::TextMeshGeneratorCache::Flush();
        TextRendering::SetFontTextureRebuiltCallback(nullptr);
        TextRendering::SetBuiltinFontLookup(nullptr);
        for (TextRendering::Font* font : m_Fonts)
            Object::Delete(font);
        for (Texture2D* texture : m_Textures)
        {
            // Must run before the object is deleted, and while the device and the texture map are
            // still in place.
            texture->MainThreadCleanup();
            Object::Delete(texture);
        }
        m_Managers.Destroy();
        DestroyTextureLookupMap();
        SetGfxDevice(nullptr);
        CallCleanupClassCallbacks(*GetTypeRegistry());
        TypeRegistryCleanup();
        Texture::ResetGlobalState();
        ResetTextureIDCounter();
        GetGraphicsCaps() = m_SavedCaps;
        ct::SetFontFolder(nullptr);
        std::filesystem::remove_all(m_Folder);
    }

    // Copies an installed DejaVu face into the test's font folder (the system fonts the lookup sees).
    void InstallFont(const char* file)
    {
        // Overwriting lets a test install the same face twice; a face missing from the machine
        // makes the copy throw.
        std::filesystem::copy_file(std::filesystem::path(kDejaVuFolder) / file, m_Folder / file,
                                   std::filesystem::copy_options::overwrite_existing);
        // Set again although the path is the same, because the folder's contents have changed.
        ct::SetFontFolder(m_Folder.c_str());
    }

    // A dynamic font of the file's bytes at the size, with its own texture, awakened as loaded.
    TextRendering::Font* MakeDynamicFont(const char* file, int32_t size, const char* name = "TestFont")
    {
        Texture2D* texture = nullptr;
        TextRendering::Font* font = NewDynamicFont(file, size, name, texture);
        m_Textures.push_back(texture);
        m_Fonts.push_back(font);
        return font;
    }

    void NextFrame()
    {
        // The clock moves before the update, so the time manager sees a new frame 0.02 seconds
        // later.
        TestTimeAndInputManagers::now += 0.02;
        m_Managers.time->Update();
    }

    static void CountRebuilt(TextRendering::Font&) { ++s_Rebuilt; }
    static inline int s_Rebuilt = 0;

    GlyphRecordingDevice device;
    GraphicsCaps m_SavedCaps;
    TestTimeAndInputManagers m_Managers;
    std::filesystem::path m_Folder;
    std::vector<TextRendering::Font*> m_Fonts;
    std::vector<Texture2D*> m_Textures;
};
