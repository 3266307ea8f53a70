// The native side of VexraEngine.ComputeBuffer, VexraEngine.ComputeShader and
// VexraEngine.Rendering.CommandBuffer (with Camera.AddCommandBuffer, RemoveAllCommandBuffers,
// commandBufferCount and Graphics.ExecuteCommandBuffer, which runs a buffer at once and gives its
// temporary targets back). A managed compute
// buffer owns one native ComputeBuffer in its first field, made by InitBuffer (a buffer made
// before is destroyed first) and destroyed by DestroyBuffer, which clears the field so that it
// goes once; every other call raises a null-reference exception ("GetRef") once it is gone. Data
// moves between the buffer and a managed array as the array's length times the element size the
// caller gives (refused with an argument exception when negative), cut to whole elements of the
// buffer and to its size. CopyCount with a null buffer raises an argument exception. Compute
// shader values go by the property name of their text; a null name is refused. Indirect dispatches
// name their argument buffer by its device handle; a null one raises. Random-write buffer targets
// check their index against the device's limit and reset the buffer's counter unless it is kept.
#include "Bindings/BindingsCalls.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/ComputeBuffer.h"
#include "Runtime/Lumaform/ComputeShader.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Textures/Texture.h"
#include "ScriptingAPI/EngineClasses.h"

namespace
{
::ComputeBuffer& ThisComputeBuffer(ScriptingObject* self)
{
    // A missing wrapper and one whose native buffer is gone raise the same exception, so callers
    // need no check of their own. The dereference below relies on the raise not returning.
    if (self == nullptr || static_cast<VexraEngine::ComputeBuffer*>(self)->m_Ptr == nullptr)
        Scripting::RaiseNullReferenceException("GetRef");
    return *static_cast<::ComputeBuffer*>(static_cast<VexraEngine::ComputeBuffer*>(self)->m_Ptr);
}

// The bytes of the array the caller names: its length times the element size, 0 for none.
size_t ComputeArrayBytes(ScriptingArrayPtr data, int32_t elementSize)
{
    // The sign is tested before the cast to size_t, where -4 would turn into an enormous byte
    // count. An element size of 0 passes and gives 0 bytes.
    if (elementSize < 0)
        Scripting::RaiseArgumentException("elementSize must not be negative (%d)", elementSize);
    const int32_t length = ScriptingArrayLengthOrZero(data);
    // Both factors are widened before the multiplication: 600,000,000 elements of 4 bytes make
    // 2,400,000,000 bytes, which would overflow a 32-bit signed product.
    return static_cast<size_t>(length) * static_cast<size_t>(elementSize);
}

// Turns a managed name into the integer id that the shader setters pass on. The converted string
// is a temporary that lives until the end of the return expression, so its text stays valid
// throughout the lookup.
int32_t ComputePropertyID(ScriptingStringPtr name)
{
    if (name == nullptr)
        Scripting::RaiseArgumentNullException("name");
    return ShaderPropertyName::Find(Scripting::StringToCoreString(name).c_str());
}

::ComputeShader& ThisComputeShader(ScriptingObject** self) { return *ScriptingObjectToNative<::ComputeShader>(self); }

// A texture argument: null for none, a destroyed one or an object that is not a texture.
Texture* TextureOrNull(ScriptingObject* wrapper)
{
    // The wrapper may be of any engine type, so it is unwrapped as a plain Object and its type
    // tested before the cast down to Texture.
    Object* object = NativeOrNull<Object>(wrapper);
    return object != nullptr && object->Is<Texture>() ? static_cast<Texture*>(object) : nullptr;
}

void CheckGroupCounts(int32_t x, int32_t y, int32_t z)
{
    // Zero counts pass. Negative ones must stop here because the direct dispatch casts them to
    // unsigned, where -1 would become 4,294,967,295 groups.
    if (x < 0 || y < 0 || z < 0)
        Scripting::RaiseArgumentException("thread group counts must not be negative (%d, %d, %d)", x, y, z);
}
}  // namespace

