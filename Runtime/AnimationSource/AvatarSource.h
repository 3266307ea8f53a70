#pragma once
// Avatars from the text sources of the serialized-file writer ("engine <path id> Avatar" blocks,
// Runtime/SerializedFileWriter/SerializedFileSource.h), for fixtures and tools. One statement a
// line; '#' starts a comment. The skeleton is given in its rest pose (identity rotations) by the
// nodes' global positions:
//
//     name Humanoid                  # the rest of the line
//     node Hips Root 0 1 0           # name, parent ("-" for the root), position; node 0 is the root
//     axes Hips 1                    # axes of a node: type, then optional words:
//       sign 1 -1 -1                 #   m_Sgn
//       limit -0.7 -0.9 -1.1  0.8 1 1.3   # m_Limit min, max
//       aim 0 0 1                    #   the bone axis when the node has no child (length 0.05);
//                                    #   else it points at the first child, its length the distance
//     rootmotion Hips                # the root-motion bone of a generic rig
//     bone Hips Hips                 # a human bone (Human.h's names) and its node: a humanoid, whose
//     finger Left 0 LeftThumb1       #   human skeleton is the avatar skeleton; hand phalange 0-14
//     human scale 1 tdof 0           # human settings: scale, translation offsets 0|1
//     drop Chest                     # leaves a node out: its children hang from its parent at the
//                                    #   same place (variants of one rig)
//
// "axes", "limit", "sign" and "aim" are words of one line: "axes LeftHand 1 limit ... aim ...".
// A node's axes have m_PreQ = m_PostQ, the shortest turn of x onto the bone axis (a half turn
// about y when the axis is −x), so the rest pose is every bone's zero-muscle rotation.
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Containers/String.h"

class Avatar;
class SerializedFileWriter;

// Fills the avatar from the lines (with their line numbers); false with "line N: ..." in error.
bool ReadAvatarSource(const std::vector<std::pair<int, std::string>>& lines, Avatar& avatar, core::string& error);

// The writer's maker of "engine" blocks (SetSerializedFileSourceObjectMaker) for Avatar: the avatar
// is made, filled and added to the writer, and kept until ReleaseSourceAvatars.
bool MakeAvatarFromSource(const char* className, int64_t pathID, const std::vector<std::pair<int, std::string>>& lines,
                          SerializedFileWriter& writer, core::string& error);
void ReleaseSourceAvatars();
