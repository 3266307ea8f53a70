#pragma once
// The texture widget: one quad over the rect showing a region of any texture.
//
// sourceRect is the region in normalised texture coordinates, (0, 0, 1, 1) by default; a negative
// width or height mirrors the texture. The texture drawn is sourceTexture, else the material's
// main texture, else the shared white texture.
//
//     raw->set_sourceTexture(texture);         // the same texture again marks nothing
//     raw->set_sourceRect(Rectf(1, 0, -1, 1)); // mirrored on x
//     raw->SizeToTexture();                    // the region's size in texels
#include "ScriptingAPI/ComponentMenuAttribute.h"
#include "ScriptingAPI/RenderingClasses.h"
#include "UI/Graphics/MaskedGraphic.h"

namespace VexraEngine::UI
{
class RawImage final : public MaskedGraphic
{
public:
    Texture* sourceTexture = nullptr;
    Rectf sourceRect{0.0f, 0.0f, 1.0f, 1.0f};

    void Construct();
    System::Object* CvObject() noexcept override { return this; }

    Texture* get_sourceTexture() const { return sourceTexture; }
    void set_sourceTexture(Texture* value);
    Rectf get_sourceRect() const { return sourceRect; }
    void set_sourceRect(Rectf value);
    // Anchors together and the size delta at the region's size in texels (rounded half to even);
    // nothing without a texture.
    void SizeToTexture();

    Texture* DrawTexture() override;
    // The quad with the region's uvs; nothing without a texture.
    void OnPopulateMesh(VertexHelper* builder) override;
    using Graphic::OnPopulateMesh;

    CV_CLASS(RawImage, MaskedGraphic, CV_FIELD(sourceTexture, {cv::kFieldAttrPublic, "m_Tex"}), CV_SERIALIZED(sourceRect),
             CV_METHOD_AS(Construct, ".ctor"), CV_METHODS(SizeToTexture), VEXRA_COMPONENT_MENU("UI/Raw Image", 12));
};
}  // namespace VexraEngine::UI
