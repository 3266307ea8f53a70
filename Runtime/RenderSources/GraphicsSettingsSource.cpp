/*
 * Turns text statements into graphics settings, one line at a time. ReadGraphicsSettingsSource
 * splits the text into words and passes the lines in order to a single SourceReader, whose
 * ReadStatement picks the setting by the first word and leaves tiers to ReadTier and object
 * references to ReadReference. The reader remembers the external files between lines, so an
 * "external" line has to come before the references that count it. References reach the settings
 * as new instance ids that only this writer has been told how to map, so the settings have to be
 * written with the same writer. The first bad line ends the reading.
 */
#include "Runtime/RenderSources/GraphicsSettingsSource.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"
#include "Runtime/SerializedFileWriter/SourceLines.h"

namespace
{
// The position of a name is the type number given to GetBuiltinShaderSettings, so the order must
// match the built-in shader types. Raising kBuiltinShaderTypeCount without adding a name here
// would leave a null entry, which the comparison in ReadStatement cannot take.
constexpr const char* kBuiltinNames[kBuiltinShaderTypeCount] = {
    "deferred", "deferredReflections", "legacyDeferred", "screenSpaceShadows",
    "depthNormals", "motionVectors", "lightHalo", "lensFlare"};

// Accepts a whole decimal word within low..high, both included. On failure value is left as it
// was.
bool ParseInt(const std::string& word, int64_t low, int64_t high, int64_t& value)
{
    if (word.empty())
        return false;
    // strtoll reports overflow through errno but does not clear it on success, so an old error
    // would otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(word.c_str(), &end, 10);
    // Anything left after the digits refuses the word, so "12x" fails instead of reading as 12.
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}

bool ParseInt32(const std::string& word, int32_t& value)
{
    int64_t parsed = 0;
    if (!ParseInt(word, INT32_MIN, INT32_MAX, parsed))
        return false;
    value = static_cast<int32_t>(parsed);
    return true;
}

// Takes exactly "0" or "1"; words such as "true", "01" or "2" are refused.
bool ParseSwitch(const std::string& word, bool& value)
{
    if (word != "0" && word != "1")
        return false;
    value = word == "1";
    return true;
}

bool ParseFloat(const std::string& word, float& value)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    value = std::strtof(word.c_str(), &end);
    // A number too large for a float comes back from strtof as infinity, so the finite check
    // covers overflow as well as a literal "inf" or "nan".
    return *end == '\0' && std::isfinite(value);
}

// State carried from line to line while one source is read. A failing method leaves its reason in
// problem without a line number; ReadGraphicsSettingsSource adds the source name and line.
struct SourceReader
{
    SerializedFileWriter& writer;
    std::vector<int32_t> fileIndexes;   // the writer's index of each "external" line, in order
    core::string problem;

    // "<file index> <path id>" at words[at], words[at + 1] to an instance id (0 for "0 0").
    bool ReadReference(const std::vector<std::string>& words, size_t at, int32_t& instanceID)
    {
        int64_t file = 0, pathID = 0;
        // The reference must be the last two words: "alwaysIncluded 1 72" has three words with at
        // = 1, "builtin lightHalo 1 1 72" has five with at = 3. The upper bound for the file is
        // the number of "external" lines read so far, so with none only file 0 passes.
        if (at + 2 != words.size() || !ParseInt(words[at], 0, static_cast<int64_t>(fileIndexes.size()), file) ||
            !ParseInt(words[at + 1], 0, INT64_MAX, pathID))
        {
            problem = "expected a file index (0 or an earlier \"external\") and a path id";
            return false;
        }
        instanceID = 0;
        if (file == 0 && pathID == 0)
            return true;
        // Each reference gets an id of its own, even when two statements name the same object.
        // File 0 is passed on as 0, and file n takes the index the writer returned for the n-th
        // "external" line, so file 1 reads fileIndexes[0].
        instanceID = Object::GenerateInstanceID();
        writer.MapInstanceID(instanceID, file == 0 ? 0 : fileIndexes[static_cast<size_t>(file - 1)], pathID);
        return true;
    }

    bool ReadTier(const std::vector<std::string>& words, GraphicsSettings& settings)
    {
        int64_t tier = 0;
        if (words.size() < 2 || !ParseInt(words[1], 1, GraphicsSettings::kTierCount, tier))
        {
            problem = "expected a tier of 1 to 3";
            return false;
        }
        // Tiers count from 1 in the text and from 0 in the settings: "tier 2" changes index 1.
        TierGraphicsSettings& values = settings.GetTierSettings(static_cast<int32_t>(tier - 1));
        for (size_t i = 2; i < words.size(); ++i)
        {
            const size_t equals = words[i].find('=');
            // Without an equals sign the whole word becomes the name and the value stays empty,
            // which both parsers refuse, so a bare "useHDR" is an error and not a switch turned
            // on.
            const std::string name = words[i].substr(0, equals);
            const std::string value = equals == std::string::npos ? std::string() : words[i].substr(equals + 1);
            // Only the parser of the matching name runs, and it writes straight into the tier;
            // settings the line does not name keep their values. A new tier setting needs a branch
            // here with the parser for its type.
            const bool ok = name == "renderingPath"          ? ParseInt32(value, values.renderingPath)
                            : name == "hdrMode"              ? ParseInt32(value, values.hdrMode)
                            : name == "realtimeGICPUUsage"   ? ParseInt32(value, values.realtimeGICPUUsage)
                            : name == "useCascadedShadowMaps" ? ParseSwitch(value, values.useCascadedShadowMaps)
                            : name == "enableLPPV"           ? ParseSwitch(value, values.enableLPPV)
                            : name == "useHDR"               ? ParseSwitch(value, values.useHDR)
                                                             : false;
            if (!ok)
            {
                problem = Format("'%s' is no tier setting=value", words[i].c_str());
                return false;
            }
        }
        return true;
    }