void ComputeBuffer_InitBuffer(ScriptingObject* self, int32_t count, int32_t stride, int32_t type)
{
    // Taken by reference, so the assignment at the end writes the new native pointer into the
    // managed object itself.
    void*& field = static_cast<VexraEngine::ComputeBuffer*>(Scripting::NullCheck(self))->m_Ptr;
    if (field != nullptr)
        VEXRA_DELETE(static_cast<::ComputeBuffer*>(field), MemLabel::Default);
    field = VEXRA_NEW(::ComputeBuffer, MemLabel::Default)(count, stride, static_cast<uint32_t>(type));
}

void ComputeBuffer_DestroyBuffer(ScriptingObject* self)
{
    // Unlike the other buffer entries, a null object or an already empty field is accepted quietly
    // here, so releasing twice does no harm.
    if (self == nullptr)
        return;
    void*& field = static_cast<VexraEngine::ComputeBuffer*>(self)->m_Ptr;
    if (field == nullptr)
        return;
    VEXRA_DELETE(static_cast<::ComputeBuffer*>(field), MemLabel::Default);
    // The cleared field is what ThisComputeBuffer tests: later calls raise instead of reaching
    // freed memory, and a second destroy returns early.
    field = nullptr;
}

int32_t ComputeBuffer_get_count(ScriptingObject* self) { return static_cast<int32_t>(ThisComputeBuffer(self).GetCount()); }
int32_t ComputeBuffer_get_stride(ScriptingObject* self) { return static_cast<int32_t>(ThisComputeBuffer(self).GetStride()); }

void ComputeBuffer_InternalSetData(ScriptingObject* self, ScriptingArrayPtr data, int32_t elementSize)
{
    ::ComputeBuffer& buffer = ThisComputeBuffer(self);
    // A null array, an empty one or an element size of 0 all give 0 bytes, and the array is then
    // never dereferenced. The buffer was unwrapped first, so a destroyed buffer raises even when
    // there is nothing to copy.
    const size_t bytes = ComputeArrayBytes(data, elementSize);
    if (bytes != 0)
        buffer.SetData(static_cast<System::Array*>(data)->Data(), bytes);
}

void ComputeBuffer_InternalGetData(ScriptingObject* self, ScriptingArrayPtr data, int32_t elementSize)
{
    ::ComputeBuffer& buffer = ThisComputeBuffer(self);
    // The same size rule as for InternalSetData, with the data going the other way: the native
    // buffer writes straight into the managed array's own storage.
    const size_t bytes = ComputeArrayBytes(data, elementSize);
    if (bytes != 0)
        buffer.GetData(static_cast<System::Array*>(data)->Data(), bytes);
}

void ComputeBuffer_SetCounterValue(ScriptingObject* self, uint32_t value) { ThisComputeBuffer(self).SetCounterValue(value); }

void ComputeBuffer_CopyCount(ScriptingObject* source, ScriptingObject* destination, int32_t offset)
{
    // Null and destroyed buffers are told apart: null raises an argument exception naming the
    // parameter, with "src" reported when both are null, while a destroyed one gets past this test
    // and raises "GetRef" when it is unwrapped below.
    if (source == nullptr || destination == nullptr)
        Scripting::RaiseArgumentNullException(source == nullptr ? "src" : "dst");
    // Checked before the cast to unsigned, which would turn a small negative offset into a very
    // large one.
    if (offset < 0)
        Scripting::RaiseArgumentException("dstOffset must not be negative (%d)", offset);
    ::ComputeBuffer::CopyCount(&ThisComputeBuffer(source), &ThisComputeBuffer(destination), static_cast<uint32_t>(offset));
}

int32_t ComputeShader_FindKernel(ScriptingObject* self, ScriptingStringPtr name)
{
    ::ComputeShader& shader = ThisComputeShader(&self);
    if (name == nullptr)
        Scripting::RaiseArgumentNullException("name");
    return shader.FindKernel(Scripting::StringToCoreString(name).c_str());
}

void ComputeShader_SetInt(ScriptingObject* self, ScriptingStringPtr name, int32_t value)
{
    ::ComputeShader& shader = ThisComputeShader(&self);
    // The value goes by address together with its size, which lets the integer and float setters
    // share one native call.
    shader.SetValueParam(ComputePropertyID(name), sizeof(value), &value);
}

