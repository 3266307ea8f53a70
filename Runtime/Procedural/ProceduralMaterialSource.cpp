/*
 * Turns the text of a procedural material description into engine objects. ReadProceduralSource
 * parses the statements into a plain ProceduralSource and makes no engine object.
 * MakeSubstanceArchive checks package bytes and wraps them in an archive. MakeProceduralMaterial
 * needs both results: it parses the archive's bytes again and builds a material and its textures
 * from one graph. Failures come back as false or null with a message in error, and no state is
 * kept between calls.
 */
#include "Runtime/Procedural/ProceduralMaterialSource.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "Kits/Substance/SubstancePackage.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceArchive.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

namespace
{
// The engine's kind of an input of the kit's type: enumerations for integers with items, images
// as textures, else the number of components.
int32_t InputKind(const substance::Input& input)
{
    // Float and integer vectors share a kind, as only the component count matters here: float3 and
    // integer3 both give 3. MakeProceduralMaterial keeps the exact kit type beside it in
    // internalType.
    switch (input.type)
    {
        case substance::kInputFloat: return 1;
        case substance::kInputFloat2: case substance::kInputInteger2: return 2;
        case substance::kInputFloat3: case substance::kInputInteger3: return 3;
        case substance::kInputFloat4: case substance::kInputInteger4: return 4;
        case substance::kInputInteger: return input.items.empty() ? 1 : kSubstanceInputTypeEnum;
        case substance::kInputImage: return kSubstanceInputTypeTexture;
        default: return 1;
    }
}

float ComponentValue(uint32_t type, uint32_t bits)
{
    // Integers arrive as raw 32-bit patterns and go through int32_t first to keep the sign:
    // 0xFFFFFFFF becomes -1, not 4294967295.
    return substance::InputIsFloat(type) ? substance::FloatFromBits(bits) : static_cast<float>(static_cast<int32_t>(bits));
}

// A 128-bit key of the material for its cache folder: FNV-1a over the name and the package bytes,
// twice with different bases.
Hash128 SourceHash(const char* name, const std::vector<uint8_t>& bytes)
{
    // The second base is the first with its 32-bit halves swapped. The products below wrap modulo
    // 2^64, which unsigned arithmetic defines.
    uint64_t halves[2] = {0xcbf29ce484222325ull, 0x84222325cbf29ce4ull};
    for (uint64_t& h : halves)
    {
        for (const char* c = name; *c != '\0'; ++c)
            h = (h ^ static_cast<uint8_t>(*c)) * 0x100000001b3ull;
        for (const uint8_t b : bytes)
            h = (h ^ b) * 0x100000001b3ull;
    }
    return Hash128(halves[0], halves[1]);
}
}  // namespace

