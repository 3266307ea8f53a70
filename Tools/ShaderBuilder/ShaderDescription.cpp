/*
 * Parses the line-based text form of a shader into a ShaderDescription. ParseShaderDescription
 * splits each line with SplitDescriptionWords and acts on its first word; which statements are
 * allowed depends on two pointers that tell whether a pass, a subshader or neither is open. State,
 * tags and properties go straight into the parsed shader, while variants are listed beside it
 * under their subshader and pass indices, to be compiled later. Parsing stops at the first bad
 * line, with its number in front of the message.
 */
#include "Tools/ShaderBuilder/ShaderDescription.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "Runtime/Shaders/ShaderTags.h"

namespace
{
// Takes a word only when the whole of it is a number: for "1.5x" the end pointer stops at the x
// and the result is false. An empty word fails because nothing was consumed. The value is written
// even then, so callers must look at the result first.
bool ToFloat(const std::string& text, float& value)
{
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    return end != text.c_str() && *end == 0;
}

bool ToInt(const std::string& text, int32_t& value)
{
    char* end = nullptr;
    // Base 0 lets the prefix choose the base: "0x10" reads as 16 and "010" as 8.
    const long parsed = std::strtol(text.c_str(), &end, 0);
    value = static_cast<int32_t>(parsed);
    // The range is tested on the wider parsed number, because value has already been narrowed to
    // 32 bits.
    return end != text.c_str() && *end == 0 && parsed >= INT32_MIN && parsed <= INT32_MAX;
}

bool ToPathID(const std::string& text, int64_t& value)
{
    char* end = nullptr;
    // strtoll clamps a number that is too large and reports it through errno alone. It does not
    // clear errno on success, so an old error would make a good number fail without this reset.
    errno = 0;
    // Fixed at base 10, unlike ToInt, so a leading zero does not turn an id into octal.
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    value = static_cast<int64_t>(parsed);
    return end != text.c_str() && *end == 0 && errno == 0;
}

// The state value a "state" statement names, or null.
SerializedShaderFloatValue* FindStateValue(SerializedShaderState& state, const std::string& path)
{
    struct Named
    {
        const char* name;
        SerializedShaderFloatValue SerializedShaderState::*value;
    };
    // Pointers to members let one constant table serve whichever state object is passed in. A new
    // plain state value needs a line here and no other code in this function.
    static const Named kValues[] = {
        {"zTest", &SerializedShaderState::zTest},
        {"zWrite", &SerializedShaderState::zWrite},
        {"culling", &SerializedShaderState::culling},
        {"offsetFactor", &SerializedShaderState::offsetFactor},
        {"offsetUnits", &SerializedShaderState::offsetUnits},
        {"alphaToMask", &SerializedShaderState::alphaToMask},
        {"stencilReadMask", &SerializedShaderState::stencilReadMask},
        {"stencilWriteMask", &SerializedShaderState::stencilWriteMask},
        {"stencilRef", &SerializedShaderState::stencilRef},
        {"fogStart", &SerializedShaderState::fogStart},
        {"fogEnd", &SerializedShaderState::fogEnd},
        {"fogDensity", &SerializedShaderState::fogDensity},
    };
    // Undotted names are tried first and must match exactly, case included.
    for (const Named& named : kValues)
        if (path == named.name)
            return &(state.*named.value);

    const size_t dot = path.find('.');
    if (dot == std::string::npos)
        return nullptr;
    // Splits at the first dot: "rtBlend3.srcBlend" becomes the group "rtBlend3" and the field
    // "srcBlend", which leads to state.rtBlend[3].srcBlend.
    const std::string group = path.substr(0, dot);
    const std::string field = path.substr(dot + 1);
    // The group must be seven letters and one digit. The digit test keeps the index within 0 to 7,
    // so "rtBlend8" and "rtBlend10" go on to the stencil names and end as null.
    if (group.size() == 8 && group.compare(0, 7, "rtBlend") == 0 && group[7] >= '0' && group[7] <= '7')
    {
        SerializedShaderRTBlendState& blend = state.rtBlend[group[7] - '0'];
        struct BlendField
        {
            const char* name;
            SerializedShaderFloatValue SerializedShaderRTBlendState::*value;
        };
        static const BlendField kBlend[] = {
            {"srcBlend", &SerializedShaderRTBlendState::srcBlend},
            {"destBlend", &SerializedShaderRTBlendState::destBlend},
            {"srcBlendAlpha", &SerializedShaderRTBlendState::srcBlendAlpha},
            {"destBlendAlpha", &SerializedShaderRTBlendState::destBlendAlpha},
            {"blendOp", &SerializedShaderRTBlendState::blendOp},
            {"blendOpAlpha", &SerializedShaderRTBlendState::blendOpAlpha},
            {"colMask", &SerializedShaderRTBlendState::colMask},
        };
        for (const BlendField& named : kBlend)
            if (field == named.name)
                return &(blend.*named.value);
        return nullptr;
    }
    SerializedStencilOp* op = group == "stencilOp"        ? &state.stencilOp
                              : group == "stencilOpFront" ? &state.stencilOpFront
                              : group == "stencilOpBack"  ? &state.stencilOpBack
                                                          : nullptr;
    if (op == nullptr)
        return nullptr;
    // "stencilOpFront.zFail" leads to state.stencilOpFront.zFail; a field that is none of the four
    // gives null, which the caller reports as an unknown state value.
    return field == "pass" ? &op->pass : field == "fail" ? &op->fail : field == "zFail" ? &op->zFail
                           : field == "comp" ? &op->comp : nullptr;
}

void AddTag(SerializedTagMap& map, const std::string& name, const std::string& value)
{
    // Both the name and the value are stored as tag ids, not as text. A later tag of the same name
    // replaces the earlier value.
    map.tags[GetShaderTagID(name.c_str()).id] = GetShaderTagID(value.c_str()).id;
}
}  // namespace

