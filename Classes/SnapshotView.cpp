/*
 * Copies the main display's pixels into a view the size of the root view, giving up with null at
 * the first thing missing.
 */
#include "Classes/SnapshotView.h"

#include "Classes/DisplayManager.h"
#include "Classes/DisplaySurfaceGLES.h"
#include "Classes/ShellFlags.h"

std::unique_ptr<SnapshotView> CreateSnapshotView(const uikit::View& rootView)
{
    if (!GetShellFlags().systemVersion80 || !DisplayManager::Exists())
        return nullptr;
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    VexraDisplaySurfaceGLES* surface = main != nullptr ? main->SurfaceGLES() : nullptr;
    if (surface == nullptr)
        return nullptr;
    // The read-back waits for the frame in flight: the snapshot is taken after pending updates.
    std::vector<uint8_t> rgba;
    if (!ReadDisplaySurfacePixels(*surface, rgba))
        return nullptr;
    const int32_t width = static_cast<int32_t>(surface->systemW);
    const int32_t height = static_cast<int32_t>(surface->systemH);
    // The frame is the root view's bounds, while the pixel size travels separately; the pixel
    // buffer is moved into the view, not copied.
    return std::make_unique<SnapshotView>(rootView.GetBounds(), width, height, std::move(rgba));
}
