/*
 * Lets effects written against the plain C callback record run as FMOD DSPs. A wrapper copies the
 * definition and fills one kit description with the Bridge functions; CreateDSP then gives each
 * DSP its own state, passed as user data. When the kit calls a Bridge function, GetState recovers
 * that state, and the state's wrapper leads to the effect's callback. Each state holds a count on
 * its wrapper, so a definition outlives its last ref until the last DSP is released. The states
 * share one clock record, from which they copy the time and format before creation and before each
 * block.
 */
#include "Runtime/Audio/AudioEffectBridge.h"

#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"

namespace
{
constexpr uint32_t kHostApiVersion = 0x10300;
// The size reported to effects covers the fields up to and including `wrapper`; `dsp` starts at
// offset 80, while the whole state takes 128 bytes.
constexpr uint32_t kStatePublicSize = 80;
// Constant initialisation makes the record usable from other files' static initialisers, whatever
// order those run in.
constinit DSPClockInfo s_ClockInfo;

// The state behind a kit DSP; the kit's result when the user data cannot be read, 36 when none.
FMOD_RESULT GetState(FMOD_DSP_STATE* kitState, AudioEffectState** out)
{
    *out = nullptr;
    FMOD::DSP* dsp = reinterpret_cast<FMOD::DSP*>(kitState->instance);
    void* user = nullptr;
    FMOD_RESULT result = dsp->getUserData(&user);
    if (result != FMOD_OK)
        return result;
    if (user == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    *out = static_cast<AudioEffectState*>(user);
    return FMOD_OK;
}

FMOD_RESULT Translate(int32_t answer) { return answer == 0 ? FMOD_OK : FMOD_ERR_UNSUPPORTED; }

// Only the low two flag bits come from the clock; the rest belong to the state. With state flags 8
// and clock flags 3 the result is 11, so the side-chain bit survives. The relaxed loads are atomic
// one by one, so the fields need not all stem from the same update.
void RefreshFromClock(AudioEffectState* state)
{
    DSPClockInfo* clock = state->clockInfo;
    state->currdsptick = clock->dspTick.load(std::memory_order_relaxed);
    state->samplerate = clock->sampleRate.load(std::memory_order_relaxed);
    state->flags = (state->flags & ~3u) | (clock->flags.load(std::memory_order_relaxed) & 3u);
    state->dspbuffersize = clock->dspBufferLength.load(std::memory_order_relaxed);
}

// Runs inside the kit's createDSP call, while CreateDSP still has the state set as the
// description's user data.
FMOD_RESULT BridgeCreate(FMOD_DSP_STATE* kitState)
{
    AudioEffectState* state = nullptr;
    FMOD_RESULT result = GetState(kitState, &state);
    if (result != FMOD_OK)
        return result;
    RefreshFromClock(state);
    const AudioEffectDefinition& definition = state->wrapper->GetDefinition();
    // Made before the effect's own create callback, which can then already find the record in
    // `internal`.
    if ((definition.flags & kAudioEffectSpatializer) != 0)
    {
        // Two 4x4 identity matrices, then zeros.
        float* data = static_cast<float*>(VEXRA_MALLOC(MemLabel::Audio, kSpatializerDataSize));
        std::memset(data, 0, kSpatializerDataSize);
        // Elements 0, 5, 10 and 15 are the diagonal of a 16-float matrix, and the second matrix
        // starts at 16: m = 1, i = 2 sets data[26].
        for (int m = 0; m < 2; ++m)
            for (int i = 0; i < 4; ++i)
                data[m * 16 + i * 5] = 1.0f;
        state->internal = data;
    }
    if (definition.create == nullptr)
        return FMOD_OK;
    return Translate(definition.create(state));
}

// Undoes what CreateDSP and BridgeCreate set up. The order matters: the effect's release callback
// still needs the state and its `internal` record, and the definition lives in the wrapper, so the
// wrapper's count is dropped only after the last use of the definition. The effect's answer is
// kept aside and translated once everything is freed, so a failing release callback does not stop
// the cleanup.
FMOD_RESULT BridgeRelease(FMOD_DSP_STATE* kitState)
{
    AudioEffectState* state = nullptr;
    FMOD_RESULT result = GetState(kitState, &state);
    if (result != FMOD_OK)
        return result;
    // From here on GetState answers FMOD_ERR_INVALID_HANDLE for this DSP instead of returning a
    // state that is about to be freed.
    reinterpret_cast<FMOD::DSP*>(kitState->instance)->setUserData(nullptr);
    const AudioEffectDefinition& definition = state->wrapper->GetDefinition();
    int32_t answer = definition.release != nullptr ? definition.release(state) : 0;
    if ((definition.flags & kAudioEffectSpatializer) != 0)
        VEXRA_FREE(MemLabel::Audio, state->internal);
    state->wrapper->Release();
    VEXRA_FREE(MemLabel::Audio, state);
    return Translate(answer);
}

FMOD_RESULT BridgeReset(FMOD_DSP_STATE* kitState)
{
    AudioEffectState* state = nullptr;
    FMOD_RESULT result = GetState(kitState, &state);
    if (result != FMOD_OK)
        return result;
    const AudioEffectDefinition& definition = state->wrapper->GetDefinition();
    return definition.reset != nullptr ? Translate(definition.reset(state)) : FMOD_OK;
}

FMOD_RESULT BridgeSetPosition(FMOD_DSP_STATE* kitState, unsigned int position)
{
    AudioEffectState* state = nullptr;
    FMOD_RESULT result = GetState(kitState, &state);
    if (result != FMOD_OK)
        return result;
    const AudioEffectDefinition& definition = state->wrapper->GetDefinition();
    return definition.setposition != nullptr ? Translate(definition.setposition(state, position)) : FMOD_OK;
}

FMOD_RESULT BridgeSetParameter(FMOD_DSP_STATE* kitState, int index, float value)
{
    AudioEffectState* state = nullptr;
    FMOD_RESULT result = GetState(kitState, &state);
    if (result != FMOD_OK)
        return result;
    const AudioEffectDefinition& definition = state->wrapper->GetDefinition();
    return definition.setfloatparameter != nullptr ? Translate(definition.setfloatparameter(state, index, value)) : FMOD_OK;
}

// Without a getter in the definition, `value` and `valuestr` stay as the caller passed them.
FMOD_RESULT BridgeGetParameter(FMOD_DSP_STATE* kitState, int index, float* value, char* valuestr)
{
    AudioEffectState* state = nullptr;
    FMOD_RESULT result = GetState(kitState, &state);
    if (result != FMOD_OK)
        return result;
    const AudioEffectDefinition& definition = state->wrapper->GetDefinition();
    return definition.getfloatparameter != nullptr ? Translate(definition.getfloatparameter(state, index, value, valuestr))
                                                   : FMOD_OK;
}

FMOD_RESULT BridgeRead(FMOD_DSP_STATE* kitState, float* in, float* out, unsigned int length, int inchannels, int outchannels)
{
    AudioEffectState* state = nullptr;
    FMOD_RESULT result = GetState(kitState, &state);
    if (result != FMOD_OK)
        return result;
    RefreshFromClock(state);
    // Needs both a buffer from the caller of CreateDSP and the flag set there for side-chain
    // targets. The buffer must hold at least length * inchannels floats, since that much is
    // cleared below.
    const bool sideChain = state->sidechainbuffer != nullptr && (state->flags & 8u) != 0;
    bool clearAfter = false;
    if (sideChain)
    {
        // A block that follows the previous one exactly clears after processing; after a gap the
        // stale contents go first.
        if (state->currdsptick - state->prevdsptick == length)
            clearAfter = true;
        else
            std::memset(state->sidechainbuffer, 0, sizeof(float) * size_t(length) * size_t(inchannels));
    }
    const AudioEffectDefinition& definition = state->wrapper->GetDefinition();
    int32_t answer = definition.process != nullptr ? definition.process(state, in, out, length, inchannels, outchannels) : 0;
    // Updated only after the process callback, so the effect can compare the two ticks itself.
    state->prevdsptick = state->currdsptick;
    if (clearAfter)
        std::memset(state->sidechainbuffer, 0, sizeof(float) * size_t(length) * size_t(inchannels));
    return Translate(answer);
}
}  // namespace

DSPClockInfo& GetDSPClockInfo() { return s_ClockInfo; }

// The member copy is shallow at first; the body then replaces the parameter pointer with the
// wrapper's own arrays. The caller's definition and its texts are not needed for the parameters
// after this returns.
AudioEffectDefinitionWrapper::AudioEffectDefinitionWrapper(const AudioEffectDefinition& definition) : m_Definition(definition)
{
    std::memset(&m_Description, 0, sizeof(m_Description));
    std::memcpy(m_Description.name, definition.name, sizeof(m_Description.name));
    // A name that fills all 32 bytes loses its last character to the terminator.
    m_Description.name[31] = 0;
    m_Description.create = &BridgeCreate;
    m_Description.release = &BridgeRelease;
    m_Description.reset = &BridgeReset;
    m_Description.read = &BridgeRead;
    m_Description.setposition = &BridgeSetPosition;
    m_Description.setparameter = &BridgeSetParameter;
    m_Description.getparameter = &BridgeGetParameter;
    // A missing parameter array counts as zero parameters whatever the definition claims, which
    // keeps the loops here and in the destructor within bounds.
    const uint32_t count = definition.paramdefs != nullptr ? definition.numparameters : 0;
    m_Definition.numparameters = count;
    m_Description.numparameters = int(count);
    // Cleared before the early return, or the destructor would free the caller's array.
    m_Definition.paramdefs = nullptr;
    if (count == 0)
        return;
    // Own copies of the parameter definitions, the kit's parameter entries and their texts.
    m_Definition.paramdefs = static_cast<AudioEffectParameterDefinition*>(
        VEXRA_MALLOC(MemLabel::Audio, sizeof(AudioEffectParameterDefinition) * count));
    m_Description.paramdesc =
        static_cast<FMOD_DSP_PARAMETERDESC*>(VEXRA_MALLOC(MemLabel::Audio, sizeof(FMOD_DSP_PARAMETERDESC) * count));
    for (uint32_t i = 0; i < count; ++i)
    {
        const AudioEffectParameterDefinition& source = definition.paramdefs[i];
        AudioEffectParameterDefinition& copy = m_Definition.paramdefs[i];
        copy = source;
        char* text = nullptr;
        if (source.description != nullptr)
        {
            const size_t n = std::strlen(source.description);
            text = static_cast<char*>(VEXRA_MALLOC(MemLabel::Audio, n + 1));
            std::memcpy(text, source.description, n + 1);
        }
        // The definition copy and the kit entry share one text. The destructor frees it through
        // the definition copy alone, so it must not be freed through the kit entry as well.
        copy.description = text;
        FMOD_DSP_PARAMETERDESC& kit = m_Description.paramdesc[i];
        kit.min = source.min;
        kit.max = source.max;
        kit.defaultval = source.defaultval;
        std::memcpy(kit.name, source.name, sizeof(kit.name));
        kit.name[15] = 0;
        std::memcpy(kit.label, source.unit, sizeof(kit.label));
        kit.label[15] = 0;
        kit.description = text;
    }
}

AudioEffectDefinitionWrapper::~AudioEffectDefinitionWrapper()
{
    for (uint32_t i = 0; i < m_Definition.numparameters; ++i)
        VEXRA_FREE(MemLabel::Audio, const_cast<char*>(m_Definition.paramdefs[i].description));
    VEXRA_FREE(MemLabel::Audio, m_Definition.paramdefs);
    VEXRA_FREE(MemLabel::Audio, m_Description.paramdesc);
}

// fetch_sub returns the count before the subtraction, so 1 means this was the last holder. A ref
// with two live DSPs stands at 3, and whichever lets go last deletes the wrapper. The
// acquire-release order makes the other holders' earlier writes visible before the delete.
void AudioEffectDefinitionWrapper::Release()
{
    if (m_Count.fetch_sub(1, std::memory_order_acq_rel) == 1)
        VEXRA_DELETE(this, MemLabel::Audio);
}

// A new wrapper starts with a count of 1, which this ref takes over, so there is no Retain. A null
// definition leaves the ref empty, and CreateDSP then returns null.
AudioEffectDefinitionRef::AudioEffectDefinitionRef(const AudioEffectDefinition* definition)
{
    if (definition != nullptr)
        m_Wrapper = VEXRA_NEW(AudioEffectDefinitionWrapper, MemLabel::Audio)(*definition);
}

AudioEffectDefinitionRef::AudioEffectDefinitionRef(const AudioEffectDefinitionRef& other)
    : m_Found(other.m_Found), m_Wrapper(other.m_Wrapper), m_Builtin(other.m_Builtin)
{
    if (m_Wrapper != nullptr)
        m_Wrapper->Retain();
}

// Retaining before releasing keeps self-assignment working: a count of 1 goes to 2 and back to 1,
// where the other order would delete the wrapper first.
AudioEffectDefinitionRef& AudioEffectDefinitionRef::operator=(const AudioEffectDefinitionRef& other)
{
    if (other.m_Wrapper != nullptr)
        other.m_Wrapper->Retain();
    if (m_Wrapper != nullptr)
        m_Wrapper->Release();
    m_Wrapper = other.m_Wrapper;
    m_Builtin = other.m_Builtin;
    m_Found = other.m_Found;
    return *this;
}

AudioEffectDefinitionRef::~AudioEffectDefinitionRef()
{
    if (m_Wrapper != nullptr)
        m_Wrapper->Release();
}

// A built-in type goes straight to the kit and ignores the caller's record and buffer.
// `effectData` is written only when a wrapped effect was created, so callers must not rely on it
// after a null result or for a built-in type.
FMOD::DSP* AudioEffectDefinitionRef::CreateDSP(FMOD::System* system, void* callerRecord, float* callerBuffer,
                                               void** effectData) const
{
    if (m_Builtin != FMOD_DSP_TYPE_UNKNOWN)
    {
        FMOD::DSP* dsp = nullptr;
        return system->createDSPByType(m_Builtin, &dsp) == FMOD_OK ? dsp : nullptr;
    }
    if (m_Wrapper == nullptr)
        return nullptr;
    AudioEffectState* state = static_cast<AudioEffectState*>(VEXRA_MALLOC(MemLabel::Audio, sizeof(AudioEffectState)));
    std::memset(state, 0, sizeof(*state));
    state->structsize = kStatePublicSize;
    state->effectdata = callerRecord;
    state->sidechainbuffer = callerBuffer;
    state->clockInfo = &s_ClockInfo;
    state->hostapiversion = kHostApiVersion;
    // This count belongs to the state; BridgeRelease gives it back, or the failure path below
    // does.
    m_Wrapper->Retain();
    state->wrapper = m_Wrapper;
    if ((m_Wrapper->GetDefinition().flags & kAudioEffectSideChainTarget) != 0)
        state->flags |= 8u;
    FMOD_DSP_DESCRIPTION& description = m_Wrapper->GetDescription();
    // The description is shared by the wrapper's DSPs and carries this state only for the length
    // of the createDSP call. Two creations from the same wrapper must therefore not overlap.
    description.userdata = state;
    FMOD::DSP* dsp = nullptr;
    FMOD_RESULT result = system->createDSP(&description, &dsp);
    description.userdata = nullptr;
    if (result == FMOD_OK && dsp != nullptr)
    {
        // Set after the kit call, so the field is still null while the effect's create callback
        // runs.
        state->dsp = dsp;
        if (effectData != nullptr)
            *effectData = state->internal;
        return dsp;
    }
    // Mirrors the end of BridgeRelease for a DSP that did not come to life. The flags are read
    // before the wrapper is released, because that may delete the definition.
    if ((m_Wrapper->GetDefinition().flags & kAudioEffectSpatializer) != 0)
        VEXRA_FREE(MemLabel::Audio, state->internal);
    m_Wrapper->Release();
    VEXRA_FREE(MemLabel::Audio, state);
    return nullptr;
}
