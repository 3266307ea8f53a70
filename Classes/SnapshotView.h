#pragma once
// The view shown over the game while the application is inactive, so that the task switcher shows
// the last frame and not whatever the surface holds next: a copy of the main display's pixels
// taken when the application resigns, covering the root view.
//
//     std::unique_ptr<SnapshotView> snapshot = CreateSnapshotView(*rootView);  // null: none taken
//     if (snapshot) rootView->AddSubview(snapshot.get());
//
// Main thread only.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Kits/UIKit/View.h"

class SnapshotView final : public uikit::View
{
public:
    SnapshotView(uikit::Rect frame, int32_t pixelWidth, int32_t pixelHeight, std::vector<uint8_t> rgba)
        : View(frame), m_PixelWidth(pixelWidth), m_PixelHeight(pixelHeight), m_Pixels(std::move(rgba))
    {
    }
    int32_t GetPixelWidth() const { return m_PixelWidth; }
    int32_t GetPixelHeight() const { return m_PixelHeight; }
    // RGBA, bottom row first, as the display showed it.
    const std::vector<uint8_t>& GetPixels() const { return m_Pixels; }

private:
    int32_t m_PixelWidth;
    int32_t m_PixelHeight;
    std::vector<uint8_t> m_Pixels;
};

// A snapshot of what the main display shows, framed as the root view's bounds; null on systems
// before 8.0 (which take the snapshot themselves) and when no display surface can be read (no
// graphics device, or a display without a system framebuffer).
std::unique_ptr<SnapshotView> CreateSnapshotView(const uikit::View& rootView);
