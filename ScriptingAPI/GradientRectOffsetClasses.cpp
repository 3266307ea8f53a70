// The managed gradient's, rectangle offset's, property block's, compute buffer's and command buffer's construction and
// finalizers: each native record comes from Init (InitBuffer) and goes through Cleanup
// (DestroyBlock, DestroyBuffer, ReleaseBuffer); the members
// that forward to internal calls come from the rows (EngineMembers.cpp).
#include "ScriptingAPI/EngineClasses.h"
#include "ScriptingAPI/FinalizerRelease.h"

namespace VexraEngine
{
Gradient* Gradient::Create()
{
    Gradient* gradient = cv::New<Gradient>();
    gradient->Init();
    return gradient;
}

// Cleanup is handed over as a lambda, so the helper makes the call and already holds the message
// for the case it names.
void Gradient::Finalize()
{
    ReleaseFromFinalizer("Gradient: its native gradient could not be released (Cleanup is not registered).",
                         [this] { Cleanup(); });
}

RectOffset* RectOffset::Create(int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    RectOffset* offset = cv::New<RectOffset>();
    // Init must run before the four setters, which need the native record to write the edges into.
    offset->Init();
    offset->set_left(left);
    offset->set_right(right);
    offset->set_top(top);
    offset->set_bottom(bottom);
    return offset;
}

void RectOffset::Finalize()
{
    // Going on to Cleanup here would free one record twice, once for the offset and once for its
    // style.
    if (m_SourceStyle != nullptr)
        return;   // the style's record: the style frees it
    ReleaseFromFinalizer("RectOffset: its native offsets could not be released (Cleanup is not registered).",
                         [this] { Cleanup(); });
}
ComputeBuffer* ComputeBuffer::Create(int32_t count, int32_t stride, int32_t type)
{
    ComputeBuffer* buffer = cv::New<ComputeBuffer>();
    buffer->Construct(count, stride, type);
    return buffer;
}

void ComputeBuffer::Construct(int32_t count, int32_t stride, int32_t type)
{
    // The count must be at least 1, while a stride of 0 passes. The count is judged first: count 0
    // with stride -4 reports "count", count 16 with stride -4 reports "stride". Nothing native has
    // been requested yet when this throws.
    if (count <= 0 || stride < 0)
    {
        System::Exception* error = cv::NewException(
            System::ArgumentException::StaticClass(), count <= 0 ? "Attempting to create a zero length compute buffer"
                                                                 : "Attempting to create a compute buffer with a negative stride");
        error->paramName = count <= 0 ? CV_LIT(u"count") : CV_LIT(u"stride");
        cv::Throw(error);
    }
    // Cleared first so that, if InitBuffer fails before storing a pointer, Finalize finds null and
    // stays silent.
    m_Ptr = nullptr;
    InitBuffer(count, stride, type);
}

MaterialPropertyBlock* MaterialPropertyBlock::Create()
{
    MaterialPropertyBlock* block = cv::New<MaterialPropertyBlock>();
    block->InitBlock();
    return block;
}

void MaterialPropertyBlock::Finalize()
{
    ReleaseFromFinalizer("MaterialPropertyBlock: its native sheet could not be released (DestroyBlock is not registered).",
                         [this] { DestroyBlock(); });
}

void ComputeBuffer::Finalize()
{
    // Without a native buffer there is nothing to release and no leak to warn about.
    if (m_Ptr == nullptr)
        return;
    // Logged before the release is tried, so the warning appears even when DestroyBuffer cannot
    // run.
    Debug::LogWarning(cv::Str(kComputeBufferNotReleased), nullptr);
    ReleaseFromFinalizer("ComputeBuffer: its native buffer could not be released (DestroyBuffer is not registered).",
                         [this] { DestroyBuffer(); });
}
}  // namespace VexraEngine

namespace VexraEngine::Rendering
{
CommandBuffer* CommandBuffer::Create()
{
    CommandBuffer* buffer = cv::New<CommandBuffer>();
    buffer->InitBuffer();
    return buffer;
}

// Unlike the compute buffer's finalizer, this one neither tests a pointer nor warns about a buffer
// left unreleased; it goes straight to the release.
void CommandBuffer::Finalize()
{
    ReleaseFromFinalizer("CommandBuffer: its native buffer could not be released (ReleaseBuffer is not registered).",
                         [this] { ReleaseBuffer(); });
}
}  // namespace VexraEngine::Rendering
