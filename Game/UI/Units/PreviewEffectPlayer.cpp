/*
 * Runs a preview as a coroutine that counts frames, fires the hit effect at one frame and reports
 * the end after the last. PlayPreview, StopPreview and the routine share the playing flag and the
 * routine pointer, which tell whether there is still something to stop.
 */
#include "Game/UI/Units/PreviewEffectPlayer.h"

#include "Game/Scene/Effects/EffectManager.h"
#include "Game/Scene/SkillFx/SkillFxSettings.h"
#include "Game/UI/Widgets/ScreenParts.h"

namespace Game
{
void PreviewEffectPlayer::PlayPreview(System::Object* argument)
{
    // Ends the earlier run first, so that two routines never advance the same counter.
    StopPreview();
    cells = cv::As<cv::List<GridCell>>(argument);
    framesPlayed = 0;
    playing = true;
    routine = StartCoroutine(PlayRoutine(this));
}

void PreviewEffectPlayer::StopPreview()
{
    if (playing && routine != nullptr)
        StopCoroutine(routine);
    routine = nullptr;
    playing = false;
    if (SkillFxSettings* settings = GetComponent<SkillFxSettings>(); ScreenParts::IsLive(settings))
        settings->StopEffect();
}

cv::Coroutine PreviewEffectPlayer::PlayRoutine(PreviewEffectPlayer* player)
{
    // The later frame decides the length: hit 40 with end 30 runs 40 frames, so the hit is not cut
    // off.
    const int32_t last = player->endFrame > player->hitFrame ? player->endFrame : player->hitFrame;
    while (player->framesPlayed < last)
    {
        co_yield nullptr;
        ++player->framesPlayed;
        EffectManager* effects = EffectManager::GetInstance();
        if (player->framesPlayed == player->hitFrame && effects != nullptr)
        {
            // A preview's cells are ground cells at the effect's height (x, y of the cell on x, z).
            Vector3f at = player->get_transform()->get_position();
            if (player->cells != nullptr && player->cells->get_Count() > 0)
                at = Vector3f(static_cast<float>((*player->cells)[0].x), at.y, static_cast<float>((*player->cells)[0].y));
            effects->PlayEffect(player->hitEffect, at);
        }
    }
    // Cleared before the notification, so a StopPreview it sets off finds no routine to stop.
    player->playing = false;
    player->routine = nullptr;
    if (EffectManager* effects = EffectManager::GetInstance())
        effects->NotifyActionDone(player->get_gameObject());
}
}  // namespace Game
