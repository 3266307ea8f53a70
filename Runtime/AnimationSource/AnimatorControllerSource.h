#pragma once
// Controllers from the text sources of the serialized-file writer ("engine <path id>
// AnimatorController" and "engine <path id> AnimatorOverrideController" blocks,
// Runtime/SerializedFileWriter/SerializedFileSource.h), for fixtures and tools. One statement a
// line; '#' starts a comment. A controller:
//
//     name Locomotion                # the rest of the line
//     clip 1                         # the next clip of the clip list: a path id in this file
//     multithreaded 0                # the state machine may not step on a worker (default 1)
//     behaviour 9                    # the next state machine behaviour: a path id ("0" for none)
//     range Base.Walk 0 0 2          # behaviours of a state (full path or a number) on a layer:
//                                    #   first index, count (into the "indices" list)
//     indices 0 1                    # the behaviour list positions the ranges name
//
// and every other statement is the state machine source of
// Runtime/AnimationEvaluation/ControllerSource.h. The string table names each parameter, layer,
// machine and state (name and full path "Machine.State"). An override controller:
//
//     name WalkSwap
//     controller 10                  # the base: a path id in this file
//     override 2 5                   # original clip, override clip (path ids; 0 for none)
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Containers/String.h"

class AnimatorController;
class AnimatorOverrideController;
class SerializedFileWriter;

// An object of the source's file by path id, as the instance id its references store.
using SourceReferenceResolver = int32_t (*)(int64_t pathID, void* user);

// Fills the controller from the lines; false with "line N: ..." in error.
bool ReadAnimatorControllerSource(const std::vector<std::pair<int, std::string>>& lines, AnimatorController& controller,
                                  SourceReferenceResolver resolve, void* user, core::string& error);
bool ReadAnimatorOverrideControllerSource(const std::vector<std::pair<int, std::string>>& lines,
                                          AnimatorOverrideController& controller, SourceReferenceResolver resolve, void* user,
                                          core::string& error);

// The writer's maker of "engine" blocks (SetSerializedFileSourceObjectMaker) for both classes: the
// controller is made, filled and added to the writer, and kept until ReleaseSourceControllers.
bool MakeAnimatorControllerFromSource(const char* className, int64_t pathID, const std::vector<std::pair<int, std::string>>& lines,
                                      SerializedFileWriter& writer, core::string& error);
void ReleaseSourceControllers();
