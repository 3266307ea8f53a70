/*
 * Owns the FMOD system and runs it from start to shutdown: it opens an output, builds the channel
 * groups sounds play through and advances them each frame. AwakeFromLoad starts FMOD or, if the
 * stored settings differ from the active ones, rebuilds it through ResetSoundSystem, which closes,
 * initialises and then revives clips, sources and listeners. Scheduled sources wait in a queue
 * until Update moves them to the playing list, then Update runs listeners, sources and FMOD in
 * that order. Device callbacks leave flags that Update acts on once FMOD has returned.
 */
#include "Runtime/Audio/AudioManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/FMODUtility.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Files/File.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(AudioManager)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(AudioManager)

#define VEXRA_AUDIO_SOURCE_FILE "Runtime/Audio/AudioManager.cpp"
namespace
{
constexpr const char* kFailedToInitialize = "FMOD failed to initialize ... ";
constexpr const char* kFailedChannelGroups = "FMOD failed to setup channel groups ... ";
constexpr const char* kFailedDriverCaps = "FMOD failed to get driver capabilities ... ";
constexpr FMOD_DEBUGLEVEL kDebugLevel = 0x9000000;

constinit AudioManager::ScriptConfigurationChanged s_ScriptHook = nullptr;
constinit AudioManager::PlayerAudioFlags s_PlayerFlagsHook = nullptr;
constinit AudioManager::PluginEffectDefinitions s_PluginHook = nullptr;
// Read when InitFMOD runs, so a callback set later takes effect at the next initialisation. Null
// selects DefaultRolloffCallback.
constinit FMOD_3D_ROLLOFFCALLBACK s_RolloffHook = nullptr;
std::mutex s_OutputLock;
// Guarded by s_OutputLock. Null means SetOutputSettings has not been called yet, and
// GetOutputSettings then looks at the environment instead.
AudioOutputSettings* s_Output = nullptr;

MemoryLabel KitLabel(FMOD_MEMORY_TYPE type)
{
    // The low 16 bits alone pick the label: 0x10004 is treated as 4. Allocation, reallocation and
    // freeing all use this mapping, so a block keeps one label as long as FMOD passes the same
    // type.
    switch (type & 0xFFFF)
    {
    case 1:
    case 2: return MemLabel::FMODStream;
    case 4: return MemLabel::FMODSample;
    case 8: return MemLabel::FMODExtraDSP;
    default: return MemLabel::FMOD;
    }
}

void* FMODMemoryAlloc(unsigned int size, FMOD_MEMORY_TYPE type, const char*)
{
    return VEXRA_MALLOC_ALIGNED(KitLabel(type), size, 16);
}
void* FMODMemoryRealloc(void* block, unsigned int size, FMOD_MEMORY_TYPE type, const char*)
{
    // The alignment repeats the 16 bytes used by FMODMemoryAlloc, so a block stays equally aligned
    // when it moves.
    return MemoryReallocate(block, size, 16, KitLabel(type), 0, __FILE__, __LINE__);
}
void FMODMemoryFree(void* block, FMOD_MEMORY_TYPE type, const char*) { MemoryFree(block, KitLabel(type)); }

FMOD_RESULT FMODFileOpen(const char* name, int, unsigned int* filesize, void** handle, void**)
{
    // A failed allocation comes back as null and is passed to FMOD as an error code. The File is
    // then built in place, and VEXRA_DELETE must use this same label.
    void* memory = MemoryAllocate(sizeof(File), 16, MemLabel::Audio, kAllocateOptionReturnNullOnFailure, __FILE__, __LINE__);
    if (memory == nullptr)
        return FMOD_ERR_MEMORY;
    File* file = new (memory) File();
    if (!file->Open(core::string(name), FileOpenMode::Read))
    {
        VEXRA_DELETE(file, MemLabel::Audio);
        return FMOD_ERR_FILE_NOTFOUND;
    }
    // FMOD takes a 32-bit size, so a longer file is reported as 0xFFFFFFFF bytes. Without the cap,
    // a 5 GiB file would wrap round and look like 1 GiB.
    const uint64_t length = file->GetFileLength();
    *filesize = unsigned(std::min<uint64_t>(length, 0xFFFFFFFFu));
    *handle = file;
    return FMOD_OK;
}

FMOD_RESULT FMODFileClose(void* handle, void*)
{
    if (handle == nullptr)
        return FMOD_ERR_FILE_BAD;
    File* file = static_cast<File*>(handle);
    const bool closed = file->Close();
    // The File is destroyed even when Close reports failure, so the handle is dead after this call
    // whatever the result.
    VEXRA_DELETE(file, MemLabel::Audio);
    return closed ? FMOD_OK : FMOD_ERR_FILE_BAD;
}

// Reads at the handle's position (Seek sets it).
FMOD_RESULT FMODFileRead(void* handle, void* buffer, unsigned int size, unsigned int* bytesRead, void*)
{
    if (handle == nullptr)
        return FMOD_ERR_INTERNAL;
    File* file = static_cast<File*>(handle);
    const uint64_t before = file->GetPosition();
    const uint64_t length = file->GetFileLength();
    // The request is cut to what is left. In a 100-byte file at position 90, a request for 16
    // reads 10 and ends with FMOD_ERR_FILE_EOF. A position at or past the end gives 0 instead of
    // an unsigned underflow.
    const size_t want = size_t(std::min<uint64_t>(size, length > before ? length - before : 0));
    const size_t got = want > 0 ? file->ReadAt(before, buffer, want) : 0;
    *bytesRead = unsigned(got);
    // Bytes were available but none arrived, which is a read failure. Being at the end has want
    // equal to 0 and goes on to the end-of-file result below.
    if (want > 0 && got == 0)
        return FMOD_ERR_FILE_BAD;
    return got < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

FMOD_RESULT FMODFileSeek(void* handle, unsigned int position, void*)
{
    if (handle == nullptr)
        return FMOD_ERR_INTERNAL;
    File* file = static_cast<File*>(handle);
    // Seeking exactly to the end is allowed, and the next read then reports end of file.
    if (position > file->GetFileLength())
        return FMOD_ERR_FILE_BAD;
    // A zero-length read moves the position without touching the file.
    char none;
    file->ReadAt(position, &none, 0);
    return file->GetPosition() == position ? FMOD_OK : FMOD_ERR_FILE_BAD;
}

// "MasterDSP": advances the shared clock by the block and copies the block through.
int32_t MasterDSPProcess(AudioEffectState* state, float* in, float* out, uint32_t length, int32_t inchannels, int32_t outchannels)
{
    // The counter is updated atomically but orders no other memory, so relaxed ordering is enough.
    // InitFMOD gives it its starting value from FMOD's own clock.
    state->clockInfo->dspTick.fetch_add(length, std::memory_order_relaxed);
    // Samples are interleaved: 512 frames of 2 channels are 1024 floats. Taking the smaller
    // channel count keeps the copy inside both buffers.
    const size_t n = size_t(length) * size_t(std::min(inchannels, outchannels));
    std::memcpy(out, in, n * sizeof(float));
    return 0;
}

AudioEffectDefinition MakeMasterDSPDefinition()
{
    AudioEffectDefinition d;
    // Every field not assigned below stays null or zero, so process is the one callback this
    // effect supplies.
    std::memset(&d, 0, sizeof(d));
    d.structsize = 136;
    d.paramstructsize = 64;
    std::strcpy(d.name, "MasterDSP");
    d.process = &MasterDSPProcess;
    return d;
}

// Until sources install their own: inverse rolloff from the channel's distances.
float DefaultRolloffCallback(FMOD_CHANNEL* channel, float distance)
{
    float mn = 1.0f, mx = 10000.0f;
    reinterpret_cast<FMOD::Channel*>(channel)->get3DMinMaxDistance(&mn, &mx);
    AudioManager* manager = GetAudioManagerIfExists();
    // Past the maximum distance the gain stops changing: with a maximum of 500, a sound at 600
    // gets the gain for 500.
    return ComputeRolloffGain(0, mn, mx, std::min(distance, mx), manager != nullptr ? manager->GetRolloffScale() : 1.0f);
}

// Every loaded audio clip.
template <class F>
void ForEachClip(F&& f)
{
    dynamic_array<Object*, alignof(Object*)> clips(MemLabel::Audio);
    Object::FindAllObjectsOfType(AudioClip::GetClassTypeStatic(), clips, false);
    for (Object* o : clips)
        f(static_cast<AudioClip*>(o));
}

bool GuidIsZero(const FMOD_GUID& g)
{
    static const FMOD_GUID zero{};
    return std::memcmp(&g, &zero, sizeof(g)) == 0;
}

}  // namespace

float InverseDeltaTime()
{
    TimeManager* time = GetTimeManagerIfExists();
    if (time == nullptr)
        return 0.0f;
    const float inv = time->GetInvDeltaTime();
    // Callers multiply by this value, so a zero frame delta, whose inverse is infinite, gives them
    // zero speed and no NaN.
    return std::isfinite(inv) ? inv : 0.0f;
}

namespace
{
uint64_t KitClock(FMOD::System* system)
{
    unsigned hi = 0, lo = 0;
    system->getDSPClock(&hi, &lo);
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // For example, hi 1 and lo 5 give 4294967301.
    return uint64_t(hi) << 32 | lo;
}
}  // namespace

void AudioManager::SetScriptConfigurationChangedHook(ScriptConfigurationChanged hook) { s_ScriptHook = hook; }
void AudioManager::SetPlayerAudioFlagsHook(PlayerAudioFlags hook) { s_PlayerFlagsHook = hook; }
void AudioManager::SetPluginEffectDefinitionsHook(PluginEffectDefinitions hook) { s_PluginHook = hook; }

void AudioManager::SetSourceRolloffCallback(FMOD_3D_ROLLOFFCALLBACK callback) { s_RolloffHook = callback; }

// Copies the settings under the lock. InitOutput reads them, so a running system keeps its present
// output until it is initialised again.
void AudioManager::SetOutputSettings(const AudioOutputSettings& settings)
{
    std::lock_guard<std::mutex> guard(s_OutputLock);
    if (s_Output == nullptr)
        s_Output = VEXRA_NEW(AudioOutputSettings, MemLabel::Audio)();
    *s_Output = settings;
}

// Returns a copy, so the caller never holds a reference to the guarded object. The environment
// variable counts only until SetOutputSettings has been called.
AudioOutputSettings AudioManager::GetOutputSettings()
{
    std::lock_guard<std::mutex> guard(s_OutputLock);
    if (s_Output != nullptr)
        return *s_Output;
    AudioOutputSettings settings;
    if (const char* path = std::getenv("VEXRA_AUDIO_WAV"))
        settings.wavPath = path;
    return settings;
}

AudioManager* GetAudioManagerIfExists() { return static_cast<AudioManager*>(GetGameManagerIfExists(kAudioManager)); }

FMOD::System* GetFMODSystem()
{
    AudioManager* manager = GetAudioManagerIfExists();
    return manager != nullptr ? manager->GetFMODSystem() : nullptr;
}

// A configuration change can alter the block length or channel counts that the script buffers are
// sized by. With audio disabled or no system there is nothing to measure, so they are left alone.
static void RebuildScriptBuffersCallback()
{
    if (AudioManager* manager = GetAudioManagerIfExists())
        if (!manager->IsAudioDisabled() && manager->GetFMODSystem() != nullptr)
            manager->GetScriptBuffers().Rebuild(manager->GetFMODSystem());
}

AudioManager::AudioManager(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    GetGlobalCallbackArrays().audioConfigurationChanged.Register(&RebuildScriptBuffersCallback);
}

AudioManager::~AudioManager()
{
    GetGlobalCallbackArrays().audioConfigurationChanged.Unregister(&RebuildScriptBuffersCallback);
    CleanupBeforeDestroy();
}

void AudioManager::Reset()
{
    Super::Reset();
    m_Volume = 1.0f;
    m_RolloffScale = 1.0f;
    m_DopplerFactor = 1.0f;
    m_DefaultSpeakerMode = FMOD_SPEAKERMODE_STEREO;
    // Zero means no preference, here and for the buffer size: InitOutput then uses FMOD's own
    // sample rate and the buffer length it measured the first time.
    m_SampleRate = 0;
    m_DSPBufferSize = 0;
    m_VirtualVoiceCount = 512;
    m_RealVoiceCount = 32;
    m_SpatializerPlugin.clear();
    m_DisableAudio = false;
    m_VirtualizeEffects = true;
    m_CurrentDriverGUID = FMOD_GUID{};
}

// InitOutput calls this before any setting reaches FMOD, so stored values outside the range are
// pulled in and not refused: a volume of 1.7 becomes 1, and 0 virtual voices become 1.
void AudioManager::CheckConsistency()
{
    m_Volume = std::clamp(m_Volume, 0.0f, 1.0f);
    m_RolloffScale = std::clamp(m_RolloffScale, 0.0f, 10.0f);
    m_DopplerFactor = std::clamp(m_DopplerFactor, 0.0f, 10.0f);
    m_DefaultSpeakerMode = std::clamp(m_DefaultSpeakerMode, 1, 7);
    m_SampleRate = std::clamp(m_SampleRate, 0, 96000);
    m_DSPBufferSize = std::clamp(m_DSPBufferSize, 0, 8192);
    m_VirtualVoiceCount = std::clamp(m_VirtualVoiceCount, 1, 4095);
    m_RealVoiceCount = std::clamp(m_RealVoiceCount, 1, 255);
}

bool AudioManager::CheckFMODResult(FMOD_RESULT result, const char* message)
{
    // Success leaves the stored error alone, so m_LastErrorText and m_LastErrorCode describe the
    // latest failure and not the latest call.
    if (result == FMOD_OK)
        return true;
    m_LastErrorText = FMODErrorText(result);
    m_LastErrorCode = result;
    core::string text = Format("%s%s", message, m_LastErrorText.c_str());
    ReportMessage(text.c_str(), 0, "", 0, kLogModeError, 0);
    return false;
}

// AwakeFromLoad compares the stored settings with this copy to decide whether FMOD has to be
// rebuilt.
void AudioManager::CopySettingsToActive()
{
    m_ActiveConfig.speakerMode = m_DefaultSpeakerMode;
    m_ActiveConfig.sampleRate = m_SampleRate;
    m_ActiveConfig.dspBufferSize = m_DSPBufferSize;
    m_ActiveConfig.virtualVoices = m_VirtualVoiceCount;
    m_ActiveConfig.realVoices = m_RealVoiceCount;
    m_ActiveConfig.virtualizeEffects = m_VirtualizeEffects;
}

bool AudioManager::InitFMOD()
{
    if (m_DisableAudio)
        return false;
    FMOD_DEBUGLEVEL level = 0;
    if (FMOD::Debug_GetLevel(&level) == FMOD_OK && level != kDebugLevel)
        if (FMOD::Debug_SetLevel(kDebugLevel) == FMOD_ERR_UNSUPPORTED)
            ReportMessage("This version of FMOD does not support debug output. Please rebuild Vexra with the Debug (-D "
                          "postfixed) version of the FMOD libraries, or turn off the FMOD logging switches.",
                          0, "", 0, kLogModeError, 0);
    // After CloseFMOD the system object still exists, so a reset skips this block and repeats
    // everything below it.
    if (m_FMODSystem == nullptr)
    {
        // FMOD accepts a custom allocator only before the first system is created, so this must
        // stay ahead of System_Create.
        FMOD::Memory_Initialize(nullptr, 0, &FMODMemoryAlloc, &FMODMemoryRealloc, &FMODMemoryFree, FMOD_MEMORY_ALL);
        if (!CheckFMODResult(FMOD::System_Create(&m_FMODSystem), kFailedToInitialize))
        {
            m_FMODSystem = nullptr;
            return false;
        }
        m_FMODSystem->setFileSystem(&FMODFileOpen, &FMODFileClose, &FMODFileRead, &FMODFileSeek, -1);
    }
    unsigned int version = 0;
    FMOD_CHECKED(m_FMODSystem->getVersion(&version));
    if (!CheckFMODResult(m_FMODSystem->setStreamBufferSize(64000, FMOD_TIMEUNIT_RAWBYTES), kFailedToInitialize))
        return false;
    if (!CheckFMODResult(m_FMODSystem->setCallback(&AudioManager::SystemCallback), "FMOD failed to setup system callbacks ... "))
        return false;
    if (!CheckFMODResult(m_FMODSystem->set3DRolloffCallback(s_RolloffHook != nullptr ? s_RolloffHook : &DefaultRolloffCallback), "FMOD failed to setup channel callbacks ... "))
        return false;
    if (!InitOutput())
    {
        // CloseFMOD returns at once when the pointer is null, so it has to run before the release
        // and the reset to null. Setting m_DisableAudio makes later calls of InitFMOD and
        // AwakeFromLoad stop early instead of trying the device again.
        CloseFMOD();
        m_FMODSystem->release();
        m_FMODSystem = nullptr;
        m_DisableAudio = true;
        return false;
    }
    if (!CheckFMODResult(m_FMODSystem->getMasterChannelGroup(&m_ChannelGroup_FMODMaster), kFailedChannelGroups))
        return false;
    int rate = 0;
    // Rate and buffer length are read back from FMOD because InitOutput may have had to fall back
    // from the requested rate. The tick starts at FMOD's clock, and MasterDSPProcess counts on
    // from there.
    m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    unsigned int bufferLength = 0;
    int numBuffers = 0;
    m_FMODSystem->getDSPBufferSize(&bufferLength, &numBuffers);
    DSPClockInfo& clock = GetDSPClockInfo();
    clock.sampleRate = uint32_t(rate);
    clock.dspBufferLength = bufferLength;
    clock.dspTick = KitClock(m_FMODSystem);

    // Static, because m_MasterDSPDefinition is given its address and is still in use after this
    // method returns.
    static const AudioEffectDefinition kMasterDSP = MakeMasterDSPDefinition();
    m_MasterDSPDefinition = AudioEffectDefinitionRef(&kMasterDSP);
    m_MasterDSP = m_MasterDSPDefinition.CreateDSP(m_FMODSystem, &clock, nullptr, nullptr);
    if (m_MasterDSP != nullptr)
        FMOD_CHECK_RESULT(m_ChannelGroup_FMODMaster->addDSP(m_MasterDSP, NULL), "m_ChannelGroup_FMODMaster->addDSP(m_MasterDSP, NULL)");

    FMOD::ChannelGroup** groups[4] = {&m_ChannelGroup_FX_IgnoreVolume, &m_ChannelGroup_FX_UseVolume,
                                      &m_ChannelGroup_NoFX_IgnoreVolume, &m_ChannelGroup_NoFX_UseVolume};
    const char* const names[4] = {"FX_IgnoreVol", "FX_UseVol", "NoFX_IgnoreVol", "NoFX_UseVol"};
    for (int i = 0; i < 4; ++i)
        if (!CheckFMODResult(m_FMODSystem->createChannelGroup(names[i], groups[i]), kFailedChannelGroups))
            return false;
    // Builds two chains under the master: FX_IgnoreVol holding FX_UseVol, and NoFX_IgnoreVol
    // holding NoFX_UseVol. AwakeFromLoad sets the global volume on the two inner groups, so a
    // sound placed directly in an outer group isn't scaled by it. A filter on the head of
    // FX_IgnoreVol processes both FX groups.
    if (!CheckFMODResult(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_FX_IgnoreVolume), kFailedChannelGroups) ||
        !CheckFMODResult(m_ChannelGroup_FX_IgnoreVolume->addGroup(m_ChannelGroup_FX_UseVolume), kFailedChannelGroups) ||
        !CheckFMODResult(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_NoFX_IgnoreVolume), kFailedChannelGroups) ||
        !CheckFMODResult(m_ChannelGroup_NoFX_IgnoreVolume->addGroup(m_ChannelGroup_NoFX_UseVolume), kFailedChannelGroups))
        return false;
    // Has to follow the addGroup calls, because it finds its target by walking down the inputs
    // they create.
    RerouteSFXReverb();
    // Records the requested settings again, since InitOutput may have lowered the active speaker
    // mode. If the lowered mode stayed, AwakeFromLoad would see a difference and rebuild the sound
    // system on each load.
    CopySettingsToActive();
    m_SoundManager = VEXRA_NEW(SoundManager, MemLabel::Audio)(m_FMODSystem);
    SetSoundManager(m_SoundManager);
    return true;
}