// Words of a line: blanks separate, double quotes group, '#' outside quotes ends the line.
bool SplitDescriptionWords(const std::string& line, std::vector<std::string>& words)
{
    // The caller reuses one vector for the whole text, so the words of the previous line have to
    // go first.
    words.clear();
    size_t at = 0;
    while (at < line.size())
    {
        const char c = line[at];
        // Treating the carriage return as a blank lets text with CRLF line ends parse the same
        // way, since getline cuts at the line feed alone.
        if (c == ' ' || c == '\t' || c == '\r')
        {
            ++at;
            continue;
        }
        // Tested where a word starts, so a '#' inside an unquoted word, as in a#b, stays part of
        // that word.
        if (c == '#')
            break;
        if (c == '"')
        {
            // The next quote closes the word whatever stands before it, as there is no escape. A
            // pair with nothing between gives an empty word, which still counts as an argument.
            const size_t close = line.find('"', at + 1);
            if (close == std::string::npos)
                return false;
            // In the line x "a b" the quotes stand at 2 and 6, so this takes 6 - 2 - 1 = 3
            // characters from position 3.
            words.push_back(line.substr(at + 1, close - at - 1));
            at = close + 1;
            continue;
        }
        const size_t end = line.find_first_of(" \t\r", at);
        words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        // A word that runs to the end of the line has no blank after it, so the position is moved
        // to the end to stop the loop.
        at = end == std::string::npos ? line.size() : end;
    }
    return true;
}

