// The device classes against the operation list, and the shared defaults as a back end that
// overrides nothing but the operations every back end must supply sees them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <type_traits>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/VirtualSlot.h"

namespace
{
// Takes the operation's arguments so that they count as used. The macro's argument list arrives
// with its parentheses, so "Ignore arguments;" expands to an ordinary call.
template <class... Arguments>
void Ignore(const Arguments&...)
{
}

// Gives a value-initialised result: zero, false or null for simple types. For void the branch is
// dropped and the function just ends, which lets the macro write the same return statement for
// each result type.
template <class T>
T Nothing()
{
    if constexpr (!std::is_void_v<T>)
        return T{};
}

// A threadable device that supplies each pure operation with nothing, so that every other call
// reaches the shared defaults.
class BareDevice : public GfxThreadableDevice
{
public:
// The row's kind is pasted onto the macro name, so a PURE row gets an override and a BASE row
// expands to nothing. Both helpers must be defined before the list is included.
#define VEXRA_GFX_OPERATION(kind, result, name, parameters, arguments, qualifier) \
    VEXRA_BARE_##kind(result, name, parameters, arguments, qualifier)
#define VEXRA_BARE_PURE(result, name, parameters, arguments, qualifier) \
    result name parameters qualifier override                             \
    {                                                                     \
        Ignore arguments;                                                 \
        return Nothing<result>();                                         \
    }
// Empty on purpose: with no override the call lands in the inherited default, which is what these
// tests examine.
#define VEXRA_BARE_BASE(result, name, parameters, arguments, qualifier)
#include "Runtime/GfxDevice/GfxDeviceOperations.h"
#undef VEXRA_BARE_PURE
#undef VEXRA_BARE_BASE
#undef VEXRA_GFX_OPERATION
};

// The same, answering the pure operations the defaults are built on.
class ObservedDevice final : public BareDevice
{
public:
    // Surface 0 is the one target this device can have; other indices read as unbound.
    RenderSurfaceHandle GetActiveRenderColorSurface(int32_t index) const override { return index == 0 ? active : nullptr; }
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override { return activeDepth; }
    int32_t GetActiveRenderTargetCount() const override { return active != nullptr ? 1 : 0; }
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override { copied = &properties; }
    // Stores 0 or 1, so the initial -1 still shows that the call never arrived.
    void SetBackfaceMode(bool backface) override { oddNegativeScale = backface ? 1 : 0; }
    // What the back ends do: the threadable device's refusal.
    void SetShadersMainThread(SubProgram* const* subPrograms, const ShaderPropertySheet* local,
                              const ShaderPropertySheet* global) override
    {
        GfxThreadableDevice::SetShadersMainThread(subPrograms, local, global);
    }
    // Puts values into the base's state that differ from the forgotten ones (false and -1), so
    // that a hook which resets nothing is noticed.
    void Invalidate(bool userBackface, int32_t forcedCull)
    {
        m_UserBackface = userBackface;
        m_ForcedCullMode = forcedCull;
    }

    RenderSurfaceHandle active = nullptr;
    RenderSurfaceHandle activeDepth = nullptr;
    const ShaderPropertySheet* copied = nullptr;
    int32_t oddNegativeScale = -1;
};

// The same, with surface records of the base's size.
class RecordSizedDevice final : public BareDevice
{
public:
    // The shell records in the test are plain RenderSurfaceBase objects, so a copy of a larger
    // size would read past them. The flag is ignored because colour and depth records are equally
    // large here.
    size_t RenderSurfaceStructMemorySize(bool) const override { return sizeof(RenderSurfaceBase); }
};

// The capability record is global and some tests write to it, so it is saved before and put back
// after each test.
class GfxDeviceDefaultsTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Caps = GetGraphicsCaps(); }
    void TearDown() override { GetGraphicsCaps() = m_Caps; }
    GraphicsCaps m_Caps;
};
}  // namespace

// Pins the virtual table layout to the operation list. Adding, removing or moving a virtual
// function in the device class without the same change in the list shifts the slots and fails from
// the first row that no longer matches.
TEST(GfxDeviceSlotsTest, EveryListedOperationHasTheSlotOfItsRowAndTheThreadableOnesFollow)
{
    struct Row
    {
        const char* name;
        std::ptrdiff_t slot;
    };
    const Row rows[] = {
#define VEXRA_GFX_OPERATION(kind, result, name, parameters, arguments, qualifier) {#name, VirtualSlot(&GfxDevice::name)},
#include "Runtime/GfxDevice/GfxDeviceOperations.h"
#undef VEXRA_GFX_OPERATION
    };
    // The destructor's two entries come first.
    std::ptrdiff_t expected = 2;
    // Rows are compared in list order, so the first must be at slot 2, the next at slot 3 and so
    // on, without gaps.
    for (const Row& row : rows)
        EXPECT_EQ(expected++, row.slot) << row.name;
    // After the loop, expected is the first slot behind the list. With 10 rows it would be 12, and
    // the two threadable operations would have to sit at 12 and 13.
    EXPECT_EQ(expected, VirtualSlot(&GfxThreadableDevice::ThreadableDeviceHook));
    EXPECT_EQ(expected + 1, VirtualSlot(&GfxThreadableDevice::SetShadersThreadable));
    // Queries answered from the base's own state take no slot.
    EXPECT_EQ(-1, VirtualSlot(&GfxDevice::GetRendererType));
    EXPECT_EQ(-1, VirtualSlot(&GfxDevice::IsInsideFrame));
}