bool AudioManager::InitOutput()
{
    CheckConsistency();
    const AudioOutputSettings output = GetOutputSettings();
    FMOD_WAVWRITER_DEVICE device = FMOD::GetWavWriterDevice();
    // The device description holds a raw pointer to the path, so the text is kept in a member that
    // outlives the local copy of the settings.
    m_OutputPath = output.wavPath;
    device.path = m_OutputPath.empty() ? nullptr : m_OutputPath.c_str();
    device.floatSamples = output.floatSamples;
    FMOD::SetWavWriterDevice(device);
    // Chosen before the drivers are counted, because FMOD lists the drivers of the output type
    // currently selected.
    if (!output.realTime)
        m_FMODSystem->setOutput(FMOD_OUTPUTTYPE_WAVWRITER_NRT);
    int drivers = 0;
    FMOD_RESULT result = m_FMODSystem->getNumDrivers(&drivers);
    // With no usable driver the null output is selected, so the system can still initialise and
    // run silently.
    if (result != FMOD_OK || drivers == 0 || m_DisableAudio)
    {
        if (!CheckFMODResult(m_FMODSystem->setOutput(output.realTime ? FMOD_OUTPUTTYPE_NOSOUND : FMOD_OUTPUTTYPE_NOSOUND_NRT),
                             "FMOD failed to initialize nosound device ... "))
            return false;
    }
    else
    {
        int driver = 0;
        m_FMODSystem->getDriver(&driver);
        if (!CheckFMODResult(m_FMODSystem->getDriverCaps(driver, &m_DriverCaps, nullptr, &m_DriverSpeakerMode), kFailedDriverCaps))
            return false;
    }
    CopySettingsToActive();
    // Falls back to the driver's mode when the setting is numerically higher: a setting of 6 on a
    // driver reporting 2 becomes 2. A setting of 7 is exempt and is passed on as it is. Only the
    // active copy changes, so the stored setting survives.
    if (m_DriverSpeakerMode < m_ActiveConfig.speakerMode && m_ActiveConfig.speakerMode != 7)
        m_ActiveConfig.speakerMode = m_DriverSpeakerMode;

    bool prepareForRecording = false, muteOthers = false;
    if (s_PlayerFlagsHook != nullptr)
        s_PlayerFlagsHook(&prepareForRecording, &muteOthers);
    // Driver data handed to init: the first four bytes hold the category and byte 5 a flag that is
    // 0 when others are to be muted. Recording wins over muting for the category, so with both
    // requested the category is 4 and byte 5 is still 0.
    uint8_t extra[8] = {};
    const uint32_t category = prepareForRecording ? 4u : muteOthers ? 2u : 1u;
    std::memcpy(extra, &category, 4);
    extra[5] = muteOthers ? 0 : 1;

    // The speaker mode, buffer size, software format and channel count must all be set before
    // init, which fixes them.
    if (m_FMODSystem->setSpeakerMode(m_ActiveConfig.speakerMode) != FMOD_OK)
    {
        ReportMessage("FMOD could not set speaker mode to the one specified in the project settings. Falling back to stereo.",
                      0, "", 0, kLogModeWarning, 0);
        if (!CheckFMODResult(m_FMODSystem->setSpeakerMode(FMOD_SPEAKERMODE_STEREO), "FMOD failed to set speaker mode ... "))
            return false;
        m_ActiveConfig.speakerMode = FMOD_SPEAKERMODE_STEREO;
    }
    unsigned int length = 0;
    int numBuffers = 0;
    // Measured once, before setDSPBufferSize can change it. If the default is 1024 and the setting
    // goes to 256 and later back to 0, this remembered value brings back 1024, where a fresh query
    // could return 256.
    if (m_DefaultDSPBufferLength == 0)
    {
        m_FMODSystem->getDSPBufferSize(&length, &numBuffers);
        m_DefaultDSPBufferLength = int32_t(length);
    }
    // Asked again for the sake of numBuffers, which is handed back unchanged when the length is
    // set.
    if (!CheckFMODResult(m_FMODSystem->getDSPBufferSize(&length, &numBuffers), "FMOD failed to get number of DSP buffers"))
        return false;
    const unsigned int wanted = m_DSPBufferSize != 0 ? unsigned(m_DSPBufferSize) : unsigned(m_DefaultDSPBufferLength);
    if (!CheckFMODResult(m_FMODSystem->setDSPBufferSize(wanted, numBuffers), "FMOD failed to set DSP Buffer size ... "))
        return false;
    int rate = 0;
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_PCMFLOAT;
    FMOD_DSP_RESAMPLER resampler = FMOD_DSP_RESAMPLER_LINEAR;
    if (!CheckFMODResult(m_FMODSystem->getSoftwareFormat(&rate, &format, nullptr, nullptr, &resampler, nullptr), kFailedDriverCaps))
        return false;
    result = m_FMODSystem->setSoftwareFormat(m_SampleRate != 0 ? m_SampleRate : rate, format, 0, 8, resampler);
    // A refused sample rate is retried with the rate FMOD reported itself. Other errors aren't
    // retried and end the initialisation.
    if (result == FMOD_ERR_INVALID_PARAM)
        result = m_FMODSystem->setSoftwareFormat(rate, format, 0, 8, resampler);
    if (!CheckFMODResult(result, kFailedDriverCaps))
        return false;
    if (!CheckFMODResult(m_FMODSystem->setSoftwareChannels(m_RealVoiceCount), "FMOD failed to set software channel count ... "))
        return false;
    // The virtual voice count limits how many channels can exist, while the real voice count set
    // above limits how many are mixed at once.
    result = m_FMODSystem->init(m_VirtualVoiceCount, FMOD_INIT_NORMAL, extra);
    if (result != FMOD_OK)
    {
        ReportMessage("FMOD failed to initialize the output device, attempting to initialize the null output.", 0, "", 0,
                      kLogModeError, 0);
        // The device may have drivers and still fail to open. A second init on the null output
        // keeps the game running without sound, and only if that fails too does InitOutput give
        // up.
        m_FMODSystem->setOutput(output.realTime ? FMOD_OUTPUTTYPE_NOSOUND : FMOD_OUTPUTTYPE_NOSOUND_NRT);
        if (!CheckFMODResult(m_FMODSystem->init(m_VirtualVoiceCount, FMOD_INIT_NORMAL, extra), kFailedToInitialize))
            return false;
    }
    return true;
}

