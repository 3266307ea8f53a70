// The OpenGL ES device's skinning on the GPU: one vertex program per bones-per-vertex count and
// channel set, run over the source vertices as points with the rasterizer off, its outputs
// captured by transform feedback into the destination buffer. The skin matrices live in a uniform
// buffer of kMaxGPUSkinBones matrices per pose buffer. Needs transform feedback and uniform
// buffers (OpenGL ES 3.0 and up).
#include <cstdio>
#include <cstring>
#include <string>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GpuSkinning.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlApi.h"

namespace
{
// The uniform-buffer binding point the skinning programs read their matrices from (the
// constant buffers of the engine's programs start at 0).
constexpr int32_t kPoseBinding = 15;
constexpr uint32_t kPoseBytes = kMaxGPUSkinBones * sizeof(Matrix4x4f);

class GPUSkinPoseBufferGLES final : public GPUSkinPoseBuffer
{
public:
    uint32_t name = 0;
    void SetBoneCount(int32_t count) { m_BoneCount = count; }
};

const char kSkinningSource[] =
    "#version 300 es\n"
    "precision highp float;\nprecision highp int;\n"
    "layout(location = 0) in vec3 inPosition;\n"
    "#if HAS_NORMAL\nlayout(location = 1) in vec3 inNormal;\nout vec3 skinnedNormal;\n#endif\n"
    "#if HAS_TANGENT\nlayout(location = 2) in vec4 inTangent;\nout vec4 skinnedTangent;\n#endif\n"
    "#if BONES == 4\nlayout(location = 3) in vec4 inWeights;\nlayout(location = 4) in ivec4 inBones;\n"
    "#elif BONES == 2\nlayout(location = 3) in vec2 inWeights;\nlayout(location = 4) in ivec2 inBones;\n"
    "#else\nlayout(location = 4) in int inBones;\n#endif\n"
    "layout(std140) uniform SkinPoses { mat4 poses[%d]; };\n"
    "out vec3 skinnedPosition;\n"
    "void main()\n{\n"
    "#if BONES == 4\n    mat4 m = poses[inBones.x] * inWeights.x + poses[inBones.y] * inWeights.y + poses[inBones.z] * "
    "inWeights.z + poses[inBones.w] * inWeights.w;\n"
    "#elif BONES == 2\n    mat4 m = poses[inBones.x] * inWeights.x + poses[inBones.y] * inWeights.y;\n"
    "#else\n    mat4 m = poses[inBones];\n#endif\n"
    "    skinnedPosition = (m * vec4(inPosition, 1.0)).xyz;\n"
    "#if HAS_NORMAL\n    skinnedNormal = mat3(m) * inNormal;\n#endif\n"
    "#if HAS_TANGENT\n    skinnedTangent = vec4(mat3(m) * inTangent.xyz, inTangent.w);\n#endif\n"
    "    gl_Position = vec4(0.0, 0.0, 0.0, 1.0);\n}\n";
const char kFragmentSource[] =
    "#version 300 es\nprecision mediump float;\nout vec4 color;\nvoid main()\n{\n    color = vec4(0.0);\n}\n";

int32_t BoneKind(int32_t bonesPerVertex)
{
    return bonesPerVertex == 4 ? 2 : bonesPerVertex == 2 ? 1 : bonesPerVertex == 1 ? 0 : -1;
}
}  // namespace

struct GlSkinningPrograms
{
    // [bones kind: 1, 2, 4][normal bit + 2 x tangent bit]; 0 not built, kGlInvalidName failed.
    uint32_t programs[3][4] = {};
};

