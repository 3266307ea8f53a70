#pragma once
// Screenshots: a pending request (file path and super-size factor) is captured at the next
// capture point of the frame on the main thread, and the image goes to a writer thread that
// encodes it as PNG and stores the file, so the frame does not wait for the encoder.
//
// A factor below 2 reads the screen back once. A factor f of 2 or more renders the frame f x f
// times through the installed tile renderer (which offsets the cameras by a sub-pixel step for
// column c and row r and renders as the player's stages do) and interleaves the tiles into one
// image f times as wide and high: tile pixel (i, j) becomes pixel (i*f + c, j*f + r).
#include <cstdint>

#include "Runtime/Core/Containers/String.h"

class Image;

// Stores a request (a copy of the path); a request that was still pending is replaced.
void RequestScreenshot(const char* path, int32_t superSize);
// A copy of the next capture's screen at factor 1 stored at `path` beside the request (the
// player's capture points, which must neither replace nor be replaced by a script's screenshot
// of the same frame); a copy still pending is replaced. Alone it is a capture of its own.
void RequestScreenshotCopy(const char* path);
// A request or a copy is pending.
bool IsScreenshotPending();
// Performs the pending capture, if any; main thread.
void CaptureScreenshots();
// Joins the writer thread, so that the last file is complete (new captures and shutdown).
void WaitForScreenshotWriter();

// Renders one super-size tile: column and row of the tile, the factor.
using ScreenshotTileRenderer = void (*)(int32_t column, int32_t row, int32_t factor, void* userData);
void SetScreenshotTileRenderer(ScreenshotTileRenderer renderer, void* userData);

// What the writer thread runs: converts the image to 8-bit RGB, encodes it as PNG and writes the
// file; reports "Failed to store screen shot (%s)" on failure. Frees the job. Returns 0.
struct ScreenshotJob;
int32_t StoreScreenshotJob(ScreenshotJob* job);