// Moves each "SFX Reverb" unit from the master's parent to a DSP further down the master's chain,
// so the reverb passes through what lies between them. A query or connection that fails ends the
// method at that point.
void AudioManager::RerouteSFXReverb()
{
    FMOD::DSP* dspMaster = nullptr;
    FMOD::DSP* dspMasterParent = nullptr;
    FMOD::DSP* dspTarget = nullptr;
    if (!FMOD_CHECKED(m_ChannelGroup_FMODMaster->getDSPHead(&dspMaster)) || dspMaster == nullptr)
        return;
    if (!FMOD_CHECKED(dspMaster->getOutput(0, &dspMasterParent, NULL)) || dspMasterParent == nullptr)
        return;
    // Follows the first input twice, starting at the master's head, to reach the DSP that will
    // receive the reverb.
    if (!FMOD_CHECKED(dspMaster->getInput(0, &dspTarget, NULL)) || dspTarget == nullptr)
        return;
    if (!FMOD_CHECKED(dspTarget->getInput(0, &dspTarget, NULL)) || dspTarget == nullptr)
        return;
    int numInputs = 0;
    if (!FMOD_CHECKED(dspMasterParent->getNumInputs(&numInputs)))
        return;
    for (int n = 0; n < numInputs; ++n)
    {
        FMOD::DSP* dspToBeRerouted = nullptr;
        if (!FMOD_CHECKED(dspMasterParent->getInput(n, &dspToBeRerouted, NULL)) || dspToBeRerouted == nullptr)
            return;
        char namebuf[32] = {};
        if (!FMOD_CHECKED(dspToBeRerouted->getInfo(namebuf, NULL, NULL, NULL, NULL)))
            return;
        if (std::strcmp(namebuf, "SFX Reverb") != 0)
            continue;
        // Cuts the outputs but keeps the inputs, so whatever feeds the reverb stays connected
        // while its destination changes.
        if (!FMOD_CHECKED(dspToBeRerouted->disconnectAll(false, true)))
            return;
        if (!FMOD_CHECKED(dspTarget->addInput(dspToBeRerouted, NULL)))
            return;
        // The parent lost an input: the next one now has this index.
        --n;
        --numInputs;
    }
}

