#pragma once
// Test support of the GL layer: a real surfaceless context with an initialised GlApi (tests skip,
// with EGL's error, where no context can be made), a table wrapper that counts the calls of every
// slot, a fake lookup that answers chosen names with recognisable addresses, and a scope that
// sets process arguments.
#include <gtest/gtest.h>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/GfxDevice/opengles/EglSurfacelessContext.h"
#include "Runtime/GfxDevice/opengles/GlApi.h"

// The calls of each slot since the last Reset, by slot name, once CountGlCalls wrapped the table.
struct GlCallLog
{
    static std::map<std::string, int>& Counts();
    static std::vector<std::string>& Order();
    static void Reset();
    static int Of(const char* slot);
    static int Total();
};
// Puts a counting wrapper in front of every non-null slot of the table (the wrapper calls the
// function that was there).
void CountGlCalls(GlEntryPoints& gl);

// A fake GL: names for which `answers` says yes resolve to an address that names itself, so a
// test can read which alias a slot holds. Real functions can be given for chosen names.
class FakeGlLookup
{
public:
    std::function<bool(const std::string&)> answers = [](const std::string&) { return false; };
    std::map<std::string, void*> functions;

    GlEntryLookup Lookup();
    // The name the address stands for, "" for null or a real function.
    std::string NameOf(const void* slot) const;

private:
    static void* Resolve(const char* name, void* self);
    std::deque<std::string> m_Names;
};

// Process arguments for the life of the scope (argument 0 included).
class ArgumentScope
{
public:
    explicit ArgumentScope(std::vector<const char*> arguments);
    ~ArgumentScope();

private:
    std::vector<const char*> m_Arguments;
    int m_SavedCount;
    const char* const* m_Saved;
};

// A surfaceless context made current, with the process's GlApi initialised at the context's level
// and its state reset (cache on).
class GlContextTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Every queued GL error, drained.
    int DrainGlErrors();
    // A framebuffer with the texture as colour attachment 0, bound for reading and drawing.
    uint32_t MakeFramebuffer(uint32_t texture);
    // Makes the texture handle map for the test when none exists (freed after TearDown's end).
    void UseTextureHandleMap();

    EglSurfacelessContext m_Context;
    GlApi* m_Api = nullptr;
    int32_t m_Level = kGlLevelUnspecified;
    GraphicsCaps m_SavedCaps;
    bool m_OwnsTextureHandleMap = false;
};

// The text of a file of the tests' Shaders folder.
core::string ReadTestShader(const char* name);
