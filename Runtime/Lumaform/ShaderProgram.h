#pragma once
// The compiled variants of one stage of a pass (Lumaform::Program, one Lumaform::SubProgram per
// keyword set it was compiled for), the best-match rule that maps an enabled keyword set to a
// variant, the per-program variant cache, and the failed keyword sets of variants the device
// cannot run.
//
//     Lumaform::Program* program = VEXRA_NEW(Lumaform::Program, MemLabel::Shader)(2, kStageVertex);
//     program->AddSubProgram(subProgram);                 // built from the stored form
//     int status = 0;
//     Lumaform::SubProgram* chosen = program->GetMatchingSubProgram(enabled, &matched, status);
//
// Matching: score = keywords both in the variant and requested - 16 x keywords only in the
// variant; the highest score wins, ties keep the earlier variant, failed sets never win. A miss
// (null included) is cached so the walk runs once per keyword set until failed variants are
// removed, which clears the cache.
//
// Threads: lookups run on the main thread and on render jobs. The cache is a reader-writer locked
// hash map; the failed keyword sets have their own reader-writer lock. Adding and removing
// variants happens on the thread that builds or re-checks shaders, never while jobs render (with
// jobified rendering a failed variant is reported, not removed).
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/ReadWriteLock.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Shaders/ShaderKeywords.h"

class GpuProgram;

namespace Lumaform
{
// Stage slots of a pass: 0 is never filled.
enum ProgramStage : int32_t
{
    kStageNone = 0,
    kStageVertex = 1,
    kStageFragment = 2,
    kStageGeometry = 3,
    kStageHull = 4,
    kStageDomain = 5,
    kStageCount = 6,
};

// The GPU program kind of the OpenGL ES GLSL programs (GpuProgram::m_ImplType).
inline constexpr int32_t kGlslGpuProgramKind = 6;

// xxHash32 of the 32 bytes of a keyword set (seed 0x8F37154B).
uint32_t HashKeywordSet(const ShaderKeywordSet& set);
int32_t ScoreKeywordMatch(const ShaderKeywordSet& variant, const ShaderKeywordSet& requested);

// A sorted, unique list of property ids (a pass's read properties); locked because GPU programs
// created on render jobs add to it.
class PropertyIdSet
{
public:
    void Insert(const std::vector<int32_t>& ids);
    void Insert(int32_t id);
    bool Contains(int32_t id) const;
    std::vector<int32_t> Copy() const;

private:
    mutable ReadWriteLock m_Lock;
    std::vector<int32_t> m_Ids;
};

// A list of keyword sets behind a reader-writer lock.
class KeywordSetList
{
public:
    // False when an equal set is already present.
    bool Add(const ShaderKeywordSet& set);
    void Merge(const KeywordSetList& other);
    bool Contains(const ShaderKeywordSet& set) const;
    std::vector<ShaderKeywordSet> Copy() const;
    size_t Size() const;

private:
    mutable ReadWriteLock m_Lock;
    std::vector<ShaderKeywordSet> m_Sets;
};

class SubProgram
{
public:
    SubProgram(const core::string& shaderName, int32_t gpuProgramType, const std::vector<uint8_t>& code,
               const ShaderKeywordSet& keywords, int32_t stage, PropertyIdSet* passReadProperties);
    ~SubProgram();
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    // Asks the device for the GPU program once; a vertex program without code never gets one
    // (it would draw with whatever program was bound before). Safe to call from several threads:
    // the first program stored wins, a later one goes back to the device.
    void CreateGpuProgram();
    void ReleaseGpuProgram();
    GpuProgram* GetGpuProgram() const { return __atomic_load_n(&m_GpuProgram, __ATOMIC_ACQUIRE); }
    // The program exists and the device can run it (or the device is the placeholder renderer).
    bool IsUsable() const;

    const ShaderKeywordSet& GetKeywords() const { return m_Keywords; }
    int32_t GetGpuProgramType() const { return m_GpuProgramType; }
    int32_t GetStage() const { return m_Stage; }
    int32_t GetChannelMask() const { return m_ChannelMask; }
    void SetChannelMask(int32_t mask) { m_ChannelMask = mask; }
    void SetChannelBinding(int32_t source, uint8_t slot) { m_Channels[source] = slot; }
    uint8_t GetChannelBinding(int32_t source) const { return m_Channels[source]; }
    bool HasChannelMask() const { return m_ChannelMask != 0; }
    // Texture and random-write parameters the stored form declares (limits are checked on them).
    int32_t m_TextureParameterCount = 0;
    int32_t m_UAVParameterCount = 0;

private:
    Mutex m_CreateMutex;
    GpuProgram* m_GpuProgram = nullptr;
    int32_t m_ChannelMask = 0;
    uint8_t m_Channels[32];
    ShaderKeywordSet m_Keywords;
    int32_t m_GpuProgramType;
    int32_t m_Stage;
    std::vector<uint8_t> m_Source;
    core::string m_Name;
    PropertyIdSet* m_PassReadProperties;
};

// Status of GetMatchingSubProgram.
enum : int32_t { kMatchOk = 0, kMatchFailed = 2 };

class Program : public ThreadSharedObject
{
public:
    Program(size_t expectedSubPrograms, int32_t stage);
    ~Program() override;

    // Keeps a variant the device can run (or whose GPU program is not made yet); destroys one it
    // refuses and remembers its keyword set as failed.
    void AddSubProgram(SubProgram* subProgram);
    // The cached or best variant for requested; creates its GPU program on first use. A variant
    // that turns out unusable is added to the failed sets (its own set into matched when given)
    // and status becomes kMatchFailed.
    SubProgram* GetMatchingSubProgram(const ShaderKeywordSet& requested, ShaderKeywordSet* matched, int32_t& status);
    SubProgram* FindBestSubProgram(const ShaderKeywordSet& requested) const;
    void AddFailedKeywordSet(const ShaderKeywordSet& set);
    // Clears the cache, then destroys every variant whose set is in sets.
    void RemoveFailedSubPrograms(const std::vector<ShaderKeywordSet>& sets);
    bool HasFailedVariant(const KeywordSetList& sets) const;

    size_t GetSubProgramCount() const { return m_SubPrograms.size(); }
    SubProgram* GetSubProgram(size_t index) const { return m_SubPrograms[index]; }
    const KeywordSetList& GetFailedKeywordSets() const { return m_FailedSets; }
    int32_t GetGpuProgramID() const { return m_GpuProgramID; }
    void SetGpuProgramID(int32_t id) { m_GpuProgramID = id; }
    int32_t GetStage() const { return m_Stage; }
    bool HasVariants() const { return m_HasVariants && !m_SubPrograms.empty(); }
    bool UsesShadowKeywords() const;
    size_t GetCacheSize() const;

private:
    struct KeyHash
    {
        size_t operator()(const ShaderKeywordSet& set) const { return HashKeywordSet(set); }
    };
    std::vector<SubProgram*> m_SubPrograms;
    std::vector<ShaderKeywordSet> m_KeywordSets;
    mutable ReadWriteLock m_CacheLock;
    std::unordered_map<ShaderKeywordSet, SubProgram*, KeyHash> m_Cache;
    KeywordSetList m_FailedSets;
    int32_t m_GpuProgramID = -1;
    int32_t m_Stage;
    bool m_HasVariants = false;
};
}  // namespace Lumaform
