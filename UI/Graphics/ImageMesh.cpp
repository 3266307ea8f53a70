// The sprite widget's geometry builders: stretched, nine-sliced, tiled and filled quads in the
// local space of the image's rect, every vertex in the tint's colour.
#include <cmath>

#include "ScriptingAPI/ManagedAssert.h"
#include "UI/Graphics/Image.h"

namespace VexraEngine::UI
{
namespace
{
// Shared by every image's mesh build (main thread only).
struct ImageMeshScratch
{
    // Entries 0 to 3 are the outer low, inner low, inner high and outer high cuts. The x and y of
    // one entry are independent: x places a vertical cut, y a horizontal one.
    Vector2f sliceXY[4];
    Vector2f sliceUV[4];
    // Corners run (low x, low y), (low x, high y), (high x, high y), (high x, low y).
    // SweepCutCorners finds neighbours by index, so this order must hold in quadUV too.
    Vector3f quadXY[4];
    Vector3f quadUV[4];
};

// Each call returns the same storage, so a builder must append what it wrote before it writes the
// next quad there.
ImageMeshScratch& MeshScratch()
{
    VEXRA_ASSERT_MAIN_THREAD();
    return cv::Statics<ImageMeshScratch>();
}

void AddQuadCorners(VertexHelper* target, const Vector3f* positions, ColorRGBA32 color, const Vector3f* uvs)
{
    // Read before the four vertices go in, so that the triangle indices start at the first of
    // them.
    const int32_t s = target->get_vertexCount();
    for (int i = 0; i < 4; ++i)
        target->AppendVertex(positions[i], color, Vector2f(uvs[i].x, uvs[i].y));
    // Both triangles share the diagonal from corner 0 to corner 2. A corner that a sweep moved
    // onto another just leaves one of them without area.
    target->AppendTriangle(s, s + 1, s + 2);
    target->AppendTriangle(s + 2, s + 3, s);
}

// Cuts the quad's corners for a sweep of angle (cosine c, sine s) about the corner. An odd corner
// is the even case with its neighbours swapped.
void SweepCutCorners(Vector3f* q, float c, float s, bool invert, int corner)
{
    // The neighbour picked by even ? nx : pv shares the corner's x, and the one picked by even ?
    // pv : nx shares its y. The angle is measured from the side along x. It is taken on the quad
    // stretched to a square, so 45 degrees always hits the opposite corner.
    const bool even = (corner & 1) == 0;
    const int nx = (corner + 1) % 4;
    const int op = (corner + 2) % 4;
    const int pv = (corner + 3) % 4;
    float tan = s / c;
    float cot = c / s;
    // Below 45 degrees the ray leaves through the far vertical side. At angle 0 the division above
    // gave an infinite cot, which is replaced here before it is used.
    if (c > s)
    {
        cot = 1.0f;
        if (!invert)
        {
            // At 30 degrees tan is about 0.58, so two corners meet 58% of the way up the far side
            // and the quad becomes a triangle.
            const float y = Mathf::Lerp(q[corner].y, q[op].y, tan);
            q[even ? nx : pv].y = y;
            q[op].y = y;
        }
    }
    else if (s > c)
    {
        tan = 1.0f;
        if (invert)
        {
            const float x = Mathf::Lerp(q[corner].x, q[op].x, cot);
            q[even ? pv : nx].x = x;
            q[op].x = x;
        }
    }
    else
    {
        tan = 1.0f;
        cot = 1.0f;
    }
    // Inverted, the part between the ray and the side along y is kept; otherwise the part between
    // the side along x and the ray.
    if (invert)
        q[even ? pv : nx].y = Mathf::Lerp(q[corner].y, q[op].y, tan);
    else
        q[even ? nx : pv].x = Mathf::Lerp(q[corner].x, q[op].x, cot);
}

// The span of tile index from lo in steps of tile, cut at hi; a cut tile's uv end goes to clip.
void TileSpan(float lo, float tile, float hi, int64_t index, float uvLo, float uvHi, float& from, float& to,
              float& clip)
{
    // Both ends come from the index and not from a running sum, so rounding does not pile up and
    // one tile's end is exactly the next one's start.
    from = lo + static_cast<float>(index) * tile;
    to = lo + static_cast<float>(index + 1) * tile;
    // clip is written only for a cut tile, so the caller must set it to the full uv end
    // beforehand.
    if (to > hi)
    {
        // Uses the uncut end, so it must come before to is lowered. With lo 0, tile 40 and hi 100,
        // tile 2 runs from 80 to 120; 20 of its 40 units fit, and clip lands halfway between uvLo
        // and uvHi.
        clip = uvLo + (uvHi - uvLo) * (hi - from) / (to - from);
        to = hi;
    }
}

// Whether anything of the quad is left by a sweep of the fraction; the quad is cut in place.
bool SweepCut(Vector3f* xy, Vector3f* uv, float fraction, bool invert, int corner)
{
    if (fraction < 0.001f)
        return false;
    // Going from the x side to the y side turns one way at even corners and the other way at odd
    // ones. Flipping by parity keeps a given invert turning the same way at every corner.
    const bool k = invert != ((corner & 1) == 1);
    // With k set a full fraction goes on to an angle of 0, which puts the corners where they
    // already are.
    if (fraction > 0.999f && !k)
        return true;
    float angle = Mathf::Clamp01(fraction);
    // The inverted cut keeps what lies beyond the ray, so the angle is the part to drop: a
    // fraction of 0.25 becomes 0.75, or 67.5 degrees, and leaves 22.5.
    if (k)
        angle = 1.0f - angle;
    angle *= 1.5707964f;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Positions and uvs are cut with the same cosine and sine, so the texture stays in place while
    // the sweep uncovers it.
    SweepCutCorners(xy, c, s, k, corner);
    SweepCutCorners(uv, c, s, k, corner);
    return true;
}

// Takes the part of a range between two fractions on each axis: f0x 0.5 and f1x 1 give the half at
// high x. The same fractions passed with a uv range select the matching piece of the texture.
void SetSubQuad(Vector3f* out, float lo0, float hi0, float lo1, float hi1, float f0x, float f1x, float f0y, float f1y)
{
    const float x0 = Mathf::Lerp(lo0, hi0, f0x);
    const float x1 = Mathf::Lerp(lo0, hi0, f1x);
    const float y0 = Mathf::Lerp(lo1, hi1, f0y);
    const float y1 = Mathf::Lerp(lo1, hi1, f1y);
    out[0] = Vector3f(x0, y0, 0.0f);
    out[1] = Vector3f(x0, y1, 0.0f);
    out[2] = Vector3f(x1, y1, 0.0f);
    out[3] = Vector3f(x1, y0, 0.0f);
}

// A corner number in 0..3 for any fill start (the setter takes any integer).
int CornerIndex(int value)
{
    // The remainder of a negative number is negative in C++: -1 gives -1, then 3 after adding 4.
    // The outer remainder brings 4 to 7 back to 0 to 3.
    return ((value % 4) + 4) % 4;
}

// The tile counts' vertex total, in 64 bits so that absurdly small tiles cannot wrap around.
int64_t TileVertices(double across, double down, bool border)
{
    // A border adds a column on both sides and a row at both ends: 3 by 2 tiles make 5 by 4 quads,
    // or 80 vertices.
    const double quads = border ? (across + 2.0) * (down + 2.0) : across * down;
    const double vertices = 4.0 * quads;
    // Capped before the cast, because converting a double beyond the 64-bit range is undefined.
    return vertices > 1e15 ? static_cast<int64_t>(1e15) : static_cast<int64_t>(vertices);
}
}  // namespace

// Gives the low x, low y, high x and high y of the sprite's drawn part, which is the snapped rect
// moved in by the sprite's padding. An active sprite is required, since its rect is read at once.
Vector4f Image::DrawingRect(bool keepAspect)
{
    Sprite* sprite = ActiveSprite();
    const Vector4f padding = Sprites::DataUtility::GetPadding(sprite);
    const Rectf spriteRect = sprite->get_rect();
    const float sw = spriteRect.width;
    const float sh = spriteRect.height;
    const float W = static_cast<float>(Mathf::RoundToInt(sw));
    const float H = static_cast<float>(Mathf::RoundToInt(sh));
    // A sprite of no width or height has no padding to speak of: its whole quad is drawn.
    const Vector4f f(W != 0.0f ? padding.x / W : 0.0f, H != 0.0f ? padding.y / H : 0.0f,
                     W != 0.0f ? (W - padding.z) / W : 1.0f, H != 0.0f ? (H - padding.w) / H : 1.0f);
    Rectf r = SnappedRect();
    // The tests keep both aspect divisions from dividing by zero; when one fails, the rect keeps
    // its shape.
    if (keepAspect && sw * sw + sh * sh > 0.0f && sh != 0.0f && r.height != 0.0f)
    {
        const float aspect = sw / sh;
        const Vector2f pivot = GetRectTransform()->get_pivot();
        // The sprite is wider in proportion than the rect, so the width stays and the height
        // shrinks. A 200 by 100 sprite in a 100 by 100 rect gets a height of 50.
        if (aspect > r.width / r.height)
        {
            const float old = r.height;
            r.height = r.width * (1.0f / aspect);
            // The freed space is shared out by the pivot: with 50 units freed and a pivot of 0.5
            // the rect moves up by 25, so the pivot point stays put.
            r.y += (old - r.height) * pivot.y;
        }
        else
        {
            const float old = r.width;
            r.width = r.height * aspect;
            r.x += (old - r.width) * pivot.x;
        }
    }
    // Padding acts as a fraction of the sprite's size: 16 of 64 pixels on the low side moves that
    // edge in by a quarter of the rect's width.
    return Vector4f(r.x + r.width * f.x, r.y + r.height * f.y, r.x + r.width * f.z, r.y + r.height * f.w);
}

void Image::BuildStretched(VertexHelper* target, bool keepAspect)
{
    const Vector4f d = DrawingRect(keepAspect);
    const Vector4f o = Sprites::DataUtility::GetOuterUV(ActiveSprite());
    target->Clear();
    target->AppendRect(Vector2f(d.x, d.y), Vector2f(d.z, d.w), TintColor32(), Vector2f(o.x, o.y), Vector2f(o.z, o.w));
}

void Image::BuildNineSliced(VertexHelper* target)
{
    // Without borders there is nothing to slice, and one stretched quad over the whole rect does
    // the job.
    if (!HasBorder())
    {
        BuildStretched(target, false);
        return;
    }
    Sprite* sprite = ActiveSprite();
    const Vector4f o = Sprites::DataUtility::GetOuterUV(sprite);
    const Vector4f i = Sprites::DataUtility::GetInnerUV(sprite);
    const float ppu = PixelsPerUnit();
    const Vector4f pad = Sprites::DataUtility::GetPadding(sprite);
    // Padding is in sprite pixels and the cuts are in the rect's units, hence the division. The
    // adjusted borders below are used as they come.
    const Vector4f p(pad.x / ppu, pad.y / ppu, pad.z / ppu, pad.w / ppu);
    const Rectf r = SnappedRect();
    const Vector4f b = AdjustedSpriteBorders(r);
    ImageMeshScratch& scratch = MeshScratch();
    scratch.sliceXY[0] = Vector2f(p.x, p.y);
    scratch.sliceXY[1] = Vector2f(b.x, b.y);
    // The far borders are measured back from the far edges: a width of 100 with borders of 10 and
    // 20 puts the inner cuts at 10 and 80.
    scratch.sliceXY[2] = Vector2f(r.width - b.z, r.height - b.w);
    scratch.sliceXY[3] = Vector2f(r.width - p.z, r.height - p.w);
    // The cuts so far are relative to the rect's low corner; this moves them to where the rect
    // lies.
    for (Vector2f& corner : scratch.sliceXY)
        corner = Vector2f(corner.x + r.x, corner.y + r.y);
    scratch.sliceUV[0] = Vector2f(o.x, o.y);
    scratch.sliceUV[1] = Vector2f(i.x, i.y);
    scratch.sliceUV[2] = Vector2f(i.z, i.w);
    scratch.sliceUV[3] = Vector2f(o.z, o.w);
    const ColorRGBA32 color = TintColor32();
    target->Clear();
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k)
        {
            // Only the middle cell depends on drawCentre, so a hollow frame has eight quads in
            // place of nine.
            if (!drawCentre && c == 1 && k == 1)
                continue;
            // Cell (c, k) lies between cuts c and c + 1 across and k and k + 1 upwards, in
            // positions and uvs alike. That ties each border piece to its own part of the sprite.
            target->AppendRect(Vector2f(scratch.sliceXY[c].x, scratch.sliceXY[k].y),
                               Vector2f(scratch.sliceXY[c + 1].x, scratch.sliceXY[k + 1].y), color,
                               Vector2f(scratch.sliceUV[c].x, scratch.sliceUV[k].y),
                               Vector2f(scratch.sliceUV[c + 1].x, scratch.sliceUV[k + 1].y));
        }
}