TEST_F(GfxDeviceDefaultsTest, PluginHooksForgetTheStateAndMainThreadShadersAreRefused)
{
    ObservedDevice device;
    using Hook = void (GfxDevice::*)();
    // The state is spoiled again for each hook; otherwise the second could pass on what the first
    // had reset.
    for (Hook hook : {&GfxDevice::BeforePluginEvent, &GfxDevice::AfterPluginEvent})
    {
        device.Invalidate(true, 2);
        (device.*hook)();
        EXPECT_FALSE(device.GetUserBackfaceMode());
        EXPECT_EQ(-1, device.GetForcedCullMode());
    }

    LogCapture capture;
    device.SetShadersMainThread(nullptr, nullptr, nullptr);
    // Asserted rather than expected, because the lines below index the first message.
    ASSERT_EQ(1u, capture.Count());
    EXPECT_EQ("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead",
              capture.Messages()[0].message);
    EXPECT_EQ(static_cast<uint32_t>(kLogModeError), capture.Messages()[0].mode);
}

TEST_F(GfxDeviceDefaultsTest, ForwardingDefaultsReachTheOperationsTheyAreBuiltOn)
{
    ObservedDevice device;
    // Only the address matters: the override of SetShaderPropertiesCopied stores the pointer and
    // reads nothing through it.
    const ShaderPropertySheet* sheet = reinterpret_cast<const ShaderPropertySheet*>(&device);
    device.SetShaderPropertiesShared(*sheet);
    EXPECT_EQ(sheet, device.copied);

    // Bit 2 of the transform type is the odd negative scale.
    device.SetWorldMatrixAndType(Matrix4x4f::identity, 4);
    // 4 is binary 100, so bit 2 is set; the 3 used next is binary 011, which has the lower bits
    // but not that one.
    EXPECT_EQ(1, device.oddNegativeScale);
    device.SetWorldMatrixAndType(Matrix4x4f::identity, 3);
    EXPECT_EQ(0, device.oddNegativeScale);

    // The active target's queries read colour surface 0; none bound reads as nothing.
    EXPECT_EQ(0, device.GetCurrentTargetWidth());
    EXPECT_FALSE(device.IsRenderingToBackBuffer());
    RenderSurfaceBase color{};
    color.width = 64;
    color.height = 32;
    color.backBuffer = 1;
    RenderSurfaceBase depth{};
    device.active = &color;
    device.activeDepth = &depth;
    EXPECT_EQ(64, device.GetCurrentTargetWidth());
    EXPECT_EQ(32, device.GetCurrentTargetHeight());
    EXPECT_TRUE(device.IsRenderingToBackBuffer());
    RenderSurfaceHandle colors[8] = {};
    RenderSurfaceHandle depthOut = nullptr;
    EXPECT_EQ(1, device.GetActiveRenderSurfaces(colors, &depthOut));
    EXPECT_EQ(&color, colors[0]);
    EXPECT_EQ(&depth, depthOut);
}

// The back buffer's records are the device's own copies of the shell's, made once and kept over
// later settings, and they go with the device (the asan preset's leak check reports them if not).
TEST_F(GfxDeviceDefaultsTest, TheBackBufferRecordsAreTheDevicesCopiesAndGoWithIt)
{
    RenderSurfaceBase shellColor{};
    shellColor.colorSurface = 1;
    shellColor.width = 64;
    RenderSurfaceBase shellDepth{};
    shellDepth.width = 64;
    auto device = std::make_unique<RecordSizedDevice>();
    device->SetBackBufferColorDepthSurface(&shellColor, &shellDepth);
    RenderSurfaceHandle color = device->GetBackBufferColorSurface();
    RenderSurfaceHandle depth = device->GetBackBufferDepthSurface();
    ASSERT_NE(nullptr, color);
    ASSERT_NE(nullptr, depth);
    // Different addresses show that the device does not hold on to the shell's own records.
    EXPECT_NE(&shellColor, color);
    EXPECT_NE(&shellDepth, depth);
    EXPECT_EQ(64, color->width);
    EXPECT_EQ(1, color->backBuffer);
    EXPECT_EQ(1, depth->backBuffer);
    EXPECT_EQ(0, shellColor.backBuffer) << "the shell's record is only read";
    shellColor.width = 128;
    // The second setting refreshes the colour record in place: same address, new width 128. The
    // null depth leaves the existing depth record as it was, so handles taken earlier stay valid.
    device->SetBackBufferColorDepthSurface(&shellColor, nullptr);
    EXPECT_EQ(color, device->GetBackBufferColorSurface());
    EXPECT_EQ(128, color->width);
    EXPECT_EQ(depth, device->GetBackBufferDepthSurface());
    device.reset();
}

