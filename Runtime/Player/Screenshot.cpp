/*
 * Screenshot requests only record a path here; the picture is taken later, when CaptureScreenshots
 * runs. It reads the screen back on the calling thread and hands the pixels to a writer thread,
 * which converts them and stores the PNG files. The pending paths and the writer pointer are plain
 * globals without a lock, so requests, capture and waiting belong on one thread. At most one
 * writer exists at a time, because starting one first waits for the previous one.
 */
#include "Runtime/Player/Screenshot.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ScreenManager.h"

// Passes from the capturing thread to the writer, which deletes it in StoreScreenshotJob; the
// capturing side must not touch it after StartWriter.
struct ScreenshotJob
{
    core::string path;
    core::string copyPath;  // a second file of the same picture (empty: none)
    Image image;
};

namespace
{
// The pending request: a C-heap path (null when nothing is pending) and the factor.
constinit char* gPendingPath = nullptr;
constinit int32_t gPendingSuperSize = 0;
// The pending copy request (RequestScreenshotCopy), a C-heap path or null.
constinit char* gCopyPath = nullptr;
// Stays set after the thread has finished its work, until WaitForScreenshotWriter joins and
// deletes it.
constinit Thread* gWriter = nullptr;
constinit ScreenshotTileRenderer gTileRenderer = nullptr;
constinit void* gTileRendererUserData = nullptr;

void ClearPending()
{
    free(gPendingPath);
    gPendingPath = nullptr;
}

void ClearCopy()
{
    free(gCopyPath);
    gCopyPath = nullptr;
}


void* WriterEntry(void* userData)
{
    StoreScreenshotJob(static_cast<ScreenshotJob*>(userData));
    return nullptr;
}

void StartWriter(ScreenshotJob* job)
{
    WaitForScreenshotWriter();
    gWriter = VEXRA_NEW(Thread, MemLabel::Texture)();
    gWriter->Run(&WriterEntry, job, 0, -1);
}

// The image must already be allocated as width by height RGBA32. Without a graphics device the
// result is false and the device is never asked for.
bool Readback(Image& image, int32_t width, int32_t height)
{
    return IsGfxDevice() && CurrentGraphicsDevice().CaptureScreenshot(0, 0, width, height, image.GetData());
}

// Each tile is a full screen-sized picture that supplies one pixel to every factor by factor block
// of the output, so tiles are interleaved, not laid side by side. With factor 2, pixel (3, 5) of
// the tile at column 1, row 0 lands at x = 3 * 2 + 1 = 7, y = 5 * 2 + 0 = 10.
void CaptureSuperSize(Image& output, int32_t width, int32_t height, int32_t factor)
{
    output.Create(width * factor, height * factor, kTexFormatRGBA32);
    Image tile;
    tile.Create(width, height, kTexFormatRGBA32);
    if (output.GetData() == nullptr || tile.GetData() == nullptr)
        return;
    GfxDevice& device = CurrentGraphicsDevice();
    // Saved because the tile renderer may select another eye; put back after the last tile.
    const int32_t eye = device.GetEyeIndex();
    for (int32_t row = 0; row < factor; ++row)
        for (int32_t column = 0; column < factor; ++column)
        {
            if (gTileRenderer != nullptr)
                gTileRenderer(column, row, factor, gTileRendererUserData);
            device.CaptureScreenshot(0, 0, width, height, tile.GetData());
            for (int32_t j = 0; j < height; ++j)
            {
                const uint8_t* source = tile.GetRow(j);
                uint8_t* destination = output.GetRow(j * factor + row);
                for (int32_t i = 0; i < width; ++i)
                    memcpy(destination + (static_cast<size_t>(i) * factor + column) * 4, source + static_cast<size_t>(i) * 4, 4);
            }
        }
    device.SetEyeIndex(eye);
}
}  // namespace

void RequestScreenshot(const char* path, int32_t superSize)
{
    // A new request replaces one not yet captured, and a null path just cancels it.
    ClearPending();
    if (path == nullptr)
        return;
    gPendingPath = strdup(path);
    gPendingSuperSize = superSize;
}

void RequestScreenshotCopy(const char* path)
{
    ClearCopy();
    if (path != nullptr)
        gCopyPath = strdup(path);
}

bool IsScreenshotPending()
{
    return gPendingPath != nullptr || gCopyPath != nullptr;
}

void SetScreenshotTileRenderer(ScreenshotTileRenderer renderer, void* userData)
{
    gTileRenderer = renderer;
    gTileRendererUserData = userData;
}

void CaptureScreenshots()
{
    if (gPendingPath == nullptr && gCopyPath == nullptr)
        return;
    const int32_t factor = gPendingPath != nullptr ? gPendingSuperSize : 1;
    const int32_t width = GetScreenManager().GetWidth();
    const int32_t height = GetScreenManager().GetHeight();

    // The screen read back once serves the request at a factor below 2 and the copy; a super-size
    // request renders its tiles after the copy's picture was read.
    const bool superSize = gPendingPath != nullptr && factor >= 2 && IsGfxDevice();
    // Null when a super-size request has no copy beside it; the plain readback is then skipped.
    const char* readPath = superSize || gPendingPath == nullptr ? gCopyPath : gPendingPath;
    if (readPath != nullptr)
    {
        ScreenshotJob* job = VEXRA_NEW(ScreenshotJob, MemLabel::Texture)();
        job->path = core::string(readPath);
        // Comparing pointers tells whether the request itself is served here; the copy then shares
        // its picture as a second file.
        if (readPath == gPendingPath && gCopyPath != nullptr)
            job->copyPath = core::string(gCopyPath);
        job->image.Create(width, height, kTexFormatRGBA32);
        if (job->image.GetData() == nullptr || !Readback(job->image, width, height))
        {
            VEXRA_DELETE(job, MemLabel::Texture);
            ReportMessage("Failed to capture screen shot", 0, __FILE__, __LINE__, kLogModeError, 0);
            // Both requests are dropped, including a super-size one not yet rendered, so a failed
            // capture is not retried on the next call.
            ClearPending();
            ClearCopy();
            return;
        }
        StartWriter(job);
    }
    if (superSize)
    {
        ScreenshotJob* job = VEXRA_NEW(ScreenshotJob, MemLabel::Texture)();
        job->path = core::string(gPendingPath);
        CaptureSuperSize(job->image, width, height, factor);
        // If a copy was started above, this blocks until its file has been written.
        StartWriter(job);
    }
    ClearPending();
    ClearCopy();
}

void WaitForScreenshotWriter()
{
    if (gWriter == nullptr)
        return;
    gWriter->WaitForExit(false);
    VEXRA_DELETE(gWriter, MemLabel::Texture);
    gWriter = nullptr;
}

int32_t StoreScreenshotJob(ScreenshotJob* job)
{
    Image& image = job->image;
    // The size is unchanged; only the alpha channel is dropped before saving.
    image.ConvertTo(image.GetWidth(), image.GetHeight(), kTexFormatRGB24);
    // A failed first file is reported but does not stop the second.
    for (const core::string* path : {&job->path, &job->copyPath})
        if (!path->empty() && !SaveImageAsPNG(image, *path))
        {
            const core::string message = Format("Failed to store screen shot (%s)", path->c_str());
            ReportMessage(message.c_str(), 0, __FILE__, __LINE__, kLogModeError, 0);
        }
    VEXRA_DELETE(job, MemLabel::Texture);
    return 0;
}