void Image::BuildTiled(VertexHelper* target)
{
    Sprite* sprite = ActiveSprite();
    const Vector4f o = Sprites::DataUtility::GetOuterUV(sprite);
    const Vector4f i = Sprites::DataUtility::GetInnerUV(sprite);
    const Vector4f B = sprite->get_border();
    const Rectf spriteRect = sprite->get_rect();
    const float ppu = PixelsPerUnit();
    // A tile is the sprite without its borders, in the rect's units: 64 pixels with 8 on either
    // side and 2 pixels per unit make a tile 24 wide.
    float tileW = (spriteRect.width - B.x - B.z) / ppu;
    float tileH = (spriteRect.height - B.y - B.w) / ppu;
    const Rectf r = SnappedRect();
    const Vector4f b = AdjustedSpriteBorders(r);
    const Vector2f uvMin(i.x, i.y);
    const Vector2f uvMax(i.z, i.w);
    // These limits of the tiled middle are relative to the rect's low corner, and P is added only
    // when a quad is appended.
    const float xMin = b.x;
    const float yMin = b.y;
    const float xMax = r.width - b.z;
    const float yMax = r.height - b.w;
    const ColorRGBA32 color = TintColor32();
    const Vector2f P(r.x, r.y);
    target->Clear();
    // Borders that use up the whole sprite leave no tile size; one tile then spans the middle.
    if (tileW <= 0.0f)
        tileW = xMax - xMin;
    if (tileH <= 0.0f)
        tileH = yMax - yMin;
    const bool border = HasBorder();
    Texture2D* texture = sprite->get_texture();
    // A repeating texture can do the tiling in a single quad with uvs that run past the sprite. A
    // packed sprite cannot, since its neighbours in the atlas would show.
    if (!border && !sprite->get_packed() && cv::Ref<Texture2D>(texture) != nullptr && texture->get_wrapMode() == 0)
    {
        // The scale is the number of tiles that fit: 250 units with tiles of 100 give 2.5, so a uv
        // range of 0 to 1 becomes 0 to 2.5.
        const Vector2f scale((xMax - xMin) / tileW, (yMax - yMin) / tileH);
        if (!drawCentre)
            return;
        target->AppendRect(Vector2f(xMin + P.x, yMin + P.y), Vector2f(xMax + P.x, yMax + P.y), color,
                           Vector2f(uvMin.x * scale.x, uvMin.y * scale.y),
                           Vector2f(uvMax.x * scale.x, uvMax.y * scale.y));
        return;
    }
    // Counts in double precision: a tiny tile must not overflow the 32-bit range before the cap.
    double across = 0.0;
    double down = 0.0;
    auto tooMany = [this] {
        Debug::LogError(cv::Concat({cv::Str(CV_LIT(u"Too many tiles for the image on \"")), get_name(),
                                    cv::Str(CV_LIT(u"\": the tiles were enlarged to stay within 65000 vertices."))}),
                        this);
    };
    if (drawCentre)
    {
        // Rounded up so that a part tile counts as well: 250 by 100 gives 3 columns, the last of
        // which TileSpan cuts in half.
        across = std::ceil((xMax - xMin) / tileW);
        down = std::ceil((yMax - yMin) / tileH);
        if (TileVertices(across, down, border) > kMaxTileVertices)
        {
            tooMany();
            const double q = border ? (across + 2.0) / (down + 2.0) : across / down;
            const double s = std::sqrt(16250.0 / q);
            across = border ? std::floor(s - 2.0) : std::floor(s);
            down = border ? std::floor(q * s - 2.0) : std::floor(q * s);
            tileW = (xMax - xMin) / static_cast<float>(across);
            tileH = (yMax - yMin) / static_cast<float>(down);
        }
    }
    else if (border)
    {
        across = std::ceil((xMax - xMin) / tileW);
        down = std::ceil((yMax - yMin) / tileH);
        // The frame alone has two columns of down quads, two rows of across quads and four
        // corners. That is 2 * (across + down + 2) quads of four vertices, hence the factor 8.
        if (8.0 * (across + down + 2.0) > static_cast<double>(kMaxTileVertices))
        {
            tooMany();
            const double q = across / down;
            const double t = 16246.0 / (2.0 * (q + 1.0));
            across = std::floor(t);
            down = std::floor(q * t);
            tileW = (xMax - xMin) / static_cast<float>(across);
            tileH = (yMax - yMin) / static_cast<float>(down);
        }
    }
    else
    {
        // With neither centre nor border there is nothing to draw, and the mesh stays cleared.
        return;
    }
    // Casting an infinite or undefined count is not allowed. When the tile size and the middle
    // span are both zero, the division above is 0 / 0. Such a count becomes 0, which skips the
    // tile loops but not the four corners.
    const int64_t nW = std::isfinite(across) && across > 0.0 ? static_cast<int64_t>(across) : 0;
    const int64_t nH = std::isfinite(down) && down > 0.0 ? static_cast<int64_t>(down) : 0;
    if (drawCentre)
    {
        Vector2f clip = uvMax;
        for (int64_t j = 0; j < nH; ++j)
        {
            float y1, y2;
            TileSpan(yMin, tileH, yMax, j, uvMin.y, uvMax.y, y1, y2, clip.y);
            // The last column of the row before may have shortened clip.x, so it is restored
            // before each row.
            clip.x = uvMax.x;
            for (int64_t c = 0; c < nW; ++c)
            {
                float x1, x2;
                TileSpan(xMin, tileW, xMax, c, uvMin.x, uvMax.x, x1, x2, clip.x);
                target->AppendRect(Vector2f(x1 + P.x, y1 + P.y), Vector2f(x2 + P.x, y2 + P.y), color, uvMin, clip);
            }
        }
    }
    if (!border)
        return;
    Vector2f clip = uvMax;
    for (int64_t j = 0; j < nH; ++j)
    {
        float y1, y2;
        TileSpan(yMin, tileH, yMax, j, uvMin.y, uvMax.y, y1, y2, clip.y);
        // The side borders repeat with the rows: their height and v range follow the tile, cut
        // included, while u covers just the border, from outer to inner on this side.
        target->AppendRect(Vector2f(P.x, y1 + P.y), Vector2f(xMin + P.x, y2 + P.y), color, Vector2f(o.x, uvMin.y),
                           Vector2f(uvMin.x, clip.y));
        target->AppendRect(Vector2f(xMax + P.x, y1 + P.y), Vector2f(r.width + P.x, y2 + P.y), color,
                           Vector2f(uvMax.x, uvMin.y), Vector2f(o.z, clip.y));
    }
    clip = uvMax;
    for (int64_t c = 0; c < nW; ++c)
    {
        float x1, x2;
        TileSpan(xMin, tileW, xMax, c, uvMin.x, uvMax.x, x1, x2, clip.x);
        // The bottom and top borders repeat with the columns in the same way, with u cut by the
        // tile and v fixed to the border.
        target->AppendRect(Vector2f(x1 + P.x, P.y), Vector2f(x2 + P.x, yMin + P.y), color, Vector2f(uvMin.x, o.y),
                           Vector2f(clip.x, uvMin.y));
        target->AppendRect(Vector2f(x1 + P.x, yMax + P.y), Vector2f(x2 + P.x, r.height + P.y), color,
                           Vector2f(uvMin.x, uvMax.y), Vector2f(clip.x, o.w));
    }
    // The corners are drawn once each and never repeated, from the outer uvs to the inner ones.
    target->AppendRect(Vector2f(P.x, P.y), Vector2f(xMin + P.x, yMin + P.y), color, Vector2f(o.x, o.y), uvMin);
    target->AppendRect(Vector2f(xMax + P.x, P.y), Vector2f(r.width + P.x, yMin + P.y), color, Vector2f(uvMax.x, o.y),
                       Vector2f(o.z, uvMin.y));
    target->AppendRect(Vector2f(P.x, yMax + P.y), Vector2f(xMin + P.x, r.height + P.y), color, Vector2f(o.x, uvMax.y),
                       Vector2f(uvMin.x, o.w));
    target->AppendRect(Vector2f(xMax + P.x, yMax + P.y), Vector2f(r.width + P.x, r.height + P.y), color, uvMax,
                       Vector2f(o.z, o.w));
}

