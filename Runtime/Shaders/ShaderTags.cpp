/*
 * Keeps one map from case-folded text to id, guarded by one lock and created on first use or at
 * start-up. An id is the size of the map when its text enters, and single entries are not removed,
 * so ids are dense and stay valid until CleanupShaderTags. Lookups try the shared lock first and
 * take the exclusive one just for a new text. The map owns heap copies of its keys, which cleanup
 * frees by hand.
 */
#include "Runtime/Shaders/ShaderTags.h"

#include <map>

#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Threads/ReadWriteLock.h"

constinit ShaderTagID kShaderTagLightMode;
constinit ShaderTagID kShaderTagShadowCaster;
constinit ShaderTagID kShaderTagShadowCollector;
constinit ShaderTagID kShaderTagVertex;
constinit ShaderTagID kShaderTagVertexLM;
constinit ShaderTagID kShaderTagVertexLMRGBM;
constinit ShaderTagID kShaderTagTrue;
constinit ShaderTagID kShaderTagQueue;
constinit ShaderTagID kShaderTagRequireOptions;
constinit ShaderTagID kShaderTagForceNoShadowCasting;
constinit ShaderTagID kShaderTagIgnoreProjector;
constinit ShaderTagID kShaderTagShadowSupport;
constinit ShaderTagID kShaderTagPassFlags;
constinit ShaderTagID kShaderTagRenderType;
constinit ShaderTagID kShaderTagDisableBatching;
constinit ShaderTagID kShaderTagLodFading;
constinit ShaderTagID kShaderTagRenderPipeline;
constinit ShaderTagID kLightModeTagValueIDs[kLightModeCount] = {};

