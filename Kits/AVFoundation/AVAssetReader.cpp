/*
 * Delivers an asset's video frames one at a time, each decoded when the output asks for it. The
 * status steers the reader: an output can be added and reading started only while it is unknown,
 * and frames come only while it is reading. Completion, failure or cancelling ends it, with no way
 * back to reading.
 */
#include "Kits/AVFoundation/AVAssetReader.h"

#include "Kits/AVFoundation/AVMediaSource.h"

namespace av
{
CMSampleBuffer* AVAssetReaderTrackOutput::copyNextSampleBuffer() { return m_Reader != nullptr ? m_Reader->next() : nullptr; }

AVAssetReader::AVAssetReader(AVURLAsset* asset, NSError* error) : m_Asset(CFRetain(asset))
{
    // The container the asset's loading opened, when no item took it; else it is opened again.
    m_Source = asset->takeSource();
    if (m_Source == nullptr)
        m_Source = new AVMediaSource(asset->URL(), &asset->resourceLoader(), nullptr);
    // A source taken from the asset may be open already and is then not opened again.
    if ((!m_Source->isOpen() && !m_Source->open()) || !m_Source->hasVideo())
    {
        m_Status = AVAssetReaderStatusFailed;
        m_Error = NSError(m_Source->error().empty() ? "no video to read in " + asset->URL().absoluteString() : m_Source->error());
        if (error != nullptr)
            *error = m_Error;
    }
}

AVAssetReader::~AVAssetReader()
{
    if (m_Output != nullptr)
    {
        // The output may outlive the reader through its other references; with the pointer
        // cleared, copyNextSampleBuffer returns null.
        m_Output->m_Reader = nullptr;
        m_Output->release();
    }
    delete m_Source;
    m_Asset->release();
}

void AVAssetReader::setTimeRange(double start, double duration)
{
    m_Start = start;
    m_Duration = duration;
}

bool AVAssetReader::canAddOutput(AVAssetReaderTrackOutput* output) const
{
    return output != nullptr && m_Output == nullptr && m_Status == AVAssetReaderStatusUnknown &&
           output->track().mediaType == "vide";
}

void AVAssetReader::addOutput(AVAssetReaderTrackOutput* output)
{
    if (!canAddOutput(output))
        return;
    m_Output = CFRetain(output);
    output->m_Reader = this;
}

bool AVAssetReader::startReading()
{
    if (m_Status != AVAssetReaderStatusUnknown || m_Output == nullptr)
    {
        // Only a missing output turns into a failure. A repeated start returns false and leaves a
        // running read as it is.
        if (m_Status == AVAssetReaderStatusUnknown)
        {
            m_Status = AVAssetReaderStatusFailed;
            m_Error = NSError("no output to read into");
        }
        return false;
    }
    m_Status = AVAssetReaderStatusReading;
    return true;
}

void AVAssetReader::cancelReading()
{
    if (m_Status == AVAssetReaderStatusReading || m_Status == AVAssetReaderStatusUnknown)
        m_Status = AVAssetReaderStatusCancelled;
}

CMSampleBuffer* AVAssetReader::next()
{
    if (m_Status != AVAssetReaderStatusReading)
        return nullptr;
    double time = -1;
    CVPixelBuffer* image = m_Source->nextFrame(m_Start, &time);
    // A negative duration, the default, means up to the source's end. Start 2 and duration 3 give
    // an end of 5, which is exclusive; the small tolerance also shuts out a frame that rounding
    // puts just below it.
    const double end = m_Duration >= 0 ? m_Start + m_Duration : m_Source->duration();
    if (image == nullptr || time >= end - 1e-6)
    {
        CFRelease(image);
        m_Status = m_Source->failed() ? AVAssetReaderStatusFailed : AVAssetReaderStatusCompleted;
        if (m_Source->failed())
            m_Error = NSError(m_Source->error());
        return nullptr;
    }
    // The sample takes over the image's reference and releases it in its destructor.
    return new CMSampleBuffer(image, time);
}
}  // namespace av
