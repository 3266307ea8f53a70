/*
 * Shows the outcome of a battle as two columns of unit entries, the player's and the opponent's,
 * with a mark on the winning side's best unit. Init must have built the hidden entries before
 * OnEnable fills them, because filling writes into existing children by index. Enabling recounts
 * the battle log, fills header, names and entries, then starts the routine that uncovers the
 * entries in pairs and waits for a key. That key press resets the log and suspends the play
 * controller, so the log has to be read before then.
 */
#include "Game/UI/Rewards/TapResultPanel.h"

#include "Game/Battle/BattleUnit.h"
#include "Game/Common/CommonUtil.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Player/Results/BattleLog.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Manager/UIManager.h"
#include "Game/Flow/Play/PlayController.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIAtlas.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UITexture.h"

namespace Game
{
namespace
{
VexraEngine::Transform* ResultNamed(VexraEngine::Transform* at, const char16_t* name)
{
    return ScreenParts::IsLive(at) ? UIManager::FindNamed(at, name) : nullptr;
}

void ResultSetText(NGUI::UILabel* label, cv::Str text)
{
    if (label != nullptr)
        label->set_text(text);
}

// The code's sprite when the sprite's atlas has one of that name, else the default.
void ResultShowCode(NGUI::UISprite* sprite, cv::Str code)
{
    NGUI::UIAtlas* atlas = sprite->get_atlas();
    const bool known = !cv::Str::IsNullOrEmpty(code) && ScreenParts::IsLive(atlas) && atlas->GetSprite(code) != nullptr;
    sprite->set_spriteName(known ? code : cv::Str(CV_LIT(TapResultPanel::kDefaultSpriteName)));
}

// A missing unit gets key 0, and the log is then asked for the statistics under that key.
int64_t ResultOwnerOf(CharacterUnitModel* unit) { return unit != nullptr ? unit->GetUnitKey() : 0; }
}  // namespace

// Has to run once: each call adds another kEntriesPerSide copies to both containers. EntryOf takes
// the copies to be the containers' first children, so these have to start out empty.
void TapResultPanel::Init()
{
    root = get_transform();
    sidesRoot = ScreenParts::ChildAt(root, 0);
    VexraEngine::GameObject* prefab = ScreenParts::IsLive(entryPrefab) ? entryPrefab : nullptr;
    // Without an assigned prefab the template kept under the root serves as the model, and is
    // hidden so that it does not show beside its copies.
    if (prefab == nullptr)
        if (VexraEngine::Transform* kept = ResultNamed(root, kEntryTemplateName))
        {
            prefab = kept->get_gameObject();
            prefab->SetActive(false);
        }
    for (int32_t container = 0; container < 2; ++container)
    {
        VexraEngine::Transform* entries = ScreenParts::ChildAt(sidesRoot, container);
        if (entries == nullptr || prefab == nullptr)
            continue;
        for (int32_t i = 0; i < kEntriesPerSide; ++i)
            if (VexraEngine::GameObject* entry = NGUI::NGUITools::AddChild(entries->get_gameObject(), prefab))
                entry->SetActive(false);
    }
}

void TapResultPanel::OnEnable()
{
    // Filled first, so that the routine uncovers entries that already carry their content.
    Refresh();
    Begin();
}

void TapResultPanel::Begin()
{
    StartCoroutine(RevealRoutine(this));
    UIManager* ui = UIManager::GetInstance();
    ui->SetModeView(false);
    ui->SetGaugeRunning(false);
}

void TapResultPanel::Refresh()
{
    // The recount comes first because Fill reads the log's per-unit values and its maximum.
    BattleLog::get_Instance()->Recount();
    Fill();
}

bool TapResultPanel::Fill()
{
    ShowCodeSprites();
    // A non-zero override decides the outcome by its sign: 1 is a win and -1 a loss, while 0
    // leaves it to the unit list, where one unit or more is a win.
    const int32_t count = outcomeOverride != 0 ? outcomeOverride : BattleUnitList::get_Instance()->get_Count();
    const bool won = count >= 1;
    VexraEngine::Transform* header = ScreenParts::ChildAt(root, 1);
    ResultSetText(ScreenParts::PartOf<NGUI::UILabel>(header), Localization::Get(won ? cv::Str(CV_LIT(kWonKey)) : cv::Str(CV_LIT(kLostKey))));
    ScreenParts::SetShown(ScreenParts::ChildAt(header, 0), won);
    ScreenParts::SetShown(ScreenParts::ChildAt(header, 1), !won);
    BattleLog* log = BattleLog::get_Instance();
    cv::List<CharacterUnitModel*>* playerUnits = UnitRosterManager::get_Instance()->get_PartyUnitList();
    const cv::Str playerName = UserProfile::get_Instance()->GetProfileText();
    // Side 1 is the player and side 0 the opponent; the first argument gives the best mark to the
    // winner, so the loser's entries stay unmarked.
    if (won)
    {
        FillSide(true, 1, playerName, playerUnits);
        FillSide(false, 0, log->GetOpponentName(), log->get_OpponentUnits());
    }
    else
    {
        FillSide(true, 0, log->GetOpponentName(), log->get_OpponentUnits());
        FillSide(false, 1, playerName, playerUnits);
    }
    return won;
}

void TapResultPanel::ShowCodeSprites()
{
    auto* player = ScreenParts::PartAt<NGUI::UISprite>(ResultNamed(root, kPlayerCodeName), {0});
    auto* opponent = ScreenParts::PartAt<NGUI::UISprite>(ResultNamed(root, kOpponentCodeName), {0});
    if (player == nullptr || opponent == nullptr)
        return;
    UserProfile* profile = UserProfile::get_Instance();
    // A profile without level info yields an empty code, which ends in the default sprite. The
    // player's code is lowercased here, while the opponent's is used as the log gives it.
    const cv::Str own = profile->levelInfo != nullptr ? CommonUtil::ToLowerInvariant(profile->GetProfileCode())
                                                      : cv::Str(cv::EmptyString());
    ResultShowCode(player, own);
    ResultShowCode(opponent, BattleLog::get_Instance()->GetOpponentCode());
}

VexraEngine::Transform* TapResultPanel::EntryOf(int32_t side, int32_t index) const
{
    // The containers run opposite to the side numbers: the player's side 1 lies in container 0 and
    // the opponent's side 0 in container 1.
    return ScreenParts::ChildAt(ScreenParts::ChildAt(sidesRoot, 1 - side), index);
}

void TapResultPanel::FillSide(bool best, int32_t side, cv::Str name, cv::List<CharacterUnitModel*>* units)
{
    ResultSetText(ScreenParts::PartAt<NGUI::UILabel>(root, {side == 0 ? 4 : 3}), name);
    BattleLog* log = BattleLog::get_Instance();
    const int32_t unitCount = units != nullptr ? units->get_Count() : 0;
    VexraEngine::Transform* bestAt = nullptr;
    // Starting at 0 with the first entry as fallback, values of 0 and 0 mark the first entry, and
    // values of 40, 75 and 75 the second.
    int32_t bestValue = 0;
    for (int32_t i = 0; i < kEntriesPerSide; ++i)
    {
        VexraEngine::Transform* entry = EntryOf(side, i);
        if (entry == nullptr)
            continue;
        if (i == 0)
            bestAt = entry;
        // Child 0 is the unit's content and child 1 what an unfilled place shows. With two units,
        // places 0 and 1 show content and later ones child 1; units beyond kEntriesPerSide are not
        // drawn.
        const bool shown = i < unitCount;
        ScreenParts::SetShown(ScreenParts::ChildAt(entry, 0), shown);
        ScreenParts::SetShown(ScreenParts::ChildAt(entry, 1), !shown);
        if (!shown)
            continue;
        CharacterUnitModel* unit = (*units)[i];
        const int64_t owner = ResultOwnerOf(unit);
        BattleStats* stats = log->GetUnitStats(owner);
        const bool out = log->IsUnitOut(owner) != 0;
        // Strictly greater: of equal values the earlier entry stays the best.
        if (stats != nullptr && stats->get_Value() > bestValue)
        {
            bestValue = stats->get_Value();
            bestAt = entry;
        }
        FillEntry(entry, unit, stats, out);
    }
    // This has to follow the loop, since FillEntry hides the mark in each entry it fills.
    if (best && bestAt != nullptr)
    {
        ShowBestMark(bestAt);
        bestEntry = bestAt;
    }
}

void TapResultPanel::FillEntry(VexraEngine::Transform* entry, CharacterUnitModel* unit, BattleStats* stats, bool out)
{
    VexraEngine::Transform* content = ScreenParts::ChildAt(entry, 0);
    ScreenParts::SetShown(ResultNamed(content, kBestMarkName), false);
    if (unit == nullptr)
        return;
    VexraEngine::Transform* info = ResultNamed(content, kInfoName);
    // A flagged leader is shown under the opponent's name from the log instead of its own text.
    const bool opponentLeader = unit->get_Flag() && unit->IsLeader();
    ResultSetText(ScreenParts::PartAt<NGUI::UILabel>(info, {0}),
                  opponentLeader ? BattleLog::get_Instance()->GetOpponentName() : unit->GetDisplayText());
    ResultSetText(ScreenParts::PartAt<NGUI::UILabel>(info, {1}), unit->GetLevelText());
    if (auto* band = ScreenParts::PartAt<NGUI::UISprite>(info, {2}))
        band->set_spriteName(cv::Concat({CV_LIT(kBandPrefix), cv::DecimalText(unit->GetBand())}));
    if (auto* icon = ScreenParts::PartOf<NGUI::UISprite>(ResultNamed(content, kClassIconName)))
        icon->set_spriteName(cv::DecimalText(unit->GetClassId()));
    auto* picture = ScreenParts::PartOf<NGUI::UITexture>(ResultNamed(content, kPictureName));
    if (picture != nullptr)
    {
        // The display name doubles as the resource path of the picture; an empty one clears the
        // texture instead of loading.
        const cv::Str pictureName = unit->GetDisplayName();
        picture->set_mainTexture(cv::Str::IsNullOrEmpty(pictureName)
                                     ? nullptr
                                     : VexraEngine::Resources::Load<VexraEngine::Texture>(pictureName));
        picture->set_color(out ? outColor : normalColor);
    }
    ScreenParts::SetShown(ResultNamed(content, kOutMarkName), out);
    auto* bar = ScreenParts::PartAt<NGUI::UIProgressBar>(content, {1, 0});
    auto* valueLabel = bar != nullptr ? ScreenParts::PartAt<NGUI::UILabel>(bar->get_transform(), {2}) : nullptr;
    const int32_t pipsOn = stats != nullptr ? stats->get_Count() : 0;
    if (VexraEngine::Transform* pips = ResultNamed(content, kPipsName))
        for (int32_t i = 0; i < pips->get_childCount(); ++i)
            if (auto* pip = ScreenParts::PartOf<NGUI::UISprite>(pips->GetChild(i)))
                pip->set_color(i < pipsOn ? pipOnColor : pipOffColor);
    if (stats == nullptr)
    {
        ResultSetText(valueLabel, CV_LIT(kNoValueText));
        if (bar != nullptr)
            bar->set_value(0.0f);
        return;
    }
    // A value of 150 against a best of 200 fills the bar to 0.75; the casts keep the division from
    // truncating to 0.
    const int32_t best = BattleLog::get_Instance()->get_MaxValue();
    // A battle whose best is 0 draws every bar empty.
    const float ratio = best > 0 ? static_cast<float>(stats->get_Value()) / static_cast<float>(best) : 0.0f;
    GameSceneManager* scene = GameSceneManager::GetInstance();
    if (valueLabel != nullptr)
        scene->StartSequenceCoroutine(valueLabel, cv::EmptyString(), nullptr, cv::Str(), cv::EmptyString(), nullptr,
                                      kCountDelay, kCountDuration, 0.0f, static_cast<float>(stats->get_Value()));
    if (bar != nullptr)
    {
        scene->FillGauge(bar, 0, nullptr, nullptr, kCountDelay, kCountDuration, 0.0f, ratio);
        bar->set_value(ratio);
    }
}

void TapResultPanel::ShowBestMark(VexraEngine::Transform* entry)
{
    ScreenParts::SetShown(ResultNamed(ScreenParts::ChildAt(entry, 0), kBestMarkName), true);
}

// Static and handed its panel, the routine asks after each timed wait whether the panel is still
// live, since it may have been destroyed meanwhile. Pair i appears after i + 1 steps: the first
// after one, the third after three.
cv::Coroutine TapResultPanel::RevealRoutine(TapResultPanel* panel)
{
    auto* step = cv::New<VexraEngine::WaitForSeconds>(kPairStep);
    VexraEngine::Transform* left = ScreenParts::ChildAt(panel->sidesRoot, 0);
    VexraEngine::Transform* right = ScreenParts::ChildAt(panel->sidesRoot, 1);
    for (int32_t i = 0; ScreenParts::IsLive(left) && i < left->get_childCount(); ++i)
    {
        co_yield step;
        if (!ScreenParts::IsLive(panel))
            co_return;
        ScreenParts::SetShown(ScreenParts::ChildAt(left, i), true);
        ScreenParts::SetShown(ScreenParts::ChildAt(right, i), true);
    }
    co_yield cv::New<VexraEngine::WaitForSeconds>(kPromptDelay);
    if (!ScreenParts::IsLive(panel))
        co_return;
    ScreenParts::SetShown(ResultNamed(panel->root, kPromptName), true);
    // A null yield resumes on the next frame. Keys are looked at from here on, so a press during
    // the reveal does not close the result.
    for (;;)
    {
        if (VexraEngine::Input::get_anyKeyDown())
        {
            Finish();
            co_return;
        }
        co_yield nullptr;
    }
}

void TapResultPanel::Finish()
{
    // With no controller found, the log is left as it is.
    PlayController* controller = PlayController::FindTagged();
    if (controller == nullptr)
        return;
    BattleLog::get_Instance()->Reset();
    controller->Suspend();
}

TapResultPanel* TapResultPanel::Show()
{
    VexraEngine::Transform* element = UIManager::GetInstance()->GetElement(CV_LIT(kPrefabPath));
    // A null element returns null silently; an element without the component is logged as an error
    // first.
    TapResultPanel* panel = ScreenParts::PartOf<TapResultPanel>(element);
    if (panel == nullptr)
    {
        if (element != nullptr)
            GameLog::Error(cv::Concat({CV_LIT(u"The battle result \""), CV_LIT(kPrefabPath), CV_LIT(u"\" holds no panel.")}));
        return nullptr;
    }
    // Activating the object sets off OnEnable and with it the fill and the reveal; a panel already
    // active is returned as it stands.
    if (!element->get_gameObject()->get_activeSelf())
        element->get_gameObject()->SetActive(true);
    return panel;
}

void RegisterTapResultClasses(cv::Image* image)
{
    RegisterBattleLogClasses(image);
    cv::RegisterClass<TapResultPanel>(image);
}
}  // namespace Game
