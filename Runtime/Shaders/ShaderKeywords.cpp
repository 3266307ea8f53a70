/*
 * Keeps the process-wide table from keyword names to indexes and the bit-set operations built on
 * those indexes. GetIndex creates the table if needed, looks the name up under a shared lock, and
 * takes the exclusive lock only to add a new one. A ShaderKeywordSet holds bits and no names, so
 * turning it into text goes through GetName and reading text goes through GetIndex, which can
 * register names on the way. Cleanup frees the table and the name copies it owns.
 */
#include "Runtime/Shaders/ShaderKeywords.h"

#include <algorithm>
#include <map>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/ReadWriteLock.h"
#include "Runtime/Core/Utilities/ReportOnce.h"

namespace
{
// Compares the characters, so a caller's own pointer finds the table's copy; neither argument may
// be null.
struct TextLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};
using KeywordMap = std::map<const char*, int32_t, TextLess, stl_allocator<std::pair<const char* const, int32_t>>>;

// Null before any static constructor runs, so other statics can ask for an index during start-up.
constinit KeywordMap* s_Keywords = nullptr;

ReadWriteLock& KeywordLock()
{
    static ReadWriteLock s_Lock;
    return s_Lock;
}

// Callers hold the lock (either way).
int32_t FindLocked(const char* name)
{
    const auto found = s_Keywords->find(name);
    return found != s_Keywords->end() ? found->second : -1;
}

// The map stores bare pointers, so it needs copies that outlive the caller's text. Cleanup frees
// them under the same memory label.
char* CopyName(const char* name)
{
    const size_t length = std::strlen(name) + 1;
    char* copy = static_cast<char*>(VEXRA_MALLOC_ALIGNED(MemLabel::Shader, length, 16));
    std::memcpy(copy, name, length);
    return copy;
}

// Walks the table, so the caller must hold the lock.
void ReportTableFull(const char* name)
{
    core::string text = Format("Maximum number (%i) of shader keywords exceeded, keyword %s will be ignored.\n"
                               "You will have to delete some shaders or make them use less keywords.\n"
                               "Keywords used in project now:",
                               ShaderKeywords::kMaxKeywords, name);
    for (const auto& entry : *s_Keywords)
    {
        text += " ";
        text += entry.first;
    }
    ReportMessageOnce(text.c_str(), kLogModeError);
}
}  // namespace

namespace ShaderKeywords
{
// The position becomes the index in Initialize, so the order must match BuiltinShaderKeyword.
const char* const kBuiltinNames[kBuiltinShaderKeywordCount] = {
    "SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT", "POINT_COOKIE", "SHADOWS_DEPTH", "SHADOWS_SCREEN",
    "SHADOWS_CUBE", "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES", "SHADOWS_SINGLE_CASCADE", "LIGHTMAP_ON",
    "DIRLIGHTMAP_COMBINED", "DYNAMICLIGHTMAP_ON", "LIGHTMAP_SHADOW_MIXING", "SHADOWS_SHADOWMASK", "FOG_LINEAR",
    "FOG_EXP", "FOG_EXP2", "_EMISSION", "VERTEXLIGHT_ON", "SOFTPARTICLES_ON", "VEXRA_HDR_ON", "LOD_FADE_PERCENTAGE",
    "LOD_FADE_CROSSFADE", "INSTANCING_ON", "PROCEDURAL_INSTANCING_ON", "VEXRA_SINGLE_PASS_STEREO",
    "ETC1_EXTERNAL_ALPHA", "STEREO_INSTANCING_ON", "STEREO_MULTIVIEW_ON", "EDITOR_VISUALIZATION",
};

int32_t GetIndex(const char* name)
{
    VEXRA_ASSERT(name != nullptr);
    // The acquire load pairs with the release store in Initialize: a thread that sees the pointer
    // also sees the built-in names. Initialize takes the write lock itself, so it must be called
    // before any lock is held here.
    if (__atomic_load_n(&s_Keywords, __ATOMIC_ACQUIRE) == nullptr)
        Initialize();
    ReadWriteLock& lock = KeywordLock();
    {
        ReadWriteLock::AutoReadLock read(lock);
        const int32_t index = FindLocked(name);
        if (index >= 0)
            return index;
        if (static_cast<int32_t>(s_Keywords->size()) >= kMaxKeywords)
        {
            ReportTableFull(name);
            // 256 names fill indexes 0 to 255, so the 257th name shares 255 with the last one
            // registered.
            return kMaxKeywords - 1;
        }
    }
    // Copied between the two locks, which keeps the allocation out of the exclusive section.
    char* copy = CopyName(name);
    ReadWriteLock::AutoWriteLock write(lock);
    // Looked up again because another thread may have added the name, or filled the table, after
    // the read lock was released. The copy is then not needed and is freed.
    const int32_t index = FindLocked(copy);
    if (index >= 0 || static_cast<int32_t>(s_Keywords->size()) >= kMaxKeywords)
    {
        VEXRA_FREE(MemLabel::Shader, copy);
        if (index >= 0)
            return index;
        ReportTableFull(name);
        return kMaxKeywords - 1;
    }
    // Entries are not removed one by one, so the size is the next free index; the first name after
    // the built-in ones gets 32.
    const int32_t added = static_cast<int32_t>(s_Keywords->size());
    s_Keywords->emplace(copy, added);
    return added;
}

const char* GetName(int32_t index)
{
    if (__atomic_load_n(&s_Keywords, __ATOMIC_ACQUIRE) == nullptr)
        Initialize();
    ReadWriteLock::AutoReadLock read(KeywordLock());
    // The map is ordered by name, so finding an index means a linear scan.
    for (const auto& entry : *s_Keywords)
    {
        if (entry.second == index)
            return entry.first;
    }
    return "";
}

int32_t GetCount()
{
    if (__atomic_load_n(&s_Keywords, __ATOMIC_ACQUIRE) == nullptr)
        Initialize();
    ReadWriteLock::AutoReadLock read(KeywordLock());
    return static_cast<int32_t>(s_Keywords->size());
}

void Initialize()
{
    // The built-in names enter before the table is published, so no other name can take their indexes.
    ReadWriteLock::AutoWriteLock write(KeywordLock());
    // Two threads can both see a null table and come here; the second finds it made and leaves.
    if (s_Keywords != nullptr)
        return;
    KeywordMap* keywords = VEXRA_NEW(KeywordMap, MemLabel::Shader)(KeywordMap::allocator_type(MemLabel::Shader));
    for (int32_t i = 0; i < kBuiltinShaderKeywordCount; ++i)
        keywords->emplace(CopyName(kBuiltinNames[i]), i);
    __atomic_store_n(&s_Keywords, keywords, __ATOMIC_RELEASE);
}

void Cleanup()
{
    ReadWriteLock::AutoWriteLock write(KeywordLock());
    if (s_Keywords == nullptr)
        return;
    // The map does not own its key text, so the copies are freed before it. A later call builds a
    // new table, in which names other than the built-in ones are numbered afresh in order of first
    // use.
    for (const auto& entry : *s_Keywords)
        VEXRA_FREE(MemLabel::Shader, const_cast<char*>(entry.first));
    VEXRA_DELETE(s_Keywords, MemLabel::Shader);
    s_Keywords = nullptr;
}
}  // namespace ShaderKeywords

