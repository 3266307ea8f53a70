/*
 * Reveals a list of entries by starting one coroutine per entry in a single call and letting their
 * waits set the order. `Setup` stops the previous run, prepares the slots and hands a `SlotSteps`
 * object to `RevealRoutine` for each entry it keeps. The routines overlap and share the panel:
 * they add to `unpresented`, and the one with the highest index reports that count and closes the
 * popup. So the old routines must be stopped before the slots and the count are reused.
 */
#include "Game/UI/Popups/SequentialRevealPanel.h"

#include "Game/Common/GameLog.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/UiNameCode.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Units/CharacterText.h"
#include "Game/Scene/Audio/SoundManager.h"
#include "Game/Server/Stores/HashedNames.h"
#include "Game/UI/Popups/PopupSteps.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/NGUITools.h"

namespace Game
{
void SequentialRevealPanel::Initialise()
{
    slotContainer = ScreenParts::ChildAt(get_transform(), 0);
    // A live `slotPrefab` wins; the named child is the fallback. It has to leave the grid because
    // `Setup` takes the container's children by index and would use the template as a slot.
    if (!ScreenParts::IsLive(slotPrefab))
        if (VexraEngine::Transform* kept = UIManager::FindNamed(get_transform(), kItemTemplateName))
        {
            // The template sits apart from the grid's slots.
            slotPrefab = kept->get_gameObject();
            kept->SetParent(get_transform(), false);
            slotPrefab->SetActive(false);
        }
}

void SequentialRevealPanel::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    if (call == cv::Str(CV_LIT(kSetupCall)) || call == cv::Str(CV_LIT(kOwnSetupCall)))
        Setup(cv::As<cv::List<RevealGridEntry*>>(ScreenParts::ArgAt(args, 0)));
}

Vector3f SequentialRevealPanel::SlotPlace(int32_t n, int32_t i)
{
    return GameSceneManager::GridItemOffset(n, kColumns, i, kSpacingX, kSpacingY);
}

void SequentialRevealPanel::StopRunning()
{
    if (running == nullptr)
    {
        running = cv::New<cv::List<PlayRoutine*>>();
        return;
    }
    // Finished routines stay in the list until this point, so `StopSteps` is also given ones that
    // have already ended.
    for (PlayRoutine* routine : *running)
        StopSteps(this, routine);
    running->Clear();
}

void SequentialRevealPanel::Setup(cv::List<RevealGridEntry*>* entries)
{
    if (!ScreenParts::IsLive(slotContainer))
        Initialise();
    // Comes before the reset below: a routine left from the last setup could still hide a reused
    // slot, add to `unpresented` or close the popup over the new entries.
    StopRunning();
    unpresented = 0;
    // Hides slots left from a longer list: after 8 entries, a setup with 3 reuses the first three
    // and the other five stay hidden.
    if (ScreenParts::IsLive(slotContainer))
        GameSceneManager::DeactivateChildren(slotContainer);
    const int32_t total = entries != nullptr ? entries->get_Count() : 0;
    const int32_t n = total < kMaxSlots ? total : kMaxSlots;
    if (total > n)
        GameLog::Error(cv::Format(CV_LIT(u"SequentialRevealPanel: {0} entries of {1} are not revealed (at most {2})"),
                                  cv::DecimalText(total - n), cv::DecimalText(total), cv::DecimalText(kMaxSlots)));
    // With n = 3 the body runs for 0, 1 and 2 and breaks at 3; with n = 0 it runs once, for index
    // 0.
    for (int32_t i = 0; i <= n; ++i)
    {
        // An empty list runs one routine without a slot: it waits and closes.
        if (i == n && n > 0)
            break;
        auto* steps = cv::New<SlotSteps>();
        steps->panel = this;
        steps->index = i;
        steps->count = n;
        if (n > 0)
        {
            RevealGridEntry* entry = (*entries)[i];
            steps->rarity = entry != nullptr ? entry->value : 0;
            VexraEngine::Transform* slot = ScreenParts::ChildAt(slotContainer, i);
            if (slot == nullptr && ScreenParts::IsLive(slotContainer) && ScreenParts::IsLive(slotPrefab))
                if (VexraEngine::GameObject* made = NGUI::NGUITools::AddChild(slotContainer->get_gameObject(), slotPrefab))
                    slot = made->get_transform();
            if (slot != nullptr)
            {
                // Stays hidden until its own routine reaches its turn, though the picture and
                // place are set now.
                slot->get_gameObject()->SetActive(false);
                auto* renderer = ScreenParts::PartOf<VexraEngine::Renderer>(ScreenParts::ChildAt(slot, 0));
                steps->material = renderer != nullptr ? renderer->get_material() : nullptr;
                if (ScreenParts::IsLive(steps->material) && entry != nullptr)
                    steps->material->set_mainTexture(CharacterText::LoadPictureById(entry->characterId));
                slot->set_localPosition(SlotPlace(n, i));
            }
            steps->slot = slot;
        }
        steps->Start(RevealRoutine(steps));
        running->Add(steps);
        StartCoroutine(steps);
    }
}

