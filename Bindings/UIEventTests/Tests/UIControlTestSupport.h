#pragma once
// The controls' tests' fixture: an overlay canvas with a graphic raycaster, an event system with
// the standalone module reading touches (no mouse), controls made as images with a selectable
// component on them (instant tints), and sprites and canvas groups made for a test.
#include <cmath>
#include <vector>

#include "Bindings/UIEventTests/Tests/UIEventTestSupport.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "UI/Controls/Selectable.h"
#include "UI/Graphics/Image.h"

namespace UIEventTests
{
using namespace VexraEngine::UI;

inline bool SameColor(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return std::abs(a.r - b.r) < 1e-5f && std::abs(a.g - b.g) < 1e-5f && std::abs(a.b - b.b) < 1e-5f &&
           std::abs(a.a - b.a) < 1e-5f;
}

class ControlTest : public UIEventTest
{
protected:
    void SetUp() override
    {
        UIEventTest::SetUp();
        m_Canvas = MakeOverlayCanvas("Canvas");
        VexraEngine::GameObject* host = Make("System");
        m_System = Add<EventSystem>(host);
        StandaloneInputModule* module = Add<StandaloneInputModule>(host);
        DeviceInputSource* source = Add<DeviceInputSource>(host);
        source->mouse = false;
        module->inputOverride = source;
    }
    void TearDown() override
    {
        UIEventTest::TearDown();
        for (Object* object : m_Owned)
            Object::Delete(object);
        m_Owned.clear();
    }
    // An image of the size at the canvas position with a selectable on it; instant fades unless
    // the test sets a fade time.
    template <class T = Selectable>
    T* MakeControl(const char* name, Vector2f at, Vector2f size = Vector2f(20, 20),
                   VexraEngine::GameObject* parent = nullptr)
    {
        Image* image = MakeGraphicObject<Image>(name, size, parent != nullptr ? parent : m_Canvas->get_gameObject());
        image->get_transform()->set_localPosition(Vector3f(at.x, at.y, 0));
        T* control = Add<T>(image->get_gameObject());
        TransitionColors colors = control->get_colors();
        colors.fadeDuration = 0.0f;
        control->set_colors(colors);
        return control;
    }
    static ColorRGBAf Shown(Selectable* control)
    {
        return control->get_highlightGraphic()->GetCanvasRenderer()->GetColor();
    }
    // The canvases' rebuild (the raycaster casts only at graphics drawn once).
    static void DrawCanvases()
    {
        UI::CanvasManager::Get().UpdateRootRectTransforms(false);
        UI::CanvasWillRenderCanvases();
        for (UI::Canvas* canvas : UI::CanvasManager::Get().GetRootList())
            canvas->SyncJobs();
    }
    // The screen point of a canvas position (the overlay canvas's middle is the screen's).
    static Vector2f Screen(Vector2f at) { return Vector2f(64 + at.x, 40 + at.y); }
    VexraEngine::Sprite* MakeSprite(const char* name)
    {
        ::Sprite* sprite = Object::Produce<::Sprite>();
        sprite->Reset();
        sprite->SetName(name);
        m_Owned.push_back(sprite);
        return static_cast<VexraEngine::Sprite*>(Wrap(sprite));
    }
    UI::CanvasGroup* AddGroup(VexraEngine::GameObject* object, bool interactable, bool ignoreParents)
    {
        auto* group = static_cast<UI::CanvasGroup*>(Native(Add<VexraEngine::CanvasGroup>(object)));
        group->SetInteractable(interactable);
        group->SetIgnoreParentGroups(ignoreParents);
        return group;
    }
    using State = SelectableState;
    VexraEngine::Canvas* m_Canvas = nullptr;
    EventSystem* m_System = nullptr;
    std::vector<Object*> m_Owned;
};
}  // namespace UIEventTests
