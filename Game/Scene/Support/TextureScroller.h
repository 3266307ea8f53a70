#pragma once
// The scroll settings of one material: up to two of its textures (the main and the second texture
// property) get a forced wrap mode and, with `scroll`, an offset of their own speed times the
// running time. A plain serialized record (set in the scene), not a behaviour: the behaviour that
// holds one record per material binds them with `BindRecords` and calls `Apply` every frame with
// the time it sums up. Main thread only.
//
//     Game::TextureScroller::BindRecords(scrollers, renderer->get_sharedMaterials());
//     for (Game::TextureScroller* record : *scrollers) record->Apply(elapsed);
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/RenderingClasses.h"

namespace Game
{
class TextureScroller final : public System::Object
{
public:
    VexraEngine::Material* material = nullptr;
    VexraEngine::Texture* mainTexture = nullptr;
    VexraEngine::Texture* secondTexture = nullptr;
    int32_t mainWrapMode = 0;
    int32_t secondWrapMode = 0;
    bool scroll = false;
    Vector2f mainSpeed = Vector2f(0.0f, 0.0f);
    Vector2f secondSpeed = Vector2f(0.0f, 0.0f);

    // A null or destroyed material changes nothing. Otherwise the record takes the material and the
    // textures under the two properties it has (a missing property keeps the earlier texture).
    void SetMaterial(VexraEngine::Material* value);
    // Forces the wrap modes of the live textures; with `scroll`, sets each live texture's offset to
    // its speed x t (the whole running time, not a step: the wrap mode decides how it repeats).
    void Apply(float t);
    // The material's colour keeps its red, green and blue and takes the alpha.
    void SetAlpha(float alpha);

    // One record per material: record i is bound to material i, records are appended for extra
    // materials and surplus records are dropped from the end. A null list or array changes nothing.
    static void BindRecords(cv::List<TextureScroller*>* records, cv::Array<VexraEngine::Material*>* materials);

    CV_CLASS(TextureScroller, System::Object, cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrSerializable),
             CV_SERIALIZED(material, mainTexture, secondTexture, mainWrapMode, secondWrapMode, scroll, mainSpeed,
                           secondSpeed),
             CV_METHODS(SetMaterial, Apply, SetAlpha));
};
}  // namespace Game
