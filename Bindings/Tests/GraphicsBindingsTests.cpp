// VexraEngine.Graphics through its managed overloads: each form reaches its copy, a null or
// destroyed texture is reported by the copy in its own words (nothing raised), and a region copy
// changes the destination's CPU copy. With them the shader globals that scripts set: a float and
// a texture (or none) in the global shader property sheet; the multi-tap blit's arguments; and a
// texture drawn in screen space.
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Image/SharedTextureData.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureObjectMap.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

namespace
{
// Runs each test against a recording device: the code under test talks to the global graphics
// device, and the test then counts the calls it made by name. Textures and materials come from the
// two makers, which also note each object's instance ID in m_Made.
class GraphicsBindingsTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        SetGfxDevice(&m_Device);
        CreateTextureLookupMap();
        m_Device.SetRecording(true);
    }
    void TearDown() override
    {
        // The base comes down while the device and the texture map are still in place, so whatever
        // it destroys can still reach both.
        BindingsTest::TearDown();
        DestroyTextureLookupMap();
        // The global device pointer must not outlive m_Device, which is a member and dies with the
        // fixture.
        SetGfxDevice(nullptr);
    }
    // An RGBA32 texture (mips when asked) whose every byte is fill, and its wrapper.
    VexraEngine::Texture* MakeTexture(uint8_t fill, bool mips, Texture2D** native = nullptr)
    {
        // The size is fixed at 8 x 8 with 4 bytes a texel, so level 0 holds 256 bytes and a full
        // mip chain has four levels (8, 4, 2, 1). The tests' counts and byte offsets depend on
        // these numbers.
        Texture2D* texture = Object::Produce<Texture2D>();
        texture->Reset();
        EXPECT_TRUE(texture->InitTexture(8, 8, kTexFormatRGBA32, mips ? Texture2D::kMipmapMask : 0, 1, -1, 0));
        std::memset(texture->GetCPUData()->GetData(), fill, texture->GetCompleteImageSize());
        // The ID is kept and not the pointer, so the list holds nothing dangling when a test
        // destroys the texture itself.
        m_Made.push_back(texture->GetInstanceID());
        if (native != nullptr)
            *native = texture;
        return static_cast<VexraEngine::Texture*>(Wrap(texture));
    }
    // A material without a shader under name, and its wrapper.
    VexraEngine::Material* MakeMaterial(const char* name)
    {
        auto* material = static_cast<VexraEngine::Material*>(
            Scripting::WrapperForObject(::Material::CreateMaterial(nullptr, 0)));
        ::Material* native = static_cast<::Material*>(Native(material));
        // The name matters because the drawing reports quote it, and the tests compare those
        // texts.
        native->SetName(name);
        m_Made.push_back(native->GetInstanceID());
        return material;
    }
    SpyGfxDevice m_Device;
};
}  // namespace

