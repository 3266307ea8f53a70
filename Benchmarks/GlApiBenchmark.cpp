// The GL layer on Mesa's software renderer (surfaceless context): cached state sets that change
// nothing against the same raw GL calls; pooled buffer acquire, upload and release against raw
// buffer creation, upload and deletion; uniform-buffer updates of 16 blocks with one dirty
// against uploading all 16.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "Benchmarks/GlBenchmarkMain.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/EglSurfacelessContext.h"
#include "Runtime/GfxDevice/opengles/GlApi.h"
#include "Runtime/GfxDevice/opengles/GlUniformBufferSet.h"

namespace
{
GlApi* s_Api = nullptr;
constexpr int kStateSets = 100000;
constexpr size_t kBufferBytes = 1024;
constexpr int kBuffersPerFrame = 16;

struct StateObjects
{
    GLuint texture = 0;
    GLuint program = 0;
    GLuint uniforms = 0;
};
StateObjects& Objects()
{
    static StateObjects objects;
    return objects;
}

void SetUpStateObjects()
{
    StateObjects& o = Objects();
    o.texture = s_Api->CreateTexture(GL_TEXTURE_2D, 3, 1, 4, 4, 1);
    o.program = s_Api->gl.glCreateProgram();
    o.uniforms = s_Api->GenAndFillBuffer(kGlBufferUniform, 256, nullptr, GL_DYNAMIC_DRAW);
    s_Api->BindTextureOnUnit(2, o.texture, GL_TEXTURE_2D);
    s_Api->Enable(kGlCapBlend);
    s_Api->UseProgram(o.program);
    s_Api->SetCullMode(2);
    s_Api->BindUniformBufferBase(1, o.uniforms);
}

// Five kinds of state, each already set: the cache answers without GL.
void BM_CachedStateSets(benchmark::State& state)
{
    SetUpStateObjects();
    const StateObjects& o = Objects();
    for (auto _ : state)
        for (int i = 0; i < kStateSets; i += 5)
        {
            s_Api->BindTextureOnUnit(2, o.texture, GL_TEXTURE_2D);
            s_Api->Enable(kGlCapBlend);
            s_Api->UseProgram(o.program);
            s_Api->SetCullMode(2);
            s_Api->BindUniformBufferBase(1, o.uniforms);
            // The cache is read anew each round, as between the draws of a frame.
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(state.iterations() * kStateSets);
}

// The same state set with the GL calls themselves.
void BM_RawStateSets(benchmark::State& state)
{
    SetUpStateObjects();
    const StateObjects& o = Objects();
    const GlEntryPoints& gl = s_Api->gl;
    for (auto _ : state)
        for (int i = 0; i < kStateSets; i += 5)
        {
            gl.glActiveTexture(GL_TEXTURE2);
            gl.glBindTexture(GL_TEXTURE_2D, o.texture);
            gl.glEnable(GL_BLEND);
            gl.glUseProgram(o.program);
            gl.glCullFace(GL_BACK);
            gl.glBindBufferBase(GL_UNIFORM_BUFFER, 1, o.uniforms);
        }
    state.SetItemsProcessed(state.iterations() * kStateSets);
}

// A frame's worth of dynamic vertex buffers from the pool: acquire, upload, use, release; the
// pool recycles them once the frame's fence has signalled.
void BM_PooledBuffers(benchmark::State& state)
{
    std::vector<uint8_t> data(kBufferBytes, 0x3C);
    GlBufferPool& pool = GetBufferPool();
    DataBufferGLES* frame[kBuffersPerFrame];
    for (auto _ : state)
    {
        for (DataBufferGLES*& buffer : frame)
        {
            buffer = pool.Acquire(kBufferBytes, kGlBufferUsageDynamicVertex, false);
            buffer->Upload(0, kBufferBytes, data.data());
            buffer->MarkUsed();
        }
        for (DataBufferGLES* buffer : frame)
            buffer->ReleaseToPool();
        pool.AdvanceFrame();
    }
    state.SetItemsProcessed(state.iterations() * kBuffersPerFrame);
}

// The same buffers made and deleted with the GL calls themselves.
void BM_RawBuffers(benchmark::State& state)
{
    std::vector<uint8_t> data(kBufferBytes, 0x3C);
    const GlEntryPoints& gl = s_Api->gl;
    GLuint frame[kBuffersPerFrame];
    for (auto _ : state)
    {
        for (GLuint& name : frame)
        {
            gl.glGenBuffers(1, &name);
            gl.glBindBuffer(GL_ARRAY_BUFFER, name);
            gl.glBufferData(GL_ARRAY_BUFFER, kBufferBytes, data.data(), GL_DYNAMIC_DRAW);
        }
        gl.glDeleteBuffers(kBuffersPerFrame, frame);
        gl.glFlush();
    }
    state.SetItemsProcessed(state.iterations() * kBuffersPerFrame);
}

// 16 constant blocks, one written per update: only it is uploaded (renamed when in flight).
void BM_UniformBuffersOneDirty(benchmark::State& state)
{
    GlUniformBufferSet set;
    for (uint32_t block = 0; block < 16; ++block)
    {
        set.CreateConstantBuffer(block, 256, nullptr);
        set.SetBindingPoint(block, static_cast<int32_t>(block), 256);
    }
    float value = 0.0f;
    for (auto _ : state)
    {
        value += 1.0f;
        set.SetConstantData(5, 16, &value, 4);
        set.UpdateAndBind();
        set.MarkBuffersUsed();
        GetBufferPool().AdvanceFrame();
    }
    set.ClearConstantBuffers();
    state.SetItemsProcessed(state.iterations());
}

// The peer: every block's bytes uploaded and bound each time.
void BM_UniformBuffersAllUploaded(benchmark::State& state)
{
    const GlEntryPoints& gl = s_Api->gl;
    GLuint names[16];
    gl.glGenBuffers(16, names);
    std::vector<uint8_t> bytes(256, 0);
    for (GLuint name : names)
    {
        gl.glBindBuffer(GL_UNIFORM_BUFFER, name);
        gl.glBufferData(GL_UNIFORM_BUFFER, 256, bytes.data(), GL_DYNAMIC_DRAW);
    }
    float value = 0.0f;
    for (auto _ : state)
    {
        value += 1.0f;
        memcpy(bytes.data() + 16, &value, 4);
        for (GLuint i = 0; i < 16; ++i)
        {
            gl.glBindBuffer(GL_UNIFORM_BUFFER, names[i]);
            gl.glBufferSubData(GL_UNIFORM_BUFFER, 0, 256, bytes.data());
            gl.glBindBufferBase(GL_UNIFORM_BUFFER, i, names[i]);
        }
        gl.glFlush();
    }
    gl.glDeleteBuffers(16, names);
    state.SetItemsProcessed(state.iterations());
}
}  // namespace

BENCHMARK(BM_CachedStateSets);
BENCHMARK(BM_RawStateSets);
BENCHMARK(BM_PooledBuffers);
BENCHMARK(BM_RawBuffers);
BENCHMARK(BM_UniformBuffersOneDirty);
BENCHMARK(BM_UniformBuffersAllUploaded);

int main(int argc, char** argv)
{
    return RunGlBenchmarks("GlApiBenchmark", argc, argv, s_Api);
}
