// The sprite widget's settings, measures, materials, layout sizes and alpha hit test.
#include "UI/Graphics/Image.h"

#include "UI/Core/ChangeSetter.h"

namespace VexraEngine::UI
{
namespace
{
// One material for all images, fetched by SplitAlphaDefaultMaterial when first needed.
struct ImageMaterialCache
{
    Material* splitAlpha = nullptr;
};

bool ImageObjectAlive(Object* object)
{
    return cv::Ref<Object>(object) != nullptr;
}
}  // namespace

void Image::Construct()
{
    sourceSprite = nullptr;
    swapSprite = nullptr;
    drawMode = ImageDrawMode::Stretch;
    keepSpriteAspect = false;
    drawCentre = true;
    fillShape = FillShape::FullSweep;
    fillFraction = 1.0f;
    sweepClockwise = true;
    fillStart = 0;
    alphaHitTestMinimumThreshold = 0.0f;
    MaskedGraphic::Construct();
    // Comes after the base Construct, so nothing set there can override it.
    set_UseMeshPath(false);
}

void Image::set_sourceSprite(Sprite* value)
{
    // True only when the reference changed. A new sprite can alter size, material and texture as
    // well as geometry, so everything is marked, whereas the drawing settings below mark the
    // geometry alone.
    if (ChangeSetter::StoreReference(sourceSprite, value))
        MarkAllDirty();
}

void Image::set_swapSprite(Sprite* value)
{
    if (ChangeSetter::StoreReference(swapSprite, value))
        MarkAllDirty();
}

void Image::set_drawMode(ImageDrawMode value)
{
    if (ChangeSetter::StoreValue(drawMode, value))
        MarkGeometryDirty();
}

void Image::set_keepSpriteAspect(bool value)
{
    if (ChangeSetter::StoreValue(keepSpriteAspect, value))
        MarkGeometryDirty();
}

void Image::set_drawCentre(bool value)
{
    if (ChangeSetter::StoreValue(drawCentre, value))
        MarkGeometryDirty();
}

void Image::set_fillShape(FillShape value)
{
    if (!ChangeSetter::StoreValue(fillShape, value))
        return;
    MarkGeometryDirty();
    // The same number means another place in each shape: 3 is the right edge for HalfSweep, but
    // AcrossX knows only 0 and 1. The field is written directly because the geometry is already
    // marked.
    fillStart = 0;
}

void Image::set_fillFraction(float value)
{
    // Clamping comes before the comparison, so setting 1.5 on a full image stores nothing and
    // marks nothing.
    if (ChangeSetter::StoreValue(fillFraction, Mathf::Clamp01(value)))
        MarkGeometryDirty();
}

void Image::set_sweepClockwise(bool value)
{
    if (ChangeSetter::StoreValue(sweepClockwise, value))
        MarkGeometryDirty();
}

void Image::set_fillStart(int32_t value)
{
    if (ChangeSetter::StoreValue(fillStart, value))
        MarkGeometryDirty();
}

// The swap sprite covers sourceSprite without changing it, so clearing or destroying it brings the
// source back. The result may still be null or dead, which callers have to check.
Sprite* Image::ActiveSprite()
{
    return ImageObjectAlive(swapSprite) ? swapSprite : sourceSprite;
}

bool Image::HasBorder()
{
    Sprite* sprite = ActiveSprite();
    if (!ImageObjectAlive(sprite))
        return false;
    const Vector4f b = sprite->get_border();
    // The sum of squares is above 0 as soon as one side has a border.
    return b.x * b.x + b.y * b.y + b.z * b.z + b.w * b.w > 0.0f;
}

// Sprite pixels are divided by this to get canvas units. A sprite of 200 pixels per unit on a
// canvas with a reference of 100 gives 2, so 64 pixels span 32 units.
float Image::PixelsPerUnit()
{
    Sprite* sprite = ActiveSprite();
    const float spritePixels = ImageObjectAlive(sprite) ? sprite->get_pixelsPerUnit() : 100.0f;
    Canvas* canvas = OwningCanvas();
    const float reference = ImageObjectAlive(canvas) ? canvas->get_referencePixelsPerUnit() : 100.0f;
    return spritePixels / reference;
}

Vector4f Image::AdjustedBorders(Vector4f border, const Rectf& r)
{
    const Rectf own = GetRectTransform()->get_rect();
    float b[4] = {border.x, border.y, border.z, border.w};
    const float ownSize[2] = {own.width, own.height};
    const float size[2] = {r.width, r.height};
    for (int axis = 0; axis < 2; ++axis)
    {
        // Follows the change of size from the own rect to r: a width going from 100 to 50 turns
        // borders of 10 into 5. An own size of 0 has no ratio, so the borders stay as they are.
        if (ownSize[axis] != 0.0f)
        {
            const float scale = size[axis] / ownSize[axis];
            b[axis] *= scale;
            b[axis + 2] *= scale;
        }
        const float sum = b[axis] + b[axis + 2];
        // Shrinks both borders by one factor until they just fill the axis: two borders of 10 in a
        // width of 15 are scaled by 0.75 to 7.5 each, leaving no centre.
        if (sum != 0.0f && size[axis] < sum)
        {
            const float scale = size[axis] / sum;
            b[axis] *= scale;
            b[axis + 2] *= scale;
        }
    }
    return Vector4f(b[0], b[1], b[2], b[3]);
}

// Needs a live active sprite, which it does not check. IsHitLocationValid makes sure of that
// before it reaches this through MapToSpriteSpace.
Vector4f Image::AdjustedSpriteBorders(const Rectf& r)
{
    const Vector4f border = ActiveSprite()->get_border();
    const float ppu = PixelsPerUnit();
    return AdjustedBorders(Vector4f(border.x / ppu, border.y / ppu, border.z / ppu, border.w / ppu), r);
}

// A live custom material wins even for a sprite with a separate alpha texture; the split-alpha
// material replaces only the fallback.
Material* Image::get_Material()
{
    if (ImageObjectAlive(customMaterial))
        return customMaterial;
    Sprite* sprite = ActiveSprite();
    if (ImageObjectAlive(sprite) && ImageObjectAlive(sprite->get_associatedAlphaSplitTexture()))
        return SplitAlphaDefaultMaterial();
    return FallbackMaterial();
}

Material* Image::SplitAlphaDefaultMaterial()
{
    ImageMaterialCache& cache = cv::Statics<ImageMaterialCache>();
    // Also fetches the material again if the cached one has been destroyed.
    if (!ImageObjectAlive(cache.splitAlpha))
        cache.splitAlpha = Canvas::GetETC1SupportedCanvasMaterial();
    return cache.splitAlpha;
}

Texture* Image::DrawTexture()
{
    Sprite* sprite = ActiveSprite();
    if (ImageObjectAlive(sprite))
        return sprite->get_texture();
    return MaterialTextureOrWhite();
}

void Image::ApplyMaterial()
{
    Graphic::ApplyMaterial();
    Sprite* sprite = ActiveSprite();
    if (!ImageObjectAlive(sprite))
    {
        // Without a sprite, no alpha texture from an earlier one may stay on the renderer.
        GetCanvasRenderer()->SetAlphaTexture(nullptr);
        return;
    }
    if (Texture2D* alpha = sprite->get_associatedAlphaSplitTexture(); ImageObjectAlive(alpha))
        GetCanvasRenderer()->SetAlphaTexture(alpha);
}

void Image::SizeToContent()
{
    Sprite* sprite = ActiveSprite();
    if (!ImageObjectAlive(sprite))
        return;
    const Rectf rect = sprite->get_rect();
    const float ppu = PixelsPerUnit();
    RectTransform* own = GetRectTransform();
    // The size delta is measured against the distance between the anchors, so it equals the real
    // size only once they coincide. A 64 by 32 sprite at 2 pixels per unit then becomes 32 by 16.
    own->set_anchorMax(own->get_anchorMin());
    own->set_sizeDelta(Vector2f(rect.width / ppu, rect.height / ppu));
    MarkAllDirty();
}

float Image::PreferredSize(int axis)
{
    Sprite* sprite = ActiveSprite();
    if (!ImageObjectAlive(sprite))
        return 0.0f;
    // These modes can stretch or repeat their inside, so they ask only for the sprite's least
    // size, while the others ask for its full rect.
    if (drawMode == ImageDrawMode::NineSlice || drawMode == ImageDrawMode::TileRepeat)
    {
        const Vector2f least = Sprites::DataUtility::GetMinSize(sprite);
        return (axis == 0 ? least.x : least.y) / PixelsPerUnit();
    }
    const Rectf rect = sprite->get_rect();
    return (axis == 0 ? rect.width : rect.height) / PixelsPerUnit();
}

void Image::OnPopulateMesh(VertexHelper* builder)
{
    // Without a live sprite the base class builds the mesh, so the builders below run only when
    // there is one.
    if (!ImageObjectAlive(ActiveSprite()))
    {
        Graphic::OnPopulateMesh(builder);
        return;
    }
    switch (drawMode)
    {
        case ImageDrawMode::Stretch: BuildStretched(builder, keepSpriteAspect); break;
        case ImageDrawMode::NineSlice: BuildNineSliced(builder); break;
        case ImageDrawMode::TileRepeat: BuildTiled(builder); break;
        case ImageDrawMode::PartialFill: BuildFilled(builder, keepSpriteAspect); break;
        default: break;
    }
}

void Image::OnAfterDeserialize()
{
    // Loaded values bypass the setters, so their limits are applied here. AcrossX with a stored
    // start of 2 goes back to 0, while FullSweep keeps it.
    const bool across = fillShape == FillShape::AcrossX || fillShape == FillShape::AcrossY;
    if (fillStart < 0 || fillStart > 3 || (across && fillStart > 1))
        fillStart = 0;
    fillFraction = Mathf::Clamp01(fillFraction);
}

// Turns a point measured from the rectangle's lower left corner into sprite pixels, undoing what
// the drawing mode did to the sprite. Stretched and filled images scale evenly: x 50 in a width of
// 200 is pixel 16 of a sprite 64 wide.
Vector2f Image::MapToSpriteSpace(Vector2f point, const Rectf& r)
{
    Sprite* sprite = ActiveSprite();
    const Rectf s = sprite->get_rect();
    if (drawMode == ImageDrawMode::Stretch || drawMode == ImageDrawMode::PartialFill)
        return Vector2f(point.x * s.width / r.width, point.y * s.height / r.height);
    const Vector4f border = sprite->get_border();
    const Vector4f adjusted = AdjustedSpriteBorders(r);
    const float B[4] = {border.x, border.y, border.z, border.w};
    const float A[4] = {adjusted.x, adjusted.y, adjusted.z, adjusted.w};
    const float rSize[2] = {r.width, r.height};
    const float sSize[2] = {s.width, s.height};
    float p[2] = {point.x, point.y};
    for (int axis = 0; axis < 2; ++axis)
    {
        // Inside the left or bottom border the coordinate is kept as it is.
        if (p[axis] <= A[axis])
            continue;
        if (rSize[axis] - p[axis] <= A[axis + 2])
        {
            // Keeps the distance to the far edge: with a width of 200 and a sprite of 64, 195
            // becomes 59, 5 short of the edge in both.
            p[axis] -= rSize[axis] - sSize[axis];
            continue;
        }
        if (drawMode == ImageDrawMode::NineSlice)
        {
            // Maps the stretched middle onto the sprite's middle. With borders of 10 on both
            // sides, 100 of 200 is halfway, which is pixel 32 of 64.
            const float f = Mathf::InverseLerp(A[axis], rSize[axis] - A[axis + 2], p[axis]);
            p[axis] = Mathf::Lerp(B[axis], sSize[axis] - B[axis + 2], f);
        }
        else
        {
            // Wraps the point into a single tile. With the same sizes the tile is 44 wide, so 100
            // gives 90, wraps to 2 and lands on pixel 12 once the border is added back.
            p[axis] = Mathf::Repeat(p[axis] - A[axis], sSize[axis] - B[axis] - B[axis + 2]) + B[axis];
        }
    }
    return Vector2f(p[0], p[1]);
}

bool Image::IsHitLocationValid(Vector2f screenPoint, Camera* eventCamera)
{
    // The default threshold of 0 ends here, so ordinary images never read their texture and need
    // no readable one.
    if (alphaHitTestMinimumThreshold <= 0.0f)
        return true;
    if (alphaHitTestMinimumThreshold > 1.0f)
        return false;
    Sprite* sprite = ActiveSprite();
    if (!ImageObjectAlive(sprite))
        return true;
    RectTransform* own = GetRectTransform();
    Vector2f local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(own, screenPoint, eventCamera, local))
        return false;
    const Rectf r = SnappedRect();
    const Vector2f pivot = own->get_pivot();
    // The local point is relative to the pivot, and this moves its zero to the lower left corner:
    // with a pivot of 0.5 and a width of 200, -100 becomes 0.
    local.x += pivot.x * r.width;
    local.y += pivot.y * r.height;
    local = MapToSpriteSpace(local, r);
    const Rectf t = sprite->get_textureRect();
    Texture2D* texture = sprite->get_texture();
    if (!ImageObjectAlive(texture))
        return true;
    // Goes from the sprite's own area to the whole texture's 0 to 1 range. Pixel 16 of a 64 wide
    // area starting at 128 in a 256 wide texture gives 144 / 256 = 0.5625. Lerp clamps its factor,
    // so the point cannot leave the sprite's area.
    const float u = Mathf::Lerp(t.x, t.x + t.width, local.x / t.width) / static_cast<float>(texture->get_width());
    const float v = Mathf::Lerp(t.y, t.y + t.height, local.y / t.height) / static_cast<float>(texture->get_height());
    try
    {
        return texture->GetPixelBilinear(u, v).a >= alphaHitTestMinimumThreshold;
    }
    catch (VexraException* error)
    {
        Debug::LogError(cv::Concat({cv::Str(CV_LIT(u"The image's alpha hit test could not read its texture: ")),
                                    error->get_Message(),
                                    cv::Str(CV_LIT(u" (the texture must be readable); the hit is accepted."))}),
                        this);
        return true;
    }
}
}  // namespace VexraEngine::UI
