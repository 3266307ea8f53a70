#pragma once
// The engine's evaluation of one graph on the CPU: every node into a float RGBA image of the
// output size, in node order (sources are earlier nodes), then an output into its format.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Kits/Substance/SubstancePackage.h"

namespace substance
{
struct Image
{
    uint32_t width = 0, height = 0;
    std::vector<float> texels;  // RGBA rows
};

// The current values of a graph's inputs (4 words each, as Input::defaults).
using InputValues = std::vector<std::array<uint32_t, 4>>;
// The pixels of an image input (8-bit RGBA rows, top row first); empty without an image.
struct InputImage
{
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
};
using InputImages = std::vector<InputImage>;  // one per input of the graph

// Bytes the evaluation of the graph at the size needs (for the engine's budget).
uint64_t EvaluationBytes(const Graph& graph, uint32_t width, uint32_t height);
// Every node's image into images (one per node; storage already there is reused); seed is the
// graph's "$randomseed".
void EvaluateGraph(const Graph& graph, const InputValues& values, const InputImages& inputImages, uint32_t width,
                   uint32_t height, int32_t seed, std::vector<Image>& images);
// The output's top level as 8-bit RGBA (its shuffle applied; the graph's outputs by uid).
std::vector<uint8_t> OutputTexels(const Graph& graph, const Output& output, const std::vector<Image>& nodes);
// The levels of an output (mipmaps 0: down to 1x1) in its format, one after another. Returns the
// level count.
uint32_t EncodeOutputLevels(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height, uint32_t format,
                            uint32_t mipmaps, std::vector<uint8_t>& out);
}  // namespace substance
