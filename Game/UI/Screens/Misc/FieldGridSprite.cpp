/*
 * Tints the quads of a grid sprite by the kind of field cell that each one pictures. OnEnable puts
 * a callback on the widget's post-fill delegate and OnDisable takes it off. In between, a fill
 * reaches OnPostFill, which hands the scene manager's cell kinds to Recolour as long as
 * gridColouringOn is set. Start turns that flag on and supplies the one colour that depends on the
 * scene.
 */
#include "Game/UI/Screens/Misc/FieldGridSprite.h"

#include "Game/Flow/Scene/GameSceneManager.h"
#include "ScriptingAPI/ApplicationClasses.h"

namespace Game
{
// OnEnable, OnDisable and CountHooks each ask for the delegate here and store no pointer to it, so
// they rely on Remove and EqualsSingle matching it by what it is bound to.
FieldGridSprite::PostFill* FieldGridSprite::Hook() { return cv::Bind<&FieldGridSprite::OnPostFill>(this); }

void FieldGridSprite::OnEnable()
{
    UIWidget::OnEnable();
    colourB = ColorRGBAf(0.0f, 1.0f, 1.0f, 1.0f);
    colourC = ColorRGBAf(1.0f, 0.92156863f, 0.015686275f, 1.0f);
    // Taken out first: an enable without a disable between adds no second entry.
    PostFill* hook = Hook();
    onPostFill = PostFill::Combine(PostFill::Remove(onPostFill, hook), hook);
}

void FieldGridSprite::OnDisable()
{
    onPostFill = PostFill::Remove(onPostFill, Hook());
    UIWidget::OnDisable();
}

void FieldGridSprite::Start()
{
    // NGUI refills a marked widget later, in its panel's update, so the flag and colour set below
    // are in place by then.
    MarkAsChanged();
    gridColouringOn = true;
    const ColorRGBAf fog = VexraEngine::RenderSettings::INTERNAL_get_fogColor();
    // The product is not clamped here: a fog channel of 0.5 gives 0.7, and one above about 0.714
    // passes 1.
    colourA = ColorRGBAf(fog.r * kFogFactor, fog.g * kFogFactor, fog.b * kFogFactor, fog.a * kFogFactor);
}

int32_t FieldGridSprite::CountHooks() const
{
    if (onPostFill == nullptr)
        return 0;
    PostFill* hook = const_cast<FieldGridSprite*>(this)->Hook();
    int32_t count = 0;
    for (int32_t i = 0; i < onPostFill->EntryCount(); ++i)
        count += onPostFill->Entry(i)->EqualsSingle(hook) ? 1 : 0;
    return count;
}

void FieldGridSprite::OnPostFill(NGUI::UIWidget*, int32_t bufferOffset, cv::List<Vector3f>*, cv::List<Vector2f>*,
                                 cv::List<ColorRGBA32>* colours)
{
    if (!gridColouringOn || colours == nullptr)
        return;
    Recolour(GameSceneManager::GetInstance()->GetCellKinds(), bufferOffset, colours);
}

void FieldGridSprite::Recolour(const cv::Array<int32_t>* kinds, int32_t bufferOffset, cv::List<ColorRGBA32>* colours) const
{
    if (kinds == nullptr || colours == nullptr || kinds->Length() < kGridSize * kGridSize || bufferOffset < 0)
        return;
    const ColorRGBA32 a(colourA), b(colourB), c(colourC);
    const int32_t* cells = kinds->Elements();
    // Written in place (one pass over 3600 cells every fill); the list's version moves once.
    ColorRGBA32* out = colours->_items != nullptr ? colours->_items->Elements() + bufferOffset : nullptr;
    // Counts the entries from this widget's first vertex to the end of the list. An offset past
    // the end makes it negative, and the check in the loop then skips every quad.
    const int64_t written = static_cast<int64_t>(colours->get_Count()) - bufferOffset;
    for (int32_t row = 0; row < kGridSize; ++row)
        for (int32_t column = 0; column < kGridSize; ++column)
        {
            const int32_t kind = cells[GameSceneManager::CellIndex(row, column)];
            const ColorRGBA32* colour = kind == GameSceneManager::kCellGround    ? &a
                                        : kind == GameSceneManager::kCellFeature ? &b
                                        : kind == GameSceneManager::kCellBase    ? &c
                                                                                  : nullptr;
            // Row 2, column 3 is quad 3660 - 2 - 180 = 3478, so its entries are 13912 to 13915 and
            // at least 13916 must have been written.
            const int64_t first = 4 * static_cast<int64_t>(QuadOf(row, column));
            if (colour == nullptr || first + 4 > written)
                continue;
            out[first] = out[first + 1] = out[first + 2] = out[first + 3] = *colour;
        }
    // The array was written directly, past set_Item, so the list's change counter has to be moved
    // by hand.
    ++colours->_version;
}

void FieldGridSprite::SetQuadColour(cv::List<ColorRGBA32>* colours, int32_t bufferOffset, int32_t quad, ColorRGBA32 colour)
{
    // The sum is made in 64 bits so that a large quad number cannot wrap round and pass the range
    // check. Offset 8 and quad 2 give entries 16 to 19, which need a count of at least 20.
    const int64_t first = static_cast<int64_t>(bufferOffset) + 4 * static_cast<int64_t>(quad);
    if (colours == nullptr || quad < 0 || first < 0 || first + 4 > colours->get_Count())
        return;
    for (int32_t k = 0; k < 4; ++k)
        colours->set_Item(static_cast<int32_t>(first) + k, colour);
}
}  // namespace Game
