/*
 * Plays a tour of the showcase by frame number and logs what each stage shows. Awake hands the
 * viewers their prefab lists and enters phase 0; Update then moves `phase` forward through the
 * effect browser (0), the preview cycler (1), the spawner strip with its orbit camera (2), the
 * widget (3), the popup (4) and the rewarded videos (5). Enter carries out each change, switching
 * objects on and off and starting the popup or the ad service. Report reads the objects of the
 * current phase, while ShowAd logs its own steps.
 */
#include "Game/Showcase/ViewerRun.h"

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>

#include "Game/Common/RandomUtil.h"
#include "Game/Common/SeededRandomSource.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/UserEquipment/DataEntry.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/Scene/Ads/AdsHelper.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Rewards/ResultPopups.h"
#include "Kits/Ads/Advertisement.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/UILabel.h"
#include "ScriptingAPI/ApplicationClasses.h"
#include "ScriptingAPI/DebugClasses.h"
#include "ScriptingAPI/RenderingClasses.h"

namespace Showcase
{
namespace
{
// Rounded to hundredths, so that a line reads the same on every machine.
float ViewerRunRounded(float value) { return std::round(value * 100.0f) / 100.0f; }

cv::Str ViewerRunName(VexraEngine::Object* object)
{
    return VexraEngine::Object::op_Implicit(object) ? object->get_name() : cv::Str("none");
}

// An unset or destroyed viewer is passed over, so Enter can switch all of them without testing
// each one.
void ViewerRunSetActive(VexraEngine::MonoBehaviour* behaviour, bool on)
{
    if (VexraEngine::Object::op_Implicit(behaviour))
        behaviour->get_gameObject()->SetActive(on);
}

// A label's text on one line: each line break written "\n" (none: "none").
cv::Str ViewerRunLabelText(VexraEngine::Transform* object)
{
    auto* label = VexraEngine::Object::op_Implicit(object) ? object->GetComponent<NGUI::UILabel>() : nullptr;
    if (!VexraEngine::Object::op_Implicit(label))
        return cv::Str("none");
    const cv::Str text = label->get_text();
    std::u16string line;
    for (int32_t i = 0; i < text.Length(); ++i)
        line += text[i] == u'\n' ? std::u16string(u"\\n") : std::u16string(1, text[i]);
    return cv::Str(cv::NewString(line.data(), static_cast<int32_t>(line.size())));
}

// The child of `parent` at `path` ("A/B"), else null.
VexraEngine::Transform* ViewerRunPart(VexraEngine::Transform* parent, const char16_t* path)
{
    return VexraEngine::Object::op_Implicit(parent) ? parent->Find(cv::Str(cv::NewString(path, static_cast<int32_t>(std::char_traits<char16_t>::length(path)))))
                                                     : nullptr;
}
}  // namespace

// Takes the direct children in index order. A missing parent gives an empty array, not null, so
// the viewers receive a list they can measure either way.
cv::Array<VexraEngine::GameObject*>* ViewerRun::Children(VexraEngine::Transform* parent)
{
    const int32_t count = VexraEngine::Object::op_Implicit(parent) ? parent->get_childCount() : 0;
    auto* children = cv::Array<VexraEngine::GameObject*>::New(count);
    for (int32_t i = 0; i < count; ++i)
        (*children)[i] = parent->GetChild(i)->get_gameObject();
    return children;
}

void ViewerRun::Awake()
{
    // The lists are handed over before Enter(0) switches the first viewer on. The strip and the
    // cycler show the same `showcase` children but get separate arrays, so a change to one list
    // does not reach the other.
    if (VexraEngine::Object::op_Implicit(browser))
    {
        browser->effectPrefabs = Children(effects);
        browser->modelPrefabs = Children(models);
    }
    if (VexraEngine::Object::op_Implicit(cycler))
        cycler->previewPrefabs = Children(showcase);
    if (VexraEngine::Object::op_Implicit(strip))
    {
        strip->prefabs = Children(showcase);
        strip->alternates = Children(alternates);
    }
    if (VexraEngine::Object::op_Implicit(widget))
        widget->SetActive(false);
    VexraEngine::Debug::Log(cv::Format(CV_LIT(u"ViewerRun: screen {0} x {1} at density {2}"),
                                       VexraEngine::Screen::get_width(), VexraEngine::Screen::get_height(),
                                       VexraEngine::Screen::get_dpi()));
    // With 0 as the next phase none of the leaving branches can run, since each needs a higher
    // number; this call just sets the starting on and off states.
    Enter(0);
}

// The leaving branches test the old phase, so they must come before `phase` is overwritten. They
// compare with `next` by order, not by the following number, because phases can be skipped: going
// from 0 straight to 3 still hides the browser's model and effect.
void ViewerRun::Enter(int32_t next)
{
    // The phase left takes its clones off the screen (a viewer switched off keeps them).
    if (phase == 0 && next > 0 && VexraEngine::Object::op_Implicit(browser))
    {
        if (VexraEngine::Object::op_Implicit(browser->currentModel))
            browser->currentModel->SetActive(false);
        if (VexraEngine::Object::op_Implicit(browser->currentEffect))
            browser->currentEffect->SetActive(false);
    }
    if (phase == 1 && next > 1 && VexraEngine::Object::op_Implicit(cycler) &&
        VexraEngine::Object::op_Implicit(cycler->currentPreview))
        cycler->currentPreview->SetActive(false);
    if (phase == 2 && next > 2 && VexraEngine::Object::op_Implicit(strip) &&
        VexraEngine::Object::op_Implicit(strip->currentInstance))
        strip->currentInstance->SetActive(false);
    phase = next;
    // Each object is set from the new phase alone, whatever was on before, so a skipped phase
    // leaves nothing switched on.
    ViewerRunSetActive(browser, phase == 0);
    ViewerRunSetActive(cycler, phase == 1);
    ViewerRunSetActive(strip, phase == 2);
    ViewerRunSetActive(orbit, phase == 2);
    if (VexraEngine::Object::op_Implicit(widget))
        widget->SetActive(phase == 3);
    // The popup and the ad service start here, on entry, which makes them run once per change of
    // phase and not once per frame.
    if (phase == 4)
        ShowPopup();
    if (phase == 5)
        Game::AdsHelper::Initialise();
}

void ViewerRun::Update()
{
    const int32_t frame = VexraEngine::Time::get_frameCount();
    // Reports come before the phase changes, so a report on a changing frame still describes the
    // phase being left: with `reportEvery` 30 and `cyclerFrame` 60, frame 60 logs the browser and
    // then enters the cycler.
    if (reportEvery > 0 && frame % reportEvery == 0)
        Report(frame);
    // A frame number of 0 or less leaves its phase out, and the later tests accept any earlier
    // phase, so the tour goes on past the gap: with `stripFrame` 0 and `widgetFrame` 90, phase 1
    // leads straight to 3. The tests are separate, not a chain of else branches, so several frames
    // already due are worked through in order within one update. The bound on `phase` keeps each
    // entry from repeating.
    if (phase == 0 && cyclerFrame > 0 && frame >= cyclerFrame)
        Enter(1);
    if (phase <= 1 && stripFrame > 0 && frame >= stripFrame)
        Enter(2);
    if (phase <= 2 && widgetFrame > 0 && frame >= widgetFrame)
        Enter(3);
    if (phase <= 3 && popupFrame > 0 && frame >= popupFrame)
        Enter(4);
    if (phase <= 4 && adsFrame > 0 && frame >= adsFrame)
        Enter(5);
    // Frame `adsFrame` itself only starts the service, and the four videos follow one a frame:
    // with `adsFrame` 100, frames 101 to 104 run steps 1 to 4.
    if (phase == 5 && frame > adsFrame && frame <= adsFrame + 4)
        ShowAd(frame - adsFrame);
}

void ViewerRun::ShowPopup()
{
    // The popups are made under the interface root through the scene manager; the piece is owned
    // by a new player.
    Game::GameSceneManager::GetInstance();
    Game::UserProfile* profile = Game::UserProfile::get_Instance();
    // A player is created only when no profile data is loaded, so existing data is not replaced.
    if (profile->levelInfo == nullptr || profile->levelInfo->get_ProfileData() == nullptr)
        profile->CreateNew(CV_LIT(u""), 1, false);
    cv::List<Game::EquipmentRecord*>* rows = Game::MasterDataRegistry::get_Instance()->get_EquipmentTable()->GetAll();
    // `pieceRow` is a position in the table's list, not an equipment id; the id is read from the
    // row found there.
    if (pieceRow < 0 || pieceRow >= rows->get_Count())
    {
        VexraEngine::Debug::LogError(cv::Format(CV_LIT(u"ViewerRun: no equipment row {0}"), pieceRow));
        return;
    }
    // The roll from a seeded generator, so that every run owns the same piece.
    Game::SeededRandomSource source(static_cast<uint64_t>(rollSeed));
    // The generator is a local object, so RandomUtil must let go of its address before this method
    // returns. Setting it just around the piece's construction, with no return in between, ensures
    // that and keeps other draws off the seeded sequence.
    Game::RandomUtil::SetSource(&source);
    auto* piece = cv::New<Game::DataEntry>(1, rows->get_Item(pieceRow)->id, pieceLevel, rollPiece);
    Game::RandomUtil::SetSource(nullptr);
    // A result of 0 counts as not stored and ends the phase's work here. The popup is handed the
    // piece's uid as decimal text and not the piece itself, so storing has to come first.
    if (Game::UserStorage::get_Instance()->AddEntry(piece, false, false) == 0)
    {
        VexraEngine::Debug::LogError(CV_LIT(u"ViewerRun: the piece was not stored"));
        return;
    }
    VexraEngine::Debug::Log(cv::Format(CV_LIT(u"ViewerRun: popup 78 for equipment {0} at level {1}"),
                                       rows->get_Item(pieceRow)->id, pieceLevel));
    Game::PopupManager::GetInstance()->ShowPopup78(cv::BoxValue<bool>(true), cv::DecimalText(piece->value->uid).Get());
}

// Runs on the reporting frames of phase 4 until it first finds the popup object, then logs its
// labels and sets `popupLogged`, so the texts appear once. A report that comes before the popup
// exists logs nothing and leaves the next one to try again.
void ViewerRun::LogPopup(int32_t frame)
{
    VexraEngine::GameObject* popup = Game::PopupManager::GetInstance()->GetPopupObject(Game::ItemLevelChangePanel::kPopupId);
    if (popupLogged || !VexraEngine::Object::op_Implicit(popup))
        return;
    popupLogged = true;
    VexraEngine::Transform* root = popup->get_transform();
    static constexpr const char16_t* kParts[] = {u"Notice", u"ChangeHeader/ChangeCaption", u"ChangeHeader/ChangeIcon/ChangePlus",
                                                 u"ChangeHeader/LevelRow", u"ChangeHeader/LevelRow/Before",
                                                 u"ChangeHeader/LevelRow/After", u"EffectA/EffectACaption", u"EffectA/EffectAText",
                                                 u"EffectB/EffectBCaption", u"EffectB/EffectBText"};
    // A part that is absent or carries no label still gets its line, reading "none", so the log
    // has the same ten lines whatever the popup contains.
    for (const char16_t* part : kParts)
        VexraEngine::Debug::Log(cv::Format(CV_LIT(u"ViewerRun: frame {0}: popup 78 {1}: {2}"), frame,
                                           cv::Str(cv::NewString(part, static_cast<int32_t>(std::char_traits<char16_t>::length(part)))),
                                           ViewerRunLabelText(ViewerRunPart(root, part))));
}

void ViewerRun::ShowAd(int32_t step)
{
    // Steps 1 to 3 use the service as Enter started it; this step replaces it before its video is
    // asked for.
    if (step == 4)
    {
        // The service started anew on the sandbox's second file, as a later launch would find it.
        const char* sandbox = std::getenv("VEXRA_SANDBOX_PATH");
        std::string file = std::string(sandbox != nullptr ? sandbox : ".") + "/Library/";
        // The name is narrowed to single-byte characters, and each UTF-16 unit of 128 or more
        // becomes an underscore, so the file on disk has to follow the same spelling.
        for (int32_t i = 0; i < brokenAdsFile.Length(); ++i)
            file += brokenAdsFile[i] < 128 ? static_cast<char>(brokenAdsFile[i]) : '_';
        // The variable is set before the reset and the new start, so the service finds the new
        // path when it starts. The last argument replaces an earlier value, and the change holds
        // for the rest of the process.
        setenv("VEXRA_ADS_SCRIPT", file.c_str(), 1);
        ads::Reset();
        Game::AdsHelper::Initialise();
    }
    // Readiness is logged before the request, because showing a video may change it.
    VexraEngine::Debug::Log(cv::Format(CV_LIT(u"ViewerRun: rewarded video {0}: service ready {1}"), step,
                                       Game::AdsHelper::IsReady() ? 1 : 0));
    // Both callbacks copy `step`, because the outcome may still be pending when this method
    // returns and a reference to the parameter would then be dead.
    const Game::AdsHelper::Outcome outcome = Game::AdsHelper::ShowRewarded(
        cv::Delegate<void()>::FromLambda([step] {
            VexraEngine::Debug::Log(cv::Format(CV_LIT(u"ViewerRun: rewarded video {0}: finished callback"), step));
        }),
        cv::Delegate<void()>::FromLambda([step] {
            VexraEngine::Debug::Log(cv::Format(CV_LIT(u"ViewerRun: rewarded video {0}: not-finished callback"), step));
        }));
    // The names stand in the order of the Outcome values, which index them directly, so the two
    // must change together. A value outside the table reads "unknown"; a negative one turns into a
    // huge index and ends up there too.
    static constexpr const char* kOutcomes[] = {"completed", "failed", "skipped", "unavailable", "pending"};
    const auto index = static_cast<size_t>(outcome);
    VexraEngine::Debug::Log(cv::Format(CV_LIT(u"ViewerRun: rewarded video {0}: outcome {1}"), step,
                                       cv::Str(index < std::size(kOutcomes) ? kOutcomes[index] : "unknown")));
}

// Logs at most one line for phases 0 to 3, and nothing when the viewer of the current phase is
// missing. Phase 5 has no branch because ShowAd writes its own lines.
void ViewerRun::Report(int32_t frame)
{
    if (phase == 0 && VexraEngine::Object::op_Implicit(browser))
    {
        // Stays at zero when no effect is on show or it has no renderer, so the line keeps its
        // full set of numbers.
        ColorRGBAf colour(0.0f, 0.0f, 0.0f, 0.0f);
        if (VexraEngine::Object::op_Implicit(browser->currentEffect))
            if (auto* renderer = browser->currentEffect->GetComponent<VexraEngine::Renderer>())
                colour = renderer->get_material()->GetColor(cv::Str(Game::EffectSpawner::kColorProperties[1]));
        VexraEngine::Debug::Log(cv::Format(
            CV_LIT(u"ViewerRun: frame {0}: browser effect {1} on {2}, night {3}, hue {4}, colour {5} {6} {7}"), frame,
            ViewerRunName(browser->currentEffect), ViewerRunName(browser->currentModel), browser->night ? 1 : 0,
            ViewerRunRounded(browser->hue), ViewerRunRounded(colour.r), ViewerRunRounded(colour.g),
            ViewerRunRounded(colour.b)));
    }
    else if (phase == 1 && VexraEngine::Object::op_Implicit(cycler))
    {
        VexraEngine::Debug::Log(cv::Format(CV_LIT(u"ViewerRun: frame {0}: cycler item {1} shows {2}, facing {3}"), frame,
                                           cycler->previewIndex, cycler->previewName,
                                           ViewerRunRounded(cycler->get_transform()->get_eulerAngles().y)));
    }
    else if (phase == 2 && VexraEngine::Object::op_Implicit(strip))
    {
        Vector3f eye(0.0f, 0.0f, 0.0f);
        if (VexraEngine::Object::op_Implicit(orbit))
            eye = orbit->get_transform()->get_position();
        // A scale of 0 marks that no clone is on show, as before the first press of the strip's
        // buttons; otherwise the x scale stands for the whole size.
        const float scale = VexraEngine::Object::op_Implicit(strip->currentInstance)
                                ? strip->currentInstance->get_transform()->get_localScale().x
                                : 0.0f;
        VexraEngine::Debug::Log(cv::Format(
            CV_LIT(u"ViewerRun: frame {0}: strip item {1} shows {2} at scale {3}, alternate {4}, spin {5}, zoom {6}, "
                   u"orbit {7} {8} {9}"),
            frame, strip->index, ViewerRunName(strip->currentInstance), ViewerRunRounded(scale), strip->hasAlternate ? 1 : 0,
            strip->spinOn, strip->zoom, ViewerRunRounded(eye.x), ViewerRunRounded(eye.y), ViewerRunRounded(eye.z)));
    }
    else if (phase == 3 && VexraEngine::Object::op_Implicit(widget))
    {
        // An object without a widget component logs nothing, since there would be no alpha, colour
        // or size to read.
        auto* target = widget->GetComponent<NGUI::UIWidget>();
        if (!VexraEngine::Object::op_Implicit(target))
            return;
        const ColorRGBAf colour = target->get_color();
        VexraEngine::Debug::Log(cv::Format(CV_LIT(u"ViewerRun: frame {0}: widget alpha {1}, colour {2} {3} {4}, size {5} x {6}"),
                                           frame, ViewerRunRounded(target->get_alpha()), ViewerRunRounded(colour.r),
                                           ViewerRunRounded(colour.g), ViewerRunRounded(colour.b), target->get_width(),
                                           target->get_height()));
    }
    else if (phase == 4)
        LogPopup(frame);
}
}  // namespace Showcase
