// vexra-gi-precompute: makes the precomputed realtime GI files of a text scene of quads.
//
//     vexra-gi-precompute <scene text> <folder>
//     vexra-gi-precompute --report <scene text> <folder>   (solves the written files with the
//                                                          scene's lights and prints texels)
//
// Scene text, one record a line ('#' starts a comment):
//     system <name>
//     quad <name> <chart width> <chart height> <corner x y z> <edge u x y z> <edge v x y z>
//          albedo <r g b> [emissive <r g b>]
//     probe <x y z>
//     light point <x y z> <r g b> <range>
// Each quad is one chart of width x height texels, one cluster per texel, facing u x v. Form
// factors between clusters are ray-cast against every quad; the probes of the scene form one probe
// set over the system. Files are written under the folder by the hash's text form (two-digit
// folder, then "<hash>.<kind>", with ".neo" after "iws", "rsc" and "rpc"), beside a
// "gi-mapping.txt" listing the system's hashes, atlas size, the probe set's hash with its probes'
// positions and the quads' rectangles.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Kits/Enlighten/EnlightenSolver.h"
#include "Runtime/Core/Containers/StringUtility.h"
#include "Runtime/Core/Math/SpookyHash.h"

using namespace Enlighten;

namespace
{
// Turns a text description of quads into precomputed lighting files, or solves files written
// earlier and prints the result. ParseScene fills a Scene, Build derives the clusters, form
// factors, probe transfers and materials from it into a Built, and WriteFiles stores those. File
// names come from a hash of the scene text, so Report finds the files only when it is given
// exactly the text they were made from. The index of a quad is also the index of its chart and its
// material; the steps rely on that shared order.
struct V3
{
    float x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Length(V3 a) { return std::sqrt(Dot(a, a)); }
// The length must not be zero. For quads ParseScene ensures this by refusing edges whose cross
// product is nearly zero.
V3 Normalized(V3 a) { return a * (1.0f / Length(a)); }

// A parallelogram spanned from the corner by the edges u and v. Swapping the edges turns the
// normal round, and with it the side that gives and receives light.
struct Quad
{
    std::string name;
    int width = 1, height = 1;
    V3 corner, u, v, albedo, emissive;
    V3 Normal() const { return Normalized(Cross(u, v)); }
};
struct Scene
{
    std::string system = "system";
    std::vector<Quad> quads;
    std::vector<V3> probes;
    std::vector<LightRecord> lights;
};

// ParseScene reports a line that would go past one of these limits as an error instead of dropping
// the record.
constexpr int kMaxQuads = 256, kMaxChartEdge = 64, kMaxSceneProbes = 256, kMaxSceneLights = 64;

bool ReadV3(std::istringstream& in, V3& v) { return bool(in >> v.x >> v.y >> v.z); }

// Stops at the first bad line and names it in error; records read before it stay in the scene, so
// the scene is usable only when this returns true.
bool ParseScene(const std::string& text, Scene& scene, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        // The comment is cut off before the words are read, so a '#' ends the line even in the
        // middle of a name.
        if (const size_t hash = line.find('#'); hash != std::string::npos)
            line.resize(hash);
        std::istringstream in(line);
        std::string word;
        if (!(in >> word))
            continue;
        bool ok = true;
        if (word == "system")
            ok = bool(in >> scene.system);
        else if (word == "quad")
        {
            Quad q;
            std::string albedoWord;
            ok = bool(in >> q.name >> q.width >> q.height) && ReadV3(in, q.corner) && ReadV3(in, q.u) &&
                 ReadV3(in, q.v) && (in >> albedoWord) && albedoWord == "albedo" && ReadV3(in, q.albedo);
            std::string emissiveWord;
            // The emissive part is optional: no further word leaves ok true and the colour at
            // zero, while a word other than "emissive" makes the line invalid.
            if (ok && (in >> emissiveWord))
                ok = emissiveWord == "emissive" && ReadV3(in, q.emissive);
            // The cross product's length is the area of the quad. Refusing areas near zero keeps
            // Normal() and the cluster areas in Build usable.
            ok = ok && q.width >= 1 && q.height >= 1 && q.width <= kMaxChartEdge && q.height <= kMaxChartEdge &&
                 Length(Cross(q.u, q.v)) > 1e-6f && scene.quads.size() < kMaxQuads;
            if (ok)
                scene.quads.push_back(q);
        }
        else if (word == "probe")
        {
            V3 p;
            ok = ReadV3(in, p) && scene.probes.size() < kMaxSceneProbes;
            if (ok)
                scene.probes.push_back(p);
        }
        else if (word == "light")
        {
            std::string kind;
            V3 position, colour;
            LightRecord light{};
            ok = (in >> kind) && kind == "point" && ReadV3(in, position) && ReadV3(in, colour) && (in >> light.range) &&
                 light.range > 0 && scene.lights.size() < kMaxSceneLights;
            light.type = kLightPoint;
            light.position[0] = position.x, light.position[1] = position.y, light.position[2] = position.z;
            light.colour[0] = colour.x, light.colour[1] = colour.y, light.colour[2] = colour.z;
            // Lights are numbered from 1 in the order of the text, so each has its own non-zero
            // guid.
            light.guid[0] = scene.lights.size() + 1;
            if (ok)
                scene.lights.push_back(light);
        }
        else
            ok = false;
        std::string rest;
        // A record has to use up its line: a surplus word, such as a fourth number after "probe",
        // is an error too.
        if (!ok || (in >> rest))
        {
            error = "line " + std::to_string(number) + ": \"" + line + "\" is not understood";
            return false;
        }
    }
    if (scene.quads.empty())
    {
        error = "the scene has no quads";
        return false;
    }
    return true;
}

// The ray from a to b meets a quad other than the two it joins (skipA, skipB).
bool Blocked(const Scene& scene, V3 a, V3 b, int skipA, int skipB)
{
    // With d the whole way from a to b, t is the fraction of it at which the quad's plane is met:
    // 0 at a and 1 at b.
    const V3 d = b - a;
    for (int q = 0; q < int(scene.quads.size()); ++q)
    {
        if (q == skipA || q == skipB)
            continue;
        const Quad& quad = scene.quads[q];
        const V3 n = Cross(quad.u, quad.v);
        const float denom = Dot(n, d);
        // The ray runs parallel to the plane, and the division below would have no useful result.
        if (std::fabs(denom) < 1e-9f)
            continue;
        const float t = Dot(n, quad.corner - a) / denom;
        // Hits at either end do not count, so that surfaces touching an end point do not block it.
        // The margin is a fraction of the ray: on the 1000-unit rays of SkyVisibility it is 0.1
        // units.
        if (t <= 1e-4f || t >= 1 - 1e-4f)
            continue;
        const V3 p = a + d * t - quad.corner;
        // Position of the hit along each edge, as a fraction of that edge: 0 to 1 on both means
        // inside the quad.
        const float s = Dot(p, quad.u) / Dot(quad.u, quad.u), r = Dot(p, quad.v) / Dot(quad.v, quad.v);
        if (s >= 0 && s <= 1 && r >= 0 && r <= 1)
            return true;
    }
    return false;
}

// Directions spread over the sphere (a Fibonacci spiral).
V3 SphereDirection(int i, int n)
{
    // Heights are the middles of n equal slices, so neither pole is hit exactly: for n = 128 they
    // run from 127/128 down to -127/128. Equal slices of height have equal area on a sphere, which
    // gives the directions equal weight.
    const float z = 1 - (2 * float(i) + 1) / float(n);
    const float r = std::sqrt(std::max(0.0f, 1 - z * z));
    const float phi = float(i) * 2.39996323f;
    return {r * std::cos(phi), r * std::sin(phi), z};
}

// Fraction of the hemisphere around n (whole sphere when n is zero) not blocked within 1000 units.
float SkyVisibility(const Scene& scene, V3 p, V3 n, int skip)
{
    constexpr int kRays = 128;
    int open = 0, cast = 0;
    for (int i = 0; i < kRays; ++i)
    {
        const V3 d = SphereDirection(i, kRays);
        // Directions below the surface are left out of the count as well, so the result is a
        // fraction of the hemisphere's rays and an open surface gets 1.
        if (Length(n) > 0 && Dot(d, n) <= 0)
            continue;
        ++cast;
        open += Blocked(scene, p, p + d * 1000.0f, skip, skip) ? 0 : 1;
    }
    return cast ? float(open) / float(cast) : 0.0f;
}

// Holds the contents of the files between Build and WriteFiles and owns the data blocks, which the
// destructor frees. Keep to one instance passed by reference, as main does. The plain vectors are
// either copied into blocks at the end of Build or written directly by WriteFiles.
struct Built
{
    InputWorkspace workspace;
    RadSystemCore core;
    RadProbeSetCore probes;
    ClusterAlbedoWorkspaceMaterialData albedo;
    std::vector<float> visibility;
    std::vector<int32_t> chartMap;
    std::vector<uint8_t> albedoTexels;
    std::vector<ChartRecord> charts;
    std::vector<ClusterRecord> clusters;
    std::vector<V3> clusterAlbedo, clusterEmissive;
    uint32_t width = 0, height = 0;
    ~Built()
    {
        for (DataBlock& b : workspace.blocks) FreeDataBlock(b);
        for (DataBlock& b : core.blocks) FreeDataBlock(b);
        for (DataBlock& b : probes.blocks) FreeDataBlock(b);
        for (DataBlock& b : albedo.blocks) FreeDataBlock(b);
    }
};

// Copies the records as raw bytes, so T must be a plain struct or number without pointers, laid
// out just as the readers expect it.
template <typename T>
bool SetRecords(DataBlock& block, const std::vector<T>& records)
{
    return SetBlockBytes(block, records.data(), int32_t(records.size() * sizeof(T)), 1);
}

// Runs in a fixed order: charts give the atlas size, clusters need the charts, and form factors
// and probes need the complete cluster list. On false the output is partly filled and must not be
// written.
bool Build(const Scene& scene, const Hash128& systemHash, Built& out)
{
    // Charts side by side in one row.
    for (const Quad& q : scene.quads)
    {
        out.charts.push_back({out.width, 0, uint32_t(q.width), uint32_t(q.height)});
        out.width += uint32_t(q.width);
        out.height = std::max(out.height, uint32_t(q.height));
    }
    // The charts are never wrapped to a second row, so the sum of the quads' widths is what this
    // limits.
    if (out.width > kMaxOutputEdge)
        return false;
    // Texels below a chart that is lower than the atlas belong to no quad; they keep -1 in the map
    // and a transparent black albedo.
    out.chartMap.assign(size_t(out.width) * out.height, -1);
    out.albedoTexels.assign(size_t(out.width) * out.height * 4, 0);
    std::vector<int> clusterQuad;
    std::vector<TexelWeightRecord> weights;
    for (size_t qi = 0; qi < scene.quads.size(); ++qi)
    {
        const Quad& q = scene.quads[qi];
        // Each texel covers an equal share of the quad: edges of 2 and 1 with 4 x 2 texels give 2
        // / 8 = 0.25.
        const float area = Length(Cross(q.u, q.v)) / float(q.width * q.height);
        for (int y = 0; y < q.height; ++y)
            for (int x = 0; x < q.width; ++x)
            {
                const V3 p = q.corner + q.u * ((float(x) + 0.5f) / float(q.width)) + q.v * ((float(y) + 0.5f) / float(q.height));
                const V3 n = q.Normal();
                // Example: a quad after one of width 8, in an atlas 12 wide, has its chart at x =
                // 8, so its texel (1, 2) gets tx = 9 and texel = 2 * 12 + 9 = 33.
                const uint32_t tx = out.charts[qi].x + uint32_t(x), texel = uint32_t(y) * out.width + tx;
                ClusterRecord c{{p.x, p.y, p.z}, {n.x, n.y, n.z}, area, uint32_t(qi),
                                {(float(tx) + 0.5f) / float(out.width), (float(y) + 0.5f) / float(out.height)}};
                // Has to come before the cluster is added, as the current list size is the index
                // the cluster is about to get. The weight is 1 because one cluster alone supplies
                // the texel.
                weights.push_back({texel, uint32_t(out.clusters.size()), 1.0f});
                out.chartMap[texel] = int32_t(qi);
                const V3 a = q.albedo;
                const float rgb[3] = {a.x, a.y, a.z};
                // Albedo is clamped to 0..1 before the conversion, since values outside would not
                // fit a byte: 0.5 becomes 128 and 1.7 becomes 255.
                for (int k = 0; k < 3; ++k)
                    out.albedoTexels[size_t(texel) * 4 + k] = uint8_t(std::lround(std::clamp(rgb[k], 0.0f, 1.0f) * 255));
                out.albedoTexels[size_t(texel) * 4 + 3] = 255;
                out.clusters.push_back(c);
                clusterQuad.push_back(int(qi));
                out.clusterAlbedo.push_back(q.albedo);
                out.clusterEmissive.push_back(q.emissive);
            }
    }
    const uint32_t count = uint32_t(out.clusters.size());
    // Tested before the pair loops, whose cost grows with the square of the cluster count and with
    // a ray against the quads for each facing pair.
    if (count > kMaxClusters)
        return false;
    // Form factors: F[i][j] = cos_i cos_j A_j / (pi r^2 + A_j), visible pairs only, rows at most 1.
    std::vector<FormFactorRecord> factors;
    // The factors of one receiver i are added one after another, so each row is a contiguous run
    // beginning at rowStart.
    for (uint32_t i = 0; i < count; ++i)
    {
        const ClusterRecord& ci = out.clusters[i];
        const V3 pi{ci.position[0], ci.position[1], ci.position[2]}, ni{ci.normal[0], ci.normal[1], ci.normal[2]};
        const size_t rowStart = factors.size();
        float rowSum = 0;
        for (uint32_t j = 0; j < count; ++j)
        {
            if (clusterQuad[j] == clusterQuad[i])
                continue;  // a flat quad does not see itself
            const ClusterRecord& cj = out.clusters[j];
            const V3 pj{cj.position[0], cj.position[1], cj.position[2]}, nj{cj.normal[0], cj.normal[1], cj.normal[2]};
            const V3 d = pj - pi;
            const float r2 = Dot(d, d), r = std::sqrt(r2);
            const float cosI = Dot(ni, d) / r, cosJ = -Dot(nj, d) / r;
            // Both clusters have to face each other. The cheap sign tests come first so that the
            // ray is cast only for pairs that could exchange light.
            if (cosI <= 0 || cosJ <= 0 || Blocked(scene, pi, pj, clusterQuad[i], clusterQuad[j]))
                continue;
            // The added area keeps the factor below 1 for close pairs, where dividing by r2 alone
            // would grow without limit. Two facing clusters of area 1 at distance 1 give 1 / (3.14
            // + 1), about 0.24.
            const float f = cosI * cosJ * cj.area / (3.14159265f * r2 + cj.area);
            if (f > 1e-6f)
            {
                factors.push_back({i, j, f});
                rowSum += f;
            }
        }
        // A row above 1 would hand a cluster more light than the others send out, and the bounces
        // could grow. A row summing to 1.25 has its factor 0.5 scaled to 0.4; rows below 1 stay as
        // they are, the remainder being open space.
        if (rowSum > 1)
            for (size_t k = rowStart; k < factors.size(); ++k)
                factors[k].factor /= rowSum;
        // One value for each cluster, in cluster order; WriteFiles stores the list as it stands
        // and Report passes it on to the solver.
        out.visibility.push_back(SkyVisibility(scene, pi + ni * 1e-3f, ni, clusterQuad[i]));
    }
    out.workspace.header = {count, uint32_t(out.charts.size()), out.width, out.height};
    out.core.header = {out.width, out.height, count, uint32_t(factors.size()), uint32_t(weights.size()), {}, {}};
    // The same hash goes into the core and into the probe set header below, which ties the probe
    // set to this system.
    std::memcpy(out.core.header.systemGuid, &systemHash, 16);
    // Probes: each visible cluster's SH projection by its solid angle.
    std::vector<ProbeTransferRecord> transfers;
    std::vector<float> probeVisibility;
    for (uint32_t p = 0; p < scene.probes.size(); ++p)
    {
        const V3 probe = scene.probes[p];
        for (uint32_t c = 0; c < count; ++c)
        {
            const ClusterRecord& cl = out.clusters[c];
            const V3 d = V3{cl.position[0], cl.position[1], cl.position[2]} - probe;
            const float r2 = Dot(d, d), r = std::sqrt(r2);
            const float cosC = -Dot(V3{cl.normal[0], cl.normal[1], cl.normal[2]}, d) / r;
            // A probe lies on no quad, so only the cluster's own quad is exempt from blocking,
            // passed for both ends. Clusters turned away from the probe add nothing.
            if (r < 1e-5f || cosC <= 0 || Blocked(scene, probe, probe + d, clusterQuad[c], clusterQuad[c]))
                continue;
            ProbeTransferRecord t{p, c, {}};
            const float dir[3] = {d.x / r, d.y / r, d.z / r};
            ShBasis(dir, t.coefficients);
            // Area 1 seen straight on from distance 2 covers 1 / 4 = 0.25. Very near clusters
            // would exceed what a flat surface can cover, so the value is capped at the half
            // sphere, 2 pi.
            const float solidAngle = std::min(cl.area * cosC / r2, 2 * 3.14159265f);
            for (float& k : t.coefficients)
                k *= solidAngle;
            transfers.push_back(t);
        }
        // A zero normal selects the whole sphere, and -1 matches no quad index, so each quad can
        // block the probe's view.
        probeVisibility.push_back(SkyVisibility(scene, probe, V3{}, -1));
    }
    out.probes.header = {uint32_t(scene.probes.size()), count, uint32_t(transfers.size()), 2, {}, {}};
    std::memcpy(out.probes.header.systemGuid, &systemHash, 16);
    // Materials: one per quad.
    std::vector<uint32_t> clusterMaterials(clusterQuad.begin(), clusterQuad.end());
    std::vector<uint64_t> guids;
    for (size_t q = 0; q < scene.quads.size(); ++q)
    {
        Hash128 h;
        SpookyHash::Hash128(scene.quads[q].name.data(), scene.quads[q].name.size(), &h.hash1, &h.hash2);
        guids.push_back(h.hash1);
        guids.push_back(h.hash2);
    }
    out.albedo.header = {count, uint32_t(scene.quads.size()), {}};
    // The first block that cannot be set ends the chain and makes Build fail.
    return SetRecords(out.workspace.blocks[0], out.clusters) && SetRecords(out.workspace.blocks[1], out.charts) &&
           SetRecords(out.workspace.blocks[2], out.chartMap) && SetRecords(out.core.blocks[0], factors) &&
           SetRecords(out.core.blocks[2], weights) && SetRecords(out.probes.blocks[0], transfers) &&
           SetRecords(out.probes.blocks[1], probeVisibility) && SetRecords(out.albedo.blocks[0], clusterMaterials) &&
           SetRecords(out.albedo.blocks[1], guids);
}

// A hash beginning "ab" gives "ab/ab....rsc.neo" for the kind "rsc" and "ab/ab....caw" for "caw".
// Writing and reporting both build names here, so they cannot drift apart.
std::string FileName(const Hash128& hash, const char* kind)
{
    const core::string text = Hash128ToString(&hash);
    const std::string hex(text.c_str());
    std::string name = hex.substr(0, 2) + "/" + hex + "." + kind;
    if (!std::strcmp(kind, "iws") || !std::strcmp(kind, "rsc") || !std::strcmp(kind, "rpc"))
        name += ".neo";
    return name;
}

// Writes beside the target and then renames, so a reader finds either the old file or the new one,
// not a half-written one. Only the last folder level is created, so the output folder itself must
// exist already. The result of mkdir is ignored because the folder is often there from an earlier
// file.
bool WriteBytes(const std::string& folder, const std::string& name, const std::string& bytes)
{
    const std::string path = folder + "/" + name;
    ::mkdir(path.substr(0, path.rfind('/')).c_str(), 0755);
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out)
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// Appends the value in the byte order and layout of the machine running the tool; T must be
// trivially copyable.
template <typename T>
void Put(std::string& bytes, const T& value)
{
    bytes.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

// Converts each kit structure to bytes first and only then touches the disk, apart from the probe
// files, which are made after the system's files have been written.
bool WriteFiles(const std::string& folder, const Scene& scene, const Hash128& system, const Hash128& probes, const Built& b)
{
    Geo::MemoryStream iws, rsc, rpc, caw, rgb;
    Geo::GeoRGBXTexture texture;
    if (!WriteInputWorkspace(b.workspace, iws) || !WriteRadSystemCore(b.core, rsc) ||
        !WriteClusterAlbedoWorkspaceMaterialData(b.albedo, caw) || !texture.Create(int32_t(b.width), int32_t(b.height)))
        return false;
    std::memcpy(texture.GetTexels(), b.albedoTexels.data(), b.albedoTexels.size());
    if (!texture.Save(rgb))
        return false;
    std::string vis, ecm, pos;
    // The byte count goes in front, which Report checks: 8 clusters give the number 32 followed by
    // 32 bytes.
    Put(vis, int32_t(b.visibility.size() * 4));
    vis.append(reinterpret_cast<const char*>(b.visibility.data()), b.visibility.size() * 4);
    Put(ecm, int32_t(b.width));
    Put(ecm, int32_t(b.height));
    ecm.append(reinterpret_cast<const char*>(b.chartMap.data()), b.chartMap.size() * 4);
    bool ok = WriteBytes(folder, FileName(system, "iws"), iws.Bytes()) &&
              WriteBytes(folder, FileName(system, "rsc"), rsc.Bytes()) &&
              WriteBytes(folder, FileName(system, "caw"), caw.Bytes()) &&
              WriteBytes(folder, FileName(system, "rgb"), rgb.Bytes()) &&
              WriteBytes(folder, FileName(system, "vis"), vis) && WriteBytes(folder, FileName(system, "ecm"), ecm);
    // A scene without probes gets neither probe file, and the mapping then has no probe lines.
    if (ok && !scene.probes.empty())
    {
        if (!WriteRadProbeSetCore(b.probes, rpc))
            return false;
        Put(pos, uint32_t(scene.probes.size()));
        for (const V3& p : scene.probes)
        {
            // Positions are stored as four floats each, the last one fixed at 1.
            const float element[4] = {p.x, p.y, p.z, 1};
            pos.append(reinterpret_cast<const char*>(element), 16);
        }
        ok = WriteBytes(folder, FileName(probes, "rpc"), rpc.Bytes()) && WriteBytes(folder, FileName(probes, "pos"), pos);
    }
    std::ostringstream mapping;
    mapping << "system " << scene.system << " radiosity " << Hash128ToString(&system).c_str() << " atlas "
            << std::max(b.width, b.height) << "\n";
    if (!scene.probes.empty())
    {
        mapping << "probes " << Hash128ToString(&probes).c_str() << " count " << scene.probes.size() << "\n";
        for (const V3& p : scene.probes)
            mapping << "probe " << p.x << " " << p.y << " " << p.z << "\n";
    }
    for (size_t q = 0; q < scene.quads.size(); ++q)
        mapping << "chart " << scene.quads[q].name << " " << b.charts[q].x << " " << b.charts[q].y << " "
                << b.charts[q].width << " " << b.charts[q].height << "\n";
    // The mapping is written last and only when the other files succeeded, so a new mapping does
    // not name files that failed to be written.
    return ok && WriteBytes(folder, "gi-mapping.txt", mapping.str());
}

// Sets ok by whether the file could be opened; a missing file gives an empty string, the same as
// an empty file.
std::string ReadAll(const std::string& path, bool& ok)
{
    std::ifstream in(path, std::ios::binary);
    ok = bool(in);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads the written system back through the kit's readers, solves it with the scene's lights and
// emissive quads, and prints each chart's mean irradiance and the probes' ambient terms.
int Report(const std::string& folder, const Scene& scene, const Hash128& systemHash, const Hash128& probeHash)
{
    bool ok = false;
    Geo::MemoryStream iwsStream(ReadAll(folder + "/" + FileName(systemHash, "iws"), ok));
    Geo::MemoryStream rscStream(ReadAll(folder + "/" + FileName(systemHash, "rsc"), ok));
    const std::string vis = ReadAll(folder + "/" + FileName(systemHash, "vis"), ok);
    InputWorkspace* workspace = ReadInputWorkspace(iwsStream, kAllBlocks);
    RadSystemCore* core = ReadRadSystemCore(rscStream, 4);
    int32_t visBytes = 0;
    // A file shorter than its count cannot pass the test below: size() - 4 wraps round to a huge
    // unsigned number that does not equal the 0 left in visBytes. The -1 set there then prevents
    // the system from being created.
    if (vis.size() >= 4)
        std::memcpy(&visBytes, vis.data(), 4);
    if (visBytes < 0 || size_t(visBytes) != vis.size() - 4)
        visBytes = -1;
    CpuSystem* system = workspace && core && visBytes >= 0 ? CpuSystem::Create(*workspace, *core, vis.data() + 4, visBytes) : nullptr;
    int result = 1;
    if (system)
    {
        // These records belong to the workspace, so it is freed only after the last use of them.
        const ClusterRecord* clusters = Clusters(*workspace);
        for (uint32_t c = 0; c < system->ClusterCount(); ++c)
        {
            // The chart number stored in the file indexes the quads of the scene, which works
            // because Build makes one chart for each quad in the same order. The colours are the
            // scene's own, not the ones rounded to bytes in the texture.
            const Quad& q = scene.quads[clusters[c].chart];
            const float a[3] = {q.albedo.x, q.albedo.y, q.albedo.z}, e[3] = {q.emissive.x, q.emissive.y, q.emissive.z};
            for (int k = 0; k < 3; ++k)
                system->Albedo()[c * 3 + k] = a[k], system->Emissive()[c * 3 + k] = e[k];
        }
        SolverInputs inputs;
        inputs.lights = scene.lights.data();
        inputs.lightCount = int(scene.lights.size());
        inputs.bounces = 4;
        system->Solve(inputs);
        for (size_t q = 0; q < scene.quads.size(); ++q)
        {
            double sum[3] = {0, 0, 0};
            int n = 0;
            // A plain mean is also the mean by area, since Build gives the clusters of one quad
            // equal areas.
            for (uint32_t c = 0; c < system->ClusterCount(); ++c)
                if (clusters[c].chart == q)
                {
                    for (int k = 0; k < 3; ++k)
                        sum[k] += system->ClusterIrradiance()[c * 3 + k];
                    ++n;
                }
            std::printf("chart %s irradiance %.4f %.4f %.4f\n", scene.quads[q].name.c_str(), sum[0] / n, sum[1] / n, sum[2] / n);
        }
        // From here the system counts as read back; a probe set that cannot be read or created
        // sets the failure again.
        result = 0;
        if (!scene.probes.empty())
        {
            Geo::MemoryStream rpcStream(ReadAll(folder + "/" + FileName(probeHash, "rpc"), ok));
            RadProbeSetCore* probeCore = ReadRadProbeSetCore(rpcStream, kAllBlocks);
            ProbeSet* set = probeCore ? ProbeSet::Create(*probeCore, system->ClusterCount()) : nullptr;
            if (set)
            {
                set->Update(*system, nullptr);
                // Each probe has three groups of nine coefficients, one for each colour, and the
                // first of a group is printed. For probe 2 the green one is at (2 * 3 + 1) * 9 =
                // 63.
                for (uint32_t p = 0; p < set->ProbeCount(); ++p)
                    std::printf("probe %u ambient %.4f %.4f %.4f\n", p, set->Output()[(p * 3 + 0) * 9],
                                set->Output()[(p * 3 + 1) * 9], set->Output()[(p * 3 + 2) * 9]);
            }
            else
                result = 1;
            ProbeSet::Destroy(set);
            FreeRadProbeSetCore(probeCore);
        }
    }
    // Reached whether or not reading worked. The system goes before the workspace and the core it
    // was created from.
    CpuSystem::Destroy(system);
    FreeInputWorkspace(workspace);
    FreeRadSystemCore(core);
    if (result != 0)
        std::cerr << "vexra-gi-precompute: the written files do not read back\n";
    return result;
}

void PrintKitError(const char* message, void*) { std::cerr << "vexra-gi-precompute: " << message << "\n"; }
}  // namespace

// Returns 2 for wrong arguments, 1 when reading, building, writing or reporting fails, and 0 on
// success.
int main(int argc, char** argv)
{
    const bool report = argc == 4 && std::string(argv[1]) == "--report";
    if (argc != 3 && !report)
    {
        std::cerr << "usage: vexra-gi-precompute [--report] <scene text> <folder>\n";
        return 2;
    }
    // Installed before the first use of the kit. Being static, the allocator still exists when the
    // destructor of the local Built frees its blocks at the end of main.
    static Geo::AnsiAllocator allocator;
    Geo::SetMemoryAllocator(&allocator);
    Geo::SetErrorHandler(&PrintKitError, nullptr);
    const std::string scenePath = argv[report ? 2 : 1], folder = argv[report ? 3 : 2];
    bool readOk = false;
    const std::string text = ReadAll(scenePath, readOk);
    Scene scene;
    std::string error;
    if (!readOk)
        error = "cannot read " + scenePath;
    if (!readOk || !ParseScene(text, scene, error))
    {
        std::cerr << "vexra-gi-precompute: " << error << "\n";
        return 1;
    }
    // The system's radiosity hash: the scene text and the system name; the probe set's: the same
    // with the probes' mark.
    Hash128 systemHash, probeHash(1, 1);
    // The whole text is hashed, comments and spacing included, so any edit of the scene file leads
    // to new file names.
    SpookyHash::Hash128(text.data(), text.size(), &systemHash.hash1, &systemHash.hash2);
    SpookyHashAppend(scene.system.data(), scene.system.size(), systemHash);
    // SpookyHash takes the two words as seeds before it writes the result into them, so starting
    // from 1, 1 sets this hash apart from the system's although the text is the same.
    SpookyHash::Hash128(text.data(), text.size(), &probeHash.hash1, &probeHash.hash2);
    // Reporting builds nothing: it needs the files of an earlier run with the same text and
    // folder.
    if (report)
        return Report(folder, scene, systemHash, probeHash);
    Built built;
    ::mkdir(folder.c_str(), 0755);
    // The output folder has been created just above, as WriteBytes makes only the two-digit
    // folders inside it.
    if (!Build(scene, systemHash, built) || !WriteFiles(folder, scene, systemHash, probeHash, built))
    {
        std::cerr << "vexra-gi-precompute: could not write the GI files of " << scenePath << " to " << folder << "\n";
        return 1;
    }
    return 0;
}