TEST_F(GfxDeviceDefaultsTest, RenderTargetSizesUpToTheMaximumAreSupported)
{
    BareDevice device;
    GetGraphicsCaps().maxRenderTextureSize = 2048;
    struct Case
    {
        int32_t width, height;
        bool supported;
    };
    // The limit is inclusive and applies to each side by itself: 4096x16 has far fewer pixels than
    // 2048x2048 and is still refused for its width.
    const Case cases[] = {
        {2048, 2048, true}, {2049, 2048, false}, {2048, 2049, false}, {1, 1, true}, {4096, 16, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.supported, device.IsRenderTargetSizeSupported(c.width, c.height)) << c.width << "x" << c.height;
}

TEST_F(GfxDeviceDefaultsTest, StoringDefaultsKeepTheirArgumentAndQueriesAnswerTheBaseValues)
{
    BareDevice device;
    device.SetGlobalDepthBias(1.5f, -2.0f);
    float bias = 0, slope = 0;
    device.GetGlobalDepthBias(bias, slope);
    EXPECT_EQ(1.5f, bias);
    EXPECT_EQ(-2.0f, slope);

    device.SetMaxBufferedFrames(3);
    EXPECT_EQ(3, device.GetMaxBufferedFrames());
    device.SetExtraStencilRefBits(0x40);
    EXPECT_EQ(0x40, device.GetExtraStencilRefBits());
    // A word of the capability record by index; an index out of the record is ignored.
    GraphicsCaps& caps = GetGraphicsCaps();
    // Turns the member's byte offset into an index of 32-bit words, which is how SetCapsField
    // addresses the record. A member at byte 40 would be word 10.
    const auto field = static_cast<int32_t>(
        (reinterpret_cast<const char*>(&caps.maxRenderTextureSize) - reinterpret_cast<const char*>(&caps)) /
        static_cast<std::ptrdiff_t>(sizeof(int32_t)));
    device.SetCapsField(field, 777);
    EXPECT_EQ(777, caps.maxRenderTextureSize);
    device.SetCapsField(-1, 7);
    // This is the first index past the end; the last word of the record is one lower.
    device.SetCapsField(static_cast<int32_t>(sizeof(GraphicsCaps) / sizeof(int32_t)), 7);
    EXPECT_EQ(777, caps.maxRenderTextureSize);

    int32_t source = 0;
    void* record = nullptr;
    // The default keeps the source pointer itself as the record, and destroying it just clears the
    // caller's pointer. The source is a local variable here, so it must not be freed.
    device.FillAsyncRecord(record, &source, 5);
    EXPECT_EQ(&source, record);
    device.DestroyAsyncRecord(record);
    EXPECT_EQ(nullptr, record);
    RenderSurfaceBase surface{};
    EXPECT_EQ(&surface, device.GetRealRenderSurface(&surface));

    const TextureID texture = device.CreateTextureID();
    // Only growth is checked, not particular numbers, so the test doesn't depend on how many ids
    // were handed out before it.
    EXPECT_GT(device.CreateTextureID(), texture);
    const ComputeBufferID buffer = device.CreateComputeBufferID();
    EXPECT_GT(device.CreateComputeBufferID(), buffer);

    const GfxTextureDescResult tile = device.CreateSparseTexture(texture, 256, 256, 4, 1);
    // Without sparse texture support of its own the device still answers a tile of 1 by 1, not
    // zero.
    EXPECT_EQ(1, tile.first);
    EXPECT_EQ(1, tile.second);
    EXPECT_TRUE(device.HandleInvalidState());
    EXPECT_TRUE(device.IsStereoSupported());
    EXPECT_TRUE(device.ShouldSkipJobSync());
    EXPECT_EQ(2, device.GetDefaultHDRRenderTextureFormat());
    EXPECT_EQ(0, device.GetDefaultRenderTextureFormat());
    EXPECT_EQ(0, device.GetContextLevel());
    EXPECT_EQ(128, device.GetMaxComputeBufferInputs());
    EXPECT_EQ(nullptr, device.GetNativeGfxDevice());
    EXPECT_EQ(nullptr, device.GetActiveStereoTarget());
    EXPECT_EQ(nullptr, device.CreateAsyncRecord());
    EXPECT_EQ(nullptr, device.CreateGPUSkinPoseBuffer());
    EXPECT_EQ(0u, device.InsertCPUFence());
    EXPECT_EQ(0u, device.GetNextCPUFence());
    EXPECT_TRUE(device.IsThreadable());
}