// Lets go of everything made from the system before closing it, starting with its users. The
// system object itself stays allocated so that InitFMOD can open it again, and a caller that has
// finished with it must release it.
void AudioManager::CloseFMOD()
{
    if (m_FMODSystem == nullptr)
        return;
    // A source that releases its kit objects stops and leaves the list: the next link is taken first.
    for (AudioListNode<AudioSourceHooks>* node = m_Sources.First(); node != nullptr;)
    {
        AudioListNode<AudioSourceHooks>* next = m_Sources.After(node);
        node->GetOwner()->ReleaseKitObjects();
        node = next;
    }
    for (AudioListNode<AudioListenerHooks>* node = m_Listeners.First(); node != nullptr; node = m_Listeners.After(node))
        node->GetOwner()->ReleaseFilters();
    FMOD::ChannelGroup** groups[4] = {&m_ChannelGroup_FX_IgnoreVolume, &m_ChannelGroup_NoFX_IgnoreVolume,
                                      &m_ChannelGroup_FX_UseVolume, &m_ChannelGroup_NoFX_UseVolume};
    // The pointers are cleared as well, because ApplyFilters and AwakeFromLoad test them to learn
    // whether the groups exist.
    for (FMOD::ChannelGroup** group : groups)
        if (*group != nullptr)
        {
            (*group)->release();
            *group = nullptr;
        }
    if (m_MasterDSP != nullptr)
        m_MasterDSP->release();
    m_MasterDSP = nullptr;
    // This group was obtained from FMOD and not created here, so the pointer is dropped without a
    // release.
    m_ChannelGroup_FMODMaster = nullptr;
    // Clip data goes while both the sound manager and the open system still exist.
    ForEachClip([](AudioClip* clip) { clip->UnloadAudioData(); });
    if (m_SoundManager != nullptr)
    {
        VEXRA_DELETE(m_SoundManager, MemLabel::Audio);
        m_SoundManager = nullptr;
        SetSoundManager(nullptr);
    }
    m_FMODSystem->close();
}