bool ReadProceduralSource(const core::string& text, const char* file, ProceduralSource& source, core::string& error)
{
    // Starting from the defaults keeps values of an earlier read out when the caller reuses the
    // object. After a failure source holds what was read so far.
    source = ProceduralSource();
    std::istringstream lines(std::string(text.c_str(), text.size()));
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.resize(hash);
        std::istringstream in(line);
        std::string word, extra;
        if (!(in >> word))
            continue;
        const char* shape = nullptr;
        bool ok = true;
        // Reads one integer that must be alone after the keyword: a missing number, a further word
        // or a value out of range clears ok. The range is checked before the narrowing, so
        // 4294967297 is refused and not taken as 1.
        auto readInt = [&](int32_t& target, int32_t low, int32_t high) {
            long long value = 0;
            ok = (in >> value) && !(in >> extra) && value >= low && value <= high;
            target = static_cast<int32_t>(value);
        };
        if (word == "package" || word == "graph")
        {
            std::string& target = word == "package" ? source.package : source.graph;
            ok = (in >> target) && !(in >> extra);
            shape = word == "package" ? "package <file>" : "graph <name>";
        }
        else if (word == "behavior")
        {
            readInt(source.behavior, 0, 5);
            shape = "behavior <0-5>";
        }
        else if (word == "readable" || word == "mipmaps")
        {
            int32_t value = 0;
            readInt(value, 0, 1);
            (word == "readable" ? source.readable : source.mipmaps) = value != 0;
            shape = word == "readable" ? "readable <0 or 1>" : "mipmaps <0 or 1>";
        }
        else if (word == "rate")
        {
            readInt(source.rate, 0, 1000000);
            shape = "rate <milliseconds>";
        }
        else if (word == "input")
        {
            ProceduralSource::InputValue input;
            ok = static_cast<bool>(in >> input.name);
            std::string given;
            // Each word must be a number to its last character: strtof takes 0.5 from 0.5x but
            // leaves end at the x, so the line is refused. It also accepts inf and nan, which
            // isfinite turns away. A fifth number fails the count test before it could be written
            // past value.
            while (ok && in >> given)
            {
                char* end = nullptr;
                const float value = std::strtof(given.c_str(), &end);
                ok = input.count < 4 && end != given.c_str() && *end == '\0' && std::isfinite(value);
                if (ok)
                    input.value[input.count++] = value;
            }
            ok = ok && input.count > 0;
            source.inputs.push_back(input);
            shape = "input <name> <one to four numbers>";
        }
        else if (word == "output")
        {
            ProceduralSource::Output output;
            long long uid = -1;
            std::string format;
            ok = (in >> uid >> format) && uid >= 0 && uid <= 0xFFFFFFFFll && (format == "raw" || format == "compressed");
            // The property is optional: with no word left the extraction fails and ok stays true,
            // but a word after the property refuses the line.
            if (ok && in >> output.property)
                ok = !(in >> extra);
            output.uid = static_cast<uint32_t>(uid);
            output.format = format == "raw" ? 1 : 0;
            source.outputs.push_back(output);
            shape = "output <uid> raw|compressed [<texture property>]";
        }
        else
        {
            error = Format("%s line %d: unknown statement '%s'", file, number, word.c_str());
            return false;
        }
        if (!ok)
        {
            error = Format("%s line %d: malformed %s statement (%s)", file, number, word.c_str(), shape);
            return false;
        }
    }
    // Tested after the last line, so statements may come in any order. A repeated package or graph
    // replaces the earlier one, while inputs and outputs add up.
    if (source.package.empty() || source.outputs.empty())
    {
        error = Format("%s: a procedural material needs a package statement and at least one output", file);
        return false;
    }
    return true;
}

SubstanceArchive* MakeSubstanceArchive(const std::vector<uint8_t>& bytes, const char* name, core::string& error)
{
    substance::Package package;
    std::string reason;
    // The parsed package is only a check and is dropped; the archive gets the raw bytes. One that
    // parses is still refused when it is marked linked or has no graphs.
    if (!substance::ParsePackage(bytes.data(), bytes.size(), package, reason) || package.linked || package.graphs.empty())
    {
        error = Format("the package '%s' is refused: %s", name, reason.empty() ? "it holds no graph to link" : reason.c_str());
        return nullptr;
    }
    SubstanceArchive* archive = Object::Produce<SubstanceArchive>();
    archive->SetName(name);
    archive->SetPackageData(bytes);
    return archive;
}

