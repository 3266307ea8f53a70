#pragma once
// What the benchmarks over the UI kit's panels share: a label drawn with a material the program
// gives (`BenchLabel`; the program registers it), a fixed-metric glyph source (no font: every
// glyph half its size wide, its texture cell by the character), a game object with a rectangle
// transform under a parent at a local position, a kit behaviour added the way a scene binds it,
// and a sprite of an atlas joined to a panel. Main thread only.
//
//     NGUI::NGUIText::SetGlyphSource(&NoRequest, &FixedGlyph);
//     auto* panel = AddKitScript<NGUI::UIPanel>(MakeChild("Panel", nullptr, Vector3f(0, 0, 0)));
#include <cstdint>

#include "Kits/NGUI/NGUIText.h"
#include "Kits/NGUI/UIAtlas.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UISprite.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "ScriptingAPI/EngineClasses.h"

class BenchLabel final : public NGUI::UILabel
{
public:
    VexraEngine::Material* benchMaterial = nullptr;
    VexraEngine::Material* get_material() override { return benchMaterial; }
    CV_CLASS(BenchLabel, NGUI::UILabel, CV_NONSERIALIZED(benchMaterial));
};

inline void NoRequest(VexraEngine::Font*, cv::Str, int32_t, int32_t) {}
inline bool FixedGlyph(VexraEngine::Font*, char16_t character, int32_t size, int32_t, NGUI::NGUIGlyph& glyph)
{
    const float s = static_cast<float>(size);
    const float u = static_cast<float>(character % 16) / 16.0f;
    glyph.minX = 0;
    glyph.maxX = s * 0.5f - 1;
    glyph.minY = -0.2f * s;
    glyph.maxY = 0.7f * s;
    glyph.advance = s * 0.5f;
    glyph.uvBottomLeft = Vector2f(u, 0);
    glyph.uvTopLeft = Vector2f(u, 0.5f);
    glyph.uvTopRight = Vector2f(u + 0.0625f, 0.5f);
    glyph.uvBottomRight = Vector2f(u + 0.0625f, 0);
    return true;
}

inline GameObject* MakeChild(const char* name, GameObject* parent, const Vector3f& at)
{
    GameObject* go = CreateGameObjectWithComponents(name, {"RectTransform"});
    auto& transform = *static_cast<Transform*>(go->GetTransform());
    if (parent != nullptr)
        transform.SetParent(static_cast<Transform*>(parent->GetTransform()), kLocalPositionStays);
    transform.SetLocalPosition(at);
    return go;
}

template <class T>
T* AddKitScript(GameObject* go)
{
    MonoBehaviour* behaviour = Object::Produce<MonoBehaviour>();
    behaviour->Reset();
    go->AddComponentInternal(behaviour);
    behaviour->SetScriptClass(T::StaticClass());
    return static_cast<T*>(behaviour->GetInstance());
}

// A sprite of `atlas` on a new child of `parent`, sized and drawn by `panel`.
inline NGUI::UISprite* MakePanelSprite(NGUI::UIPanel* panel, NGUI::UIAtlas* atlas, const char* name, GameObject* parent,
                                       const char* spriteName, int32_t width, int32_t height)
{
    auto* made = AddKitScript<NGUI::UISprite>(MakeChild(name, parent, Vector3f(0, 0, 0)));
    made->set_atlas(atlas);
    made->set_spriteName(cv::Str(spriteName));
    made->SetDimensions(width, height);
    panel->AddWidget(made);
    return made;
}
