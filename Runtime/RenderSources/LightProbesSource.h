#pragma once
// Light-probe sets from the text sources of the serialized-file writer ("engine <path id>
// LightProbes" blocks, Runtime/SerializedFileWriter/SerializedFileSource.h). One statement a line:
//
//     name Room probes                 # the rest of the line
//     probe 0 0 0                      # a probe's position, optionally followed by its 27
//     probe 1 0 0  0.5 0 0 0 0 0 0 0 0  0.2 ...   # coefficients (red c0-c8, green, blue)
//     tetrahedron 0 1 2 3              # an inner cell over four probes; the cells with their
//                                      # neighbours, matrices, hull cells and normals are built
//                                      # from all of them after the last line
//     cell 0 1 2 3  -1 -1 -1 -1  m0 .. m11   # or stored cells as they are (probes, neighbours,
//     normal 0 1 0                     # matrix) with the hull normals: fixtures of damaged data
//
// Tetrahedra and stored cells do not mix. The set is written as it is: the checks of its data run
// when the player loads it (LightProbes::AwakeFromLoad).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Containers/String.h"

class LightProbes;
class SerializedFileWriter;

// Fills the set from the lines (with their line numbers); false with "line N: ..." in error.
bool ReadLightProbesSource(const std::vector<std::pair<int, std::string>>& lines, LightProbes& probes,
                           core::string& error);

// The writer's maker of "engine" blocks for LightProbes: the set is made, filled and added to the
// writer, and kept until ReleaseSourceLightProbes.
bool MakeLightProbesFromSource(const char* className, int64_t pathID,
                               const std::vector<std::pair<int, std::string>>& lines, SerializedFileWriter& writer,
                               core::string& error);
void ReleaseSourceLightProbes();