void AudioManager::ResetSoundSystem()
{
    if (m_FMODSystem == nullptr)
        return;
    CloseFMOD();
    InitFMOD();
    // Clips come first because closing unloaded their data and the sources woken next play from
    // them. Filters are then routed into the groups InitFMOD has just created.
    ForEachClip([](AudioClip* clip) {
        clip->m_ModifiedLink.RemoveFromList();
        clip->ReloadFromStoredFile();
    });
    for (AudioListNode<AudioSourceHooks>* node = m_Sources.First(); node != nullptr; node = m_Sources.After(node))
        node->GetOwner()->AwakeAfterReset();
    for (AudioListNode<AudioListenerHooks>* node = m_Listeners.First(); node != nullptr; node = m_Listeners.After(node))
        node->GetOwner()->ApplyFilters();
    // False says that this rebuild is not itself a device change. A device change already pending
    // stays recorded, because the flag is combined and not overwritten.
    MarkConfigurationChanged(false);
    RaiseConfigurationChanged();
}

void AudioManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (m_DisableAudio)
        return;
    if (m_FMODSystem == nullptr)
    {
        InitFMOD();
        m_IsListenerPaused = false;
        if (m_FMODSystem == nullptr)
            return;
    }
    else
    {
        // These settings are fixed when FMOD initialises, so a difference in one of them needs a
        // full rebuild. Effect virtualization can be switched on live sources and is handled
        // separately below.
        const bool differs = m_ActiveConfig.sampleRate != m_SampleRate || m_ActiveConfig.dspBufferSize != m_DSPBufferSize ||
                             m_ActiveConfig.speakerMode != m_DefaultSpeakerMode ||
                             m_ActiveConfig.virtualVoices != m_VirtualVoiceCount || m_ActiveConfig.realVoices != m_RealVoiceCount;
        if (differs)
        {
            ResetSoundSystem();
            if (m_FMODSystem == nullptr)
                return;
        }
        else if (m_ActiveConfig.virtualizeEffects != m_VirtualizeEffects)
        {
            for (AudioListNode<AudioSourceHooks>* node = m_Sources.First(); node != nullptr; node = m_Sources.After(node))
                node->GetOwner()->ReapplyEffectVirtualization();
            m_ActiveConfig.virtualizeEffects = m_VirtualizeEffects;
        }
    }
    // Applied on every path, since a start or a rebuild has created new groups that don't yet
    // carry the volume.
    m_CurrentVolume = m_Volume;
    if (m_ChannelGroup_FX_UseVolume != nullptr)
        m_ChannelGroup_FX_UseVolume->setVolume(m_CurrentVolume);
    if (m_ChannelGroup_NoFX_UseVolume != nullptr)
        m_ChannelGroup_NoFX_UseVolume->setVolume(m_CurrentVolume);
    // The first argument is zero, which turns FMOD's own Doppler shift off. The rolloff scale
    // isn't among the settings that cause a rebuild, so it is sent each time.
    m_FMODSystem->set3DSettings(0.0f, 1.0f, m_RolloffScale);
}

