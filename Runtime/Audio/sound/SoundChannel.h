#pragma once
// SoundChannelInstance: one playback of one sound. It exists before its kit channel does: while
// the sound loads, or while the kit cannot start it yet, every parameter set on it is stored in a
// parameter buffer, and when a kit channel is attached the changed parameters are written to it in
// a fixed order (mute, loop, position, group, priority, reverb, the three delays, pan, 3D position
// and velocity, cone orientation, Doppler level, distances, pan level, spread).
//
// Parameter operations answer FMOD_OK and make no kit call while no kit channel is attached; with
// one they store the value and make the kit call (min/max distance, pan level and spread are
// corrected only when sent straight to the kit). The instance also knows which stored values the
// attached kit channel holds (their last send succeeded), so that a per-frame update can leave out
// calls that would send the kit what it already has (`KitHolds`, the `...IfChanged` updates). Instances are destroyed by the kit's end callback
// (a natural end, or `Stop` of a playing channel, which delivers it before it returns), by their
// sound instance when they never started, or at once when their immediate start fails. Main
// thread only (asserted).
#include <cstdint>

#include "Runtime/Audio/sound/SoundHandle.h"
#include "Runtime/Core/Utilities/CRC32.h"

// What a channel tells the source that plays it.
class SoundChannelOwner
{
public:
    virtual void OnChannelEnded(SoundChannel::SharedData* channel) = 0;
    virtual void UpdateSpatializerActivity() = 0;
    // The gain the kit's 3D rolloff callback answers for the owner's channels.
    virtual float GetRolloffGain() { return 1.0f; }

protected:
    ~SoundChannelOwner() = default;
};

struct SoundChannelSharedDefs
{
};

class SoundChannelInstance : public SoundChannelSharedDefs
{
public:
    struct ParameterBuffer
    {
        enum Mark : uint32_t
        {
            kPos = 1u << 0, kVel = 1u << 1, kOrientation = 1u << 2, kDopplerLevel = 1u << 3, kDistances = 1u << 4,
            kPanLevel = 1u << 5, kSpread = 1u << 6, kGroup = 1u << 7, kPan = 1u << 8, kPositionPCM = 1u << 9,
            kPriority = 1u << 10, kReverb = 1u << 11, kMute = 1u << 12, kLoop = 1u << 13,
            kAny = 1u << 31,
        };
        // What a frame's update sends first, then the rest.
        FMOD_VECTOR pos{}, vel{};
        float panlevel = 0, spread = 0, pan = 0;
        FMOD_REVERB_CHANNELPROPERTIES reverbproperties{};
        uint32_t marks = 0;
        FMOD_VECTOR orientation{};
        float dopplerlevel = 0, minDist = 0, maxDist = 0;
        FMOD::ChannelGroup* group = nullptr;
        uint32_t delayhi[FMOD_DELAYTYPE_MAX] = {};
        uint32_t delaylo[FMOD_DELAYTYPE_MAX] = {};
        uint32_t position_pcm = 0;
        int32_t priority = 0;
        bool mute = false, loop = false;
        uint8_t delayMarks[FMOD_DELAYTYPE_MAX] = {};  // bit 0 delayhi, bit 1 delaylo

        void Apply(FMOD::Channel* channel);
    };

    SoundChannelInstance(SoundHandle handle, bool paused);
    virtual ~SoundChannelInstance();

    void SetFMODChannel(FMOD::Channel* channel);
    FMOD::Channel* GetFMODChannel() const { return m_FMODChannel; }
    void ApplyBufferedParameters();
    void UpdateVolume();
    void UpdatePitch();
    // The same, with no kit call when the kit channel already holds the value.
    void UpdateVolumeIfChanged();
    void UpdatePitchIfChanged();
    void UpdatePauseState();

    // One channel's values of a frame's spatial update, sent in one pass in the order of the single
    // operations (3D position and velocity, pan level, spread, pan, reverb room level, frequency,
    // volume). A value is stored as its operation stores it; it goes to the kit only when the kit
    // channel does not already hold it. Nothing is stored when the kit channel's handle is no
    // longer valid.
    struct FrameValues
    {
        FMOD_VECTOR pos{}, vel{};
        float panLevel = 0, spread = 0, pan = 0;
        int32_t reverbRoom = 0;
        float dopplerPitch = 1.0f;
        float volume = 1.0f;
    };
    // The kit's answers to the calls made (FMOD_OK for a call left out); `playing` is the state
    // check every update starts with.
    struct FrameResults
    {
        FMOD_RESULT playing = FMOD_OK, attributes = FMOD_OK, panLevel = FMOD_OK, spread = FMOD_OK, pan = FMOD_OK,
                    getReverb = FMOD_OK, setReverb = FMOD_OK;
    };
    FrameResults UpdateFrame(const FrameValues& values);
    // The rolloff gain computed by the owner's update of the audio manager's frame `serial` (its
    // kit update's rolloff callback answers it without computing it again).
    void SetFrameRolloffGain(float gain, uint32_t serial) { m_RolloffGain = gain; m_RolloffSerial = serial; }
    bool GetFrameRolloffGain(uint32_t serial, float* gain) const
    {
        if (m_RolloffSerial != serial)
            return false;
        *gain = m_RolloffGain;
        return true;
    }

    void Stop();
    void Update();
    static FMOD_RESULT FMODChannelCallback(FMOD_CHANNEL* channel, FMOD_CHANNEL_CALLBACKTYPE type, void* data1, void* data2);