void ShaderKeywordSet::Merge(const ShaderKeywordSet& other)
{
    // Four 64-bit words cover the 256 indexes; index 70 is bit 6 of word 1.
    for (int32_t i = 0; i < 4; ++i)
        m_Bits[i] |= other.m_Bits[i];
}

void ShaderKeywordSet::Remove(const ShaderKeywordSet& other)
{
    for (int32_t i = 0; i < 4; ++i)
        m_Bits[i] &= ~other.m_Bits[i];
}

int32_t ShaderKeywordSet::CountEnabled() const
{
    int32_t count = 0;
    for (uint64_t word : m_Bits)
        count += __builtin_popcountll(word);
    return count;
}

void ShaderKeywordSet::GetNames(std::vector<core::string>& names) const
{
    names.clear();
    names.reserve(static_cast<size_t>(CountEnabled()));
    for (int32_t i = 0; i < ShaderKeywords::kMaxKeywords; ++i)
    {
        if (IsEnabled(i))
            names.emplace_back(ShaderKeywords::GetName(i));
    }
    // The loop above yields index order, which depends on when names were registered; sorting
    // makes the text independent of that.
    std::sort(names.begin(), names.end(),
              [](const core::string& a, const core::string& b) { return std::strcmp(a.c_str(), b.c_str()) < 0; });
}

core::string ShaderKeywordSet::ToString() const
{
    std::vector<core::string> names;
    GetNames(names);
    // One space between neighbours: FOG_EXP and SPOT need 1 + 7 + 4 = 12. The empty case is
    // separate because 0 - 1 would wrap in size_t.
    size_t length = names.empty() ? 0 : names.size() - 1;
    for (const core::string& name : names)
        length += name.size();
    core::string text;
    text.reserve(length);
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (i > 0)
            text += " ";
        text += names[i];
    }
    return text;
}

ShaderKeywordSet ShaderKeywordSet::FromString(const char* text)
{
    VEXRA_ASSERT(text != nullptr);
    ShaderKeywordSet set;
    core::string piece;
    // The loop also handles the terminator, so the last piece is stored without a trailing space.
    // "SPOT  POINT" enables 0 and 3, the doubled space giving an empty piece that is skipped.
    for (const char* p = text;; ++p)
    {
        if (*p == ' ' || *p == '\0')
        {
            if (!piece.empty())
                set.Enable(ShaderKeywords::GetIndex(piece.c_str()));
            piece.clear();
            if (*p == '\0')
                break;
        }
        else
            piece += *p;
    }
    return set;
}