void ComputeShader_SetFloat(ScriptingObject* self, ScriptingStringPtr name, float value)
{
    ::ComputeShader& shader = ThisComputeShader(&self);
    shader.SetValueParam(ComputePropertyID(name), sizeof(value), &value);
}

void ComputeShader_SetBuffer(ScriptingObject* self, int32_t kernel, ScriptingStringPtr name, ScriptingObject* buffer)
{
    ::ComputeShader& shader = ThisComputeShader(&self);
    // The name is resolved before the buffer is looked at, so a null name is the error reported
    // when both arguments are bad.
    const int32_t id = ComputePropertyID(name);
    // A null buffer passes handle 0, whereas a wrapper whose native buffer was destroyed raises.
    shader.SetBufferParam(kernel, id, buffer != nullptr ? ThisComputeBuffer(buffer).GetBufferHandle() : 0);
}

void ComputeShader_SetTexture(ScriptingObject* self, int32_t kernel, ScriptingStringPtr name, ScriptingObject* texture)
{
    ::ComputeShader& shader = ThisComputeShader(&self);
    const int32_t id = ComputePropertyID(name);
    // Softer than SetBuffer: a destroyed texture counts as none, and the shader then gets a
    // default TextureID with dimension 0.
    const Texture* native = TextureOrNull(texture);
    shader.SetTextureParam(kernel, id, native != nullptr ? native->GetTextureID() : TextureID(),
                           native != nullptr ? native->GetDimension() : 0);
}

void ComputeShader_Dispatch(ScriptingObject* self, int32_t kernel, int32_t x, int32_t y, int32_t z)
{
    // The counts are checked before the shader is unwrapped, so a negative count is reported first
    // even if the shader is gone too.
    CheckGroupCounts(x, y, z);
    ThisComputeShader(&self).Dispatch(kernel, static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(z));
}

void ComputeShader_DispatchIndirect(ScriptingObject* self, int32_t kernel, ScriptingObject* arguments, uint32_t offset)
{
    ::ComputeShader& shader = ThisComputeShader(&self);
    if (arguments == nullptr)
        Scripting::RaiseArgumentNullException("argsBuffer");
    // The offset arrives unsigned and needs no sign check. A destroyed argument buffer raises
    // while its handle is being read, before anything is dispatched.
    shader.DispatchIndirect(kernel, ThisComputeBuffer(arguments).GetBufferHandle(), offset);
}

// --- Command buffers ---------------------------------------------------------------------------
// A managed command buffer holds one reference to its native buffer. The recorders append the
// engine's own commands; compute commands name the shader by its instance id and the buffer by
// its device handle (no raw pointer of a script's object goes into a stream).
namespace
{
RenderingCommandBuffer& ThisCommandBuffer(ScriptingObject* self)
{
    if (self == nullptr || static_cast<VexraEngine::Rendering::CommandBuffer*>(self)->m_Ptr == nullptr)
        Scripting::RaiseNullReferenceException("GetRef");
    return *static_cast<RenderingCommandBuffer*>(static_cast<VexraEngine::Rendering::CommandBuffer*>(self)->m_Ptr);
}

// Appends the raw bytes of args, so T must be plain data whose field order and size are exactly
// what the command's reader expects. Taking args by reference matters for the array callers: T is
// then int32_t[4] and sizeof gives 16, where a by-value parameter would decay to a pointer and
// record the wrong size.
template <class T>
void Record(ScriptingObject* self, uint32_t id, const T& args)
{
    AppendRenderingCommand(ThisCommandBuffer(self), id, &args, sizeof(args));
}

// A null shader raises an argument exception naming it. As the recorders call this while building
// their arguments, a bad shader raises before anything is appended to the stream.
int32_t ComputeShaderID(ScriptingObject* shader)
{
    if (shader == nullptr)
        Scripting::RaiseArgumentNullException("computeShader");
    return ScriptingObjectToNative<::ComputeShader>(&shader)->GetInstanceID();
}
}  // namespace

