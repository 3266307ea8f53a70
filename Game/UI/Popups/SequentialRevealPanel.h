#pragma once
// Popup 38: one picture slot per result entry laid out in a centred grid (five a row, 140 apart,
// rows 200 apart, each row centred on its own slots and the block centred vertically), revealed
// one after another 0.2 s apart: the slot shows, its picture fades in through the material's fade
// property (0.5 a second), then it hides and gives way to the UI manager's reward-obtained
// presentation of the entry's rarity row (CharacterSettingTable's band row: its material kind's
// code, key and count). The popup closes when the last slot's routine ends.
//
//     panel->Setup(entries);   // "MaterialFadeItem.Setup" from the opener
//
// Child 0 of the root holds the slots (reused; more made from `slotPrefab` with NGUITools::AddChild,
// else from the child kItemTemplateName, moved out of the grid at Awake); a slot's child 0 carries
// the picture's renderer. The entries are RevealGridEntry (PopupSetupPanels.h): the character and
// its rarity (the entry's value). An entry whose rarity has no row, or whose row
// names a kind outside the kind table, presents nothing (logged once a setup) and the sequence goes
// on; an empty list closes the popup after the first slot's wait. At most kMaxSlots entries are
// revealed (the rest logged once). Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Popups/PopupSetupPanels.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Coroutine.h"
#include "ScriptingAPI/RenderingClasses.h"
#include "ScriptingAPI/AudioClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class SequentialRevealPanel final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 38;
    static constexpr const char16_t kSetupCall[] = u"MaterialFadeItem.Setup";
    static constexpr const char16_t kOwnSetupCall[] = u"SequentialRevealPanel.Setup";
    static constexpr int32_t kColumns = 5;
    static constexpr float kSpacingX = 140.0f;
    static constexpr float kSpacingY = 200.0f;
    static constexpr float kStagger = 0.2f;
    static constexpr float kFadeSpeed = 0.5f;
    static constexpr int32_t kMaxSlots = 50;
    static constexpr const char16_t kItemTemplateName[] = u"ItemTemplate";

    // One slot's reveal.
    class SlotSteps final : public PlayRoutine
    {
    public:
        SequentialRevealPanel* panel = nullptr;
        VexraEngine::Transform* slot = nullptr;
        VexraEngine::Material* material = nullptr;
        int32_t index = 0;
        int32_t rarity = 0;
        int32_t count = 0;
        void Start(cv::Coroutine steps) { Bind(std::move(steps)); }
        CV_CLASS(SlotSteps, PlayRoutine, CV_NONSERIALIZED(panel, slot, material, index, rarity, count));
    };

    VexraEngine::GameObject* slotPrefab = nullptr;
    VexraEngine::Transform* slotContainer = nullptr;
    VexraEngine::AudioClip* revealSound = nullptr;
    cv::List<PlayRoutine*>* running = nullptr;
    // Entries presented nothing for in this setup (logged once when the last slot ends).
    int32_t unpresented = 0;

    void Awake() { Initialise(); }
    void Initialise();
    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    void Setup(cv::List<RevealGridEntry*>* entries);
    void Close();
    // Slot i of n.
    static Vector3f SlotPlace(int32_t n, int32_t i);

    CV_CLASS(SequentialRevealPanel, PopupScreenComponent, CV_SERIALIZED(slotPrefab, revealSound),
             CV_NONSERIALIZED(slotContainer, running, unpresented), CV_METHODS(Awake, Initialise, Close));

private:
    static cv::Coroutine RevealRoutine(SlotSteps* steps);
    void StopRunning();
};

void RegisterSequentialRevealClasses(cv::Image* image);
}  // namespace Game
