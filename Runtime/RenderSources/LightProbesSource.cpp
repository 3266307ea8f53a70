/*
 * Builds light-probe sets from text lines and hands them to a serialized-file writer.
 * MakeLightProbesFromSource creates the set, has ReadLightProbesSource fill it, then keeps it in a
 * shared list and adds it to the writer; ReleaseSourceLightProbes deletes what the list holds.
 * Probes, stored cells and hull normals go into the set as their lines are read, while tetrahedra
 * are gathered and turned into cells after the last line, when the number of probes is known.
 */
#include "Runtime/RenderSources/LightProbesSource.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/RenderLoop/LightProbes.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// Owns the sets that were added to a writer, until ReleaseSourceLightProbes. A set whose source
// failed is deleted at once and does not enter the list.
std::vector<LightProbes*> gSourceProbes;

// The words after the statement's name as numbers; false when one is not a finite number.
bool Numbers(std::istringstream& stream, std::vector<double>& out)
{
    std::string word;
    while (stream >> word)
    {
        char* end = nullptr;
        const double value = std::strtod(word.c_str(), &end);
        if (end == word.c_str() || *end != '\0' || !std::isfinite(value))
            return false;
        out.push_back(value);
    }
    return true;
}

// True for a whole number that fits an int32_t, which keeps the later casts well defined. Negative
// values pass, because a stored cell may use -1 as a neighbour; tetrahedra refuse them separately.
bool IsIndex(double value)
{
    return value == std::floor(value) && value >= -2147483648.0 && value <= 2147483647.0;
}
}  // namespace

// Statements append to the data the set already holds, and nothing is cleared first. After a
// failure the set may be partly filled, so the maker deletes it.
bool ReadLightProbesSource(const std::vector<std::pair<int, std::string>>& lines, LightProbes& probes,
                           core::string& error)
{
    LightProbeData& data = probes.GetData();
    std::vector<int32_t> tetrahedra;
    bool storedCells = false;
    for (const auto& [number, line] : lines)
    {
        // The number is copied in by name because a C++17 lambda cannot capture a structured
        // binding directly.
        auto fail = [&, number = number](const char* what) {
            error = Format("line %d: %s", number, what);
            return false;
        };
        std::istringstream stream(line);
        std::string op;
        stream >> op;
        // Handled before the numbers are parsed, since a name is free text. In "  name Cube
        // probes" the word is found at 2, the search goes on from 6 and the name starts at 7; a
        // bare "name" gives an empty one.
        if (op == "name")
        {
            const size_t at = line.find("name") + 4;
            const size_t start = line.find_first_not_of(" \t", at);
            probes.SetName(start == std::string::npos ? "" : line.substr(start).c_str());
            continue;
        }
        std::vector<double> n;
        if (!Numbers(stream, n))
            return fail("a value is not a number");
        if (op == "probe" && (n.size() == 3 || n.size() == 3 + SphericalHarmonicsL2::kFloatCount))
        {
            data.positions.push_back(Vector3f(float(n[0]), float(n[1]), float(n[2])));
            // Starts at zero, so a probe given by position alone has no light. With all 30
            // numbers, n[3] to n[29] fill sh[0] to sh[26].
            SphericalHarmonicsL2 sh{};
            for (size_t i = 3; i < n.size(); ++i)
                sh.sh[i - 3] = float(n[i]);
            data.coefficients.push_back(sh);
        }
        else if (op == "tetrahedron" && n.size() == 4)
        {
            for (double v : n)
            {
                if (!IsIndex(v) || v < 0)
                    return fail("a tetrahedron names probes by index");
                tetrahedra.push_back(int32_t(v));
            }
        }
        else if (op == "cell" && n.size() == 20)
        {
            // The 20 numbers are four probes, four neighbours and twelve matrix values; only the
            // first eight have to be indices. They are not compared with the counts here, so
            // damaged cells can be written for the load checks to refuse.
            for (int32_t i = 0; i < 8; ++i)
                if (!IsIndex(n[i]))
                    return fail("a cell's probes and neighbours are indices");
            LightProbeTetrahedron cell{};
            for (int32_t i = 0; i < 4; ++i)
            {
                cell.probes[i] = int32_t(n[i]);
                cell.neighbours[i] = int32_t(n[4 + i]);
            }
            // The matrix is given row by row, four values a row: i = 5 takes n[13] into
            // matrix[1][1].
            for (int32_t i = 0; i < 12; ++i)
                cell.matrix[i / 4][i % 4] = float(n[8 + i]);
            data.cells.push_back(cell);
            storedCells = true;
        }
        else if (op == "normal" && n.size() == 3)
            data.hullNormals.push_back(Vector3f(float(n[0]), float(n[1]), float(n[2])));
        else
            return fail("unknown or malformed light-probe statement");
    }
    if (!tetrahedra.empty())
    {
        if (storedCells || !data.hullNormals.empty())
        {
            error = "tetrahedra and stored cells or normals do not mix";
            return false;
        }
        // Checked only now so that a tetrahedron line may come before the probes it names. Errors
        // from the whole set, like this one, name no line.
        for (int32_t index : tetrahedra)
            if (index >= int32_t(data.positions.size()))
            {
                error = Format("a tetrahedron names probe %d of %d", index, int32_t(data.positions.size()));
                return false;
            }
        // Each statement added exactly four indices, so the division leaves no remainder.
        if (!data.SetTetrahedra(tetrahedra.data(), int32_t(tetrahedra.size() / 4)))
        {
            error = "the tetrahedra do not form cells";
            return false;
        }
    }
    return true;
}

bool MakeLightProbesFromSource(const char* className, int64_t pathID,
                               const std::vector<std::pair<int, std::string>>& lines, SerializedFileWriter& writer,
                               core::string& error)
{
    if (std::strcmp(className, "LightProbes") != 0)
    {
        error = Format("no maker for engine objects of class %s", className);
        return false;
    }
    LightProbes* probes = Object::Produce<LightProbes>();
    if (!ReadLightProbesSource(lines, *probes, error))
    {
        Object::Delete(probes);
        return false;
    }
    gSourceProbes.push_back(probes);
    writer.AddObject(pathID, *probes);
    return true;
}

void ReleaseSourceLightProbes()
{
    for (LightProbes* probes : gSourceProbes)
        Object::Delete(probes);
    gSourceProbes.clear();
}