void Image::BuildFilled(VertexHelper* target, bool keepAspect)
{
    // Cleared before the early return, so that an empty fill also removes the geometry left in the
    // helper.
    target->Clear();
    if (fillFraction < 0.001f)
        return;
    const Vector4f d = DrawingRect(keepAspect);
    const Vector4f o = Sprites::DataUtility::GetOuterUV(ActiveSprite());
    float xLo = d.x, yLo = d.y, xHi = d.z, yHi = d.w;
    float uMin = o.x, vMin = o.y, uMax = o.z, vMax = o.w;
    if (fillShape == FillShape::AcrossX)
    {
        // A straight fill shortens the quad and its uvs by the same fraction, so the sprite is
        // uncovered and not squeezed.
        const float span = (xHi - xLo) * fillFraction;
        const float uspan = (uMax - uMin) * fillFraction;
        // Start 1 fills from the high end: a fraction of 0.25 on a quad from 0 to 100 keeps 75 to
        // 100.
        if (fillStart == 1)
        {
            xLo = xHi - span;
            uMin = uMax - uspan;
        }
        else
        {
            xHi = xLo + span;
            uMax = uMin + uspan;
        }
    }
    else if (fillShape == FillShape::AcrossY)
    {
        const float span = (yHi - yLo) * fillFraction;
        const float vspan = (vMax - vMin) * fillFraction;
        if (fillStart == 1)
        {
            yLo = yHi - span;
            vMin = vMax - vspan;
        }
        else
        {
            yHi = yLo + span;
            vMax = vMin + vspan;
        }
    }
    ImageMeshScratch& scratch = MeshScratch();
    Vector3f* xy = scratch.quadXY;
    Vector3f* uv = scratch.quadUV;
    SetSubQuad(xy, xLo, xHi, yLo, yHi, 0.0f, 1.0f, 0.0f, 1.0f);
    // The uvs take the same four-corner form as the positions, so that SweepCut can treat both
    // alike.
    SetSubQuad(uv, uMin, uMax, vMin, vMax, 0.0f, 1.0f, 0.0f, 1.0f);
    const ColorRGBA32 color = TintColor32();
    const bool sweep = fillShape == FillShape::QuarterSweep || fillShape == FillShape::HalfSweep ||
                       fillShape == FillShape::FullSweep || static_cast<int32_t>(fillShape) > 4;
    // A full fill skips the cutting and goes to the single whole quad at the end, whatever the
    // shape.
    if (fillFraction < 1.0f && sweep)
    {
        if (fillShape == FillShape::QuarterSweep)
        {
            // A quarter sweep turns the whole quad about the corner that fillStart names.
            if (SweepCut(xy, uv, fillFraction, sweepClockwise, CornerIndex(fillStart)))
                AddQuadCorners(target, xy, color, uv);
            return;
        }
        if (fillShape == FillShape::HalfSweep)
        {
            // A half sweep turns about the middle of one edge. The quad is split there into two
            // halves, and each is swept as a quarter about the corner they share.
            for (int side = 0; side < 2; ++side)
            {
                // Starts 2 and 3 swap the halves, so that for starts 0 to 3 side 0 is the first
                // one a clockwise sweep reaches.
                const int odd = fillStart > 1 ? 1 : 0;
                float fx0, fx1, fy0, fy1;
                if (fillStart == 0 || fillStart == 2)
                {
                    fy0 = 0.0f;
                    fy1 = 1.0f;
                    fx0 = side == odd ? 0.0f : 0.5f;
                    fx1 = side == odd ? 0.5f : 1.0f;
                }
                else
                {
                    fx0 = 0.0f;
                    fx1 = 1.0f;
                    fy0 = side == odd ? 0.5f : 0.0f;
                    fy1 = side == odd ? 1.0f : 0.5f;
                }
                // Rebuilt for every half, because SweepCut moved the corners of the one before.
                SetSubQuad(xy, xLo, xHi, yLo, yHi, fx0, fx1, fy0, fy1);
                SetSubQuad(uv, uMin, uMax, vMin, vMax, fx0, fx1, fy0, fy1);
                // Each half covers 0.5 of the fill. At 0.75 clockwise, side 0 gets 1.5, clamped to
                // 1, and side 1 gets 0.5; the other direction swaps them.
                const float value = fillFraction * 2.0f - static_cast<float>(sweepClockwise ? side : 1 - side);
                // With start 0, side 0 is the low-x half turned about its corner 3 and side 1 the
                // high-x half about its corner 0. Both are the middle of the bottom edge.
                const int corner = CornerIndex(side + CornerIndex(fillStart) + 3);
                if (SweepCut(xy, uv, Mathf::Clamp01(value), sweepClockwise, corner))
                    AddQuadCorners(target, xy, color, uv);
            }
            return;
        }
        if (fillShape == FillShape::FullSweep)
        {
            // A full sweep turns about the centre, one quarter of the quad at a time, numbered
            // like the corners.
            for (int corner = 0; corner < 4; ++corner)
            {
                const float fx0 = corner < 2 ? 0.0f : 0.5f;
                const float fx1 = corner < 2 ? 0.5f : 1.0f;
                const float fy0 = corner == 0 || corner == 3 ? 0.0f : 0.5f;
                const float fy1 = corner == 0 || corner == 3 ? 0.5f : 1.0f;
                SetSubQuad(xy, xLo, xHi, yLo, yHi, fx0, fx1, fy0, fy1);
                SetSubQuad(uv, uMin, uMax, vMin, vMax, fx0, fx1, fy0, fy1);
                const int m = CornerIndex(corner + CornerIndex(fillStart));
                // m is the quarter's place in the clockwise order. A fill of 0.6 clockwise gives
                // 2.4, so places 0 and 1 are whole, place 2 gets 0.4 and place 3 nothing.
                const float value = fillFraction * 4.0f - static_cast<float>(sweepClockwise ? m : 3 - m);
                // The corner opposite the quarter's own outer corner is the centre of the whole
                // quad.
                if (SweepCut(xy, uv, Mathf::Clamp01(value), sweepClockwise, (corner + 2) % 4))
                    AddQuadCorners(target, xy, color, uv);
            }
            return;
        }
        // Reached by a shape value above 4 that is none of the three sweeps: a partial fill of it
        // draws nothing.
        return;
    }
    AddQuadCorners(target, xy, color, uv);
}
}  // namespace VexraEngine::UI
