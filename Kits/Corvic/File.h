#pragma once
// The runtime's whole-file write for a file that must survive a crash or a power cut
// (File.WriteAllBytes into a temporary file, then File.Replace): either the old contents or the
// new ones are found.
//
//     if (!cv::WriteFileAtomically(path, bytes)) ...;   // the caller logs; `path` is as it was
#include <string>

namespace cv
{
// Writes `bytes` to "<path>.new" (made with mode 0600), flushes it to the disk and renames it over
// `path`. False on any failure, the temporary file removed.
bool WriteFileAtomically(const std::string& path, const std::string& bytes);
}  // namespace cv
