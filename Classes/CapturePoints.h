#pragma once
// The player's capture points (`-capture <dir>`): frames stored as PNG files in a folder through the
// engine's screenshot path (RequestScreenshotCopy: the frame read back at its capture point, encoded
// on the writer thread, beside any screenshot a script asks for in the same frame; two points in
// one frame keep the later name). A point is a scenario line `<tick> capture <name>` (the frame of that tick
// becomes <dir>/<name>.png) or a frame number of `-capture-frames N[,N...]` (the player's Nth frame,
// counted from 1 as -frames counts, becomes <dir>/frame-N.png). Each point logs
// "-> capture <name>: <path>". Without a folder the points are skipped. Main thread only.
//
//     vexra-player -bundle B -scenario first-session.txt -capture /tmp/frames -capture-frames 1,60
#include <cstdint>
#include <string>

// The folder the frames go to (made when missing); false with the reason when it cannot be made.
bool SetCaptureFolder(const std::string& folder, std::string& error);
const std::string& GetCaptureFolder();
// The frame numbers of `-capture-frames` (1 to 2^31-1, separated by commas); false with the reason
// for any other text, and nothing taken.
bool SetCaptureFrames(const char* list, std::string& error);
// Asks for the frame about to run to be stored as <folder>/<name>.png.
void CaptureNamedPoint(const std::string& name);
// Before the player's frame `frame` (from 1): asks for it when -capture-frames lists it.
void CaptureListedFrame(int32_t frame);
// Forgets the folder and the frames (tests).
void ResetCapturePoints();