uint32_t GfxDeviceGLES::GetSkinningProgram(int32_t bonesPerVertex, bool normal, bool tangent)
{
    const int32_t kind = BoneKind(bonesPerVertex);
    if (kind < 0)
        return kGlInvalidName;
    if (m_Skinning == nullptr)
        m_Skinning = VEXRA_NEW(GlSkinningPrograms, m_MemLabel)();
    uint32_t& program = m_Skinning->programs[kind][(normal ? 1 : 0) + (tangent ? 2 : 0)];
    if (program != 0)
        return program;
    char header[96];
    snprintf(header, sizeof(header), "#define BONES %d\n#define HAS_NORMAL %d\n#define HAS_TANGENT %d\n", bonesPerVertex,
             normal ? 1 : 0, tangent ? 1 : 0);
    char body[sizeof(kSkinningSource) + 16];
    snprintf(body, sizeof(body), kSkinningSource, static_cast<int>(kMaxGPUSkinBones));
    // The defines go after the version line.
    std::string source(body);
    source.insert(source.find('\n') + 1, header);
    uint32_t vertex = m_Api.CompileShader(0, source.data(), source.size());
    uint32_t fragment = m_Api.CompileShader(4, kFragmentSource, sizeof(kFragmentSource) - 1);
    if (!m_Api.CheckShaderCompiled(vertex) || !m_Api.CheckShaderCompiled(fragment))
    {
        if (vertex != kGlInvalidName)
            m_Api.DeleteShader(vertex);
        if (fragment != kGlInvalidName)
            m_Api.DeleteShader(fragment);
        program = kGlInvalidName;
        return program;
    }
    program = m_Api.CreateProgram(vertex, 0, 0, 0, fragment);
    const char* varyings[3] = {"skinnedPosition", nullptr, nullptr};
    int32_t count = 1;
    if (normal)
        varyings[count++] = "skinnedNormal";
    if (tangent)
        varyings[count++] = "skinnedTangent";
    m_Api.gl.glTransformFeedbackVaryings(program, count, varyings, GL_INTERLEAVED_ATTRIBS);
    m_Api.LinkProgram(program);
    m_Api.DeleteShader(vertex);
    m_Api.DeleteShader(fragment);
    if (!m_Api.CheckProgramLinked(program))
    {
        program = kGlInvalidName;
        return program;
    }
    const GLuint block = m_Api.gl.glGetUniformBlockIndex(program, "SkinPoses");
    if (block != GL_INVALID_INDEX)
        m_Api.gl.glUniformBlockBinding(program, block, kPoseBinding);
    return program;
}

void GfxDeviceGLES::DestroySkinningPrograms()
{
    if (m_Skinning == nullptr)
        return;
    for (auto& row : m_Skinning->programs)
        for (uint32_t& program : row)
            if (program != 0 && program != kGlInvalidName)
                m_Api.DeleteProgram(program);
    VEXRA_DELETE(m_Skinning, m_MemLabel);
    m_Skinning = nullptr;
}

GPUSkinPoseBuffer* GfxDeviceGLES::CreateGPUSkinPoseBuffer()
{
    // Capability detection leaves GPU skinning off on every level; a player that turns the flag on
    // gets transform feedback where the context has it.
    // The programs are OpenGL ES 3 text: desktop levels make none.
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasGPUSkinning || !caps.gles.hasTransformFeedback || !caps.gles.hasUniformBuffers ||
        IsGlLevelDesktop(caps.gles.level))
        return nullptr;
    GPUSkinPoseBufferGLES* poses = VEXRA_NEW(GPUSkinPoseBufferGLES, m_MemLabel)();
    // The generic uniform binding is not the state cache's (only the indexed ones are).
    m_Api.gl.glGenBuffers(1, &poses->name);
    m_Api.gl.glBindBuffer(GL_UNIFORM_BUFFER, poses->name);
    m_Api.gl.glBufferData(GL_UNIFORM_BUFFER, kPoseBytes, nullptr, GL_DYNAMIC_DRAW);
    return poses;
}

void GfxDeviceGLES::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer)
{
    GPUSkinPoseBufferGLES* poses = static_cast<GPUSkinPoseBufferGLES*>(buffer);
    if (poses == nullptr)
        return;
    if (m_Api.GetBufferBinding(kGlUniformBindingBase + kPoseBinding) == poses->name)
        m_Api.BindUniformBufferBase(kPoseBinding, 0);
    m_Api.gl.glDeleteBuffers(1, &poses->name);
    VEXRA_DELETE(poses, m_MemLabel);
}

void GfxDeviceGLES::UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* poses, int32_t boneCount)
{
    GPUSkinPoseBufferGLES* record = static_cast<GPUSkinPoseBufferGLES*>(buffer);
    if (record == nullptr)
        return;
    // More bones than the buffer holds: nothing is skinned with it (the count says so).
    if (poses == nullptr || boneCount < 0 || boneCount > kMaxGPUSkinBones)
    {
        record->SetBoneCount(0);
        return;
    }
    m_Api.gl.glBindBuffer(GL_UNIFORM_BUFFER, record->name);
    m_Api.gl.glBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(boneCount) * sizeof(Matrix4x4f), poses);
    record->SetBoneCount(boneCount);
}

