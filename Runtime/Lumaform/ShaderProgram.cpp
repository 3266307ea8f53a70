/*
 * Picks, creates and retires the GPU programs behind one stage of a pass. A lookup tries the cache
 * of earlier answers first, then scores the stored keyword sets against the request, and the
 * winning variant asks the device for its GPU program only at that point. A variant that proves
 * unusable during a lookup leaves entries on the failed list, which later scoring consults, and it
 * stays in memory until a separate removal step destroys it. The variant list and the keyword set
 * list run in parallel, so they must grow and shrink together.
 */
#include "Runtime/Lumaform/ShaderProgram.h"

#include <xxhash.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"

namespace Lumaform
{
namespace
{
constexpr uint32_t kKeywordHashSeed = 0x8F37154Bu;

bool IsPlaceholderRenderer()
{
    // The device test comes first, since the renderer type can only be asked of a device that
    // exists.
    return IsGfxDevice() && GetRealGfxDevice().GetRendererType() == kGfxRendererNull;
}

bool IsGlslProgramType(int32_t type)
{
    return type >= kShaderGpuProgramGLSLFirst && type <= kShaderGpuProgramGLSLLast;
}
}  // namespace

uint32_t HashKeywordSet(const ShaderKeywordSet& set)
{
    // The words go through a local array so that the hash covers exactly the 4 x 8 key bytes,
    // whatever the layout of the set itself. Equal sets give equal hashes, which the cache map
    // needs.
    uint64_t words[4];
    for (int32_t i = 0; i < 4; ++i)
        words[i] = set.Word(i);
    return XXH32(words, sizeof(words), kKeywordHashSeed);
}

// An AND counts the shared keywords, an AND with the inverted request the ones nobody asked for.
// Variant {A, B} against request {A, C} gives 1 - 16 x 1 = -15, so a variant with no keywords, at
// 0, beats it. Requested keywords that the variant lacks cost nothing.
int32_t ScoreKeywordMatch(const ShaderKeywordSet& variant, const ShaderKeywordSet& requested)
{
    int32_t matched = 0;
    int32_t extra = 0;
    for (int32_t i = 0; i < 4; ++i)
    {
        matched += __builtin_popcountll(variant.Word(i) & requested.Word(i));
        extra += __builtin_popcountll(variant.Word(i) & ~requested.Word(i));
    }
    return matched - 16 * extra;
}

// --- Property id sets and keyword set lists -------------------------------------------------------

void PropertyIdSet::Insert(const std::vector<int32_t>& ids)
{
    ReadWriteLock::AutoWriteLock lock(m_Lock);
    for (int32_t id : ids)
    {
        // The first id not below the new one serves both as the duplicate test and as the insert
        // position that keeps the list sorted for Contains: 4 into {2, 7} lands before 7, and a
        // second 7 is dropped.
        auto at = std::lower_bound(m_Ids.begin(), m_Ids.end(), id);
        if (at == m_Ids.end() || *at != id)
            m_Ids.insert(at, id);
    }
}

void PropertyIdSet::Insert(int32_t id)
{
    Insert(std::vector<int32_t>{id});
}

bool PropertyIdSet::Contains(int32_t id) const
{
    ReadWriteLock::AutoReadLock lock(m_Lock);
    return std::binary_search(m_Ids.begin(), m_Ids.end(), id);
}

std::vector<int32_t> PropertyIdSet::Copy() const
{
    ReadWriteLock::AutoReadLock lock(m_Lock);
    return m_Ids;
}

bool KeywordSetList::Add(const ShaderKeywordSet& set)
{
    // One write lock spans the search and the append; otherwise two threads could both miss and
    // add the same set twice.
    ReadWriteLock::AutoWriteLock lock(m_Lock);
    if (std::find(m_Sets.begin(), m_Sets.end(), set) != m_Sets.end())
        return false;
    m_Sets.push_back(set);
    return true;
}

void KeywordSetList::Merge(const KeywordSetList& other)
{
    if (&other == this)
        return;
    // The copy releases the other list's lock before Add takes this one, so the two are not held
    // together and lists merged into each other on two threads cannot deadlock.
    const std::vector<ShaderKeywordSet> sets = other.Copy();
    for (const ShaderKeywordSet& set : sets)
        Add(set);
}

bool KeywordSetList::Contains(const ShaderKeywordSet& set) const
{
    ReadWriteLock::AutoReadLock lock(m_Lock);
    return std::find(m_Sets.begin(), m_Sets.end(), set) != m_Sets.end();
}

std::vector<ShaderKeywordSet> KeywordSetList::Copy() const
{
    ReadWriteLock::AutoReadLock lock(m_Lock);
    return m_Sets;
}

size_t KeywordSetList::Size() const
{
    ReadWriteLock::AutoReadLock lock(m_Lock);
    return m_Sets.size();
}

// --- Sub-programs ----------------------------------------------------------------------------------

SubProgram::SubProgram(const core::string& shaderName, int32_t gpuProgramType, const std::vector<uint8_t>& code,
                       const ShaderKeywordSet& keywords, int32_t stage, PropertyIdSet* passReadProperties)
    : m_Keywords(keywords),
      m_GpuProgramType(gpuProgramType),
      m_Stage(stage),
      m_Source(code),
      m_Name(shaderName),
      m_PassReadProperties(passReadProperties)
{
    // 0xFF marks a channel as unbound, which leaves slot 0 free to be a real binding.
    std::memset(m_Channels, 0xFF, sizeof(m_Channels));
}

SubProgram::~SubProgram()
{
    ReleaseGpuProgram();
}

void SubProgram::CreateGpuProgram()
{
    // Checked first without the mutex, so calls after creation cost little. The check is repeated
    // under the mutex because another thread may have stored the program while this one waited.
    if (GetGpuProgram() != nullptr || !IsGfxDevice())
        return;
    Mutex::AutoLock lock(m_CreateMutex);
    if (GetGpuProgram() != nullptr || (m_Source.empty() && m_Stage == kStageVertex && IsGlslProgramType(m_GpuProgramType)))
        return;   // a vertex stage without code stays without a program: the variant fails
    GfxDevice& device = GetGfxDevice();
    GpuProgramCreationOutput output;
    // The vertex inputs the programs read, by channel (a device that binds attributes by index
    // takes them from here).
    for (int32_t channel = 0; channel < 8; ++channel)
        if (m_Channels[channel] != 0xFF)
            output.bindings[channel] = m_Channels[channel];
    const core::string source(reinterpret_cast<const char*>(m_Source.data()), m_Source.size());
    GpuProgram* program = device.CreateGpuProgram(m_GpuProgramType, source, output);
    // The code is kept when the device returns nothing, so a later call can try again.
    if (program == nullptr)
        return;
    if (program->IsSupported())
        device.SetGpuProgramName(program, m_Name.c_str());
    if (m_PassReadProperties != nullptr && program->GetReadPropertyIds() != nullptr)
        m_PassReadProperties->Insert(*program->GetReadPropertyIds());
    // The release store comes after the naming and the property collection, so a thread that sees
    // the pointer through GetGpuProgram also sees that work done. The code bytes are given up only
    // then.
    __atomic_store_n(&m_GpuProgram, program, __ATOMIC_RELEASE);
    m_Source.clear();
    m_Source.shrink_to_fit();
}

void SubProgram::ReleaseGpuProgram()
{
    // The exchange hands the pointer to a single caller; a second release finds null and does not
    // destroy the program again.
    GpuProgram* program = __atomic_exchange_n(&m_GpuProgram, nullptr, __ATOMIC_ACQ_REL);
    if (program == nullptr)
        return;
    if (IsGfxDevice())
        GetGfxDevice().DestroyGpuProgram(program);
    else
        VEXRA_DELETE(program, MemLabel::GfxDevice);
}

bool SubProgram::IsUsable() const
{
    const GpuProgram* program = GetGpuProgram();
    // On the null renderer an existing program counts as usable even when it reports no support;
    // lookups there would otherwise end as failed.
    return program != nullptr && (program->IsSupported() || IsPlaceholderRenderer());
}

// --- Programs --------------------------------------------------------------------------------------

Program::Program(size_t expectedSubPrograms, int32_t stage) : ThreadSharedObject(MemLabel::Shader), m_Stage(stage)
{
    m_SubPrograms.reserve(expectedSubPrograms);
    m_KeywordSets.reserve(expectedSubPrograms);
}

Program::~Program()
{
    for (SubProgram* subProgram : m_SubPrograms)
        VEXRA_DELETE(subProgram, MemLabel::Shader);
}

// Takes ownership. A kept variant is deleted by the destructor or by RemoveFailedSubPrograms, a
// refused one right here, so the caller must not use the pointer after a refusal.
void Program::AddSubProgram(SubProgram* subProgram)
{
    if (subProgram == nullptr)
        return;
    m_HasVariants = true;
    if (subProgram->GetGpuProgram() == nullptr || subProgram->IsUsable())
    {
        m_SubPrograms.push_back(subProgram);
        m_KeywordSets.push_back(subProgram->GetKeywords());
        return;
    }
    m_FailedSets.Add(subProgram->GetKeywords());
    VEXRA_DELETE(subProgram, MemLabel::Shader);
}

SubProgram* Program::FindBestSubProgram(const ShaderKeywordSet& requested) const
{
    // Copied once, so the loop does not lock the list for each candidate.
    const std::vector<ShaderKeywordSet> failed = m_FailedSets.Copy();
    SubProgram* best = nullptr;
    int32_t bestScore = INT_MIN;
    for (size_t i = 0; i < m_KeywordSets.size(); ++i)
    {
        const int32_t score = ScoreKeywordMatch(m_KeywordSets[i], requested);
        if (score > bestScore && std::find(failed.begin(), failed.end(), m_KeywordSets[i]) == failed.end())
        {
            bestScore = score;
            best = m_SubPrograms[i];
        }
    }
    return best;
}

SubProgram* Program::GetMatchingSubProgram(const ShaderKeywordSet& requested, ShaderKeywordSet* matched,
                                           int32_t& status)
{
    status = kMatchOk;
    if (m_GpuProgramID == -1 && m_SubPrograms.empty())
        return nullptr;
    {
        ReadWriteLock::AutoReadLock lock(m_CacheLock);
        auto found = m_Cache.find(requested);
        if (found != m_Cache.end())
            return found->second;
    }
    SubProgram* result = FindBestSubProgram(requested);
    if (result != nullptr)
    {
        result->CreateGpuProgram();
        if (!result->IsUsable())
        {
            // The variant's own set is recorded only when the caller passes matched. The unusable
            // variant is still returned, so callers have to look at status and not just at the
            // pointer.
            m_FailedSets.Add(requested);
            if (matched != nullptr)
            {
                m_FailedSets.Add(result->GetKeywords());
                *matched = result->GetKeywords();
            }
            status = kMatchFailed;
        }
    }
    // A failed result stays out of the cache because a hit returns with kMatchOk. If two threads
    // miss on the same set, emplace keeps the first entry.
    if (status != kMatchFailed)
    {
        ReadWriteLock::AutoWriteLock lock(m_CacheLock);
        m_Cache.emplace(requested, result);
    }
    return result;
}

void Program::AddFailedKeywordSet(const ShaderKeywordSet& set)
{
    m_FailedSets.Add(set);
}

bool Program::HasFailedVariant(const KeywordSetList& sets) const
{
    for (const ShaderKeywordSet& set : m_KeywordSets)
        if (sets.Contains(set))
            return true;
    return false;
}

void Program::RemoveFailedSubPrograms(const std::vector<ShaderKeywordSet>& sets)
{
    {
        // Cleared before any variant is deleted, since the entries point at the variants.
        ReadWriteLock::AutoWriteLock lock(m_CacheLock);
        m_Cache.clear();
        m_Cache.rehash(32);
    }
    for (const ShaderKeywordSet& set : sets)
    {
        for (size_t i = 0; i < m_KeywordSets.size();)
        {
            if (!(m_KeywordSets[i] == set))
            {
                ++i;
                continue;
            }
            // The last variant moves into the freed slot and the index stays put, so the moved one
            // is checked too: removing A from {A, B, C} leaves {C, B}. The new order also decides
            // later ties in scoring.
            VEXRA_DELETE(m_SubPrograms[i], MemLabel::Shader);
            m_SubPrograms[i] = m_SubPrograms.back();
            m_KeywordSets[i] = m_KeywordSets.back();
            m_SubPrograms.pop_back();
            m_KeywordSets.pop_back();
        }
    }
}

bool Program::UsesShadowKeywords() const
{
    // True when bit 5, 6 or 7 of the first word is set in some variant: a low byte of 0x20 passes,
    // 0x1F does not.
    for (const ShaderKeywordSet& set : m_KeywordSets)
        if ((set.Word(0) & 0xFFu) >= 32u)
            return true;
    return false;
}

size_t Program::GetCacheSize() const
{
    ReadWriteLock::AutoReadLock lock(m_CacheLock);
    return m_Cache.size();
}
}  // namespace Lumaform