void AudioManager::CleanupBeforeDestroy()
{
    // The lists are emptied first, so CloseFMOD finds no source or listener to call while the
    // manager is being destroyed.
    m_Sources.Clear();
    m_Listeners.Clear();
    m_ScheduledSources.Clear();
    if (m_FMODSystem != nullptr)
    {
        CloseFMOD();
        m_FMODSystem->release();
        m_FMODSystem = nullptr;
    }
    if (m_ScriptBuffers != nullptr)
    {
        VEXRA_DELETE(m_ScriptBuffers, MemLabel::Audio);
        m_ScriptBuffers = nullptr;
    }
    // The manager owns these references. They are deleted after FMOD has closed, when no mixing
    // can still be using an effect made from them.
    for (AudioEffectDefinitionRef* ref : m_EffectDefinitions)
        VEXRA_DELETE(ref, MemLabel::Audio);
    m_EffectDefinitions.clear_dealloc();
    m_MasterDSPDefinition = AudioEffectDefinitionRef();
}

// --- Run-time services ---------------------------------------------------------------------------

void AudioManager::SetPause(bool pause)
{
    if (m_IsAudioPaused == pause)
        return;
    m_IsAudioPaused = pause;
    UpdatePauseState();
}

void AudioManager::SetListenerPause(bool pause)
{
    if (m_IsListenerPaused == pause)
        return;
    m_IsListenerPaused = pause;
    UpdatePauseState();
}

bool AudioManager::IsPaused(bool ignoreListenerPause) const
{
    // Sources that ignore the listener pause still obey the global one: with only the listener
    // paused, the result is false for ignoreListenerPause true and true for false.
    return m_IsAudioPaused || (!ignoreListenerPause && m_IsListenerPaused);
}

void AudioManager::UpdatePauseState()
{
    if (m_FMODSystem == nullptr)
        return;
    // Both flags share one span. If the listener pauses at tick 1000, the whole audio at 1500, and
    // the last of them ends at 4000, m_PausedTicks grows by 3000 once. ProcessScheduledSources
    // adds that total to absolute start times.
    const bool paused = m_IsListenerPaused || m_IsAudioPaused;
    // A pause that begins at clock 0 is recorded too (the start value alone cannot tell it).
    if (paused && !m_PauseRecorded)
    {
        m_PauseStart = GetDSPClock();
        m_PauseRecorded = true;
    }
    else if (!paused && m_PauseRecorded)
    {
        m_PausedTicks += GetDSPClock() - m_PauseStart;
        m_PauseStart = 0;
        m_PauseRecorded = false;
    }
    for (AudioListNode<AudioSourceHooks>* node = m_Sources.First(); node != nullptr; node = m_Sources.After(node))
        node->GetOwner()->UpdatePauseState();
}

uint64_t AudioManager::GetDSPClock() const { return m_FMODSystem != nullptr ? KitClock(m_FMODSystem) : 0; }

int32_t AudioManager::GetNumOutputDrivers() const
{
    if (m_FMODSystem == nullptr)
        return 0;
    int n = 0;
    return m_FMODSystem->getNumDrivers(&n) == FMOD_OK ? n : 0;
}

void AudioManager::SetInputDriverByGUID(const FMOD_GUID* guid)
{
    m_InputDriverGUID = guid != nullptr ? *guid : FMOD_GUID{};
}

bool AudioManager::SetOutputDriverByGUID(const FMOD_GUID* guid)
{
    if (m_FMODSystem == nullptr)
        return false;
    // Null or an all-zero GUID selects driver 0 and forgets any remembered choice.
    if (guid == nullptr || GuidIsZero(*guid))
    {
        m_CurrentDriverGUID = FMOD_GUID{};
        return m_FMODSystem->setDriver(0) == FMOD_OK;
    }
    int count = 0, current = -1;
    if (m_FMODSystem->getNumDrivers(&count) != FMOD_OK || m_FMODSystem->getDriver(&current) != FMOD_OK)
        return false;
    char name[64];
    FMOD_GUID currentGuid{};
    // The wanted driver is already active, so this succeeds without switching and without marking
    // a change.
    if (current >= 0 && m_FMODSystem->getDriverInfo(current, name, sizeof(name), &currentGuid) == FMOD_OK &&
        std::memcmp(&currentGuid, guid, sizeof(FMOD_GUID)) == 0)
        return true;
    for (int i = 0; i < count; ++i)
    {
        FMOD_GUID g{};
        if (m_FMODSystem->getDriverInfo(i, name, sizeof(name), &g) != FMOD_OK || std::memcmp(&g, guid, sizeof(g)) != 0)
            continue;
        FMOD_RESULT result = m_FMODSystem->setDriver(i);
        if (result == FMOD_OK)
        {
            MarkConfigurationChanged(true);
            // SystemCallback passes the address of this very member, in which case the assignment
            // changes nothing.
            m_CurrentDriverGUID = *guid;
            return true;
        }
        // The matching device exists but can't be opened, so the previous driver is restored.
        // After other errors the search goes on.
        if (result == FMOD_ERR_OUTPUT_INIT)
        {
            m_FMODSystem->setDriver(current);
            return false;
        }
    }
    return false;
}

void AudioManager::MarkConfigurationChanged(bool deviceWasChanged)
{
    m_ConfigurationChangedPending = true;
    // Changes that pile up before the notification are merged: a device change followed by a plain
    // reset is still reported as a device change.
    m_DeviceWasChanged = m_DeviceWasChanged || deviceWasChanged;
}

FMOD_RESULT AudioManager::SystemCallback(FMOD_SYSTEM* system, FMOD_SYSTEM_CALLBACKTYPE type, void*, void* data2)
{
    if (type == FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED)
    {
        int drivers = 0;
        FMOD_RESULT result = reinterpret_cast<FMOD::System*>(system)->getNumDrivers(&drivers);
        if (result != FMOD_OK)
            return result;
        // With no device left there is nothing to switch to, so the current output is kept until
        // the list changes again.
        if (drivers == 0)
            return FMOD_OK;
        AudioManager* manager = GetAudioManagerIfExists();
        if (manager == nullptr)
            return FMOD_OK;
        if (manager->SetOutputDriverByGUID(&manager->m_CurrentDriverGUID))
            manager->MarkConfigurationChanged(true);
        else
        {
            ReportMessage(Format("Default audio device was changed, but the audio system failed to initialize it (%s). "
                                 "Attempting to reset sound system.",
                                 "No errors.")
                              .c_str(),
                          0, "", 0, kLogModeWarning, 0);
            // FMOD is still inside the call that led here and can't be closed from within it.
            // Update performs the reset after FMOD's update has returned.
            manager->m_ResetRequested = true;
        }
        return FMOD_OK;
    }
    if (type == FMOD_SYSTEM_CALLBACKTYPE_THREADCREATED)
        return data2 != nullptr ? FMOD_ERR_INVALID_PARAM : FMOD_OK;
    return FMOD_OK;
}

