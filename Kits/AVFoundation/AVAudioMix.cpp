/*
 * Holds the audio mix a player item renders with: per-track volumes, and taps whose callbacks may
 * rewrite a track's samples. Ownership runs downward by reference counts: a mix holds its input
 * parameters, and those hold at most one tap each. Releasing a tap's last holder therefore ends in
 * its finalize callback.
 */
#include "Kits/AVFoundation/AVAudioMix.h"

#include <algorithm>

namespace av
{
AudioStreamBasicDescription RichestDecodableFormat(const AVAssetTrack& track)
{
    AudioStreamBasicDescription format;
    format.mSampleRate = track.sampleRate;
    format.mChannelsPerFrame = static_cast<uint32_t>(track.channelCount);
    return format;
}

MTAudioProcessingTap::~MTAudioProcessingTap()
{
    // unprepare answers a prepare, so a tap that was never prepared gets finalize alone. It comes
    // first, while what init stored is still there for it.
    if (m_Prepared && m_Callbacks.unprepare != nullptr)
        m_Callbacks.unprepare(this);
    if (m_Callbacks.finalize != nullptr)
        m_Callbacks.finalize(this);
}

OSStatus MTAudioProcessingTapCreate(void*, const MTAudioProcessingTapCallbacks* callbacks, MTAudioProcessingTapCreationFlags,
                                    MTAudioProcessingTapRef* tapOut)
{
    if (tapOut == nullptr || callbacks == nullptr || callbacks->version != 0 || callbacks->process == nullptr)
        return kMTAudioProcessingTapInvalidArgument;
    auto* tap = new MTAudioProcessingTap(*callbacks);
    // init runs before tapOut is written, so the client must use the tap argument there, not its
    // own variable.
    if (callbacks->init != nullptr)
        callbacks->init(tap, callbacks->clientInfo, &tap->m_Storage);
    *tapOut = tap;
    return noErr;
}

void* MTAudioProcessingTapGetStorage(MTAudioProcessingTapRef tap) { return tap != nullptr ? tap->m_Storage : nullptr; }

OSStatus MTAudioProcessingTapGetSourceAudio(MTAudioProcessingTapRef tap, long numberFrames, AudioBufferList* bufferListInOut,
                                            MTAudioProcessingTapFlags* flagsOut, void*, long* numberFramesOut)
{
    if (tap == nullptr || tap->m_Source == nullptr || bufferListInOut == nullptr || numberFrames < 0)
        return kMTAudioProcessingTapInvalidArgument;
    const AudioBufferList& source = *tap->m_Source;
    // The block is handed in place: the caller's list becomes the source's buffers.
    bufferListInOut->mBuffers = source.mBuffers;
    // The shortest buffer bounds the count: 1024 frames asked of buffers holding 2048 bytes give
    // 2048 / 4 = 512.
    long frames = numberFrames;
    for (const AudioBuffer& buffer : source.mBuffers)
        frames = std::min<long>(frames, buffer.mDataByteSize / sizeof(float));
    if (numberFramesOut != nullptr)
        *numberFramesOut = frames;
    if (flagsOut != nullptr)
        *flagsOut = 0;
    return noErr;
}

AVMutableAudioMixInputParameters* AVMutableAudioMixInputParameters::audioMixInputParametersWithTrack(const AVAssetTrack& track)
{
    auto* parameters = new AVMutableAudioMixInputParameters();
    parameters->m_TrackID = track.trackID;
    return parameters;
}

AVMutableAudioMixInputParameters::~AVMutableAudioMixInputParameters()
{
    if (m_Tap != nullptr)
        m_Tap->release();
}

void AVMutableAudioMixInputParameters::setAudioTapProcessor(MTAudioProcessingTapRef tap)
{
    // Retain before release: setting the tap already held could otherwise drop its last reference
    // and keep a dangling pointer.
    if (tap != nullptr)
        CFRetain(tap);
    if (m_Tap != nullptr)
        m_Tap->release();
    m_Tap = tap;
}

void AVMutableAudioMixInputParameters::setVolume(float volume, double) { m_Volume = volume; }

AVMutableAudioMix::~AVMutableAudioMix()
{
    for (AVMutableAudioMixInputParameters* parameters : m_Parameters)
        parameters->release();
}

void AVMutableAudioMix::setInputParameters(const std::vector<AVMutableAudioMixInputParameters*>& parameters)
{
    // The new list is retained before the old one is released, so parameters present in both
    // survive the swap.
    for (AVMutableAudioMixInputParameters* p : parameters)
        CFRetain(p);
    for (AVMutableAudioMixInputParameters* p : m_Parameters)
        p->release();
    m_Parameters = parameters;
}
}  // namespace av