bool MakeProceduralMaterial(const ProceduralSource& source, SubstanceArchive& archive, const char* name,
                            ProceduralMaterial*& material, std::vector<ProceduralTexture*>& textures, core::string& error)
{
    // Cleared first, so a null material after a failure tells the caller that nothing was made.
    // textures is only appended to.
    material = nullptr;
    substance::Package package;
    std::string reason;
    if (!substance::ParsePackage(archive.GetPackageData().data(), archive.GetPackageData().size(), package, reason))
    {
        error = Format("the package of '%s' is refused: %s", name, reason.c_str());
        return false;
    }
    const substance::Graph* graph = nullptr;
    // The first match wins, and with no graph named that is the package's first. graph points into
    // package, which must outlive its use below.
    for (const substance::Graph& candidate : package.graphs)
        if (graph == nullptr && (source.graph.empty() || candidate.name == source.graph))
            graph = &candidate;
    if (graph == nullptr)
    {
        error = Format("'%s': the package has no graph '%s'", name, source.graph.c_str());
        return false;
    }
    material = Object::Produce<ProceduralMaterial>(MemLabel::Material);
    material->Reset();
    material->SetName(name);
    material->SetPrototypeName(graph->name.c_str());
    material->SetSubstancePackage(&archive);
    material->SetLoadingBehavior(source.behavior);
    material->SetGenerateMipmaps(source.mipmaps);
    material->SetAnimationUpdateRate(source.rate);
    material->SetHash(SourceHash(name, archive.GetPackageData()));
    uint32_t flags = source.readable ? static_cast<uint32_t>(kProceduralFlagReadable) : 0u;
    for (const substance::Input& given : graph->inputs)
    {
        SubstanceInput input;
        input.name = given.identifier.c_str();
        input.label = given.identifier.c_str();
        input.type = InputKind(given);
        input.internalType = static_cast<int32_t>(given.type);
        input.internalIdentifier = given.uid;
        for (uint32_t c = 0; c < substance::InputComponentCount(given.type); ++c)
            input.value.scalar[c] = ComponentValue(given.type, given.defaults[c]);
        // Only the first component decides the range. Equal bounds count as none: with 0 and 0 the
        // input stays unclamped, with 0 and 1 it gets both bounds and the clamp flag.
        const float minimum = ComponentValue(given.type, given.minimum[0]);
        const float maximum = ComponentValue(given.type, given.maximum[0]);
        if (minimum < maximum)
        {
            input.minimum = minimum;
            input.maximum = maximum;
            input.flags |= kSubstanceInputClamp;
        }
        for (const substance::EnumItem& item : given.items)
            input.enumValues.push_back(SubstanceEnumItem{item.value, core::string(item.label.c_str())});
        // An input of this name marks the material as animated, so the flags are complete, and
        // set, only after the loop.
        if (input.name == "$time")
            flags |= kProceduralFlagAnimated;
        material->GetInputs().push_back(input);
    }
    material->SetFlags(flags);
    for (const ProceduralSource::InputValue& value : source.inputs)
    {
        SubstanceInput* input = material->FindInput(value.name.c_str());
        if (input == nullptr)
        {
            error = Format("'%s': the graph '%s' has no input '%s'", name, graph->name.c_str(), value.name.c_str());
            return false;
        }
        // source is const, so a copy is sanitized. All four scalars are then replaced: components
        // left out of the text enter as 0, not as the graph's default.
        float sanitized[4] = {value.value[0], value.value[1], value.value[2], value.value[3]};
        SanitizeSubstanceInputValue(*input, sanitized);
        std::memcpy(input->value.scalar, sanitized, sizeof(sanitized));
    }
    for (const ProceduralSource::Output& wanted : source.outputs)
    {
        const substance::Output* output = nullptr;
        for (const substance::Output& candidate : graph->outputs)
            if (candidate.uid == wanted.uid)
                output = &candidate;
        if (output == nullptr)
        {
            error = Format("'%s': the graph '%s' has no output %u", name, graph->name.c_str(), wanted.uid);
            return false;
        }
        ProceduralTexture* texture = Object::Produce<ProceduralTexture>();
        // Listed at once, so that a later output that fails still leaves this texture with the
        // caller.
        textures.push_back(texture);
        texture->SetName(Format("%s %s", name, output->identifier.c_str()).c_str());
        texture->SetSubstanceMaterial(material);
        texture->GetOutput().format = wanted.format;
        texture->GetOutput().mipmaps = static_cast<int32_t>(output->mipmaps);
        // One uid fills both halves: output 10 gives 0x0000000A0000000A. The widening must come
        // before the shift, as shifting a 32-bit value by 32 is undefined.
        texture->GetOutput().substanceTextureUID = (static_cast<uint64_t>(output->uid) << 32) | output->uid;
        material->GetTextures().push_back(texture);
        if (!wanted.property.empty())
        {
            VexraTexEnv env;
            env.m_Texture = PPtr<Texture>(texture);
            material->GetSavedProperties().m_TexEnvs[ShaderPropertyName::Find(wanted.property.c_str())] = env;
        }
    }
    return true;
}