cv::Coroutine SequentialRevealPanel::RevealRoutine(SlotSteps* steps)
{
    SequentialRevealPanel* panel = steps->panel;
    // 1: the stagger (an empty list waits one step).
    const float wait = steps->count == 0 ? kStagger : static_cast<float>(steps->index) * kStagger;
    if (wait > 0.0f)
        co_yield cv::New<VexraEngine::WaitForSeconds>(wait);
    if (steps->count > 0)
    {
        // 2 and 3: the sound, the slot shown and its picture faded in (about two seconds).
        if (SoundManager* sounds = PopupManager::GetInstance()->GetSoundManager(); sounds != nullptr && panel->revealSound != nullptr)
            sounds->PlayEffect(panel->revealSound, false, false);
        ScreenParts::SetShown(steps->slot, true);
        const int32_t fadeId = HashedNames::Get(HashedNames::kFade);
        for (float t = 0.0f; t < 1.0f;)
        {
            // At 0.02 s a frame this adds 0.01, about 100 frames in all. The test follows the
            // write, so the last value can be slightly over 1. Without a live material the loop
            // still runs, which keeps the slot's timing.
            t += kFadeSpeed * VexraEngine::Time::get_deltaTime();
            if (ScreenParts::IsLive(steps->material))
                steps->material->SetFloat(fadeId, t);
            co_yield nullptr;
        }
        // 4: the slot gives way to the reward of its rarity.
        ScreenParts::SetShown(steps->slot, false);
        CharacterSettingRecord* row = MasterDataRegistry::get_Instance()->get_CharacterSettingTable()->FindBand(steps->rarity);
        // Kind 0 stands for both a missing row and an unknown kind name.
        const int32_t kind = row != nullptr ? UiNameCode::FromName(row->materialKind) : 0;
        if (kind != 0)
            UIManager::GetInstance()->ShowRewardPopup(kind, row->materialKey.Get(), row->materialCount);
        else
            ++panel->unpresented;
    }
    // 5: the last slot closes the popup.
    if (steps->index + 1 >= steps->count)
    {
        if (panel->unpresented > 0)
            GameLog::Error(cv::Format(CV_LIT(u"SequentialRevealPanel: {0} entries have no reward row of a known kind; nothing is presented for them"),
                                      cv::DecimalText(panel->unpresented)));
        panel->unpresented = 0;
        panel->Close();
    }
}

void SequentialRevealPanel::Close() { PopupManager::GetInstance()->ClosePopup(kPopupId, false); }

void RegisterSequentialRevealClasses(cv::Image* image)
{
    cv::RegisterClass<SequentialRevealPanel>(image);
    cv::RegisterClass<SequentialRevealPanel::SlotSteps>(image);
}
}  // namespace Game
