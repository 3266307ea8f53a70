#pragma once
// The content names of the sound manager: its object's tag, the channel objects' name, the folder
// PlayByName loads from and the three volume preferences (the options screen stores the sliders
// under the same keys).
namespace Game::SoundNames
{
inline constexpr const char kSoundTag[] = "SoundManager";
inline constexpr const char kChannelObjectName[] = "SoundChannel";
inline constexpr const char kSoundFolder[] = "Sound/";
inline constexpr const char kEffectVolumeKey[] = "option.effectVolume";
inline constexpr const char kVoiceVolumeKey[] = "option.secondEffectVolume";
inline constexpr const char kMusicVolumeKey[] = "option.musicVolume";
}  // namespace Game::SoundNames
