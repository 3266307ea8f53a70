/*
 * Turns graph text into a Package in one pass, cutting each line into words whose first one picks
 * the statement. A graph line opens a graph, and the input, node and output lines after it add to
 * that newest graph. Node names live in a map during the parse, while the package stores node
 * positions instead. At the end the package is written to bytes and read back, so what is accepted
 * here also passes the package reader.
 */
#include "Kits/Substance/SubstanceText.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

namespace substance
{
namespace
{
const std::map<std::string, uint32_t> kTypes = {
    {"float", kInputFloat}, {"float2", kInputFloat2}, {"float3", kInputFloat3}, {"float4", kInputFloat4},
    {"int", kInputInteger}, {"image", kInputImage},   {"int2", kInputInteger2}, {"int3", kInputInteger3},
    {"int4", kInputInteger4}};
const std::map<std::string, uint32_t> kKinds = {
    {"uniform", kNodeUniform}, {"gradient", kNodeGradient}, {"valuenoise", kNodeValueNoise},
    {"gradientnoise", kNodeGradientNoise}, {"bricks", kNodeBricks}, {"blend", kNodeBlend}, {"levels", kNodeLevels},
    {"warp", kNodeWarp}, {"normal", kNodeHeightToNormal}, {"shuffle", kNodeShuffle}, {"switch", kNodeSwitch}, {"image", kNodeImage}};

// An empty text gives no parts and a trailing separator adds none: "a,b," is two parts, while
// "a,,b" is three with an empty middle one, which Number then refuses.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

// strtod stops at the first character it cannot use, so "1.5x" fails the comparison of ends. For
// an empty text both ends coincide, hence the separate test. "inf", "nan" and "1e999" are read
// whole and fall to isfinite. The value is written even when the result is false.
bool Number(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(value);
}

bool Unsigned(const std::string& text, uint32_t& value)
{
    double number;
    // A double holds every 32-bit integer exactly, and the range is tested before the cast, which
    // is undefined outside it. "1e3" gives 1000, "1.5" fails on floor.
    if (!Number(text, number) || number < 0 || number > 4294967295.0 || number != std::floor(number))
        return false;
    value = static_cast<uint32_t>(number);
    return true;
}

// Up to four comma-separated values into words of the type.
bool Values(const std::string& text, uint32_t type, uint32_t words[4])
{
    const std::vector<std::string> parts = Split(text, ',');
    if (parts.empty() || parts.size() > 4)
        return false;
    // A short list leaves the remaining words as the caller set them: max=2 on a float4 input
    // gives 2, 1, 1, 1.
    for (size_t i = 0; i < parts.size(); ++i)
    {
        double number;
        if (!Number(parts[i], number))
            return false;
        // Integer types drop the fraction and go through a signed integer to keep negative values:
        // -1 becomes 0xFFFFFFFF, 2.7 becomes 2.
        words[i] = InputIsFloat(type) ? BitsFromFloat(static_cast<float>(number))
                                      : static_cast<uint32_t>(static_cast<int32_t>(number));
    }
    return true;
}
}  // namespace

// The error is left alone on success. On failure the package may still hold the statements read
// before the bad one.
bool ParseGraphText(const std::string& text, Package& out, std::string& error)
{
    out = Package();
    std::istringstream lines(text);
    std::string line;
    // Blank and comment lines count too, so the number in a message matches the text.
    int lineNumber = 0;
    // Name to position in the current graph's nodes. A graph line clears it, so two graphs may
    // reuse a name but cannot read each other's nodes.
    std::map<std::string, uint32_t> nodeNames;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    while (std::getline(lines, line))
    {
        ++lineNumber;
        // Cut before the words are split, so a '#' ends the line even inside a name or a label.
        if (const size_t hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        if (w.empty())
            continue;
        if (w[0] == "graph")
        {
            if (w.size() != 2)
                return fail("a graph takes one name");
            out.graphs.push_back({});
            out.graphs.back().name = w[1];
            nodeNames.clear();
            continue;
        }
        if (out.graphs.empty())
            return fail("a statement comes before the first graph");
        // Taken afresh for each line, because adding a graph can move the vector's elements.
        Graph& graph = out.graphs.back();
        if (w[0] == "input")
        {
            Input input;
            if (w.size() < 4 || !Unsigned(w[1], input.uid) || kTypes.count(w[3]) == 0)
                return fail("an input takes a uid, an identifier and a known type");
            input.identifier = w[2];
            input.type = kTypes.at(w[3]);
            // Set before the settings are read, so that a max= on the line replaces it.
            if (InputIsFloat(input.type))
                for (int i = 0; i < 4; ++i)
                    input.maximum[i] = BitsFromFloat(1.0f);
            for (size_t k = 4; k < w.size(); ++k)
            {
                // Without '=' the key is the whole word and the value is empty, which each input
                // setting refuses.
                const size_t eq = w[k].find('=');
                const std::string key = w[k].substr(0, eq), value = eq == std::string::npos ? "" : w[k].substr(eq + 1);
                bool ok = false;
                if (key == "default")
                    ok = Values(value, input.type, input.defaults);
                else if (key == "min")
                    ok = Values(value, input.type, input.minimum);
                else if (key == "max")
                    ok = Values(value, input.type, input.maximum);
                else if (key == "item")
                {
                    // Only the first colon splits: item=1:a:b is value 1 with the label a:b.
                    const size_t colon = value.find(':');
                    double number;
                    ok = colon != std::string::npos && Number(value.substr(0, colon), number);
                    if (ok)
                        input.items.push_back({static_cast<int32_t>(number), value.substr(colon + 1)});
                }
                if (!ok)
                    return fail("the input setting \"" + w[k] + "\" is not understood");
            }
            graph.inputs.push_back(input);
        }
        else if (w[0] == "node")
        {
            Node node;
            if (w.size() < 3 || kKinds.count(w[2]) == 0 || nodeNames.count(w[1]) != 0)
                return fail("a node takes a new name and a known kind");
            node.kind = kKinds.at(w[2]);
            for (size_t k = 3; k < w.size(); ++k)
            {
                const size_t eq = w[k].find('=');
                const std::string key = w[k].substr(0, eq), value = eq == std::string::npos ? "" : w[k].substr(eq + 1);
                bool ok = true;
                if (key == "in")
                {
                    const std::vector<std::string> names = Split(value, ',');
                    ok = names.size() <= 4;
                    for (size_t i = 0; ok && i < names.size(); ++i)
                    {
                        // A "-" leaves its slot unconnected, so in=-,a connects just the second.
                        // The map is read with [] only for a known name, because [] would add a
                        // missing one as node 0.
                        ok = names[i] == "-" || nodeNames.count(names[i]) != 0;
                        node.sources[i] = names[i] == "-" ? kNone : (ok ? nodeNames[names[i]] : kNone);
                    }
                }
                else if (key == "p")
                {
                    const std::vector<std::string> parts = Split(value, ',');
                    ok = parts.size() <= 8;
                    for (size_t i = 0; ok && i < parts.size(); ++i)
                    {
                        double number;
                        ok = Number(parts[i], number);
                        node.parameters[i] = static_cast<float>(number);
                    }
                }
                else if (key == "bind")
                {
                    const size_t colon = value.find(':');
                    const std::string name = value.substr(0, colon);
                    ok = false;
                    // Runs on after a match, so among equal identifiers the last input above this
                    // line is bound.
                    for (uint32_t i = 0; i < graph.inputs.size(); ++i)
                        if (graph.inputs[i].identifier == name)
                        {
                            node.boundInput = i;
                            ok = true;
                        }
                    if (ok && colon != std::string::npos)
                        ok = Unsigned(value.substr(colon + 1), node.boundParameter);
                }
                else
                    ok = false;
                if (!ok)
                    return fail("the node setting \"" + w[k] + "\" is not understood");
            }
            // Recorded after the settings, so a node cannot name itself in in=, and before
            // push_back, while the size still equals the new node's position.
            nodeNames[w[1]] = static_cast<uint32_t>(graph.nodes.size());
            graph.nodes.push_back(node);
        }
        else if (w[0] == "output")
        {
            Output output;
            if (w.size() < 4 || !Unsigned(w[1], output.uid) || nodeNames.count(w[3]) == 0)
                return fail("an output takes a uid, an identifier and a node above it");
            output.identifier = w[2];
            output.node = nodeNames[w[3]];
            for (size_t k = 4; k < w.size(); ++k)
            {
                const size_t eq = w[k].find('=');
                const std::string key = w[k].substr(0, eq), value = eq == std::string::npos ? "" : w[k].substr(eq + 1);
                if (!((key == "format" && Unsigned(value, output.format)) || (key == "mipmaps" && Unsigned(value, output.mipmaps))))
                    return fail("the output setting \"" + w[k] + "\" is not understood");
            }
            graph.outputs.push_back(output);
        }
        else
            return fail("\"" + w[0] + "\" is not a statement");
    }
    // The package's own checks decide the rest (bounds, binding fits, unique uids).
    const std::vector<uint8_t> bytes = WritePackage(out);
    Package checked;
    std::string why;
    if (!ParsePackage(bytes.data(), bytes.size(), checked, why))
    {
        // Passed on as it is: this check sees the finished package, so the message carries no line
        // number.
        error = why;
        return false;
    }
    return true;
}
}  // namespace substance