namespace
{
unsigned char Fold(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// Stops at the first folded difference or at the end of a. The terminator sorts below other
// characters, so "Vertex" comes before "VertexLM"; texts that differ just in ASCII case compare as
// equal keys.
struct FoldedLess
{
    bool operator()(const char* a, const char* b) const
    {
        const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
        const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
        while (*x != 0 && Fold(*x) == Fold(*y))
        {
            ++x;
            ++y;
        }
        return Fold(*x) < Fold(*y);
    }
};
using TagMap = std::map<const char*, int32_t, FoldedLess, stl_allocator<std::pair<const char* const, int32_t>>>;

constinit TagMap* s_Tags = nullptr;

// A function-local static is built on first use, so the lock is ready even when another static's
// initialiser asks for a tag.
ReadWriteLock& TagLock()
{
    static ReadWriteLock s_Lock;
    return s_Lock;
}

// Row order decides the ids: "<invalid>" takes 0, so the rows get 1 to 17. Moving or inserting a
// row shifts the ids after it.
const struct
{
    ShaderTagID* id;
    const char* text;
} kWellKnown[] = {
    {&kShaderTagLightMode, "LIGHTMODE"},
    {&kShaderTagShadowCaster, "SHADOWCASTER"},
    {&kShaderTagShadowCollector, "SHADOWCOLLECTOR"},
    {&kShaderTagVertex, "Vertex"},
    {&kShaderTagVertexLM, "VertexLM"},
    {&kShaderTagVertexLMRGBM, "VertexLMRGBM"},
    {&kShaderTagTrue, "true"},
    {&kShaderTagQueue, "QUEUE"},
    {&kShaderTagRequireOptions, "REQUIREOPTIONS"},
    {&kShaderTagForceNoShadowCasting, "FORCENOSHADOWCASTING"},
    {&kShaderTagIgnoreProjector, "IGNOREPROJECTOR"},
    {&kShaderTagShadowSupport, "SHADOWSUPPORT"},
    {&kShaderTagPassFlags, "PASSFLAGS"},
    {&kShaderTagRenderType, "RenderType"},
    {&kShaderTagDisableBatching, "DisableBatching"},
    {&kShaderTagLodFading, "LodFading"},
    {&kShaderTagRenderPipeline, "RenderPipeline"},
};

char* CopyText(const char* text)
{
    const size_t length = std::strlen(text) + 1;
    char* copy = static_cast<char*>(VEXRA_MALLOC(MemLabel::Shader, length));
    std::memcpy(copy, text, length);
    return copy;
}

// Under the exclusive lock: the id of the copied text, entering it when new (else freeing the copy).
ShaderTagID Insert(TagMap& tags, char* copy)
{
    const auto found = tags.find(copy);
    if (found != tags.end())
    {
        VEXRA_FREE(MemLabel::Shader, copy);
        return ShaderTagID{found->second};
    }
    // The size before the insertion is the next unused id. The first spelling stays as the key,
    // and GetShaderTagName returns it.
    const int32_t id = static_cast<int32_t>(tags.size());
    tags.emplace(copy, id);
    return ShaderTagID{id};
}

// Indexed by LightMode, so the order must follow the enum. Five texts fold to rows of kWellKnown
// and reuse their ids, for example "VERTEX" gets 4; the other nine take 18 to 26.
const char* const kLightModeTexts[kLightModeCount] = {
    "ALWAYS", "VERTEX", "VERTEXLM", "VERTEXLMRGBM", "FORWARDBASE", "FORWARDADD", "PREPASSBASE",
    "PREPASSFINAL", "SHADOWCASTER", "SHADOWCOLLECTOR", "DEFERRED", "META", "MOTIONVECTORS", "NEVEREXECUTED",
};
}  // namespace

ShaderTagID GetShaderTagID(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return ShaderTagID{0};
    // Threads may race to this call; InitializeShaderTags checks again under the exclusive lock,
    // so one of them builds the map.
    if (__atomic_load_n(&s_Tags, __ATOMIC_ACQUIRE) == nullptr)
        InitializeShaderTags();
    ReadWriteLock& lock = TagLock();
    {
        ReadWriteLock::AutoReadLock read(lock);
        const auto found = s_Tags->find(text);
        if (found != s_Tags->end())
            return ShaderTagID{found->second};
    }
    // Copied before the exclusive lock is taken, to keep the allocation out of it. Another thread
    // can enter the same text between the two locks, which is why Insert searches again.
    char* copy = CopyText(text);
    ReadWriteLock::AutoWriteLock write(lock);
    return Insert(*s_Tags, copy);
}

core::string GetShaderTagName(ShaderTagID id)
{
    if (id.id == 0)
        return core::string();
    if (s_Tags != nullptr)
    {
        ReadWriteLock::AutoReadLock read(TagLock());
        // The map is sorted by text, so finding an id is a linear scan.
        for (const auto& entry : *s_Tags)
        {
            if (entry.second == id.id)
                return core::string(entry.first);
        }
    }
    return core::string("<unknown tag>");
}

LightMode LightModeFromTagValue(ShaderTagID value)
{
    if (value.id == 0)
        return kLightModeAlways;
    for (int32_t i = 0; i < kLightModeCount; ++i)
    {
        if (kLightModeTagValueIDs[i] == value)
            return static_cast<LightMode>(i);
    }
    // A pass with an unknown light mode value is never drawn as a known one, unlike a pass with no
    // value, which counts as always.
    return kLightModeNeverExecuted;
}

void InitializeShaderTags()
{
    // The fixed texts enter before the registry is published, so no other text can take their ids.
    ReadWriteLock::AutoWriteLock write(TagLock());
    // A repeated call keeps the existing registry and its ids.
    if (s_Tags != nullptr)
        return;
    TagMap* tags = VEXRA_NEW(TagMap, MemLabel::Shader)(TagMap::allocator_type(MemLabel::Shader));
    Insert(*tags, CopyText("<invalid>"));
    for (const auto& tag : kWellKnown)
        *tag.id = Insert(*tags, CopyText(tag.text));
    for (int32_t i = 0; i < kLightModeCount; ++i)
        kLightModeTagValueIDs[i] = Insert(*tags, CopyText(kLightModeTexts[i]));
    // Pairs with the acquire load in GetShaderTagID: a thread that sees the pointer also sees the
    // filled map.
    __atomic_store_n(&s_Tags, tags, __ATOMIC_RELEASE);
}

void CleanupShaderTags()
{
    ReadWriteLock::AutoWriteLock write(TagLock());
    if (s_Tags == nullptr)
        return;
    // The map holds bare pointers and does not free the texts. Deleting it afterwards compares no
    // keys, so the dangling ones are not read.
    for (const auto& entry : *s_Tags)
        VEXRA_FREE(MemLabel::Shader, const_cast<char*>(entry.first));
    VEXRA_DELETE(s_Tags, MemLabel::Shader);
    s_Tags = nullptr;
}