// Each overload is recognised by the device call it ends in and by how often that call is made.
// Both textures need mips, since two of the forms copy levels past the first.
TEST_F(GraphicsBindingsTest, EveryFormReachesItsCopy)
{
    VexraEngine::Texture* a = MakeTexture(1, true);
    VexraEngine::Texture* b = MakeTexture(2, true);
    struct Case
    {
        const char* what;
        std::function<void()> call;
        const char* operation;
        size_t count;
    };
    // The element form copies level by level, so an 8 x 8 texture gives four region calls. The
    // region form takes 3 x 4 texels from (1, 2) to (4, 3), which ends at (7, 7) and stays inside
    // the destination.
    const Case cases[] = {
        {"whole", [&] { VexraEngine::Graphics::CopyTexture(a, b); }, "CopyTexture", 1},
        {"element, all four mips", [&] { VexraEngine::Graphics::CopyTexture(a, 0, b, 0); }, "CopyTextureRegion", 4},
        {"one mip", [&] { VexraEngine::Graphics::CopyTexture(a, 0, 1, b, 0, 1); }, "CopyTextureRegion", 1},
        {"region", [&] { VexraEngine::Graphics::CopyTexture(a, 0, 0, 1, 2, 3, 4, b, 0, 0, 4, 3); },
         "CopyTextureRegionEx", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Without this the counts would add up across cases: "one mip" would see the four calls
        // before it and count 5.
        m_Device.ClearCalls();
        LogCapture log;
        c.call();
        EXPECT_EQ(0u, log.Count());
        EXPECT_EQ(c.count, m_Device.CountCalls(c.operation));
    }
}

TEST_F(GraphicsBindingsTest, NullAndDestroyedTexturesAreReportedNotRaised)
{
    Texture2D* gone = nullptr;
    VexraEngine::Texture* destroyed = MakeTexture(3, false, &gone);
    VexraEngine::Texture* kept = MakeTexture(4, false);
    // Only the native texture goes; its wrapper stays a non-null pointer, which the copy has to
    // recognise as destroyed.
    DestroyObject(gone);
    LogCapture log;
    VexraEngine::Graphics::CopyTexture(nullptr, kept);
    // The source is live here, so the report must name the destination; the calls before and after
    // it fail on the source.
    VexraEngine::Graphics::CopyTexture(kept, 0, destroyed, 0);
    VexraEngine::Graphics::CopyTexture(destroyed, 0, 0, 0, 0, 1, 1, kept, 0, 0, 0, 0);
    // An assertion and not an expectation, because the lines below index three messages.
    ASSERT_EQ(3u, log.Count());
    EXPECT_EQ("Graphics.CopyTexture called with null source texture", log.Messages()[0].message);
    EXPECT_EQ("Graphics.CopyTexture called with null destination texture", log.Messages()[1].message);
    EXPECT_EQ("Graphics.CopyTexture called with null source texture", log.Messages()[2].message);
    // The three forms end in different device calls, so their counts are summed to show that none
    // was reached.
    EXPECT_EQ(0u, m_Device.CountCalls("CopyTexture") + m_Device.CountCalls("CopyTextureRegion") +
                      m_Device.CountCalls("CopyTextureRegionEx"));
}

TEST_F(GraphicsBindingsTest, ARegionCopyChangesTheCpuCopy)
{
    Texture2D* source = nullptr;
    Texture2D* destination = nullptr;
    VexraEngine::Texture* from = MakeTexture(0x11, false, &source);
    VexraEngine::Texture* to = MakeTexture(0x22, false, &destination);
    // Two texels by one go to (6, 7), so the copy ends exactly at the destination's right and last
    // edges (6 + 2 = 8, 7 + 1 = 8).
    VexraEngine::Graphics::CopyTexture(from, 0, 0, 0, 0, 2, 1, to, 0, 0, 6, 7);
    // Row 7 starts at byte 7 * 8 * 4 = 224. In it texel 5 (byte 20) lies just left of the copy and
    // keeps its fill, texel 6 (byte 24) is the first one changed, and byte 31 is the last byte of
    // texel 7.
    const uint8_t* row = destination->GetCPUData()->GetData() + 7 * 8 * 4;
    EXPECT_EQ(0x22, row[5 * 4]);
    EXPECT_EQ(0x11, row[6 * 4]);
    EXPECT_EQ(0x11, row[7 * 4 + 3]);
}

TEST_F(GraphicsBindingsTest, ShaderGlobalsReachTheGlobalSheet)
{
    ShaderPropertySheet sheet(MemLabel::Test);
    // A fresh sheet takes the global one's place, so a property found below can only have come
    // from the setters called here.
    ShaderPropertySheet* saved = GetGlobalShaderProperties();
    SetGlobalShaderProperties(&sheet);
    const int32_t cutoff = ShaderPropertyName::Find("_GlobalCutoff");
    const int32_t ramp = ShaderPropertyName::Find("_GlobalRamp");

    VexraEngine::Shader::SetGlobalFloatImpl(cutoff, 0.25f);
    const int32_t index = sheet.FindPropertyIndex(cutoff, kShaderPropertyFloat);
    ASSERT_GE(index, 0);
    EXPECT_EQ(sheet.GetFloat(index), 0.25f);

    Texture2D* native = nullptr;
    VexraEngine::Texture* texture = MakeTexture(3, false, &native);
    struct Case
    {
        const char* what;
        VexraEngine::Texture* texture;
        uint32_t boundID;
    };
    // The null case runs second on the same property, so it has to overwrite the texture's ID with
    // 0; an untouched sheet would still hold the old ID.
    for (const Case& c : {Case{"texture", texture, native->GetTextureID()}, Case{"null", nullptr, 0u}})
    {
        VexraEngine::Shader::SetGlobalTextureImpl(ramp, c.texture);
        const int32_t offset = sheet.FindProperty(ramp);
        ASSERT_GE(offset, 0) << c.what;
        ShaderTextureValue value;
        // The value is copied out of the sheet's raw bytes, which needs no alignment of the data
        // at that offset.
        std::memcpy(&value, sheet.GetValueData(offset), sizeof(value));
        EXPECT_EQ(value.textureID, c.boundID) << c.what;
    }
    SetGlobalShaderProperties(saved);
}

TEST_F(GraphicsBindingsTest, AMultiTapBlitTakesAMaterialAndOffsetsOrRaises)
{
    // Scripts find the native function by this exact signature text, so a changed parameter type
    // in it would no longer resolve to the function.
    EXPECT_EQ(cv::ResolveInternalCall("VexraEngine.Graphics::Internal_BlitMultiTap(VexraEngine.Texture,"
                                      "VexraEngine.RenderTexture,VexraEngine.Material,VexraEngine.Vector2[])"),
              reinterpret_cast<cv::InternalFunction>(&Graphics_Internal_BlitMultiTap));
    VexraEngine::Material* material = MakeMaterial("Taps");
    VexraEngine::Texture* source = MakeTexture(5, false);
    cv::Array<Vector2f>* offsets = cv::Array<Vector2f>::New(2);
    (*offsets)[0] = Vector2f(1.0f, -1.0f);
    (*offsets)[1] = Vector2f(-1.0f, 1.0f);

    // Each refusal has one missing argument besides the null destination, which the last call also
    // passes without raising; the message therefore has a single cause.
    EXPECT_MANAGED_THROW(VexraEngine::Graphics::Internal_BlitMultiTap(source, nullptr, nullptr, offsets),
                         System::ArgumentException, "material is null");
    EXPECT_MANAGED_THROW(VexraEngine::Graphics::Internal_BlitMultiTap(source, nullptr, material, nullptr),
                         System::ArgumentException, "offsets is null");
    // A material and offsets reach the blit, which names the material it cannot draw with (this
    // one has no shader; the drawing itself is the blit tests').
    LogCapture log;
    VexraEngine::Graphics::Internal_BlitMultiTap(source, nullptr, material, offsets);
    EXPECT_EQ(1u, log.CountOf("Graphics.Blit: material \"Taps\" has no usable shader"));
    EXPECT_EQ(0u, m_Device.CountCalls("ImmediateBegin"));
}

// Drawing at once from a script: a mesh needs a live mesh and a Material.SetPass before it (the
// missing pass reported, nothing drawn); procedural vertices go to the device's draw without
// geometry with the script's topology and counts.
TEST_F(GraphicsBindingsTest, ScriptsDrawAMeshNowAfterASetPassAndProceduralVertices)
{
    EXPECT_EQ(cv::ResolveInternalCall("VexraEngine.Graphics::INTERNAL_CALL_Internal_DrawMeshNow2(VexraEngine.Mesh,"
                                      "System.Int32,VexraEngine.Matrix4x4&)"),
              reinterpret_cast<cv::InternalFunction>(&Graphics_INTERNAL_CALL_Internal_DrawMeshNow2));
    // Becomes true only when the exception is caught and its parameter is "mesh"; a call that
    // raises nothing leaves it false.
    bool raised = false;
    try
    {
        VexraEngine::Graphics::DrawMeshNow(nullptr, Matrix4x4f::identity);
    }
    catch (System::ArgumentNullException* e)
    {
        raised = std::string(Scripting::StringToCoreString(e->paramName).c_str()) == "mesh";
    }
    EXPECT_TRUE(raised) << "a null mesh raises naming the parameter";

    Mesh* mesh = Object::Produce<Mesh>(MemLabel::BaseObject);
    m_Made.push_back(mesh->GetInstanceID());
    {
        LogCapture log;
        VexraEngine::Graphics::DrawMeshNow(static_cast<VexraEngine::Mesh*>(Wrap(mesh)), Matrix4x4f::identity, 0);
        EXPECT_EQ(1u, log.CountOf("DrawMesh requires material.SetPass before!"));
    }
    EXPECT_EQ(0u, m_Device.CountCalls("DrawBuffers"));

    // Clears the record so that the count below belongs to the procedural draw alone.
    m_Device.ClearCalls();
    VexraEngine::Graphics::DrawProcedural(0, 6, 1);
    ASSERT_EQ(1u, m_Device.CountCalls("DrawNullGeometry"));
}

// A texture in screen space from a script: the record the managed overloads fill keeps the
// engine's layout, and its texture, material and pass reach the GUI texture drawing (a missing
// texture and a pass the material lacks reported there, nothing drawn).
TEST_F(GraphicsBindingsTest, DrawTextureHandsItsRecordToTheGUITextureDrawing)
{
    EXPECT_EQ(cv::ResolveInternalCall("VexraEngine.Graphics::Internal_DrawTexture("
                                      "VexraEngine.Internal_DrawTextureArguments&)"),
              reinterpret_cast<cv::InternalFunction>(&Graphics_Internal_DrawTexture));
    using Arguments = VexraEngine::Internal_DrawTextureArguments;
    // The native side reads this record by position, so the fields may not be reordered or
    // resized. The rectangle at 16 takes 16 bytes, the four borders fill 32 to 47, and colour and
    // pass take 4 bytes each. The pointers then start at 56, a multiple of 8, so no padding is
    // needed with 4-byte or 8-byte pointers.
    EXPECT_EQ(offsetof(Arguments, sourceRect), 16u);
    EXPECT_EQ(offsetof(Arguments, leftBorder), 32u);
    EXPECT_EQ(offsetof(Arguments, bottomBorder), 44u);
    EXPECT_EQ(offsetof(Arguments, color), 48u);
    EXPECT_EQ(offsetof(Arguments, pass), 52u);
    EXPECT_EQ(offsetof(Arguments, texture), 56u);
    EXPECT_EQ(offsetof(Arguments, mat), 56u + sizeof(void*));

    VexraEngine::Material* material = MakeMaterial("Plain");
    VexraEngine::Texture* texture = MakeTexture(9, false);
    const Rectf screen(4.0f, 6.0f, 32.0f, 16.0f);
    struct Case
    {
        const char* what;
        std::function<void()> draw;
        const char* report;
    };
    // The material has no shader and so no passes, which makes pass 2 and pass 1 both invalid. The
    // quoted name and number show that the material and the pass arrived in the right fields, also
    // in the overload with borders.
    const Case cases[] = {
        {"no texture", [&] { VexraEngine::Graphics::DrawTexture(screen, nullptr, material, 0); },
         "DrawGUITexture: texture is null"},
        {"pass past the material's", [&] { VexraEngine::Graphics::DrawTexture(screen, texture, material, 2); },
         "Invalid pass number (2) for Graphics.DrawTexture. Material=Plain, npasses=0"},
        {"borders and a source rectangle",
         [&] {
             VexraEngine::Graphics::DrawTexture(screen, texture, Rectf(0.0f, 0.0f, 0.5f, 0.5f), 1, 2, 3, 4, material, 1);
         },
         "Invalid pass number (1) for Graphics.DrawTexture. Material=Plain, npasses=0"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        m_Device.ClearCalls();
        c.draw();
        EXPECT_TRUE(log.Contains(c.report)) << c.what;
        EXPECT_TRUE(m_Device.GetChunkDraws().empty()) << c.what;
    }
}

// Counts in a compute buffer: the buffer's handle and offset reach the device; a null buffer and
// an offset that leaves no four-word argument record inside the buffer are logged, nothing drawn.
TEST_F(GraphicsBindingsTest, ProceduralDrawsFromABufferCheckTheBufferAndItsOffset)
{
    // The capabilities are global and are changed below, so a copy is kept to put back at the end.
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    GetGraphicsCaps().hasInstancing = true;
    GetGraphicsCaps().supportsComputeShaders = true;
    EXPECT_EQ(1023, VexraEngine::Graphics::Internal_GetMaxDrawMeshInstanceCount());
    {
        LogCapture log;
        VexraEngine::Graphics::DrawProceduralIndirect(0, nullptr, 0);
        EXPECT_EQ(1u, log.CountOf("Graphics.DrawProceduralIndirect with null buffer"));
    }
    EXPECT_EQ(0u, m_Device.CountCalls("DrawNullGeometryIndirect"));

    VexraEngine::ComputeBuffer* buffer = VexraEngine::ComputeBuffer::Create(8, 4, 0);   // 32 bytes
    const struct
    {
        int32_t offset;
        // The record is 4 * 4 = 16 bytes, so in 32 bytes the last offset that fits is 16. Offset
        // 20 would end at 36, 32 starts at the end, 2 is not on a word and -4 lies before the
        // buffer. INT32_MAX - 3 is a multiple of 4 whose sum with 16 exceeds 32 bits, so a
        // wrapping check would let it through.
        bool draws;
    } cases[] = {{0, true}, {16, true}, {-4, false}, {2, false}, {20, false}, {32, false}, {INT32_MAX - 3, false}};
    for (const auto& c : cases)
    {
        m_Device.ClearCalls();
        LogCapture log;
        VexraEngine::Graphics::DrawProceduralIndirect(0, buffer, c.offset);
        EXPECT_EQ(c.draws ? 1u : 0u, m_Device.CountCalls("DrawNullGeometryIndirect")) << "offset " << c.offset;
        const std::string refused =
            "Graphics.DrawProceduralIndirect: argument offset " + std::to_string(c.offset) + " is outside the buffer";
        // The text quotes the offset, so a refusal counts only when it reports the very value
        // passed.
        EXPECT_EQ(c.draws ? 0u : 1u, log.CountOf(refused)) << "offset " << c.offset;
    }
    buffer->Release();
    {
        // The managed object is still there after its release but no longer owns a native buffer,
        // and it is reported in the same words as a null one.
        LogCapture log;
        VexraEngine::Graphics::DrawProceduralIndirect(0, buffer, 0);
        EXPECT_EQ(1u, log.CountOf("Graphics.DrawProceduralIndirect with null buffer")) << "a released buffer";
    }
    GetGraphicsCaps() = savedCaps;
}
