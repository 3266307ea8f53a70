#pragma once
// The engine assembly's managed classes of one area (AudioClasses.h): audio clips, settings and sources.
// The internal-call members of a class come from its row list (ScriptingAPI/Members/<Class>Members.h,
// declared by including the list in the class); members with managed logic are written here.
#include "ScriptingAPI/EngineObjectClasses.h"

#define VEXRA_ROW VEXRA_ROW_DECLARE

namespace VexraEngine
{
// A sound asset (the native AudioClip): its length in seconds, and the two callbacks a script
// clip fills its samples through. The engine calls "InvokePCMReaderCallback_Internal" with the
// buffer to fill and "InvokePCMSetPositionCallback_Internal" with a sample position, only where
// managed code may run (the main thread or a thread attached to the collector); a clip without
// the callback ignores the call, and an exception from the callback reaches the caller.
// Create makes a clip of `lengthSamples` frames of `channels` at `frequency` whose samples come
// from the reader callback: a clip that does not stream reads all of them before Create returns,
// one that streams reads them as it plays. A null name raises NullReferenceException, a length,
// channel count or frequency below 1 ArgumentException, before any native call.
class AudioClip final : public Object
{
public:
    using ReadSamplesCallback = cv::Delegate<void(cv::Array<float>*)>;
    using SetPositionCallback = cv::Delegate<void(int32_t)>;
    ReadSamplesCallback* m_ReadSamplesCallback = nullptr;
    SetPositionCallback* m_SetPositionCallback = nullptr;
#include "ScriptingAPI/Members/AudioClipMembers.h"
    static AudioClip* Create(cv::Str name, int32_t lengthSamples, int32_t channels, int32_t frequency, bool stream,
                             ReadSamplesCallback* pcmreadercallback = nullptr,
                             SetPositionCallback* pcmsetpositioncallback = nullptr);
    void InvokePCMReaderCallback_Internal(cv::Array<float>* data)
    {
        if (m_ReadSamplesCallback != nullptr)
            m_ReadSamplesCallback->Invoke(data);
    }
    void InvokePCMSetPositionCallback_Internal(int32_t position)
    {
        if (m_SetPositionCallback != nullptr)
            m_SetPositionCallback->Invoke(position);
    }
    CV_CLASS(AudioClip, Object, CV_PRIVATE(m_ReadSamplesCallback, m_SetPositionCallback),
             CV_METHODS(InvokePCMReaderCallback_Internal, InvokePCMSetPositionCallback_Internal, Create));
};

// The audio output's configuration event: the audio manager calls "InvokeOnAudioConfigurationChanged"
// (by name) with whether the output device changed, and the handlers run in the order they were
// combined, each with the same flag; nothing runs without a handler.
class AudioSettings final : public System::Object
{
public:
    using ConfigurationChangedHandler = cv::Delegate<void(bool)>;
    static void add_OnAudioConfigurationChanged(ConfigurationChangedHandler* handler);
    static void remove_OnAudioConfigurationChanged(ConfigurationChangedHandler* handler);
    static void InvokeOnAudioConfigurationChanged(bool deviceWasChanged);
    CV_CLASS(AudioSettings, System::Object,
             CV_METHODS(add_OnAudioConfigurationChanged, remove_OnAudioConfigurationChanged,
                        InvokeOnAudioConfigurationChanged));
};

// A sound source on a game object (the native AudioSource): volume, pitch, loop, priority and
// play-on-awake, the clip it plays and the play position; Play from the start (the delay argument
// is deprecated: a count of samples at 44,100 Hz, logged), PlayOneShot (a clip played once over
// the source's own sound at a volume scale; nothing at all without a clip) and Stop (the one-shots
// too). A pitch that is not a finite number is refused with a warning.
class AudioSource final : public Behaviour
{
public:
#include "ScriptingAPI/Members/AudioSourceMembers.h"
    void Play() { Play(uint64_t{0}); }
    void PlayOneShot(AudioClip* clip) { PlayOneShot(clip, 1.0f); }
    CV_CLASS(AudioSource, Behaviour);
};
}  // namespace VexraEngine

#undef VEXRA_ROW