bool ParseShaderDescription(const std::string& text, ShaderDescription& description, std::string& error)
{
    // Starts from an empty description. After a failure it holds what was read up to the bad line
    // and should not be used.
    description = ShaderDescription();
    SerializedShader& shader = description.parsed;
    std::istringstream stream(text);
    std::string line;
    std::vector<std::string> w;
    int number = 0;
    // These two point into vectors that can move their elements when they grow. They stay valid
    // because a subshader is added only while none is open, and a pass of any kind only while no
    // pass is open.
    SerializedSubShader* subShader = nullptr;
    SerializedPass* pass = nullptr;
    // Returns false so that a caller can set the message and leave in one statement.
    auto fail = [&](const std::string& why) {
        error = std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(stream, line))
    {
        ++number;
        if (!SplitDescriptionWords(line, w))
            return fail("a quote is not closed");
        if (w.empty())
            continue;
        const std::string& op = w[0];
        // The innermost level is tested first, because subShader stays set while a pass is open.
        // One "end" therefore closes the pass and the next one the subshader.
        if (pass != nullptr)
        {
            SerializedShaderState& state = pass->m_State;
            if (op == "end")
                pass = nullptr;
            else if (op == "tag")
            {
                // The loader reads a normal pass's tags (its light mode among them) from its state
                // alone: a tag stored beside the state would be lost.
                const std::string named = w.size() == 3 ? " " + w[1] + " " + w[2] : std::string();
                return fail("a pass's tags are its state's: write statetag" + named);
            }
            else if (op == "statetag" && w.size() == 3)
                AddTag(state.m_Tags, w[1], w[2]);
            else if (op == "state" && (w.size() == 3 || w.size() == 4))
            {
                // These three are plain integers and not named float values, so FindStateValue
                // cannot return them and they are set here.
                if (w[1] == "fogMode" || w[1] == "gpuProgramID" || w[1] == "lod")
                {
                    int32_t value = 0;
                    if (!ToInt(w[2], value))
                        return fail("state " + w[1] + " takes an integer");
                    (w[1] == "fogMode" ? state.fogMode : w[1] == "lod" ? state.m_LOD : state.gpuProgramID) = value;
                    continue;
                }
                SerializedShaderFloatValue* value = FindStateValue(state, w[1]);
                if (value == nullptr)
                    return fail("no state value named " + w[1]);
                if (!ToFloat(w[2], value->val))
                    return fail("state " + w[1] + " takes a number");
                // The optional fourth word is a name kept beside the number: "state culling 2
                // _Cull" stores the value 2 and the name _Cull.
                if (w.size() == 4)
                    value->name.Init(w[3].c_str());
            }
            else if (op == "separateblend" && w.size() == 1)
                state.rtSeparateBlend = true;
            else if (op == "lighting" && w.size() == 1)
                state.lighting = true;
            else if (op == "instancing" && w.size() == 1)
                pass->m_HasInstancingVariant = true;
            else if (op == "variant" && w.size() >= 2)
            {
                ShaderVariantSource variant;
                variant.file = w[1];
                variant.line = number;
                // Index of the first word not yet used. For "variant a.glsl es3 unchecked FOG" it
                // goes from 2 to 3 to 4, which leaves FOG as the keyword. The order is fixed: a
                // level or "unchecked" further along the line is taken as a keyword, and so is a
                // misspelled level.
                size_t first = 2;
                if (w.size() > 2 && (w[2] == "es2" || w[2] == "es3" || w[2] == "metal"))
                {
                    variant.level = w[2] == "es2" ? GlslLevel::ES2 : w[2] == "metal" ? GlslLevel::Metal : GlslLevel::ES3;
                    first = 3;
                }
                if (w.size() > first && w[first] == "unchecked")
                {
                    variant.unchecked = true;
                    ++first;
                }
                // A Metal variant has to be compiled to learn the names of its entry points, so it
                // cannot skip that step.
                if (variant.unchecked && variant.level == GlslLevel::Metal)
                    return fail("'unchecked' is for GLSL variants only");
                variant.keywords.assign(w.begin() + static_cast<std::ptrdiff_t>(first), w.end());
                // The last element belongs to the open pass, since the "pass" statement adds one
                // each time and "grabpass" and "usepass" add none.
                description.variants.back().variants.push_back(variant);
            }
            else
                return fail("unknown pass statement '" + op + "'");
            continue;
        }
        if (subShader != nullptr)
        {
            if (op == "end")
                subShader = nullptr;
            else if (op == "lod" && w.size() == 2)
            {
                if (!ToInt(w[1], subShader->m_LOD))
                    return fail("lod takes an integer");
            }
            else if (op == "tag" && w.size() == 3)
                AddTag(subShader->m_Tags, w[1], w[2]);
            else if (op == "pass" && w.size() <= 2)
            {
                subShader->m_Passes.emplace_back();
                pass = &subShader->m_Passes.back();
                // The name is kept in the pass and in its state, and the two must stay the same.
                if (w.size() == 2)
                    pass->m_Name = pass->m_State.m_Name = w[1];
                ShaderPassVariants variants;
                // Indices are stored and not pointers, as both vectors may still grow. The first
                // pass of the second subshader, placed after a grabpass, is recorded as subshader
                // 1, pass 1.
                variants.subShader = shader.m_SubShaders.size() - 1;
                variants.pass = subShader->m_Passes.size() - 1;
                description.variants.push_back(variants);
            }
            else if (op == "grabpass" && w.size() <= 2)
            {
                // A grabpass is complete on its one line: it opens no level and takes no "end",
                // yet it uses up a pass index.
                SerializedPass grab;
                grab.m_Type = kSerializedPassGrab;
                if (w.size() == 2)
                    grab.m_TextureName = w[1];
                subShader->m_Passes.push_back(grab);
            }
            else if (op == "usepass" && w.size() == 2)
            {
                SerializedPass use;
                use.m_Type = kSerializedPassUse;
                use.m_UseName = w[1];
                // The two parts are thrown away; the call is made for its check of the form, so
                // that a bad name fails here with its line number.
                core::string shaderName, passName;
                if (!Lumaform::SplitUsedPassName(use.m_UseName, shaderName, passName))
                    return fail("usepass takes <shader>/<pass> with a shader name under 256 bytes");
                subShader->m_Passes.push_back(use);
            }
            else
                return fail("unknown subshader statement '" + op + "'");
            continue;
        }
        if (op == "shader" && w.size() == 2)
            shader.m_Name = w[1];
        else if (op == "fallback" && w.size() == 2)
            shader.m_FallbackName = w[1];
        else if (op == "customeditor" && w.size() == 2)
            shader.m_CustomEditorName = w[1];
        else if (op == "dependency" && w.size() == 3)
            shader.m_Dependencies.push_back(SerializedShaderDependency{core::string(w[1].c_str()), core::string(w[2].c_str())});
        else if (op == "uses")
        {
            ShaderReference reference;
            // The word count is tested first, which keeps w[1] and w[2] within the line. The order
            // of these statements matters, since the builder numbers the references by position.
            if (w.size() != 3 || !ToInt(w[1], reference.fileID) || !ToPathID(w[2], reference.pathID) ||
                reference.fileID < 0 || reference.pathID == 0)
                return fail("uses takes a file id (0 or more) and a path id (not 0)");
            description.uses.push_back(reference);
        }
        else if (op == "disablenosubshadersmessage" && w.size() == 1)
            shader.m_DisableNoSubshadersMessage = true;
        else if (op == "subshader" && w.size() == 1)
        {
            shader.m_SubShaders.emplace_back();
            subShader = &shader.m_SubShaders.back();
        }
        else if (op == "property" && w.size() >= 4)
        {
            SerializedProperty property;
            property.m_Name = w[1];
            property.m_Description = w[2];
            const std::string& kind = w[3];
            // Points at the first word not yet read. In "property _Tint Tint color 1 1 1 1 gamma"
            // it moves from 4 to 8 over the numbers, and the option loop starts at gamma.
            size_t next = 4;
            if (kind == "color" || kind == "vector")
            {
                property.m_Type = kind == "color" ? kSerializedPropertyColor : kSerializedPropertyVector;
                // The length is tested before each read, so a line with three numbers fails with
                // the message and does not read past its end.
                for (int i = 0; i < 4; ++i, ++next)
                    if (next >= w.size() || !ToFloat(w[next], property.m_DefValue[i]))
                        return fail(kind + " takes four numbers");
            }
            else if (kind == "float" || kind == "range")
            {
                property.m_Type = kind == "float" ? kSerializedPropertyFloat : kSerializedPropertyRange;
                // Both kinds read a single number, the default value. Words behind it are taken as
                // options, so a second number is refused as an unknown one.
                if (next >= w.size() || !ToFloat(w[next++], property.m_DefValue[0]))
                    return fail(kind + " takes a number");
            }
            else if (kind == "texture")
            {
                property.m_Type = kSerializedPropertyTexture;
                // Checking the second of the two words covers the first as well: the name stands
                // at next and the dimension behind it.
                if (next + 1 >= w.size() || !ToInt(w[next + 1], property.m_DefTexture.m_TexDim))
                    return fail("texture takes a default texture name and a dimension");
                property.m_DefTexture.m_DefaultName = w[next];
                next += 2;
            }
            else
                return fail("unknown property kind '" + kind + "'");
            for (; next < w.size(); ++next)
            {
                // Options may come in any order, and "attribute" may be repeated. It takes the
                // following word as its text, so an "attribute" at the end of the line falls
                // through to the error.
                if (w[next] == "gamma")
                    property.m_Flags |= kSerializedPropertyGammaFlag;
                else if (w[next] == "attribute" && next + 1 < w.size())
                    property.m_Attributes.push_back(core::string(w[++next].c_str()));
                else
                    return fail("unknown property option '" + w[next] + "'");
            }
            shader.m_PropInfo.m_Props.push_back(property);
        }
        else
            return fail("unknown statement '" + op + "'");
    }
    // The text ran out inside a block. The message carries the number of the last line read, not
    // of the line that opened the block.
    if (pass != nullptr || subShader != nullptr)
        return fail("a pass or subshader has no end");
    // A quoted empty name fails here too, because the stored text is tested and not whether the
    // statement was seen.
    if (shader.m_Name.empty())
        return fail("the description names no shader");
    return true;
}
