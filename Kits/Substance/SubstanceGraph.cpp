/*
 * Computes a node graph into floating-point RGBA images and turns chosen outputs into encoded
 * bytes. EvaluateGraph walks the nodes in order and leaves one image per node; OutputTexels reads
 * those images to build an output's 8-bit texels, and EncodeOutputLevels shrinks these level by
 * level and encodes each. A node reads its sources from images already computed in the same pass,
 * so sources must stand before their users in the graph. Nothing is kept between calls, and the
 * noise comes from a hash of position and seed, so equal inputs give equal images.
 */
#include "Kits/Substance/SubstanceGraph.h"

#include <algorithm>
#include <cmath>

#include "Kits/Substance/SubstanceBlockEncoder.h"

namespace substance
{
namespace
{
// Multiplies each argument by its own large odd number and folds high bits down, so neighbouring
// cells get unrelated values. Unsigned arithmetic wraps by rule, which keeps the result
// repeatable.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed)
{
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// Eases between 0 and 1 with a slope of 0 at both ends, so that neighbouring noise cells join
// without a visible crease: 0.25 becomes 0.15625.
float Smooth(float t)
{
    return t * t * (3.0f - 2.0f * t);
}

// Tileable noise in [0, 1] at (u, v) in [0, 1), with cells a side.
float ValueNoise(float u, float v, uint32_t cells, uint32_t seed)
{
    const float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
    const uint32_t x0 = static_cast<uint32_t>(x) % cells, y0 = static_cast<uint32_t>(y) % cells;
    // The cell after the last is cell 0 again, which makes the right and bottom edges continue
    // into the left and top ones. With 4 cells, cell 3 blends towards cell 0. The modulo also
    // means cells must not be 0.
    const uint32_t x1 = (x0 + 1) % cells, y1 = (y0 + 1) % cells;
    const float fx = Smooth(x - std::floor(x)), fy = Smooth(y - std::floor(y));
    // Dropping 8 bits leaves 24, which a float holds exactly; dividing by 16777215, the largest
    // such number, gives 0 to 1 inclusive.
    auto at = [&](uint32_t cx, uint32_t cy) { return static_cast<float>(Hash(cx, cy, seed) >> 8) / 16777215.0f; };
    const float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * fx;
    const float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * fx;
    return top + (bottom - top) * fy;
}

// Each lattice corner gets one of eight directions from the hash, and its share is the dot product
// of that direction with the offset from the corner. The share is 0 at the corner itself, so the
// noise passes through 0.5 at lattice points. It takes the same wrapping cells as ValueNoise and
// tiles the same way.
float GradientNoise(float u, float v, uint32_t cells, uint32_t seed)
{
    const float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
    const float fx = x - std::floor(x), fy = y - std::floor(y);
    const uint32_t x0 = static_cast<uint32_t>(x) % cells, y0 = static_cast<uint32_t>(y) % cells;
    const uint32_t x1 = (x0 + 1) % cells, y1 = (y0 + 1) % cells;
    static constexpr float kDirections[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1},
                                                {0.7071f, 0.7071f}, {-0.7071f, 0.7071f}, {0.7071f, -0.7071f}, {-0.7071f, -0.7071f}};
    auto dot = [&](uint32_t cx, uint32_t cy, float dx, float dy) {
        const float* d = kDirections[Hash(cx, cy, seed) & 7];
        return d[0] * dx + d[1] * dy;
    };
    const float sx = Smooth(fx), sy = Smooth(fy);
    const float top = dot(x0, y0, fx, fy) + (dot(x1, y0, fx - 1, fy) - dot(x0, y0, fx, fy)) * sx;
    const float bottom = dot(x0, y1, fx, fy - 1) + (dot(x1, y1, fx - 1, fy - 1) - dot(x0, y1, fx, fy - 1)) * sx;
    // Moves the signed sum around 0.5. At a cell's centre with the four directions pointing to it
    // the sum is 0.7071, and 0.5 + 0.7071 x 0.7071 is about 1; the clamp catches rounding.
    return std::clamp(0.5f + (top + (bottom - top) * sy) * 0.7071f, 0.0f, 1.0f);
}

float Clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

// A missing source reads as transparent black, so the node kinds need no null checks of their own.
// The coordinates are not checked: callers must wrap or clamp them first.
const float* Texel(const Image* image, uint32_t x, uint32_t y)
{
    static constexpr float kBlack[4] = {0, 0, 0, 0};
    return image == nullptr ? kBlack : &image->texels[(static_cast<size_t>(y) * image->width + x) * 4];
}

// The image scaled to the output by the nearest texel; nothing (transparent black) without one.
void SampleInputImage(const InputImage* image, Image& out)
{
    // Returning early leaves out as it came, so the black result relies on EvaluateGraph having
    // zeroed the texels.
    if (image == nullptr || image->width == 0 || image->height == 0)
        return;
    for (uint32_t y = 0; y < out.height; ++y)
    {
        // The product is taken in 64 bits so it cannot overflow, and dividing last keeps the row
        // in range: for an image 3 rows high scaled to 8, row 7 reads 21 / 8 = 2, the last one.
        const uint32_t sy = static_cast<uint32_t>(static_cast<uint64_t>(y) * image->height / out.height);
        for (uint32_t x = 0; x < out.width; ++x)
        {
            const uint32_t sx = static_cast<uint32_t>(static_cast<uint64_t>(x) * image->width / out.width);
            const uint8_t* texel = &image->rgba[(static_cast<size_t>(sy) * image->width + sx) * 4];
            float* o = &out.texels[(static_cast<size_t>(y) * out.width + x) * 4];
            for (int c = 0; c < 4; ++c)
                o[c] = static_cast<float>(texel[c]) / 255.0f;
        }
    }
}

// Fills out texel by texel; the caller must have sized and zeroed it. The eight numbers in p mean
// something different for each kind, and the sources must be null or have out's size, because they
// are read at the same coordinates.
void EvaluateNode(const Node& node, const float* p, const Image* s[4], int32_t seed, Image& out)
{
    const uint32_t w = out.width, h = out.height;
    const uint32_t octaves = std::clamp(static_cast<uint32_t>(p[2]), 1u, 8u);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
        {
            float* o = &out.texels[(static_cast<size_t>(y) * w + x) * 4];
            // Samples at texel centres: a width of 4 gives 0.125, 0.375, 0.625 and 0.875. So u
            // stays below 1, as the noise functions require.
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
            switch (node.kind)
            {
                case kNodeUniform:
                    std::copy_n(p, 4, o);
                    break;
                case kNodeGradient:
                    for (int c = 0; c < 4; ++c)
                        o[c] = p[c] + (p[4 + c] - p[c]) * u;
                    break;
                case kNodeValueNoise:
                case kNodeGradientNoise:
                {
                    uint32_t cells = std::clamp(static_cast<uint32_t>(p[0]), 1u, 4096u);
                    const uint32_t noiseSeed = static_cast<uint32_t>(seed) + static_cast<uint32_t>(p[1]);
                    float sum = 0, amplitude = 0.5f, total = 0;
                    // Each octave doubles the cells, halves the weight and changes the seed so the
                    // layers do not line up. Three octaves weigh 0.5, 0.25 and 0.125; dividing by
                    // their total of 0.875 brings the sum back to 0 to 1. With 4096 cells and 8
                    // octaves the count ends at 524288, well within 32 bits.
                    for (uint32_t k = 0; k < octaves; ++k, cells *= 2, amplitude *= 0.5f)
                    {
                        sum += amplitude * (node.kind == kNodeValueNoise ? ValueNoise(u, v, cells, noiseSeed + k)
                                                                         : GradientNoise(u, v, cells, noiseSeed + k));
                        total += amplitude;
                    }
                    o[0] = o[1] = o[2] = sum / total;
                    o[3] = 1;
                    break;
                }
                case kNodeBricks:
                {
                    // The floor of 1 keeps the column count used as a modulus below from being 0.
                    const float rows = std::max(p[0], 1.0f), columns = std::max(p[1], 1.0f);
                    const float row = std::floor(v * rows);
                    // Odd rows are shifted by p[3] of a brick, which gives the staggered bond.
                    const float offset = std::fmod(row, 2.0f) == 1.0f ? p[3] : 0.0f;
                    const float column = u * columns + offset;
                    const float fx = column - std::floor(column), fy = v * rows - row;
                    // The gap is shared by both sides of a cell: with p[2] at 0.1 the brick covers
                    // 0.05 to 0.95 and two neighbours leave 0.1 between them.
                    const float half = p[2] * 0.5f;
                    const bool brick = fx > half && fx < 1 - half && fy > half && fy < 1 - half;
                    // A shifted row cuts a brick at the image's edge. Wrapping the column gives
                    // both pieces one id when the column count is whole: with 4 columns and a
                    // shift of 0.5, column 4 on the right becomes column 0, the piece on the left.
                    const uint32_t id = Hash(static_cast<uint32_t>(std::floor(column)) % static_cast<uint32_t>(columns),
                                             static_cast<uint32_t>(row), static_cast<uint32_t>(seed));
                    o[0] = brick ? 1.0f : 0.0f;
                    o[1] = brick ? static_cast<float>(id >> 8) / 16777215.0f : 0.0f;
                    o[2] = o[0];
                    o[3] = 1;
                    break;
                }
                case kNodeBlend:
                {
                    const float* a = Texel(s[0], x, y);
                    const float* b = Texel(s[1], x, y);
                    // The optional third source scales the amount by its red channel. It needs its
                    // own null test, because the black that Texel returns would turn the blend off
                    // instead of leaving it at full strength.
                    const float amount = Clamp01(p[1]) * (s[2] != nullptr ? Texel(s[2], x, y)[0] : 1.0f);
                    for (int c = 0; c < 4; ++c)
                    {
                        float f = a[c];
                        switch (static_cast<uint32_t>(p[0]))
                        {
                            case kBlendMultiply: f = a[c] * b[c]; break;
                            case kBlendAdd: f = Clamp01(a[c] + b[c]); break;
                            case kBlendSubtract: f = Clamp01(b[c] - a[c]); break;
                            case kBlendMax: f = std::max(a[c], b[c]); break;
                            case kBlendMin: f = std::min(a[c], b[c]); break;
                            default: break;
                        }
                        // Moves from the second source towards the blended value, so amount 0
                        // returns b unchanged. Alpha is blended like the colours, and an unlisted
                        // mode mixes in a as it is.
                        o[c] = b[c] + (f - b[c]) * amount;
                    }
                    break;
                }
                case kNodeLevels:
                {
                    const float* a = Texel(s[0], x, y);
                    const float span = p[1] - p[0];
                    for (int c = 0; c < 3; ++c)
                    {
                        // An empty input range becomes a hard step at p[0] instead of a division
                        // by 0. A reversed range works and inverts: from 1 to 0, an input of 0.25
                        // gives -0.75 / -1 = 0.75.
                        const float t = span == 0.0f ? (a[c] >= p[0] ? 1.0f : 0.0f) : Clamp01((a[c] - p[0]) / span);
                        o[c] = p[2] + t * (p[3] - p[2]);
                    }
                    o[3] = a[3];
                    break;
                }
                case kNodeWarp:
                {
                    const float* d = Texel(s[1], x, y);
                    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
                    // A value of 0.5 in the second source means no shift. At width 256 and
                    // strength 0.1, a red of 1 reads 0.1 x 0.5 x 256 = 12.8 texels further right.
                    float sx = std::fmod(static_cast<float>(x) + p[0] * (d[0] - 0.5f) * fw, fw);
                    float sy = std::fmod(static_cast<float>(y) + p[0] * (d[1] - 0.5f) * fh, fh);
                    // fmod keeps the sign of its argument, so a negative position needs one width
                    // added to wrap round to the other edge.
                    sx = sx < 0 ? sx + fw : sx;
                    sy = sy < 0 ? sy + fh : sy;
                    // Adding the width to a tiny negative number can round to the width itself,
                    // one past the last texel, so the index is limited again.
                    std::copy_n(Texel(s[0], std::min(static_cast<uint32_t>(sx), w - 1), std::min(static_cast<uint32_t>(sy), h - 1)), 4, o);
                    break;
                }
                case kNodeHeightToNormal:
                {
                    auto height = [&](uint32_t hx, uint32_t hy) { return Texel(s[0], hx % w, hy % h)[0]; };
                    // Adds w - 1 instead of subtracting 1, because x is unsigned and 0 - 1 would
                    // wrap to a huge number. The modulo in height then makes the slopes continue
                    // across the edges.
                    const float dx = height(x + 1, y) - height(x + w - 1, y);
                    const float dy = height(x, y + 1) - height(x, y + h - 1);
                    // The third component is fixed at 1, so the length is at least 1 and the
                    // division below cannot meet 0. Flat ground gives 0.5, 0.5, 1.
                    float n[3] = {-dx * p[0], -dy * p[0], 1.0f};
                    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                    for (int c = 0; c < 3; ++c)
                        o[c] = 0.5f + 0.5f * n[c] / length;
                    o[3] = 1;
                    break;
                }
                case kNodeShuffle:
                    for (int c = 0; c < 4; ++c)
                    {
                        // Picks 0-3 are the channels of the first source and 4-7 those of the
                        // second: 5 is the second one's green. Negative numbers are raised to 0
                        // before the cast, which is undefined for them.
                        const uint32_t pick = std::min(static_cast<uint32_t>(std::max(p[c], 0.0f)), 7u);
                        o[c] = Texel(s[pick / 4], x, y)[pick % 4];
                    }
                    break;
                case kNodeSwitch:
                {
                    int32_t last = -1;
                    for (int32_t k = 0; k < 4; ++k)
                        if (s[k] != nullptr)
                            last = k;
                    // Limits the choice to the last connected source: with sources 0 and 1
                    // connected, 5 picks 1. An unconnected slot below that gives transparent
                    // black, as does a node with no sources.
                    const int32_t pick = std::clamp(static_cast<int32_t>(std::lround(p[0])), 0, std::max(last, 0));
                    std::copy_n(Texel(s[pick], x, y), 4, o);
                    break;
                }
                default:
                    break;
            }
        }
}

// Averages 2x2 texels, rounding to nearest by adding 2 before the division. The limits on the
// coordinates let a side of 1 use its single row or column twice; for an odd side such as 5, which
// halves to 2, the last column is not read. The two buffers must not overlap.
void HalveLevel(const uint8_t* in, uint32_t w, uint32_t h, uint8_t* out)
{
    const uint32_t ow = std::max(w / 2, 1u), oh = std::max(h / 2, 1u);
    for (uint32_t y = 0; y < oh; ++y)
        for (uint32_t x = 0; x < ow; ++x)
            for (int c = 0; c < 4; ++c)
            {
                const uint32_t x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
                const uint32_t y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
                const uint32_t sum = in[(y0 * w + x0) * 4 + c] + in[(y0 * w + x1) * 4 + c] + in[(y1 * w + x0) * 4 + c] +
                                     in[(y1 * w + x1) * 4 + c];
                out[(y * ow + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
            }
}

void AppendEncoded(const uint8_t* rgba, uint32_t w, uint32_t h, uint32_t format, std::vector<uint8_t>& out)
{
    // Remembers where this level starts, as an offset because resize may move the buffer. The
    // levels lie one after another with no padding between them.
    const size_t at = out.size();
    const int32_t iw = static_cast<int32_t>(w), ih = static_cast<int32_t>(h);
    switch (format)
    {
        case kFormatDXT1:
        case kFormatDXT5:
            out.resize(at + DXTImageBytes(iw, ih, format == kFormatDXT5));
            EncodeDXTImage(rgba, iw, ih, format == kFormatDXT5, out.data() + at);
            break;
        case kFormatETC1:
            out.resize(at + ETCImageBytes(iw, ih, false));
            EncodeETCImage(rgba, iw, ih, false, out.data() + at);
            break;
        case kFormatPVRTC4:
            // For a side that is not a power of two the size is 0 and the encoder returns at once,
            // so such a level adds no bytes.
            out.resize(at + PVRTC4ImageBytes(iw, ih));
            EncodePVRTC4Image(rgba, iw, ih, true, out.data() + at);
            break;
        default:
            out.insert(out.end(), rgba, rgba + static_cast<size_t>(w) * h * 4);
            break;
    }
}
}  // namespace

uint64_t EvaluationBytes(const Graph& graph, uint32_t width, uint32_t height)
{
    // Four floats take 16 bytes a texel, and two images are counted beyond one per node: 10 nodes
    // at 1024x1024 come to 12 x 16 MiB = 192 MiB. The cast at the front makes the whole product
    // 64-bit.
    return static_cast<uint64_t>(graph.nodes.size() + 2) * width * height * 16;
}

// Images are indexed like the graph's nodes, and both OutputTexels and later nodes rely on that.
// The list is resized once before the loop, so the source pointers taken inside it stay valid.
void EvaluateGraph(const Graph& graph, const InputValues& values, const InputImages& inputImages, uint32_t width,
                   uint32_t height, int32_t seed, std::vector<Image>& images)
{
    images.resize(graph.nodes.size());
    for (size_t n = 0; n < graph.nodes.size(); ++n)
    {
        const Node& node = graph.nodes[n];
        float parameters[8];
        // Bound values are written over a copy, which leaves the graph unchanged for the next
        // evaluation with other inputs.
        std::copy_n(node.parameters, 8, parameters);
        if (node.boundInput != kNone)
        {
            const Input& input = graph.inputs[node.boundInput];
            const auto& value = values[node.boundInput];
            // An input's components replace consecutive parameters from boundParameter on, and
            // must end within the eight. Values are stored as raw 32 bits: float types are
            // reinterpreted, integer types converted, so an integer 3 becomes 3.0.
            for (uint32_t c = 0; c < InputComponentCount(input.type); ++c)
                parameters[node.boundParameter + c] = InputIsFloat(input.type)
                                                          ? FloatFromBits(value[c])
                                                          : static_cast<float>(static_cast<int32_t>(value[c]));
        }
        const Image* sources[4];
        for (int k = 0; k < 4; ++k)
            sources[k] = node.sources[k] == kNone ? nullptr : &images[node.sources[k]];
        Image& out = images[n];
        out.width = width;
        out.height = height;
        // Clears as well as sizes: the vector may still hold an earlier evaluation's texels, and
        // some nodes leave texels untouched and count on zeros.
        out.texels.assign(static_cast<size_t>(width) * height * 4, 0.0f);
        if (node.kind == kNodeImage)
            SampleInputImage(node.boundInput < inputImages.size() ? &inputImages[node.boundInput] : nullptr, out);
        else
            EvaluateNode(node, parameters, sources, seed, out);
    }
}

// Builds each of the four channels from its own source image and channel number, which by default
// are the output's own node, unchanged. The images must come from one EvaluateGraph call, since
// they are indexed alike and so need equal sizes.
std::vector<uint8_t> OutputTexels(const Graph& graph, const Output& output, const std::vector<Image>& nodes)
{
    const Image& top = nodes[output.node];
    std::vector<uint8_t> rgba(top.texels.size());
    const Image* channelSource[4] = {&top, &top, &top, &top};
    uint32_t channel[4] = {0, 1, 2, 3};
    if ((output.shuffleFlags & 1) != 0)
        for (int c = 0; c < 4; ++c)
        {
            // A uid that matches no output leaves this channel on the output's own node, while the
            // channel number below still applies. That number is used as an offset within a texel,
            // so it must be 0 to 3.
            for (const Output& source : graph.outputs)
                if (source.uid == output.shuffle[c].sourceUid)
                    channelSource[c] = &nodes[source.node];
            channel[c] = output.shuffle[c].channel;
        }
    // Levels need both low flag bits: bit 1 alone does nothing, because the slots are only used
    // when bit 0 is set.
    const bool levels = (output.shuffleFlags & 3) == 3;
    for (size_t i = 0; i < rgba.size() / 4; ++i)
        for (int c = 0; c < 4; ++c)
        {
            float v = Clamp01(channelSource[c]->texels[i * 4 + channel[c]]);
            // Maps 0 to 1 onto the slot's range: with 0.25 and 0.75, an input of 1 becomes 0.75. A
            // minimum above the maximum inverts the channel.
            if (levels)
                v = Clamp01(output.shuffle[c].levelMinimum + v * (output.shuffle[c].levelMaximum - output.shuffle[c].levelMinimum));
            rgba[i * 4 + c] = static_cast<uint8_t>(std::lround(v * 255.0f));
        }
    return rgba;
}

// Replaces the contents of out with the encoded levels, largest first, and returns how many there
// are, which can be fewer than asked for.
uint32_t EncodeOutputLevels(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height, uint32_t format,
                            uint32_t mipmaps, std::vector<uint8_t>& out)
{
    out.clear();
    uint32_t full = 1;
    // Counts halvings of the longer side down to 1: 256x64 takes 8 halvings and so has 9 levels. A
    // request for 0 means the full chain, and a larger one is cut to it.
    for (uint32_t side = std::max(width, height); side > 1; side /= 2)
        ++full;
    const uint32_t levels = mipmaps == 0 ? full : std::min(mipmaps, full);
    std::vector<uint8_t> level = rgba, next;
    uint32_t w = width, h = height;
    for (uint32_t l = 0; l < levels; ++l)
    {
        AppendEncoded(level.data(), w, h, format, out);
        if (l + 1 < levels)
        {
            next.resize(static_cast<size_t>(std::max(w / 2, 1u)) * std::max(h / 2, 1u) * 4);
            // Each level is made from the one before it, not from the full image. HalveLevel needs
            // the old size, so w and h change after it; swapping the buffers reuses their memory
            // and keeps its input and output apart.
            HalveLevel(level.data(), w, h, next.data());
            level.swap(next);
            w = std::max(w / 2, 1u);
            h = std::max(h / 2, 1u);
        }
    }
    return levels;
}
}  // namespace substance
