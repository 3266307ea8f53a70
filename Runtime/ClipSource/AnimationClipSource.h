#pragma once
// Animation clips from the text sources of the serialized-file writer ("engine <path id>
// AnimationClip" blocks, Runtime/SerializedFileWriter/SerializedFileSource.h), for fixtures and tools.
// One statement a line; '#' starts a comment:
//
//     name walk                      # the rest of the line
//     legacy 1                       # compressed 0|1, highquality 0|1, samplerate 30, wrapmode 2
//     bounds 0 1 0  1 1 1            # centre, extent
//     rotation Hips/Spine            # a curve (rotation, euler, position, scale: the path is the
//       key 0  0 0 0 1               #   rest of the line) and its keys: time, value[, in, out]
//       infinity 2 1                 #   pre- and post-infinity of the curve
//     float 23 m_Color.r Hips        # class id, attribute, path (may be empty)
//     pptr 212 m_Sprite Body         # object-reference curve; "pkey <time>" keys (null objects)
//     event 0.5 Step left            # time, function, data (the rest)
//       parameters 0.75 3            #   the float and int parameters of the event above
//     muscle 0.2 1.2                 # a muscle clip of that range, then its data:
//     loop 1                         #   loop time
//     loopblend 1                    #   loop blend (the values' loop mismatch spread over the cycle)
//     keepy 0                        #   the root's height kept as it is (1, the default: from the start)
//     mirror 1                       #   a humanoid clip plays mirrored
//     streamed 2                     #   streamed curve count; "frame <time> (<curve> c0 c1 c2 c3)..."
//     dense 2 3 30 0  1 2 3 4 5 6    #   frames, curves, rate, begin time, the samples
//     constants 9                    #   constant curve values
//     delta 0.5 1.5                  #   one start and stop value per clip curve (repeated)
//     index 8 4                      #   animated value 8 is clip curve 4
//     binding 11 1 4 0 0             #   path hash, attribute, type id, custom type, object curve
//     mapping 12                     #   an object of the object-reference curves: a path id of
//                                    #   this file (resolved by the reader's caller), null without
//                                    #   one; a curve's value picks the entry (0, 1, ...)
//
// The muscle clip's stored size is the blob's size as laid out here.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Containers/String.h"

class AnimationClip;
class SerializedFileWriter;

// An object of the source's file by path id, as the instance id its reference stores (0: none).
using ClipReferenceResolver = int32_t (*)(int64_t pathID, void* user);

// Fills the clip from the lines (with their line numbers); false with "line N: ..." in error.
// Without a resolver a "mapping" naming an object is refused.
bool ReadAnimationClipSource(const std::vector<std::pair<int, std::string>>& lines, AnimationClip& clip,
                             core::string& error);
bool ReadAnimationClipSource(const std::vector<std::pair<int, std::string>>& lines, AnimationClip& clip,
                             ClipReferenceResolver resolve, void* user, core::string& error);

// The resolver of engine blocks (user: the SerializedFileWriter): an object of the file being
// written by path id, as a fresh instance id that the writer maps to it, so that the reference is
// written as that path id. Whether the file has such an object is not checked (objects may follow).
int32_t MapWrittenObjectReference(int64_t pathID, void* writer);

// The writer's maker of "engine" blocks (SetSerializedFileSourceObjectMaker) for AnimationClip:
// the clip is made, filled and added to the writer, and kept until ReleaseSourceClips. Its
// "mapping" lines name objects of the same file by path id (MapWrittenObjectReference).
bool MakeAnimationClipFromSource(const char* className, int64_t pathID,
                                 const std::vector<std::pair<int, std::string>>& lines, SerializedFileWriter& writer,
                                 core::string& error);
void ReleaseSourceClips();
