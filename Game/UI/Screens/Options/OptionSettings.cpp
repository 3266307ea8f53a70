/*
 * Turns each option change into a guarded preference write followed by a call through a table of
 * function pointers. The path is the same for switches and volumes: KeyOf picks the key, Store
 * runs the write and answers whether it held, and only then is the matching entry of Current()
 * called. Toggles and the language end at the write, since no listener is called for them. The
 * account link and the reset skip the store and go straight to their entries. Reads come from the
 * preferences each time, so no setting is cached here.
 */
#include "Game/UI/Screens/Options/OptionSettings.h"

#include <cmath>
#include <string>

#include "Game/Common/GameLog.h"
#include "Game/Server/Session/GameSessionController.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/UI/Account/AccountProviderRegistry.h"
#include "Game/Flow/FlowNames.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Common/Localization.h"
#include "Game/Scene/Audio/SoundManager.h"
#include "Game/UI/Account/TitleScreenRules.h"
#include "Kits/Corvic/Format.h"
#include "ScriptingAPI/ApplicationClasses.h"

namespace Game
{
namespace
{
void ApplyFrameRate()
{
    // Without a scene manager the call does nothing; the stored preference is kept either way.
    if (GameSceneManager* manager = GameSceneManager::GetExisting())
        manager->ApplyFrameRate();
}

void ApplyResolution()
{
    if (GameSceneManager* manager = GameSceneManager::GetExisting())
        manager->ApplyResolution();
}

// Logged, then applied by the sound manager of the tagged sound object when the scene has one.
void LogVolume(OptionSettings::Volume volume, float value)
{
    GameLog::Info(cv::Format(CV_LIT(u"Sound: volume {0} = {1}"), OptionSettings::KeyOf(volume), static_cast<double>(value)));
    SoundManager* sounds = nullptr;
    try
    {
        // Both tests are needed: the pointer itself can be null, and CvEqualsNull covers an object
        // the engine counts as null although the pointer is set.
        VexraEngine::GameObject* object = VexraEngine::GameObject::FindGameObjectWithTag(cv::Str(SoundNames::kSoundTag));
        sounds = object != nullptr && !object->CvEqualsNull() ? object->GetComponent<SoundManager>() : nullptr;
    }
    catch (System::Exception*)
    {
        return;  // a build without the sound object's tag
    }
    if (sounds == nullptr || sounds->CvEqualsNull())
        return;
    switch (volume)
    {
        case OptionSettings::Volume::Music:
            sounds->SetMusicVolume(value);
            break;
        case OptionSettings::Volume::Effect:
            sounds->SetEffectVolume(value);
            break;
        case OptionSettings::Volume::SecondEffect:
            sounds->SetVoiceVolume(value);
            break;
    }
}

void SendAccountLink(int32_t kind, cv::Str accountText)
{
    ServerRequestManager::GetInstance()->session->LinkAccount(kind, accountText);
}

void RestartWithoutAccount()
{
    // Providers are signed out first, so the title is loaded with that already done.
    AccountProviderRegistry::SignOutAll();
    GameSceneManager::ReturnToTitle(true);
}

OptionSettings::Listeners DefaultListeners()
{
    OptionSettings::Listeners listeners;
    listeners.requestAccountLink = &SendAccountLink;
    listeners.resetAndRestart = &RestartWithoutAccount;
    listeners.applyFrameRate = &ApplyFrameRate;
    listeners.applyResolution = &ApplyResolution;
    listeners.setVolume = &LogVolume;
    return listeners;
}

OptionSettings::Listeners& Current()
{
    // Built from the defaults on first use. It is handed out by reference, so SetListeners and
    // ResetListeners replace the one table that later calls read.
    static OptionSettings::Listeners listeners = DefaultListeners();
    return listeners;
}

float Clamped(float value)
{
    // NaN compares false with both bounds, so without this test it would pass through the clamp
    // below unchanged.
    if (std::isnan(value))
        return 0.0f;
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

// Stores through the engine's preferences; a refusal is logged and answers false.
template <class Write>
bool Store(cv::Str key, Write write)
{
    // Only a refused preference write is turned into false; any other exception leaves through the
    // caller. The key serves the log text alone, as the write carries its own key.
    try
    {
        write();
        return true;
    }
    catch (VexraEngine::PreferencesWriteException* error)
    {
        GameLog::Error(cv::Format(CV_LIT(u"Options: the setting \"{0}\" could not be stored: {1}"), key, error->get_Message()));
        return false;
    }
}
}  // namespace

void OptionSettings::SetListeners(const Listeners& listeners)
{
    // Replaces the whole table: an entry left null in the argument silences that change and does
    // not fall back to the default.
    Current() = listeners;
}

void OptionSettings::ResetListeners()
{
    Current() = DefaultListeners();
}

cv::Str OptionSettings::KeyOf(Toggle toggle)
{
    return toggle == Toggle::OptionA ? CV_LIT(u"option.toggleA") : CV_LIT(FlowNames::kEffectsKey);
}

cv::Str OptionSettings::KeyOf(Switch which)
{
    return which == Switch::LowFrameRate ? CV_LIT(FlowNames::kLowFrameRateKey) : CV_LIT(FlowNames::kLowResolutionKey);
}

cv::Str OptionSettings::KeyOf(Volume volume)
{
    switch (volume)
    {
        case Volume::Music:
            return cv::Str(SoundNames::kMusicVolumeKey);
        case Volume::Effect:
            return cv::Str(SoundNames::kEffectVolumeKey);
        case Volume::SecondEffect:
            break;
    }
    return cv::Str(SoundNames::kVoiceVolumeKey);
}

bool OptionSettings::ToggleValue(Toggle toggle)
{
    // A stored 2 reads as off here, whereas SwitchOn would read it as on.
    return VexraEngine::PlayerPrefs::GetInt(KeyOf(toggle), 0) == 1;
}

bool OptionSettings::SwitchOn(Switch which)
{
    return VexraEngine::PlayerPrefs::GetInt(KeyOf(which), 0) != 0;
}

float OptionSettings::VolumeValue(Volume volume)
{
    return Clamped(VexraEngine::PlayerPrefs::GetFloat(KeyOf(volume), kDefaultVolume));
}

bool OptionSettings::OnToggleChanged(Toggle toggle, bool value)
{
    const cv::Str key = KeyOf(toggle);
    return Store(key, [&] { VexraEngine::PlayerPrefs::SetInt(key, value ? 1 : 0); });
}

bool OptionSettings::OnSwitchClicked(Switch which)
{
    const cv::Str key = KeyOf(which);
    // Widened to 64 bits before the addition, so the largest stored int cannot overflow. A missing
    // key counts as 0 and becomes 1; a stored 1 gives 2 % 2 = 0.
    const int32_t flipped = static_cast<int32_t>((static_cast<int64_t>(VexraEngine::PlayerPrefs::GetInt(key, 0)) + 1) % 2);
    if (!Store(key, [&] { VexraEngine::PlayerPrefs::SetInt(key, flipped); }))
        return false;
    void (*apply)() = which == Switch::LowFrameRate ? Current().applyFrameRate : Current().applyResolution;
    if (apply != nullptr)
        apply();
    return true;
}

bool OptionSettings::OnLanguageChosen(cv::Str itemName)
{
    const int32_t row = TitleScreenRules::RowOfRegion(itemName);
    // The negative row must be turned away here, because the row indexes kRows below.
    if (row < 0)
    {
        GameLog::Error(cv::Format(CV_LIT(u"Options: the language item \"{0}\" names no region of the language table"),
                                  itemName.IsNull() ? cv::Str(cv::EmptyString()) : itemName));
        return false;
    }
    const char16_t* option = TitleScreenRules::kRows[row].option;
    const cv::Str language(cv::NewString(option, static_cast<int32_t>(std::char_traits<char16_t>::length(option))));
    // SetLanguage does the writing; it runs inside Store so that a refused write is logged and
    // answered like that of any other setting.
    return Store(Localization::LanguageKey(), [&] { Localization::SetLanguage(language); });
}

bool OptionSettings::OnVolumeChanged(Volume volume, float value)
{
    const cv::Str key = KeyOf(volume);
    const float stored = Clamped(value);
    if (!Store(key, [&] { VexraEngine::PlayerPrefs::SetFloat(key, stored); }))
        return false;
    // Listeners get the clamped number, the same one that was stored: a slider value of 1.7 is
    // both stored and passed on as 1.0.
    if (Current().setVolume != nullptr)
        Current().setVolume(volume, stored);
    return true;
}
void OptionSettings::RequestAccountLink(int32_t kind, cv::Str accountText)
{
    if (Current().requestAccountLink != nullptr)
        Current().requestAccountLink(kind, accountText);
}

void OptionSettings::ResetAndRestart()
{
    if (Current().resetAndRestart != nullptr)
        Current().resetAndRestart();
}
}  // namespace Game
