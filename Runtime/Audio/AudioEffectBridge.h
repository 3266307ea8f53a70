#pragma once
// The audio effect bridge: effects offered by native plug-ins (and the engine's own "MasterDSP")
// are written against a plain description record with C callbacks (`AudioEffectDefinition`) and a
// per-instance state (`AudioEffectState`). The bridge builds the kit's DSP description once per
// definition (`AudioEffectDefinitionWrapper`, counted), creates kit DSPs with fresh states, and
// translates every kit DSP callback into the definition's callback: a definition callback that
// answers non-zero makes the kit call answer 80 (unsupported); a missing one answers 0.
//
//     AudioEffectDefinitionRef ref(&definition);
//     FMOD::DSP* dsp = ref.CreateDSP(system, &clockRecord, nullptr, nullptr);
//
// Create and release run on the main thread; process, reset, set-position and the parameter
// callbacks on the kit's mixer thread. The shared clock record is read there without a lock.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Kits/FMOD/FMOD.h"

struct AudioEffectState;
struct AudioEffectDefinition;

typedef int32_t (*AudioEffectCallback)(AudioEffectState* state);
typedef int32_t (*AudioEffectProcessCallback)(AudioEffectState* state, float* inbuffer, float* outbuffer,
                                              uint32_t length, int32_t inchannels, int32_t outchannels);
typedef int32_t (*AudioEffectPositionCallback)(AudioEffectState* state, uint32_t position);
typedef int32_t (*AudioEffectSetFloatCallback)(AudioEffectState* state, int32_t index, float value);
typedef int32_t (*AudioEffectGetFloatCallback)(AudioEffectState* state, int32_t index, float* value, char* valuestr);
typedef int32_t (*AudioEffectGetBufferCallback)(AudioEffectState* state, const char* name, float* buffer, int32_t numsamples);

enum : uint64_t { kAudioEffectSideChainTarget = 1, kAudioEffectSpatializer = 2 };

struct AudioEffectParameterDefinition
{
    char name[16];
    char unit[16];
    const char* description;
    float min;
    float max;
    float defaultval;
    float displayscale;
    float displayexponent;
    uint32_t padding;
};
static_assert(sizeof(AudioEffectParameterDefinition) == 64);

struct AudioEffectDefinition
{
    uint32_t structsize;
    uint32_t paramstructsize;
    uint32_t apiversion;
    uint32_t pluginversion;
    uint32_t channels;
    uint32_t numparameters;
    uint64_t flags;
    char name[32];
    AudioEffectCallback create;
    AudioEffectCallback release;
    AudioEffectCallback reset;
    AudioEffectProcessCallback process;
    AudioEffectPositionCallback setposition;
    AudioEffectParameterDefinition* paramdefs;
    AudioEffectSetFloatCallback setfloatparameter;
    AudioEffectGetFloatCallback getfloatparameter;
    AudioEffectGetBufferCallback getfloatbuffer;
};
static_assert(sizeof(AudioEffectDefinition) == 136);
static_assert(offsetof(AudioEffectDefinition, name) == 32);
static_assert(offsetof(AudioEffectDefinition, create) == 64);
static_assert(offsetof(AudioEffectDefinition, getfloatbuffer) == 128);

// The mixer's clock shared with effect states: the clock (advanced by "MasterDSP"), flags (bit 0
// after the first update, bit 1 while the player is paused), the output rate and the DSP buffer
// length.
struct DSPClockInfo
{
    std::atomic<uint64_t> dspTick{0};
    std::atomic<uint32_t> flags{0};
    std::atomic<uint32_t> sampleRate{0};
    std::atomic<uint32_t> dspBufferLength{0};
};
DSPClockInfo& GetDSPClockInfo();

class AudioEffectDefinitionWrapper;

struct AudioEffectState
{
    uint32_t structsize;
    uint32_t samplerate;
    uint64_t currdsptick;
    uint64_t prevdsptick;
    float* sidechainbuffer;
    void* effectdata;  // the caller record given at creation
    uint32_t flags;
    uint32_t padding0;
    DSPClockInfo* clockInfo;
    void* internal;    // the effect's own data (the spatializer record for spatializers)
    uint32_t dspbuffersize;
    uint32_t hostapiversion;
    AudioEffectDefinitionWrapper* wrapper;
    FMOD::DSP* dsp;
    uint8_t reserved[40];
};
static_assert(sizeof(AudioEffectState) == 128);

// The record a spatializer DSP is created with (its state's `internal`): what the source tells the
// plug-in every update. The bridge makes it with two identity matrices and frees it with the DSP.
struct SpatializerSourceData
{
    float listenerMatrix[16];
    float sourceMatrix[16];
    float spatialBlend;
    float reserved;
    float spread;       // degrees
    float stereoPan;
    // Set by the plug-in to take over distance attenuation: writes the gain for the distance and
    // the rolloff gain, answering 0 when it did.
    int32_t (*distanceAttenuationCallback)(AudioEffectState* state, float distance, float rolloffGain, float* gain);
};
inline constexpr size_t kSpatializerDataSize = 152;
static_assert(sizeof(SpatializerSourceData) == kSpatializerDataSize);

class AudioEffectDefinitionWrapper
{
public:
    explicit AudioEffectDefinitionWrapper(const AudioEffectDefinition& definition);
    ~AudioEffectDefinitionWrapper();
    void Retain() { m_Count.fetch_add(1, std::memory_order_relaxed); }
    void Release();

    const AudioEffectDefinition& GetDefinition() const { return m_Definition; }
    FMOD_DSP_DESCRIPTION& GetDescription() { return m_Description; }

private:
    AudioEffectDefinition m_Definition;
    FMOD_DSP_DESCRIPTION m_Description;
    std::atomic<int32_t> m_Count{1};
};

class AudioEffectDefinitionRef
{
public:
    AudioEffectDefinitionRef() = default;
    explicit AudioEffectDefinitionRef(const AudioEffectDefinition* definition);
    explicit AudioEffectDefinitionRef(FMOD_DSP_TYPE builtin) : m_Builtin(builtin) {}
    AudioEffectDefinitionRef(const AudioEffectDefinitionRef& other);
    AudioEffectDefinitionRef& operator=(const AudioEffectDefinitionRef& other);
    ~AudioEffectDefinitionRef();

    FMOD::DSP* CreateDSP(FMOD::System* system, void* callerRecord, float* callerBuffer, void** effectData) const;
    const AudioEffectDefinition* GetDefinition() const { return m_Wrapper != nullptr ? &m_Wrapper->GetDefinition() : nullptr; }
    AudioEffectDefinitionWrapper* GetWrapper() const { return m_Wrapper; }
    FMOD_DSP_TYPE GetBuiltinType() const { return m_Builtin; }

    bool m_Found = false;

private:
    AudioEffectDefinitionWrapper* m_Wrapper = nullptr;
    FMOD_DSP_TYPE m_Builtin = FMOD_DSP_TYPE_UNKNOWN;
};