void AudioManager::AddPlayingSource(AudioSourceHooks& source) { m_Sources.PushBack(source.m_PlayingLink); }

// The sign of the time picks its meaning: positive is an absolute time in seconds, negative a
// delay from the moment the queue is processed, and 0 an immediate start. Nothing plays until
// ProcessScheduledSources runs.
void AudioManager::ScheduleSourcePlay(AudioSourceHooks& source, double time)
{
    source.m_ScheduledTime = time;
    m_ScheduledSources.PushBack(source.m_QueueLink);
}

void AudioManager::RemoveSource(AudioSourceHooks& source)
{
    // A source may be waiting or playing, and the caller needn't know which, so both links are
    // dropped.
    source.m_QueueLink.RemoveFromList();
    source.m_PlayingLink.RemoveFromList();
}

void AudioManager::RemoveScheduledSource(AudioSourceHooks& source) { source.m_QueueLink.RemoveFromList(); }

void AudioManager::AddAudioListener(AudioListenerHooks& listener) { m_Listeners.PushBack(listener.m_Link); }
void AudioManager::RemoveAudioListener(AudioListenerHooks& listener) { listener.m_Link.RemoveFromList(); }

AudioListenerHooks* AudioManager::GetAudioListener() const
{
    for (AudioListNode<AudioListenerHooks>* node = m_Listeners.First(); node != nullptr;)
    {
        AudioListNode<AudioListenerHooks>* next = m_Listeners.After(node);
        // The node without a successor is the last in the list, so with several listeners the one
        // added most recently is returned. An empty list gives null.
        if (next == nullptr)
            return node->GetOwner();
        node = next;
    }
    return nullptr;
}

void AudioManager::ProcessScheduledSources()
{
    if (m_FMODSystem == nullptr)
        return;
    // Read once for the whole queue, so sources given the same delay start on the same sample.
    const uint64_t clock = GetDSPClock();
    while (AudioListNode<AudioSourceHooks>* node = m_ScheduledSources.First())
    {
        AudioSourceHooks* source = node->GetOwner();
        // Taken off the queue before the source is called, which also lets the loop move on to the
        // next entry.
        node->RemoveFromList();
        const double t = source->m_ScheduledTime;
        if (t != 0.0)
        {
            int rate = 0;
            m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
            // At a rate of 48000, a time of 2 becomes tick 96000 plus the ticks spent paused, and
            // a time of -0.5 becomes the current clock plus 24000. FMOD takes the result as two
            // 32-bit halves.
            const uint64_t start = t > 0 ? uint64_t(t * rate) + m_PausedTicks : clock + uint64_t(-t * rate);
            SoundChannel channel = source->GetScheduledChannel();
            if (channel)
                channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, unsigned(start >> 32), unsigned(start));
            source->m_HasScheduledStart = true;
        }
        // The source joins the playing list before its state is applied, so it also takes part in
        // this frame's source updates.
        m_Sources.PushBack(source->m_PlayingLink);
        source->ApplyPlaybackAndPauseState();
    }
}

namespace
{
// Frame numbers unique across managers (a source outliving a manager never matches the next).
uint32_t NextFrameSerial()
{
    static uint32_t serial = 0;
    return ++serial;
}
}  // namespace

void AudioManager::Update()
{
    if (m_FMODSystem == nullptr)
        return;
    m_FrameSerial = NextFrameSerial();
    // Runs first so that a source queued since the last frame is in the playing list when the
    // sources are updated below.
    ProcessScheduledSources();
    // Listeners move before the sources, which measure their distance and Doppler shift against
    // the position stored here.
    for (AudioListNode<AudioListenerHooks>* node = m_Listeners.First(); node != nullptr; node = m_Listeners.After(node))
        node->GetOwner()->FrameUpdate();
    // Lives on the stack and is shared through s_FrameState, so the sources needn't look up the
    // same values one by one. The pointer must be cleared before this method returns.
    FrameState state;
    state.manager = this;
    state.listener = GetAudioListener();
    state.inverseDeltaTime = InverseDeltaTime();
    state.serial = m_FrameSerial;
    s_FrameState = &state;
    for (AudioListNode<AudioSourceHooks>* node = m_Sources.First(); node != nullptr;)
    {
        // Fetched before the call, because a source that stops during its update leaves the list
        // and its node then has no successor.
        AudioListNode<AudioSourceHooks>* next = m_Sources.After(node);
        node->GetOwner()->FrameUpdate();
        node = next;
    }
    DSPClockInfo& clock = GetDSPClockInfo();
    int rate = 0;
    m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    clock.sampleRate = uint32_t(rate);
    uint32_t flags = clock.flags.load() | 1u;
    // Bit 1 follows the global pause and the other bits are kept: flags of 1 become 3 on pausing
    // and 1 again on resuming.
    flags = m_IsAudioPaused ? flags | 2u : flags & ~2u;
    clock.flags = flags;
    // Both flags let code that FMOD calls back during update() tell that it is running inside it.
    m_InFrameKitUpdate = true;
    state.inKitUpdate = true;
    m_FMODSystem->update();
    m_InFrameKitUpdate = false;
    // Cleared ahead of a possible reset, so the sources woken by it don't use this frame's values.
    s_FrameState = nullptr;
    if (m_ResetRequested)
    {
        m_ResetRequested = false;
        ResetSoundSystem();
    }
    RaiseConfigurationChanged();
}

void AudioManager::FixedUpdate()
{
    if (m_FMODSystem == nullptr)
        return;
    // As in Update, listeners go first so that the sources see their new positions.
    for (AudioListNode<AudioListenerHooks>* node = m_Listeners.First(); node != nullptr; node = m_Listeners.After(node))
        node->GetOwner()->FixedUpdate();
    for (AudioListNode<AudioSourceHooks>* node = m_Sources.First(); node != nullptr; node = m_Sources.After(node))
        node->GetOwner()->FixedUpdate();
}

