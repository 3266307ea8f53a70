#include "Game/Showcase/ViewerRun.h"

#include <cmath>

#include "Kits/Corvic/Format.h"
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

void ViewerRunSetActive(VexraEngine::MonoBehaviour* behaviour, bool on)
{
    if (VexraEngine::Object::op_Implicit(behaviour))
        behaviour->get_gameObject()->SetActive(on);
}
}  // namespace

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
    VexraEngine::Debug::Log(cv::Format(CV_LIT(u"ViewerRun: screen {0} x {1} at density {2}"),
                                       VexraEngine::Screen::get_width(), VexraEngine::Screen::get_height(),
                                       VexraEngine::Screen::get_dpi()));
    Enter(0);
}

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
    phase = next;
    ViewerRunSetActive(browser, phase == 0);
    ViewerRunSetActive(cycler, phase == 1);
    ViewerRunSetActive(strip, phase == 2);
    ViewerRunSetActive(orbit, phase == 2);
}

void ViewerRun::Update()
{
    const int32_t frame = VexraEngine::Time::get_frameCount();
    if (reportEvery > 0 && frame % reportEvery == 0)
        Report(frame);
    if (phase == 0 && cyclerFrame > 0 && frame >= cyclerFrame)
        Enter(1);
    if (phase <= 1 && stripFrame > 0 && frame >= stripFrame)
        Enter(2);
}

void ViewerRun::Report(int32_t frame)
{
    if (phase == 0 && VexraEngine::Object::op_Implicit(browser))
    {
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
        const float scale = VexraEngine::Object::op_Implicit(strip->currentInstance)
                                ? strip->currentInstance->get_transform()->get_localScale().x
                                : 0.0f;
        VexraEngine::Debug::Log(cv::Format(
            CV_LIT(u"ViewerRun: frame {0}: strip item {1} shows {2} at scale {3}, alternate {4}, spin {5}, zoom {6}, "
                   u"orbit {7} {8} {9}"),
            frame, strip->index, ViewerRunName(strip->currentInstance), ViewerRunRounded(scale), strip->hasAlternate ? 1 : 0,
            strip->spinOn, strip->zoom, ViewerRunRounded(eye.x), ViewerRunRounded(eye.y), ViewerRunRounded(eye.z)));
    }
}
}  // namespace Showcase
