/*
 * Fills the overlay of a ranked challenge from the player state, first the header and then a row
 * of unit items uncovered one at a time. Awake finds the two parents by child index, Start hides
 * the items already in the row and hands over to RevealRoutine, which runs the remaining steps on
 * a single running due time. Parts are addressed by child position, so the order of children in
 * the prefab must match the indices used here.
 */
#include "Game/UI/Screens/RankedEvent/RankedOpponentIntro.h"

#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Profile/PlayerStateManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Screens/RankedEvent/TimedEventPanel.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UITexture.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace Game
{
using ScreenParts::ChildAt;
using ScreenParts::IsLive;
using ScreenParts::PartAt;

void RankedOpponentIntro::Awake()
{
    unitRow = ChildAt(get_transform(), 0);
    header = ChildAt(get_transform(), 1);
}

void RankedOpponentIntro::Start()
{
    // The template item is hidden here with the others; the routine activates each item again when
    // its turn comes.
    if (IsLive(unitRow))
        for (int32_t i = 0; i < unitRow->get_childCount(); ++i)
            unitRow->GetChild(i)->get_gameObject()->SetActive(false);
    StartCoroutine(RevealRoutine(this));
}

bool RankedOpponentIntro::ShowHeader()
{
    PlayerStateManager* state = PlayerStateManager::get_Instance();
    PlayerModel* opponent = state->currentPlayer;
    // The false return ends RevealRoutine before its first wait, so neither the row nor the fade
    // follows.
    if (opponent == nullptr)
        return false;
    bool cut = false;
    if (auto* level = PartAt<NGUI::UILabel>(header, {0}))
        level->set_text(cv::DecimalText(opponent->level));
    // ShownName needs a flag to report a cut name, but this screen does not read it afterwards.
    if (auto* name = PartAt<NGUI::UILabel>(header, {1}))
        name->set_text(RankedRowParts::ShownName(opponent->label, cut));
    if (auto* score = PartAt<NGUI::UILabel>(header, {2}))
        score->set_text(cv::DecimalText(opponent->score));
    if (auto* avatar = PartAt<NGUI::UISprite>(header, {1, 0}))
        avatar->set_spriteName(RankedRowParts::AvatarName(avatar, state->GetCurrentPlayerKeyLower()));
    return true;
}

namespace
{
// A wait until the due time on the game clock, so that frames ending a wait late do not add up.
VexraEngine::WaitForSeconds* Until(float due)
{
    const float wait = due - VexraEngine::Time::get_time();
    return cv::New<VexraEngine::WaitForSeconds>(wait > 0.0f ? wait : 0.0f);
}
}  // namespace

cv::Coroutine RankedOpponentIntro::RevealRoutine(RankedOpponentIntro* intro)
{
    if (!intro->ShowHeader())
        co_return;
    // Each step adds to this time instead of to the moment the last wait ended. Started at t with
    // four units, the items come at t+1.1, t+1.2, t+1.3 and t+1.4, and the fade at t+3.4.
    float due = VexraEngine::Time::get_time() + kFirstWait;
    co_yield Until(due);
    // The overlay can be destroyed during a wait, so liveness is tested again after each resume
    // before its objects are used.
    if (!IsLive(intro) || !IsLive(intro->unitRow))
        co_return;
    cv::List<CharacterUnitModel*>* units = PlayerStateManager::get_Instance()->builtUnits;
    const int32_t count = units->get_Count();
    VexraEngine::Transform* row = intro->unitRow;
    VexraEngine::Transform* templateItem = ChildAt(row, 0);
    for (int32_t i = 0; i < count; ++i)
    {
        due += kUnitWait;
        co_yield Until(due);
        if (!IsLive(row))
            co_return;
        VexraEngine::Transform* item = ChildAt(row, i);
        // Items already in the row are reused by index; a copy of the template is made only when
        // the row has fewer children than units.
        if (item == nullptr && IsLive(templateItem))
            item = NGUI::NGUITools::AddChild(row->get_gameObject(), templateItem->get_gameObject())->get_transform();
        if (item == nullptr)
            break;
        // The scale is zeroed before activation, so the item does not appear at full size first.
        item->set_localScale(Vector3f(0.0f, 0.0f, 0.0f));
        item->get_gameObject()->SetActive(true);
        CharacterUnitModel* unit = units->get_Item(i);
        // A null unit still takes its place in the row, and its item keeps the content it already
        // had.
        if (unit != nullptr)
        {
            if (auto* portrait = PartAt<NGUI::UITexture>(item, {0}))
            {
                const cv::Str icon = CharacterUnitModel::GetCharacterName(unit->GetMasterId(), true);
                if (auto* texture = VexraEngine::Resources::Load<VexraEngine::Texture>(cv::Concat({CV_LIT(kPortraitFolder), icon})))
                    portrait->set_mainTexture(texture);
            }
            if (auto* level = PartAt<NGUI::UILabel>(item, {2}))
                level->set_text(RankedRowParts::LevelText(unit->GetLevel()));
            if (auto* frame = PartAt<NGUI::UISprite>(item, {1}))
                frame->set_spriteName(cv::Concat({CV_LIT(RankedRowParts::kFramePrefix),
                                                  cv::DecimalText(unit->get_Data() != nullptr ? unit->get_Data()->get_Band() : 0)}));
        }
        // The offset uses the full unit count, not the number shown so far, so items already
        // placed need not move as the row grows.
        item->set_localPosition(GameSceneManager::CenteredRowOffset(count, i, kSpacing));
    }
    co_yield Until(due + kLastWait);
    if (!IsLive(intro))
        co_return;
    // The panel is looked up only now, and without a live one the overlay is not faded.
    if (auto* panel = intro->GetComponent<NGUI::UIPanel>(); IsLive(panel))
        GameSceneManager::GetInstance()->FadeOutPanel(panel, kFadeSpeed, 0.0f);
}
}  // namespace Game