void AudioManager::RaiseConfigurationChanged()
{
    if (!m_ConfigurationChangedPending)
        return;
    // The flags are copied and cleared before anyone is told. A callback that changes the
    // configuration again sets them afresh, and that change isn't lost.
    const bool deviceWasChanged = m_DeviceWasChanged;
    m_ConfigurationChangedPending = false;
    m_DeviceWasChanged = false;
    // The depth is tested before it is raised, so the outer call and one nested call notify while
    // a third reports an error instead. The decrement at the end runs on both branches and keeps
    // the count balanced.
    if (m_NotificationDepth++ >= 2)
        ReportMessage("It appears that OnAudioConfigurationChanged is being called recursively and therefore the calls "
                      "have been aborted after two recursions. Use the deviceWasChanged argument to only call "
                      "AudioSettings.SetConfiguration in response to device changes.",
                      0, "", 0, kLogModeError, 0);
    else
    {
        // The engine's own callbacks run before the script hook, so the script buffers already
        // have their new size when scripts react.
        GetGlobalCallbackArrays().audioConfigurationChanged.Invoke();
        if (s_ScriptHook != nullptr)
            s_ScriptHook(deviceWasChanged);
    }
    --m_NotificationDepth;
}

AudioEffectDefinitionRef* AudioManager::GetAudioEffectDefinitions(int* count)
{
    *count = 0;
    if (m_DisableAudio)
        return nullptr;
    if (m_EffectDefinitions.capacity() == 0)
        m_EffectDefinitions.reserve(1024);
    // Starts a mark and sweep: built-in effects count as found, the others must be offered again
    // by the hook. Without a hook nothing is offered, and the plugin entries are removed below.
    for (AudioEffectDefinitionRef* ref : m_EffectDefinitions)
        ref->m_Found = ref->GetBuiltinType() != FMOD_DSP_TYPE_UNKNOWN;
    const AudioEffectDefinition* const* offered = nullptr;
    const int n = s_PluginHook != nullptr ? s_PluginHook(&offered) : 0;
    for (int i = 0; i < n; ++i)
    {
        bool known = false;
        // Effects are matched by the 32 bytes of their name. A known one keeps its existing
        // reference, so pointers to it held elsewhere stay valid.
        for (AudioEffectDefinitionRef* ref : m_EffectDefinitions)
            if (ref->GetDefinition() != nullptr && std::memcmp(ref->GetDefinition()->name, offered[i]->name, 32) == 0)
            {
                ref->m_Found = known = true;
                break;
            }
        if (!known)
        {
            AudioEffectDefinitionRef* ref = VEXRA_NEW(AudioEffectDefinitionRef, MemLabel::Audio)(offered[i]);
            ref->m_Found = true;
            m_EffectDefinitions.push_back(ref);
        }
    }
    for (size_t i = 0; i < m_EffectDefinitions.size();)
        if (!m_EffectDefinitions[i]->m_Found)
        {
            VEXRA_DELETE(m_EffectDefinitions[i], MemLabel::Audio);
            // The last entry fills the gap and i stays put, because the entry moved in hasn't been
            // checked yet. Dropping A from A, B, C leaves C, B, so the order isn't kept.
            m_EffectDefinitions[i] = m_EffectDefinitions.back();
            m_EffectDefinitions.pop_back();
        }
        else
            ++i;
    *count = int(m_EffectDefinitions.size());
    return m_EffectDefinitions.empty() ? nullptr : m_EffectDefinitions[0];
}

int AudioManager::GetSpatializerDefinitions(dynamic_array<AudioEffectDefinitionRef*>& out)
{
    int count = 0;
    // Called to refresh m_EffectDefinitions; its return value isn't needed. The pointers put in
    // out still belong to the manager and last until a refresh drops their plugin.
    GetAudioEffectDefinitions(&count);
    out.clear();
    for (AudioEffectDefinitionRef* ref : m_EffectDefinitions)
        if (ref->GetDefinition() != nullptr && (ref->GetDefinition()->flags & kAudioEffectSpatializer) != 0)
            out.push_back(ref);
    return int(out.size());
}

AudioEffectDefinitionRef* AudioManager::GetSpatializerDefinition()
{
    dynamic_array<AudioEffectDefinitionRef*> list(MemLabel::Audio);
    GetSpatializerDefinitions(list);
    for (AudioEffectDefinitionRef* ref : list)
        if (m_SpatializerPlugin == ref->GetDefinition()->name)
            return ref;
    // No offered spatializer has the name in the settings, so callers must be ready for null.
    return nullptr;
}

AudioScriptBuffers& AudioManager::GetScriptBuffers()
{
    // Created on first use. If FMOD isn't running yet the buffers start empty, and the
    // configuration callback sizes them later.
    if (m_ScriptBuffers == nullptr)
    {
        m_ScriptBuffers = VEXRA_NEW(AudioScriptBuffers, MemLabel::Audio)();
        if (m_FMODSystem != nullptr)
            m_ScriptBuffers->Rebuild(m_FMODSystem);
    }
    return *m_ScriptBuffers;
}

void AudioScriptBuffers::Rebuild(FMOD::System* system)
{
    // Both locks are held while the buffers are resized, because resizing can move the memory
    // under code that is using it. Code that needs both must take them in this same order.
    std::lock_guard<std::mutex> filter(m_FilterLock);
    std::lock_guard<std::mutex> pcm(m_PCMReadLock);
    unsigned int length = 0;
    int outputs = 0, inputs = 0;
    system->getDSPBufferSize(&length, nullptr);
    system->getSoftwareFormat(nullptr, nullptr, &outputs, &inputs, nullptr, nullptr);
    m_PCMRead.resize_initialized(4096, 0.0f);
    // Sized for the larger channel count so that one block fits in either direction: 1024 frames
    // with 2 outputs and 6 inputs need 6144 floats.
    m_Filter.resize_initialized(size_t(length) * size_t(std::max(outputs, inputs)), 0.0f);
}

dynamic_array<float>& AudioScriptBuffers::GetPCMReadBuffer(size_t length)
{
    // The main buffer is used only for an exact match. Another length gets the scratch buffer, so
    // an unusual request doesn't resize the main one, and the returned reference holds its
    // contents only until the next such request.
    if (m_PCMRead.size() == length)
        return m_PCMRead;
    m_ScratchPCM.resize_initialized(length, 0.0f);
    return m_ScratchPCM;
}

dynamic_array<float>& AudioScriptBuffers::GetFilterBuffer(size_t length)
{
    // Works like GetPCMReadBuffer with its own scratch buffer: if the filter buffer holds 2048
    // floats, a request for 1024 is served from m_ScratchFilter.
    if (m_Filter.size() == length)
        return m_Filter;
    m_ScratchFilter.resize_initialized(length, 0.0f);
    return m_ScratchFilter;
}

float ComputeRolloffGain(int rolloffMode, float minDistance, float maxDistance, float distance, float rolloffScale,
                         float (*curve)(const void*, float), const void* curveUserData)
{
    return RolloffGain(rolloffMode, minDistance, maxDistance, distance, rolloffScale, curve, curveUserData);
}

#undef VEXRA_AUDIO_SOURCE_FILE
