#pragma once
// The popups of a reward, each the behaviour on its popup's root, taking its opener's call by name
// (`ReceiveCall`):
//
// - CharacterRevealPopup, popup 18 (`ShowPopup18` hands it the mode, the previous value and the
//   unit, "CharacterRevealPopup.Setup"; empty arguments: mode 0, the roster's current unit): one
//   character unit with its picture (the renderer on child 0, its material's main texture the
//   character's picture kPicturePath + master id) and the flash (the renderer on child 3) faded in,
//   its name, class name and class icon, a star a band step, then
//     mode 0: the introduction (the text of the master id + kIntroSuffix, kEscapedBreak turned
//             into kLineBreak) typed by the kit's typewriter on child 2, and the points block;
//     mode 1: the band value counted up from the previous value after 0.6 s in 1 s, each step
//             a tick and a ghost number growing and fading over the number; all stars at once;
//     mode 2: the points block (no introduction);
//   and after a 1.5 s hold the first key or touch that begins closes it (mode 2 also closes popup 57; mode 1
//   shows the band-value message). Children: 1 the info block (child 0 the star row whose children
//   are the stars, child 1 the name label, child 3 the class label, child 4 the class icon; the
//   labels kNumberName and kGhostName found by name), 2 the introduction, 3 the flash, and the
//   points block kPointsBlockName found by name below the root (children 0 the points label, 1
//   the rank label, 2 the rank sprite, the label kUnlockName). Star i of n stands at
//   44 i - 22 (n - 1); stars the prefab lacks are copies of star 0 kept under the row.
//
// The band is the unit's band number (1 to 5) and the band value its level cap; the points are the
// bond points (`CharacterBondManager`: its levels are the points block's ranks, its thresholds the
// unlock thresholds), a band's gain its `ThresholdTableA` row's points, the unlock entries the
// character's `CharacterProfileTable` rewards named by their `CharacterTextTable` rows. Main thread
// only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Coroutine.h"
#include "Kits/NGUI/UILabel.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{

class CharacterRevealPopup final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 18;
    static constexpr int32_t kPointsPopupId = 57;
    static constexpr float kStarSpacing = 44.0f;
    static constexpr const char16_t kNumberName[] = u"Number";
    static constexpr const char16_t kGhostName[] = u"Ghost";
    static constexpr const char16_t kPointsBlockName[] = u"PointsBlock";
    static constexpr const char16_t kUnlockName[] = u"Unlock";
    static constexpr const char16_t kPicturePath[] = u"Characters/Pictures/";
    static constexpr const char16_t kIntroSuffix[] = u"_intro";
    static constexpr const char16_t kEscapedBreak[] = u"\\n";
    static constexpr const char16_t kLineBreak[] = u"\n";
    static constexpr const char16_t kBandValueMessageKey[] = u"reveal_band_value_message";
    static constexpr const char16_t kEntryPrefix[] = u"- ";
    static constexpr const char16_t kEntrySeparator[] = u": ";
    static constexpr const char16_t kEntryNameSuffix[] = u"_name";
    static constexpr const char16_t kEntryValueSuffix[] = u"_value";
    // Recorded UI calls: the open clip and a tick (kind: the number shown).
    static constexpr const char16_t* kOpenSound = u"RevealOpenSound";
    static constexpr const char16_t* kTickSound = u"RevealTickSound";

    VexraEngine::Transform* infoBlock = nullptr;
    VexraEngine::Transform* starRow = nullptr;
    VexraEngine::Material* pictureMaterial = nullptr;
    VexraEngine::Material* flashMaterial = nullptr;
    VexraEngine::Transform* pointsBlock = nullptr;
    NGUI::UILabel* numberLabel = nullptr;
    NGUI::UILabel* ghostLabel = nullptr;
    VexraEngine::Transform* introText = nullptr;
    int32_t mode = 0;
    int32_t previousValue = 0;
    VexraEngine::AudioClip* openClip = nullptr;
    VexraEngine::AudioClip* tickClip = nullptr;
    VexraEngine::Coroutine* revealRoutine = nullptr;
    VexraEngine::Coroutine* ghostRoutine = nullptr;
    bool initialised = false;

    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    void Init();
    void Setup(int32_t revealMode, int32_t previous, CharacterUnitModel* unit);
    void ShowPointsBlock(CharacterUnitModel* unit);
    void HidePointsBlock();
    void PlayTick();
    void Close();
    // Star i of a row of n.
    static Vector3f StarPlace(int32_t n, int32_t i);
    // The count-up of the band value (the number label from `from` to `to`, the callback at each
    // change of the integer shown): its steps, for the popup to run.
    static cv::Coroutine CountUpRoutine(NGUI::UILabel* label, cv::Delegate<void()>* onStep, float delay,
                                        float duration, int32_t from, int32_t to);
    // The unlock lines of the character for the points: an entry whose text row exists and whose
    // threshold the points reach, in entry order.
    static cv::Str UnlockText(int32_t characterId, int32_t points);

    CV_CLASS(CharacterRevealPopup, PopupScreenComponent, CV_SERIALIZED(openClip, tickClip),
             CV_NONSERIALIZED(infoBlock, starRow, pictureMaterial, flashMaterial, pointsBlock, numberLabel, ghostLabel,
                              introText, mode, previousValue, revealRoutine, ghostRoutine, initialised),
             CV_METHODS(Init, Setup, HidePointsBlock, PlayTick, Close));

private:
    cv::Coroutine RevealRoutine(CharacterUnitModel* unit);
    cv::Coroutine GhostNumberRoutine();
    VexraEngine::Transform* StarAt(int32_t i);
    void PlayClip(VexraEngine::AudioClip* clip);
};

// Registers the popup and the scripted run (RewardRun.h).
void RegisterRewardPopupClasses(cv::Image* image);
}  // namespace Game
