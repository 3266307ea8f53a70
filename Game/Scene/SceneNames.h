#pragma once
// The content names the scene objects at the top of this folder use: the scene object handle's
// part, clip and state names and its marker's resource paths, and the text reader's escapes. The
// values are chosen with the content (Samples/Game), which uses the same texts; the handle's clip
// and state names are the names the animator hash table (Game/Server/Stores/HashedNames.h) hashes for
// their entries, so that a legacy clip and the animator state of one role share one name.
//
//     handle->PlayClip(cv::Str(Game::SceneNames::kRestClip));
namespace Game::SceneNames
{
// The child of the model (child 0 of the root) that carries the part renderer.
inline constexpr const char kModelPartName[] = "Body";
// Resource paths: loadable animator controllers (prefix + name), the marker prefab and the
// marker textures (prefix + marker name).
inline constexpr const char kControllerPathPrefix[] = "Scene/Controllers/";
inline constexpr const char kMarkerPrefabPath[] = "Scene/Marker";
inline constexpr const char kMarkerTexturePrefix[] = "Scene/MarkerTextures/";
// A marker name holding this raises the marker's flag.
inline constexpr const char kMarkerFlagSubstring[] = "_alert";

// Clips and states, with the hash entries they answer to.
inline constexpr const char kIdleClip[] = "Reset";            // entry 28
inline constexpr const char kRestClip[] = "Stun";             // entry 27
inline constexpr const char kRestClipAlt[] = "Sit";           // legacy only
inline constexpr const char kSpecialClip[] = "Idle";          // entry 18
inline constexpr const char kSequenceAClip[] = "Skill";       // entry 20
inline constexpr const char kSequenceAFollowClip[] = "SkillEnd";
inline constexpr const char kSequenceBClip[] = "Hit";         // entries 21 and 24
inline constexpr const char kSequenceBFollowClip[] = "HitEnd";
inline constexpr const char kAltActionClip[] = "Dead";        // entry 22
inline constexpr const char kActionFlagParam[] = "Speed";     // entry 0, a boolean parameter
inline constexpr const char kActionFlagState[] = "Run";       // entry 19

// The text reader's escapes: a comment line of the key/value form starts with the prefix; the
// two-character escape stands for a line break inside a value; a doubled quote stands for one
// quote inside a quoted field.
inline constexpr const char kCommentPrefix[] = "//";
inline constexpr const char kEscapedNewline[] = "\\n";
inline constexpr const char kNewlineText[] = "\n";
inline constexpr const char kQuoteEscape[] = "\"\"";
inline constexpr const char kQuoteText[] = "\"";
}  // namespace Game::SceneNames