void CommandBuffer_InitBuffer(ScriptingObject* self)
{
    void*& field = static_cast<VexraEngine::Rendering::CommandBuffer*>(Scripting::NullCheck(self))->m_Ptr;
    // Native command buffers are reference counted, so an earlier one is released rather than
    // deleted: only this object's reference is dropped.
    if (field != nullptr)
        static_cast<RenderingCommandBuffer*>(field)->Release();
    field = VEXRA_NEW(RenderingCommandBuffer, MemLabel::Renderer)(MemLabel::Renderer, "");
}

void CommandBuffer_ReleaseBuffer(ScriptingObject* self)
{
    if (self == nullptr)
        return;
    void*& field = static_cast<VexraEngine::Rendering::CommandBuffer*>(self)->m_Ptr;
    if (field == nullptr)
        return;
    static_cast<RenderingCommandBuffer*>(field)->Release();
    // Without this a second release would drop a reference that this object no longer holds.
    field = nullptr;
}

ScriptingStringPtr CommandBuffer_get_name(ScriptingObject* self)
{
    return Scripting::NewString(ThisCommandBuffer(self).GetName());
}
void CommandBuffer_set_name(ScriptingObject* self, ScriptingStringPtr name)
{
    // A null name is stored as an empty one. The converted string lives until the whole call ends,
    // so the pointer stays valid while SetName runs.
    ThisCommandBuffer(self).SetName(name != nullptr ? Scripting::StringToCoreString(name).c_str() : "");
}
int32_t CommandBuffer_get_sizeInBytes(ScriptingObject* self)
{
    return static_cast<int32_t>(ThisCommandBuffer(self).GetStream().size());
}
void CommandBuffer_Clear(ScriptingObject* self) { ThisCommandBuffer(self).Clear(); }

void CommandBuffer_INTERNAL_CALL_ClearRenderTarget(ScriptingObject* self, int32_t clearDepth, int32_t clearColor,
                                                   const ColorRGBAf* color, float depth)
{
    struct
    {
        // The struct is recorded byte for byte, so the order of its fields is the command's layout
        // and must not be changed here alone.
        ColorRGBAf color;
        // Bit 1 asks for the colour and bit 2 for the depth, the reverse of the parameter order:
        // both give 3, depth alone gives 2. The stencil value is recorded as 0.
        uint32_t flags;
        float depth;
        int32_t stencil;
    } args = {*color, (clearColor != 0 ? 1u : 0u) | (clearDepth != 0 ? 2u : 0u), depth, 0};
    Record(self, kRenderCommandClearRenderTarget, args);
}

void CommandBuffer_SetGlobalFloat(ScriptingObject* self, int32_t nameID, float value)
{
    struct
    {
        int32_t nameID;
        float value;
    } args = {nameID, value};
    Record(self, kRenderCommandSetGlobalFloat, args);
}

void CommandBuffer_SetComputeBufferParam(ScriptingObject* self, ScriptingObject* shader, int32_t kernel, int32_t nameID,
                                         ScriptingObject* buffer)
{
    // The handle is read now, while recording, not when the command runs. A null buffer records 0;
    // a destroyed one raises and leaves the stream as it was.
    const int32_t args[4] = {ComputeShaderID(shader), kernel, nameID,
                             buffer != nullptr ? static_cast<int32_t>(ThisComputeBuffer(buffer).GetBufferHandle()) : 0};
    Record(self, kRenderCommandSetComputeBufferParam, args);
}

void CommandBuffer_SetComputeTextureParam(ScriptingObject* self, ScriptingObject* shader, int32_t kernel, int32_t nameID,
                                          ScriptingObject* texture)
{
    const Texture* native = TextureOrNull(texture);
    // The texture is recorded by its instance id, unlike ComputeShader_SetTexture, which passes a
    // TextureID. No texture is recorded as 0.
    const int32_t args[6] = {ComputeShaderID(shader), kernel, nameID, native != nullptr ? native->GetInstanceID() : 0, 0, -1};
    Record(self, kRenderCommandSetComputeTextureParam, args);
}

