/*
 * Implements the shared base of the GL tests: the context fixture, the call counter, the fake
 * lookup and the argument scope. CountGlCalls replaces the slots of an entry point table with
 * wrappers that note the slot's name in GlCallLog and then forward. The log is global to the
 * process, so counts add up over all wrapped tables until Reset.
 */
#include "Runtime/GfxDevice/opengles/Tests/GlTestSupport.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"

#include <fstream>
#include <iterator>

std::map<std::string, int>& GlCallLog::Counts()
{
    static std::map<std::string, int> counts;
    return counts;
}

std::vector<std::string>& GlCallLog::Order()
{
    static std::vector<std::string> order;
    return order;
}

void GlCallLog::Reset()
{
    Counts().clear();
    Order().clear();
}

// Uses find so that asking adds no entry. A slot that was never called reads as 0, and so does a
// misspelt name.
int GlCallLog::Of(const char* slot)
{
    auto found = Counts().find(slot);
    return found != Counts().end() ? found->second : 0;
}

int GlCallLog::Total()
{
    int total = 0;
    for (const auto& entry : Counts())
        total += entry.second;
    return total;
}

namespace
{
// The tag gives each slot a type of its own; without it two entry points with the same signature
// would share one `real` pointer and forward to the wrong function.
template <class Tag, class Function>
struct CountingSlot;

template <class Tag, class Result, class... Arguments>
struct CountingSlot<Tag, Result (*)(Arguments...)>
{
    static inline Result (*real)(Arguments...) = nullptr;
    static Result Call(Arguments... arguments)
    {
        ++GlCallLog::Counts()[Tag::Name()];
        GlCallLog::Order().push_back(Tag::Name());
        return real(arguments...);
    }
};

// One tag type per entry point, whose Name is the slot's name as text.
#define VEXRA_GL_TEST_TAG(name, type) \
    struct CountTag_##name \
    { \
        static const char* Name() { return #name; } \
    };
VEXRA_GL_CORE_ENTRY_POINTS(VEXRA_GL_TEST_TAG)
VEXRA_GL_FALLBACK_ENTRY_POINTS(VEXRA_GL_TEST_TAG)
#undef VEXRA_GL_TEST_TAG
}  // namespace

void CountGlCalls(GlEntryPoints& gl)
{
// A slot that already holds its wrapper is passed over, or `real` would point at the wrapper and
// the call would never end. A test can therefore call CountGlCalls again, and a slot replaced in
// between is wrapped anew.
#define VEXRA_GL_TEST_WRAP(name, type) \
    if (gl.name != nullptr && gl.name != &CountingSlot<CountTag_##name, type>::Call) \
    { \
        CountingSlot<CountTag_##name, type>::real = gl.name; \
        gl.name = &CountingSlot<CountTag_##name, type>::Call; \
    }
    VEXRA_GL_CORE_ENTRY_POINTS(VEXRA_GL_TEST_WRAP)
    VEXRA_GL_FALLBACK_ENTRY_POINTS(VEXRA_GL_TEST_WRAP)
#undef VEXRA_GL_TEST_WRAP
    GlCallLog::Reset();
}

GlEntryLookup FakeGlLookup::Lookup()
{
    // Passes the fake's own address along, so it has to outlive each use of the lookup.
    return GlEntryLookup{&FakeGlLookup::Resolve, &FakeGlLookup::Resolve, this};
}

void* FakeGlLookup::Resolve(const char* name, void* self)
{
    FakeGlLookup& fake = *static_cast<FakeGlLookup*>(self);
    // Given functions take precedence, then `answers` decides, and a refused name resolves to
    // null.
    auto function = fake.functions.find(name);
    if (function != fake.functions.end())
        return function->second;
    if (!fake.answers(name))
        return nullptr;
    // A name asked for twice gets the same address both times.
    for (std::string& known : fake.m_Names)
        if (known == name)
            return &known;
    // The addresses handed out must stay valid while more names are added; a deque keeps its
    // elements in place when it grows at the end.
    fake.m_Names.emplace_back(name);
    return &fake.m_Names.back();
}

std::string FakeGlLookup::NameOf(const void* slot) const
{
    // Compares addresses and never reads through the slot, so null and real functions are fine to
    // pass.
    for (const std::string& known : m_Names)
        if (&known == slot)
            return known;
    return "";
}

ArgumentScope::ArgumentScope(std::vector<const char*> arguments)
    : m_Arguments(std::move(arguments)), m_SavedCount(GetCommandLineArgumentCount()), m_Saved(GetCommandLineArguments())
{
    // Passes the member's array and not the parameter's, so the pointers live as long as the
    // scope.
    SetCommandLineArguments(static_cast<int>(m_Arguments.size()), m_Arguments.data());
}

ArgumentScope::~ArgumentScope()
{
    SetCommandLineArguments(m_SavedCount, m_Saved);
}

void GlContextTest::SetUp()
{
    // Saved before anything can skip, because TearDown writes the caps back in each case.
    m_SavedCaps = GetGraphicsCaps();
    if (!m_Context.Create())
        GTEST_SKIP() << "no surfaceless OpenGL ES context: " << m_Context.GetError();
    m_Api = VEXRA_NEW(GlApi, MemLabel::GfxDevice)();
    m_Level = kGlLevelES31AEP;
    m_Api->Init(GetGraphicsCaps(), &m_Level);
    m_Api->ResetState(GlContextObject{0, m_Api->GetCurrentContext()});
    // Errors raised during start-up are discarded so that a test counts its own alone.
    DrainGlErrors();
}

void GlContextTest::TearDown()
{
    if (m_Api != nullptr)
    {
        // The pool goes first, while GlApi and the context are still there for its buffers; the
        // context goes after GlApi.
        DestroyBufferPool();
        VEXRA_DELETE(m_Api, MemLabel::GfxDevice);
        m_Api = nullptr;
    }
    m_Context.Destroy();
    GetGraphicsCaps() = m_SavedCaps;
    if (m_OwnsTextureHandleMap)
        TextureHandleMap::Destroy();
    m_OwnsTextureHandleMap = false;
}

void GlContextTest::UseTextureHandleMap()
{
    // A map that already exists is left to its owner; TearDown destroys only one made here.
    if (TextureHandleMap::Exists())
        return;
    TextureHandleMap::Create();
    m_OwnsTextureHandleMap = true;
}

int GlContextTest::DrainGlErrors()
{
    int count = 0;
    // glGetError returns one queued error per call, so it is asked until none is left.
    while (m_Api->gl.glGetError() != GL_NO_ERROR)
        ++count;
    return count;
}

uint32_t GlContextTest::MakeFramebuffer(uint32_t texture)
{
    GLuint fbo = 0;
    m_Api->gl.glGenFramebuffers(1, &fbo);
    // Goes straight to GL, so GlApi's record of the bound framebuffer does not change; the caller
    // unbinds and deletes the result.
    m_Api->gl.glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    m_Api->gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    return fbo;
}

core::string ReadTestShader(const char* name)
{
    std::string path(VEXRA_SOURCE_DIR);
    path += "/Runtime/GfxDevice/opengles/Tests/Shaders/";
    path += name;
    std::ifstream file(path);
    // A function that returns a value cannot use ASSERT, so a missing file is recorded as a
    // failure and the text comes back empty.
    EXPECT_TRUE(file.good()) << name;
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return core::string(text.c_str(), text.size());
}