void GfxDeviceGLES::SkinOnGPU(const GPUSkinJob& job)
{
    GPUSkinPoseBufferGLES* poses = static_cast<GPUSkinPoseBufferGLES*>(job.poses);
    if (poses == nullptr)
        return;
    // A job that cannot run leaves the pose buffer without poses, which tells the caller.
    auto refuse = [poses] { poses->SetBoneCount(0); };
    DataBufferGLES* source = GetDataBuffer(job.source);
    DataBufferGLES* weights = GetDataBuffer(job.boneWeights);
    DataBufferGLES* destination = GetDataBuffer(job.destination);
    const uint32_t stride = GPUSkinStreamStride(job.channelMask);
    const int32_t kind = BoneKind(job.bonesPerVertex);
    static const uint32_t kWeightStrides[3] = {4, 16, 32};
    if (poses->GetBoneCount() <= 0 || source == nullptr || weights == nullptr || destination == nullptr || stride == 0 ||
        kind < 0 || job.vertexCount <= 0)
        return refuse();
    const uint64_t bytes = static_cast<uint64_t>(job.vertexCount) * stride;
    // Nothing is read or written past the buffers.
    if (source->GetSize() < bytes || destination->GetSize() < bytes ||
        weights->GetSize() < static_cast<uint64_t>(job.vertexCount) * kWeightStrides[kind])
        return refuse();
    const bool normal = (job.channelMask & (1u << kVertexChannelNormal)) != 0;
    const bool tangent = (job.channelMask & (1u << kVertexChannelTangent)) != 0;
    const uint32_t program = GetSkinningProgram(job.bonesPerVertex, normal, tangent);
    if (program == kGlInvalidName)
        return refuse();

    m_Api.UseProgram(program);
    const int32_t stride32 = static_cast<int32_t>(stride);
    m_Api.SetVertexAttribute(0, source->GetName(), 0, 3, 0, stride32, nullptr);
    uint32_t used = 1u << 0;
    if (normal)
    {
        m_Api.SetVertexAttribute(1, source->GetName(), 0, 3, 0, stride32, reinterpret_cast<const void*>(uintptr_t{12}));
        used |= 1u << 1;
    }
    if (tangent)
    {
        m_Api.SetVertexAttribute(2, source->GetName(), 0, 4, 0, stride32,
                                 reinterpret_cast<const void*>(uintptr_t{normal ? 24u : 12u}));
        used |= 1u << 2;
    }
    const int32_t weightStride = static_cast<int32_t>(kWeightStrides[kind]);
    if (job.bonesPerVertex > 1)
    {
        m_Api.SetVertexAttribute(3, weights->GetName(), 0, job.bonesPerVertex, 0, weightStride, nullptr);
        used |= 1u << 3;
    }
    m_Api.SetVertexAttribute(4, weights->GetName(), 2, job.bonesPerVertex, 4, weightStride,
                             reinterpret_cast<const void*>(uintptr_t{job.bonesPerVertex > 1 ? 4u * job.bonesPerVertex : 0u}));
    used |= 1u << 4;
    m_Api.DisableVertexAttributesExcept(used, 0, kGlMaxVertexAttribs);
    m_Api.BindUniformBufferBase(kPoseBinding, poses->name);
    m_Api.BindTransformFeedbackBufferBase(0, destination->GetName());
    m_Api.Enable(kGlCapRasterizerDiscard);
    m_Api.gl.glBeginTransformFeedback(GL_POINTS);
    m_Api.gl.glDrawArrays(GL_POINTS, 0, job.vertexCount);
    m_Api.gl.glEndTransformFeedback();
    m_Api.Disable(kGlCapRasterizerDiscard);
    m_Api.BindTransformFeedbackBufferBase(0, 0);
    source->MarkUsed();
    weights->MarkUsed();
    destination->MarkUsed();
    // The draws' attribute setup is made again for the next draw.
    m_AttributeBinding = GlesAttributeBinding{};
}
