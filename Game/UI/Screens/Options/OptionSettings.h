#pragma once
// The seven stored settings of the options screen, apart from its scene objects: two on/off
// toggles, two two-state switches and three volumes, each under its own preference key, read when
// the screen shows them and written at once on every change. A change is stored first and only
// then handed on (the frame rate and resolution to the scene manager, the volumes to the sound
// manager, through Listeners); a write the store refuses is logged and stops the change before
// anyone is told. Main thread only.
//
//     bool on = Game::OptionSettings::SwitchOn(Game::OptionSettings::Switch::LowFrameRate);
//     Game::OptionSettings::OnVolumeChanged(Game::OptionSettings::Volume::Music, slider->value);
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/String.h"

namespace Game
{
class OptionSettings final
{
public:
    enum class Toggle : int32_t { OptionA, CameraEffect };
    enum class Switch : int32_t { LowFrameRate, HalfResolution };
    enum class Volume : int32_t { Music, Effect, SecondEffect };

    static constexpr float kDefaultVolume = 0.5f;
    // A switch knob's local x: 0 when on, 260 (along the right axis, in interface units) when off.
    static constexpr float kKnobOnX = 0.0f, kKnobOffX = 260.0f;

    // Who hears of a stored change. Unset entries do nothing; the default sends the frame rate and
    // resolution to the live scene manager, the volumes to the engine's log and to the sound
    // manager of the tagged sound object (music, effect and voice volume), the account link to the request manager's session and the reset to the
    // scene manager's return to the title.
    struct Listeners
    {
        void (*applyFrameRate)() = nullptr;
        void (*applyResolution)() = nullptr;
        void (*setVolume)(Volume volume, float value) = nullptr;
        // The account link's request to the game server (1104 with the kind and account text).
        void (*requestAccountLink)(int32_t kind, cv::Str accountText) = nullptr;
        // The account reset's restart: every provider signed out, the stored account emptied and
        // the title loaded again.
        void (*resetAndRestart)() = nullptr;
    };
    static void SetListeners(const Listeners& listeners);
    static void ResetListeners();

    // The preference keys (the scene manager reads the camera effect's, the frame rate's and the
    // resolution's under the same keys).
    static cv::Str KeyOf(Toggle toggle);
    static cv::Str KeyOf(Switch which);
    static cv::Str KeyOf(Volume volume);

    // What the controls show: a toggle is on only for a stored 1, a switch for any non-zero value;
    // a volume is the stored value (0.5 when none), a stored NaN as 0, clamped to 0..1.
    static bool ToggleValue(Toggle toggle);
    static bool SwitchOn(Switch which);
    static float KnobX(Switch which) { return SwitchOn(which) ? kKnobOnX : kKnobOffX; }
    static float VolumeValue(Volume volume);

    // The changes; false (logged, nothing told) when the store refused the write.
    static bool OnToggleChanged(Toggle toggle, bool value);
    // Stores (value + 1) mod 2, then applies the frame rate (or the resolution).
    static bool OnSwitchClicked(Switch which);
    // The language item named by a region code of the language table: its option becomes the
    // localisation's language (stored even when it is current already); an item whose name is no
    // region code of the table is logged with its name and changes nothing (false).
    static bool OnLanguageChosen(cv::Str itemName);
    // Stores the value the slider reports (a NaN as 0, clamped to 0..1), then tells the sound
    // manager.
    static bool OnVolumeChanged(Volume volume, float value);
    // Hands the account link and the reset on to their listeners.
    static void RequestAccountLink(int32_t kind, cv::Str accountText);
    static void ResetAndRestart();
};
}  // namespace Game