void CommandBuffer_DispatchCompute(ScriptingObject* self, ScriptingObject* shader, int32_t kernel, int32_t x, int32_t y,
                                   int32_t z)
{
    CheckGroupCounts(x, y, z);
    // Shares its command and seven-integer layout with the indirect recorder, with the last two
    // slots, argument buffer handle and offset, left at 0. Kernel 2 with 8, 8, 1 groups records
    // the shader id, 2, 8, 8, 1, 0, 0.
    const int32_t args[7] = {ComputeShaderID(shader), kernel, x, y, z, 0, 0};
    Record(self, kRenderCommandDispatchCompute, args);
}

void CommandBuffer_Internal_DispatchComputeIndirect(ScriptingObject* self, ScriptingObject* shader, int32_t kernel,
                                                    ScriptingObject* arguments, uint32_t offset)
{
    if (arguments == nullptr)
        Scripting::RaiseArgumentNullException("indirectBuffer");
    // The three group counts stay 0 and the last two slots are filled instead. The unsigned handle
    // and offset are stored as signed integers with the same bits.
    const int32_t args[7] = {ComputeShaderID(shader), kernel, 0, 0, 0,
                             static_cast<int32_t>(ThisComputeBuffer(arguments).GetBufferHandle()), static_cast<int32_t>(offset)};
    Record(self, kRenderCommandDispatchCompute, args);
}

void Graphics_ExecuteCommandBuffer(ScriptingObject* buffer)
{
    if (buffer == nullptr)
        Scripting::RaiseArgumentNullException("buffer");
    RenderingCommandBuffer& native = ThisCommandBuffer(buffer);
    // Without a device the commands are not run and no cleanup follows, but a null or released
    // buffer has already raised by then.
    if (IsGfxDevice())
    {
        ExecuteRenderingCommandBuffer(native, CurrentGraphicsDevice(), GetDefaultPassContext());
        // Has to follow the execution, since the commands may still be using the temporary targets
        // until it returns.
        native.CleanupAfterExecution();
    }
}

void Graphics_Internal_SetRandomWriteTargetBuffer(int32_t index, ScriptingObject* buffer, int32_t preserveCounter)
{
    if (index < 0)
        Scripting::RaiseIndexOutOfRangeException("index must be positive");
    // Valid indices run from 0 to limit - 1: with a limit of 8, index 7 passes and 8 raises. Both
    // index checks apply even when there is no device.
    const int32_t limit = GetGraphicsCaps().maxRandomWriteTargets;
    if (index >= limit)
        Scripting::RaiseIndexOutOfRangeException("index (%d) must be less than the number of random write targets (%d)",
                                                 index, limit);
    ::ComputeBuffer& native = ThisComputeBuffer(buffer);
    // The counter is reset before the buffer is bound, and only if the buffer has a counter and a
    // device handle.
    if (preserveCounter == 0 && native.HasCounter() && native.GetBufferHandle() != 0)
        native.SetCounterValue(0);
    if (IsGfxDevice())
        CurrentGraphicsDevice().SetRandomWriteTargetBuffer(index, native.GetBufferHandle());
}

void Graphics_ClearRandomWriteTargets()
{
    if (IsGfxDevice())
        CurrentGraphicsDevice().ClearRandomWriteTargets();
}

void Camera_AddCommandBuffer(ScriptingObject* self, int32_t event, ScriptingObject* buffer)
{
    Camera& camera = *ScriptingObjectToNative<Camera>(&self);
    // The camera is unwrapped first because the valid range comes from its own lists: an event
    // equal to the count is already out of range.
    if (event < 0 || event >= camera.GetCommandBufferLists().GetEventCount())
        Scripting::RaiseArgumentException("CameraEvent %d is out of range", event);
    if (buffer == nullptr)
        Scripting::RaiseArgumentNullException("buffer");
    // A released command buffer is not null, so it passes the check above and raises "GetRef"
    // here, before the camera's lists are changed.
    camera.GetCommandBufferLists().AddBuffer(event, &ThisCommandBuffer(buffer), 0xFFFFFFFFu);
}

void Camera_RemoveAllCommandBuffers(ScriptingObject* self)
{
    ScriptingObjectToNative<Camera>(&self)->GetCommandBufferLists().ClearAll();
}

int32_t Camera_get_commandBufferCount(ScriptingObject* self)
{
    return ScriptingObjectToNative<Camera>(&self)->GetCommandBufferLists().CountBuffers();
}
