#pragma once
// The current UTC time in ticks from the system's coarse clock: a resolution of a few
// milliseconds at a fraction of the precise clock's cost, for time stamps taken many times a
// frame. The clock source (cv::SetClockSource) when one is set, as DateTime::get_UtcNow; the
// precise clock where the system has no coarse one. Any thread.
#include <cstdint>

namespace cv
{
int64_t CoarseUtcTicksNow();
}  // namespace cv