    FMOD_RESULT getDelay(FMOD_DELAYTYPE type, unsigned int* hi, unsigned int* lo);
    FMOD_RESULT isPlaying(bool* playing);
    FMOD_RESULT set3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR* vel);
    FMOD_RESULT set3DConeOrientation(FMOD_VECTOR* orientation);
    FMOD_RESULT get3DConeOrientation(FMOD_VECTOR* orientation);
    FMOD_RESULT set3DDopplerLevel(float level);
    FMOD_RESULT set3DMinMaxDistance(float minDist, float maxDist);
    FMOD_RESULT set3DPanLevel(float level);
    FMOD_RESULT set3DSpread(float spread);
    FMOD_RESULT setChannelGroup(FMOD::ChannelGroup* group);
    FMOD_RESULT setDelay(FMOD_DELAYTYPE type, unsigned int hi, unsigned int lo);
    FMOD_RESULT setMute(bool mute);
    FMOD_RESULT setPan(float pan);
    FMOD_RESULT setPriority(int priority);
    FMOD_RESULT setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* properties);
    FMOD_RESULT getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* properties);
    FMOD_RESULT isVirtual(bool* isVirtual);
    FMOD_RESULT SetPositionPCM(unsigned int position);
    FMOD_RESULT SetLoop(bool loop);

    // The owner's settings.
    void SetChannelVolume(float volume) { m_ChannelVolume = volume; }
    float GetChannelVolume() const { return m_ChannelVolume; }
    void SetOneShotVolume(float volume, uint32_t flags) { m_OneShotVolume = volume; m_OneShotFlags = flags; }
    void SetPitch(float pitch, float dopplerPitch) { m_Pitch = pitch; m_DopplerPitch = dopplerPitch; }
    void SetPaused(bool paused) { m_Paused = paused; }
    void SetOwner(SoundChannelOwner* owner) { m_Owner = owner; }
    SoundChannelOwner* GetOwner() const { return m_Owner; }
    bool IsStopped() const { return m_Stopped; }
    bool IsPending() const { return m_PendingLink.IsInList(); }
    const SoundHandle& GetHandle() const { return m_Handle; }
    const ParameterBuffer& GetBuffer() const { return m_Buffer; }
    // True when a kit channel is attached and holds the buffer's values for all the given marks
    // (their last send to it succeeded); the volume and frequency use kHeldVolume/kHeldFrequency.
    bool KitHolds(uint32_t marks) const { return m_FMODChannel != nullptr && (m_HeldMarks & marks) == marks; }
    enum : uint32_t { kHeldVolume = 1u << 14, kHeldFrequency = 1u << 15 };
    SoundChannel::SharedData* GetWeakData() const { return m_WeakData; }

    // The kit channels' user data carries this tag (the CRC-32 of kTypeText), checked by every
    // callback before it takes the object as an instance.
    static constexpr char kTypeText[] = "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundChannelInstance]";
    static constexpr uint32_t kTypeTag = CRC32::ComputeConstant(kTypeText, sizeof(kTypeText) - 1);
    static constexpr uint32_t GetTypeTag() { return kTypeTag; }
    // Destroys an instance made by SoundChannel::Create.
    static void Destroy(SoundChannelInstance* instance);

    // What the frame's update and the kit's rolloff callback read, together, with the buffer (its
    // frame values first) after them.
    SoundUserDataGeneric m_UserData;
    FMOD::Channel* m_FMODChannel = nullptr;
    SoundChannelOwner* m_Owner = nullptr;
    float m_RolloffGain = 1.0f;
    uint32_t m_RolloffSerial = 0;   // 0: none computed
    uint32_t m_HeldMarks = 0;   // values the attached kit channel holds (see KitHolds)
    float m_SentVolume = 0.0f;
    float m_SentFrequency = 0.0f;
    float m_ChannelVolume = 1.0f;
    float m_OneShotVolume = 1.0f;
    uint32_t m_OneShotFlags = 0;
    float m_Pitch = 1.0f;
    float m_DopplerPitch = 1.0f;
    float m_BaseFrequency = 1.0f;
    ParameterBuffer m_Buffer;
    SoundHandle m_Handle;
    AudioListNode<SoundChannelInstance> m_InstanceLink;
    AudioListNode<SoundChannelInstance> m_PendingLink;
    AudioListNode<SoundChannelInstance> m_ManagerLink;
    AudioListNode<SoundChannelInstance> m_RetryLink;   // in the sound manager's position retries
    bool m_Paused = false;
    bool m_Stopped = false;
    SoundChannel::SharedData* m_WeakData = nullptr;

private:
    // The marking rule: marks set while no kit channel exists, cleared once one does.
    void Mark(uint32_t mark);
    // Records whether the kit channel holds the values of the marks after a send.
    void Hold(uint32_t marks, bool held) { m_HeldMarks = held ? (m_HeldMarks | marks) : (m_HeldMarks & ~marks); }
    void SendVolume(bool onlyIfChanged);
    void SendPitch(bool onlyIfChanged);
    // The parameter operations after their thread check.
    FMOD_RESULT ReadPlaying(bool* playing);
    FMOD_RESULT Store3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR* vel);
    FMOD_RESULT StorePanLevel(float level);
    FMOD_RESULT StoreSpread(float spread);
    FMOD_RESULT StorePan(float pan);
    FMOD_RESULT StoreReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* properties);
    FMOD_RESULT ReadReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* properties);
};