    // Handles one line, whose words must hold at least the statement's name. Each branch checks
    // its own word count, so surplus words are refused and not ignored.
    bool ReadStatement(const std::vector<std::string>& words, GraphicsSettings& settings)
    {
        const std::string& name = words[0];
        int32_t id = 0;
        if (name == "external")
        {
            if (words.size() != 2 || words[1].empty())
            {
                problem = "expected external \"file\"";
                return false;
            }
            // The position in this list is what later references count, so an entry must be added
            // for each "external" line, in order.
            fileIndexes.push_back(writer.AddExternalReference(words[1].c_str()));
            return true;
        }
        if (name == "builtin")
        {
            int32_t type = -1;
            for (int32_t i = 0; i < kBuiltinShaderTypeCount; ++i)
                if (words.size() >= 2 && words[1] == kBuiltinNames[i])
                    type = i;
            BuiltinShaderSettings& builtin = settings.GetBuiltinShaderSettings(type);
            if (type < 0 || words.size() < 3 || !ParseInt32(words[2], builtin.m_Mode))
            {
                problem = "expected builtin <type name> <mode> [<file index> <path id>]";
                return false;
            }
            // With only a mode given, the shader reference stays as it was.
            if (words.size() == 3)
                return true;
            if (!ReadReference(words, 3, id))
                return false;
            builtin.m_Shader = PPtr<Shader>::FromInstanceID(id);
            return true;
        }
        if (name == "alwaysIncluded" || name == "preloaded" || name == "spritesDefaultMaterial" ||
            name == "customRenderPipeline")
        {
            if (!ReadReference(words, 1, id))
                return false;
            // The first two statements append, so repeating them adds further entries, in source
            // order, and "0 0" adds an entry with instance id 0. The other two replace the earlier
            // value.
            if (name == "alwaysIncluded")
                settings.GetAlwaysIncludedShaders().push_back(PPtr<Shader>::FromInstanceID(id));
            else if (name == "preloaded")
                settings.GetPreloadedShaders().push_back(PPtr<ShaderVariantCollection>::FromInstanceID(id));
            else if (name == "spritesDefaultMaterial")
                settings.SetDefaultSpriteMaterial(PPtr<Material>::FromInstanceID(id));
            else
                settings.SetCustomRenderPipeline(PPtr<MonoBehaviour>::FromInstanceID(id));
            return true;
        }
        if (name == "tier")
            return ReadTier(words, settings);
        if (name == "transparencySortMode")
        {
            int32_t mode = 0;
            if (words.size() != 2 || !ParseInt32(words[1], mode))
            {
                problem = "expected transparencySortMode <int>";
                return false;
            }
            settings.SetTransparencySortMode(mode);
            return true;
        }
        if (name == "transparencySortAxis")
        {
            // Parsed into a local first, so a bad component leaves the axis in the settings
            // unchanged.
            Vector3f axis;
            if (words.size() != 4 || !ParseFloat(words[1], axis.x) || !ParseFloat(words[2], axis.y) ||
                !ParseFloat(words[3], axis.z))
            {
                problem = "expected transparencySortAxis <x> <y> <z>";
                return false;
            }
            settings.SetTransparencySortAxis(axis);
            return true;
        }
        if (name == "lightsUseLinearIntensity" || name == "lightsUseColorTemperature")
        {
            bool value = false;
            if (words.size() != 2 || !ParseSwitch(words[1], value))
            {
                problem = Format("expected %s 0 or 1", name.c_str());
                return false;
            }
            if (name == "lightsUseLinearIntensity")
                settings.SetLightsUseLinearIntensity(value);
            else
                settings.SetLightsUseColorTemperature(value);
            return true;
        }
        problem = Format("unknown statement '%s'", name.c_str());
        return false;
    }
};
}  // namespace

bool ReadGraphicsSettingsSource(const core::string& text, const char* sourceName, GraphicsSettings& settings,
                                SerializedFileWriter& writer, core::string& error)
{
    std::vector<SourceLine> lines;
    if (!SplitSourceLines(text, core::string(sourceName), lines, error))
        return false;
    // One reader serves all lines; a new one for each line would lose the "external" files that
    // later references count.
    SourceReader reader{writer, {}, {}};
    for (const SourceLine& line : lines)
    {
        if (!reader.ReadStatement(line.words, settings))
        {
            error = Format("%s line %d: %s", sourceName, line.number, reader.problem.c_str());
            return false;
        }
    }
    return true;
}
