#pragma once
// The stand-in's asset reader: the decoded frames of an asset's first video track, in order, as
// sample buffers (a BGRA pixel buffer with its presentation time), limited to a time range.
//
//     auto* reader = new av::AVAssetReader(asset, &error);
//     auto* output = new av::AVAssetReaderTrackOutput(track, attributes);
//     if (reader->canAddOutput(output)) reader->addOutput(output);
//     reader->startReading();
//     while (av::CMSampleBuffer* sample = output->copyNextSampleBuffer()) { ...; av::CFRelease(sample); }
//
// One thread at a time.
#include <cstdint>

#include "Kits/AVFoundation/AVAsset.h"
#include "Kits/AVFoundation/CoreVideo.h"

namespace av
{
class AVMediaSource;

class CMSampleBuffer final : public CFObject
{
public:
    CMSampleBuffer(CVPixelBuffer* image, double presentationTime) : m_Image(image), m_Time(presentationTime) {}
    ~CMSampleBuffer() override { CFRelease(m_Image); }
    // Borrowed (the sample keeps it).
    CVPixelBuffer* imageBuffer() const { return m_Image; }
    double presentationTime() const { return m_Time; }

private:
    CVPixelBuffer* m_Image;   // kept
    double m_Time;
};

enum AVAssetReaderStatus : int32_t
{
    AVAssetReaderStatusUnknown = 0,
    AVAssetReaderStatusReading = 1,
    AVAssetReaderStatusCompleted = 2,
    AVAssetReaderStatusFailed = 3,
    AVAssetReaderStatusCancelled = 4
};

class AVAssetReader;

class AVAssetReaderTrackOutput final : public CFObject
{
public:
    AVAssetReaderTrackOutput(const AVAssetTrack& track, const CVPixelBufferAttributes& attributes)
        : m_Track(track), m_Attributes(attributes) {}
    void setAlwaysCopiesSampleData(bool value) { m_AlwaysCopies = value; }
    const AVAssetTrack& track() const { return m_Track; }
    // The next frame inside the reader's time range (+1), null at the end or a failure.
    CMSampleBuffer* copyNextSampleBuffer();

private:
    friend class AVAssetReader;
    AVAssetTrack m_Track;
    CVPixelBufferAttributes m_Attributes;
    bool m_AlwaysCopies = true;
    AVAssetReader* m_Reader = nullptr;   // not kept: the reader keeps the output
};

class AVAssetReader final : public CFObject
{
public:
    // Opens the asset's container again (error set and status failed when it cannot).
    AVAssetReader(AVURLAsset* asset, NSError* error);
    ~AVAssetReader() override;
    void setTimeRange(double start, double duration);
    bool canAddOutput(AVAssetReaderTrackOutput* output) const;
    void addOutput(AVAssetReaderTrackOutput* output);
    bool startReading();
    void cancelReading();
    AVAssetReaderStatus status() const { return m_Status; }
    const NSError& error() const { return m_Error; }

private:
    friend class AVAssetReaderTrackOutput;
    CMSampleBuffer* next();

    AVURLAsset* m_Asset;   // kept
    AVMediaSource* m_Source = nullptr;
    AVAssetReaderTrackOutput* m_Output = nullptr;   // kept
    AVAssetReaderStatus m_Status = AVAssetReaderStatusUnknown;
    NSError m_Error;
    double m_Start = 0, m_Duration = -1;
};
}  // namespace av
