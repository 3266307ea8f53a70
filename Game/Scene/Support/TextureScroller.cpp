/*
 * Keeps the textures of a list of materials in their wrap modes and slides them by a clock the
 * caller supplies. BindRecords lines the records up with the materials and hands each one to
 * SetMaterial, which picks up the textures that Apply then works on. Apply and SetAlpha check for
 * a live material before they write to it, so a record may outlive its material.
 */
#include "Game/Scene/Support/TextureScroller.h"

#include "Game/Scene/Support/DecorationNames.h"

namespace Game
{
namespace
{
bool ScrollerAlive(VexraEngine::Object* object) { return VexraEngine::Object::op_Implicit(object); }
}  // namespace

void TextureScroller::SetMaterial(VexraEngine::Material* value)
{
    if (!ScrollerAlive(value))
        return;
    material = value;
    const cv::Str mainName(DecorationNames::kMainTextureProperty);
    const cv::Str secondName(DecorationNames::kSecondTextureProperty);
    if (value->HasProperty(mainName))
        mainTexture = value->GetTexture(mainName);
    if (value->HasProperty(secondName))
        secondTexture = value->GetTexture(secondName);
}

void TextureScroller::Apply(float t)
{
    const bool mainAlive = ScrollerAlive(mainTexture);
    const bool secondAlive = ScrollerAlive(secondTexture);
    // Wrap modes are kept even for a record that does not scroll. The mode is compared first, so
    // an unchanged texture is not written on each call.
    if (mainAlive && mainTexture->get_wrapMode() != mainWrapMode)
        mainTexture->set_wrapMode(mainWrapMode);
    if (secondAlive && secondTexture->get_wrapMode() != secondWrapMode)
        secondTexture->set_wrapMode(secondWrapMode);
    if (!scroll || !ScrollerAlive(material))
        return;
    // A speed of (0.5, 0) at t = 3 gives the offset (1.5, 0). It is set outright, so a skipped
    // call leaves no drift.
    if (mainAlive)
        material->SetTextureOffset(cv::Str(DecorationNames::kMainTextureProperty), mainSpeed * t);
    if (secondAlive)
        material->SetTextureOffset(cv::Str(DecorationNames::kSecondTextureProperty), secondSpeed * t);
}

void TextureScroller::SetAlpha(float alpha)
{
    if (!ScrollerAlive(material))
        return;
    ColorRGBAf colour = material->get_color();
    colour.a = alpha;
    material->set_color(colour);
}

void TextureScroller::BindRecords(cv::List<TextureScroller*>* records, cv::Array<VexraEngine::Material*>* materials)
{
    if (records == nullptr || materials == nullptr)
        return;
    const int32_t count = materials->Length();
    for (int32_t i = 0; i < count; ++i)
    {
        if (i >= records->get_Count() || (*records)[i] == nullptr)
        {
            auto* made = cv::New<TextureScroller>();
            // i grows by one from 0, so when the list is too short its count is exactly i and Add
            // puts the record there.
            if (i < records->get_Count())
                records->set_Item(i, made);
            else
                records->Add(made);
        }
        (*records)[i]->SetMaterial((*materials)[i]);
    }
    while (records->get_Count() > count)
        records->RemoveAt(records->get_Count() - 1);
}
}  // namespace Game
