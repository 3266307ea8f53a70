/*
 * Turns a scene object and its descendants into ASCII FBX 7.3 text and saves it as a UTF-8 file.
 * ExportToFile checks the path, and BuildDocument assembles the text in memory from separate
 * object and connection buffers. Materials are gathered first, then the hierarchy is walked depth
 * first, and the material text is appended after it. Blocks and connections refer to each other
 * only by number: models and geometries get random ids, while a material's id is recomputed from
 * its instance id wherever it is needed. The mirroring of positions, normals, rotations and
 * winding forms one convention and must change together.
 */
#include "Game/Scene/Export/SceneFbxExporter.h"

#include <string_view>

#include "Game/Common/Utf8Text.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/File.h"
#include "Kits/Corvic/Guid.h"
#include "Kits/Corvic/Scanned.h"
#include "ScriptingAPI/ApplicationClasses.h"
#include "ScriptingAPI/DebugClasses.h"
#include "ScriptingAPI/RendererClasses.h"

namespace Game
{
namespace
{
// Every line ends with the platform's line terminator; array elements and a connection's two ids
// are separated by one comma.
constexpr char kFbxLineEnd[] = "\n";
constexpr char kFbxSeparator[] = ",";
constexpr char kFbxQuote[] = "\"";
constexpr char kFbxNameSeparator[] = "_";

constexpr std::string_view kFbxHeaderLines[] = {
    "; FBX 7.3.0 project file",
    "; Scene objects with their meshes and materials, written by the game's scene exporter",
    "; ----------------------------------------------------",
    "; Mirrored across X: positions and normals negate X, rotations Y and Z, triangles wind the other way",
};
// The brace opened here stays open across the time stamp, the creator line and the scene info, so
// those parts have to be written before kFbxGlobalPart, which closes it.
constexpr std::string_view kFbxHeaderExtensionLines[] = {"FBXHeaderExtension:  {", "\tFBXHeaderVersion: 1003",
                                                         "\tFBXVersion: 7300"};
constexpr std::string_view kFbxTimeStampLines[] = {"\tCreationTimeStamp:  {", "\t\tVersion: 1000"};
// Paired by position with the stamp array in BuildDocument: year, month, day, hour, minute,
// second, millisecond. Adding or reordering entries here means doing the same there.
constexpr std::string_view kFbxTimeStampPrefixes[] = {
    "\t\tYear: ", "\t\tMonth: ", "\t\tDay: ", "\t\tHour: ", "\t\tMinute: ", "\t\tSecond: ", "\t\tMillisecond: "};
constexpr std::string_view kFbxTimeStampEnd = "\t}";
constexpr std::string_view kFbxCreatorPrefix = "\tCreator: \"";
constexpr std::string_view kFbxSceneInfoLines[] = {
    "\tSceneInfo: \"SceneInfo::GlobalInfo\", \"UserData\" {",
    "\t\tType: \"UserData\"",
    "\t\tVersion: 100",
    "\t\tMetaData:  {",
    "\t\t\tVersion: 100",
    "\t\t\tTitle: \"\"",
    "\t\t\tSubject: \"\"",
    "\t\t\tAuthor: \"\"",
    "\t\t\tKeywords: \"\"",
    "\t\t\tRevision: \"\"",
    "\t\t\tComment: \"\"",
    "\t\t}",
    "\t\tProperties70:  {",
};
constexpr std::string_view kFbxUrlPrefixes[] = {"\t\t\tP: \"DocumentUrl\", \"KString\", \"Url\", \"\", \"",
                                                "\t\t\tP: \"SrcDocumentUrl\", \"KString\", \"Url\", \"\", \""};
constexpr std::string_view kFbxSceneInfoTail[] = {
    "\t\t\tP: \"Original\", \"Compound\", \"\", \"\"",
    "\t\t\tP: \"Original|ApplicationVendor\", \"KString\", \"\", \"\", \"\"",
    "\t\t\tP: \"Original|ApplicationName\", \"KString\", \"\", \"\", \"\"",
    "\t\t\tP: \"Original|ApplicationVersion\", \"KString\", \"\", \"\", \"\"",
    "\t\t\tP: \"Original|DateTime_GMT\", \"DateTime\", \"\", \"\", \"\"",
    "\t\t\tP: \"Original|FileName\", \"KString\", \"\", \"\", \"\"",
    "\t\t\tP: \"LastSaved\", \"Compound\", \"\", \"\"",
    "\t\t\tP: \"LastSaved|ApplicationVendor\", \"KString\", \"\", \"\", \"\"",
    "\t\t\tP: \"LastSaved|ApplicationName\", \"KString\", \"\", \"\", \"\"",
    "\t\t\tP: \"LastSaved|ApplicationVersion\", \"KString\", \"\", \"\", \"\"",
    "\t\t\tP: \"LastSaved|DateTime_GMT\", \"DateTime\", \"\", \"\", \"\"",
};
// Closes Properties70 and then SceneInfo, leaving the header extension itself still open.
constexpr std::string_view kFbxSceneInfoEnd[] = {"\t\t}", "\t}"};
// The global settings, documents, references and definitions: the same in every document (no
// object counts), the header extension's closing line first; two of its lines are empty, the last
// one of them ending the document buffer.
constexpr std::string_view kFbxGlobalPart = R"FBX(}
; Global settings
;------------------------------------------------------------------

GlobalSettings:  {
	Version: 1000
	Properties70:  {
		P: "UpAxis", "int", "Integer", "",1
		P: "UpAxisSign", "int", "Integer", "",1
		P: "FrontAxis", "int", "Integer", "",2
		P: "FrontAxisSign", "int", "Integer", "",1
		P: "CoordAxis", "int", "Integer", "",0
		P: "CoordAxisSign", "int", "Integer", "",1
		P: "OriginalUpAxis", "int", "Integer", "",1
		P: "OriginalUpAxisSign", "int", "Integer", "",1
		P: "UnitScaleFactor", "double", "Number", "",100
		P: "OriginalUnitScaleFactor", "double", "Number", "",100
		P: "AmbientColor", "ColorRGB", "Color", "",0,0,0
		P: "DefaultCamera", "KString", "", "", "Producer Perspective"
		P: "TimeMode", "enum", "", "",11
		P: "TimeProtocol", "enum", "", "",2
		P: "SnapOnFrameMode", "enum", "", "",0
		P: "TimeSpanStart", "KTime", "Time", "",0
		P: "TimeSpanStop", "KTime", "Time", "",46186158000
		P: "CustomFrameRate", "double", "Number", "",-1
		P: "TimeMarker", "Compound", "", ""
		P: "CurrentTimeMarker", "int", "Integer", "",-1
	}
}
; Documents Description
;------------------------------------------------------------------
Documents:  {
	Count: 1
	Document: 1000000000, "", "Scene" {
		Properties70:  {
			P: "SourceObject", "object", "", ""
			P: "ActiveAnimStackName", "KString", "", "", ""
		}
		RootNode: 0
	}
}
; Document References
;------------------------------------------------------------------
References:  {
}
; Object definitions
;------------------------------------------------------------------
Definitions:  {
	Version: 100
	ObjectType: "GlobalSettings" {
	}
	ObjectType: "Model" {
		PropertyTemplate: "FbxNode" {
			Properties70:  {
				P: "QuaternionInterpolate", "enum", "", "",0
				P: "RotationOffset", "Vector3D", "Vector", "",0,0,0
				P: "RotationPivot", "Vector3D", "Vector", "",0,0,0
				P: "ScalingOffset", "Vector3D", "Vector", "",0,0,0
				P: "ScalingPivot", "Vector3D", "Vector", "",0,0,0
				P: "TranslationActive", "bool", "", "",0
				P: "TranslationMin", "Vector3D", "Vector", "",0,0,0
				P: "TranslationMax", "Vector3D", "Vector", "",0,0,0
				P: "TranslationMinX", "bool", "", "",0
				P: "TranslationMinY", "bool", "", "",0
				P: "TranslationMinZ", "bool", "", "",0
				P: "TranslationMaxX", "bool", "", "",0
				P: "TranslationMaxY", "bool", "", "",0
				P: "TranslationMaxZ", "bool", "", "",0
				P: "RotationOrder", "enum", "", "",0
				P: "RotationSpaceForLimitOnly", "bool", "", "",0
				P: "RotationStiffnessX", "double", "Number", "",0
				P: "RotationStiffnessY", "double", "Number", "",0
				P: "RotationStiffnessZ", "double", "Number", "",0
				P: "AxisLen", "double", "Number", "",10
				P: "PreRotation", "Vector3D", "Vector", "",0,0,0
				P: "PostRotation", "Vector3D", "Vector", "",0,0,0
				P: "RotationActive", "bool", "", "",0
				P: "RotationMin", "Vector3D", "Vector", "",0,0,0
				P: "RotationMax", "Vector3D", "Vector", "",0,0,0
				P: "RotationMinX", "bool", "", "",0
				P: "RotationMinY", "bool", "", "",0
				P: "RotationMinZ", "bool", "", "",0
				P: "RotationMaxX", "bool", "", "",0
				P: "RotationMaxY", "bool", "", "",0
				P: "RotationMaxZ", "bool", "", "",0
				P: "InheritType", "enum", "", "",0
				P: "ScalingActive", "bool", "", "",0
				P: "ScalingMin", "Vector3D", "Vector", "",0,0,0
				P: "ScalingMax", "Vector3D", "Vector", "",1,1,1
				P: "ScalingMinX", "bool", "", "",0
				P: "ScalingMinY", "bool", "", "",0
				P: "ScalingMinZ", "bool", "", "",0
				P: "ScalingMaxX", "bool", "", "",0
				P: "ScalingMaxY", "bool", "", "",0
				P: "ScalingMaxZ", "bool", "", "",0
				P: "GeometricTranslation", "Vector3D", "Vector", "",0,0,0
				P: "GeometricRotation", "Vector3D", "Vector", "",0,0,0
				P: "GeometricScaling", "Vector3D", "Vector", "",1,1,1
				P: "LookAtProperty", "object", "", ""
				P: "UpVectorProperty", "object", "", ""
				P: "Show", "bool", "", "",1
				P: "NegativePercentShapeSupport", "bool", "", "",1
				P: "DefaultAttributeIndex", "int", "Integer", "",-1
				P: "Freeze", "bool", "", "",0
				P: "Lcl Translation", "Lcl Translation", "", "A",0,0,0
				P: "Lcl Rotation", "Lcl Rotation", "", "A",0,0,0
				P: "Lcl Scaling", "Lcl Scaling", "", "A",1,1,1
				P: "Visibility", "Visibility", "", "A",1
				P: "Visibility Inheritance", "Visibility Inheritance", "", "",1
			}
		}
	}
	ObjectType: "Geometry" {
		PropertyTemplate: "FbxMesh" {
			Properties70:  {
				P: "Color", "ColorRGB", "Color", "",0.8,0.8,0.8
				P: "BBoxMin", "Vector3D", "Vector", "",0,0,0
				P: "BBoxMax", "Vector3D", "Vector", "",0,0,0
				P: "Primary Visibility", "bool", "", "",1
				P: "Casts Shadows", "bool", "", "",1
				P: "Receive Shadows", "bool", "", "",1
			}
		}
	}
	ObjectType: "Material" {
		PropertyTemplate: "FbxSurfacePhong" {
			Properties70:  {
				P: "ShadingModel", "KString", "", "", "Phong"
				P: "MultiLayer", "bool", "", "",0
				P: "EmissiveColor", "Color", "", "A",0,0,0
				P: "EmissiveFactor", "Number", "", "A",1
				P: "AmbientColor", "Color", "", "A",0.2,0.2,0.2
				P: "AmbientFactor", "Number", "", "A",1
				P: "DiffuseColor", "Color", "", "A",0.8,0.8,0.8
				P: "DiffuseFactor", "Number", "", "A",1
				P: "Bump", "Vector3D", "Vector", "",0,0,0
				P: "NormalMap", "Vector3D", "Vector", "",0,0,0
				P: "BumpFactor", "double", "Number", "",1
				P: "TransparentColor", "Color", "", "A",0,0,0
				P: "TransparencyFactor", "Number", "", "A",0
				P: "DisplacementColor", "ColorRGB", "Color", "",0,0,0
				P: "DisplacementFactor", "double", "Number", "",1
				P: "VectorDisplacementColor", "ColorRGB", "Color", "",0,0,0
				P: "VectorDisplacementFactor", "double", "Number", "",1
				P: "SpecularColor", "Color", "", "A",0.2,0.2,0.2
				P: "SpecularFactor", "Number", "", "A",1
				P: "ShininessExponent", "Number", "", "A",20
				P: "ReflectionColor", "Color", "", "A",0,0,0
				P: "ReflectionFactor", "Number", "", "A",1
			}
		}
	}
	ObjectType: "Texture" {
		PropertyTemplate: "FbxFileTexture" {
			Properties70:  {
				P: "TextureTypeUse", "enum", "", "",0
				P: "Texture alpha", "Number", "", "A",1
				P: "CurrentMappingType", "enum", "", "",0
				P: "WrapModeU", "enum", "", "",0
				P: "WrapModeV", "enum", "", "",0
				P: "UVSwap", "bool", "", "",0
				P: "PremultiplyAlpha", "bool", "", "",1
				P: "Translation", "Vector", "", "A",0,0,0
				P: "Rotation", "Vector", "", "A",0,0,0
				P: "Scaling", "Vector", "", "A",1,1,1
				P: "TextureRotationPivot", "Vector3D", "Vector", "",0,0,0
				P: "TextureScalingPivot", "Vector3D", "Vector", "",0,0,0
				P: "CurrentTextureBlendMode", "enum", "", "",1
				P: "UVSet", "KString", "", "", "default"
				P: "UseMaterial", "bool", "", "",0
				P: "UseMipMap", "bool", "", "",0
			}
		}
	}
}

)FBX";

// Counts newline characters, so text after the last newline is not counted as a line. With
// emptyOnly set, a line counts only when its newline sits exactly where the line started. For
// "a\n\nb\n" the result is 3 without the flag and 1 with it, since only the newline at index 2
// equals its own start.
constexpr size_t CountLines(std::string_view text, bool emptyOnly)
{
    size_t count = 0, start = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n')
        {
            count += !emptyOnly || i == start;
            start = i + 1;
        }
    return count;
}
// Compilation stops if an edit to the text above adds or drops a line, so a deliberate change has
// to update these numbers too. It also guards the final newline, without which the objects section
// would start on the same line as the last text of the global part.
static_assert(CountLines(kFbxGlobalPart, false) == 176 && CountLines(kFbxGlobalPart, true) == 2,
              "the global part is 176 lines, two of them empty");

constexpr std::string_view kFbxObjectsOpening[] = {
    "; Object properties", ";------------------------------------------------------------------", "", "Objects:  {"};
constexpr std::string_view kFbxConnectionsOpening[] = {
    "; Object connections", ";------------------------------------------------------------------", "", "Connections:  {",
    "\t; each child to its parent: models, geometries, materials"};
constexpr std::string_view kFbxSectionEnd = "}";

// The material block.
constexpr std::string_view kFbxMaterialHeader[] = {"\tMaterial: ", ", \"Material::", "\", \"\" {"};
constexpr std::string_view kFbxMaterialLines[] = {"\t\tVersion: 102", "\t\tShadingModel: \"phong\"", "\t\tMultiLayer: 0",
                                                  "\t\tProperties70:  {"};
constexpr std::string_view kFbxMaterialEnd[] = {"\t\t}", "\t}"};
constexpr char16_t kSpecularProperty[] = u"_SpecColor";
constexpr char16_t kBlendModeProperty[] = u"_Mode";
constexpr char16_t kEmissionProperty[] = u"_EmissionColor";
constexpr char16_t kMainColorProperty[] = u"_Color";
constexpr char16_t kMainTextureProperty[] = u"_MainTex";

// The model block.
constexpr std::string_view kFbxModelHeader[] = {"\tModel: ", ", \"Model::", "\", \"", "\" {"};
constexpr std::string_view kFbxMeshWord = "Mesh";
constexpr std::string_view kFbxNullWord = "Null";
constexpr std::string_view kFbxModelLines[] = {
    "\t\tVersion: 232",
    "\t\tProperties70:  {",
    "\t\t\tP: \"RotationOrder\", \"enum\", \"\", \"\",0",
    "\t\t\tP: \"RotationActive\", \"bool\", \"\", \"\",1",
    "\t\t\tP: \"InheritType\", \"enum\", \"\", \"\",1",
    "\t\t\tP: \"ScalingMax\", \"Vector3D\", \"Vector\", \"\",0,0,0",
    "\t\t\tP: \"DefaultAttributeIndex\", \"int\", \"Integer\", \"\",0",
};
constexpr std::string_view kFbxTranslationPrefix = "\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",";
constexpr std::string_view kFbxRotationPrefix = "\t\t\tP: \"Lcl Rotation\", \"Lcl Rotation\", \"\", \"A\",";
constexpr std::string_view kFbxScalingPrefix = "\t\t\tP: \"Lcl Scaling\", \"Lcl Scaling\", \"\", \"A\",";
constexpr std::string_view kFbxModelEnd[] = {"\t\t}", "\t\tShading: T", "\t\tCulling: \"CullingOff\"", "\t}", ""};

// The geometry block.
constexpr std::string_view kFbxGeometryHeader[] = {"\tGeometry: ", ", \"Geometry::\", \"Mesh\" {"};
constexpr std::string_view kFbxArrayOpen = " {";
constexpr std::string_view kFbxArrayPrefix = "\t\t\ta: ";
constexpr std::string_view kFbxLayerArrayPrefix = "\t\t\t\ta: ";
constexpr std::string_view kFbxArrayEnd = "\t\t}";
constexpr std::string_view kFbxLayerEnd[] = {"\t\t\t}", "\t\t}"};
constexpr std::string_view kFbxNormalLines[] = {"\t\tGeometryVersion: 124",
                                                "\t\tLayerElementNormal: 0 {",
                                                "\t\t\tVersion: 101",
                                                "\t\t\tName: \"\"",
                                                "\t\t\tMappingInformationType: \"ByPolygonVertex\"",
                                                "\t\t\tReferenceInformationType: \"Direct\""};
constexpr std::string_view kFbxUvLines[] = {"\t\tLayerElementUV: 0 {", "\t\t\tVersion: 101", "\t\t\tName: \"map1\"",
                                            "\t\t\tMappingInformationType: \"ByPolygonVertex\"",
                                            "\t\t\tReferenceInformationType: \"IndexToDirect\""};
// Closes the UV array only. The LayerElementUV block remains open, so the UVIndex array that
// follows is its sibling inside the same block, and kFbxLayerEnd then closes both that array and
// the block.
constexpr std::string_view kFbxUvIndexLine = "\t\t\t}";
constexpr std::string_view kFbxMaterialLayerLines[] = {"\t\tLayerElementMaterial: 0 {", "\t\t\tVersion: 101",
                                                       "\t\t\tName: \"\"", "\t\t\tMappingInformationType: \"ByPolygon\"",
                                                       "\t\t\tReferenceInformationType: \"IndexToDirect\""};
constexpr std::string_view kFbxLayerElements[] = {"LayerElementNormal", "LayerElementMaterial", "LayerElementTexture",
                                                  "LayerElementUV"};
// CountLine picks from this table by position: 0 vertices, 1 polygon indices, 2 normals, 3 texture
// coordinates, 4 their indices, 5 materials. WriteGeometry passes these numbers as literals, so
// the order must not change on its own.
constexpr std::string_view kFbxCountPrefixes[] = {"\t\tVertices: *", "\t\tPolygonVertexIndex: *", "\t\t\tNormals: *",
                                                  "\t\t\tUV: *",     "\t\t\tUVIndex: *",          "\t\t\tMaterials: *"};
constexpr std::string_view kFbxOneSubMeshEntry = "0,";

// The connections.
constexpr std::string_view kFbxModelComment = "\t;Model::";
constexpr std::string_view kFbxRootEnding = ", Model::RootNode";
constexpr std::string_view kFbxChildEnding = ", Model::USING PARENT";
constexpr std::string_view kFbxGeometryComment = "\t;Geometry::, Model::";
constexpr std::string_view kFbxMaterialComment[] = {"\t;Material::", ", Model::"};
// Object-to-object link. The child's id comes first and the parent's second, so a model 42 under
// the scene root is written as C: "OO",42,0.
constexpr std::string_view kFbxEntryPrefix = "\tC: \"OO\",";

// The shaders whose texture slots ResetMaterialTextures visits, and the slots.
constexpr char16_t kResetShaderA[] = u"Game/UnitSurface";
constexpr char16_t kResetShaderB[] = u"Game/UnitSurfaceTransparent";

void Line(std::string& out, std::string_view text)
{
    out += text;
    out += kFbxLineEnd;
}

// N is deduced from the table that is passed in, so a line can be added to or removed from one of
// the tables above without touching the code that writes it.
template <size_t N>
void Lines(std::string& out, const std::string_view (&lines)[N])
{
    for (std::string_view line : lines)
        Line(out, line);
}

// Converts the runtime's UTF-16 text to UTF-8 on the way into the buffer. Text of length zero adds
// nothing, and its character pointer is not read.
void AppendText(std::string& out, const cv::Str& text)
{
    if (text.Length() > 0)
        AppendUTF8(out, text.Chars(), text.Length());
}

// Takes 64 bits because random ids, element counts multiplied by three and complemented indices
// all pass through it.
void AppendNumber(std::string& out, int64_t value) { out += std::to_string(value); }

// A float as the runtime's default text writes it (7 significant digits, invariant culture).
void AppendFloat(std::string& out, float value) { AppendText(out, cv::ToText(cv::BoxValue(value))); }

void AppendThree(std::string& out, float a, float b, float c)
{
    AppendFloat(out, a);
    out += kFbxSeparator;
    AppendFloat(out, b);
    out += kFbxSeparator;
    AppendFloat(out, c);
}

void AppendThreeIndices(std::string& out, int64_t a, int64_t b, int64_t c)
{
    AppendNumber(out, a);
    out += kFbxSeparator;
    AppendNumber(out, b);
    out += kFbxSeparator;
    AppendNumber(out, c);
}

// Writes red, green and blue only. Alpha is dropped here; where it matters, WriteMaterials writes
// it separately as Opacity through NumberLine.
void ColorLine(std::string& out, std::string_view property, const ColorRGBAf& color)
{
    out += "\t\t\tP: \"";
    out += property;
    out += "\", \"Color\", \"\", \"A\",";
    AppendThree(out, color.r, color.g, color.b);
    out += kFbxLineEnd;
}

// Takes a colour but writes it as a plain three-component vector, again without alpha.
// WriteMaterials uses it to repeat a colour under a second property name.
void VectorLine(std::string& out, std::string_view property, const ColorRGBAf& color)
{
    out += "\t\t\tP: \"";
    out += property;
    out += "\", \"Vector3D\", \"Vector\", \"\",";
    AppendThree(out, color.r, color.g, color.b);
    out += kFbxLineEnd;
}

void NumberLine(std::string& out, std::string_view property, float value)
{
    out += "\t\t\tP: \"";
    out += property;
    out += "\", \"Number\", \"\", \"A\",";
    AppendFloat(out, value);
    out += kFbxLineEnd;
}

// The count is the number of scalar values in the array, not of vertices or triangles: a mesh of 8
// vertices gives Vertices: *24 {. FBX puts it ahead of the data, so it has to be known before the
// elements are written.
void CountLine(std::string& out, size_t which, int64_t count)
{
    out += kFbxCountPrefixes[which];
    AppendNumber(out, count);
    out += kFbxArrayOpen;
    out += kFbxLineEnd;
}

// Asks the engine's own inequality operator instead of comparing pointers, leaving it to the
// engine to decide what equals null. The checks on engine objects here go through it, whereas
// runtime arrays are tested with a plain pointer comparison.
bool IsLive(VexraEngine::Object* object) { return VexraEngine::Object::op_Inequality(object, nullptr); }

// Drops the sign of the instance id, so -1234 becomes 1234. The material block and the connections
// to it are written by different classes and match only because both call this function; changing
// the formula in one place alone would leave links pointing at no block.
int32_t MaterialId(VexraEngine::Material* material)
{
    const int32_t id = material->GetInstanceID();
    return id < 0 ? -id : id;
}

// The entries of the per-polygon material indices: for each triangle, every sub-mesh that lists it.
std::string MaterialEntries(VexraEngine::Mesh* mesh, const int32_t* t, int32_t count, int64_t& entries)
{
    std::string text;
    // Counts the entries actually appended, which the caller then writes as the array's declared
    // size.
    entries = 0;
    const int32_t subMeshes = mesh->get_subMeshCount();
    // With a single sub-mesh there is nothing to look up: each whole triangle gets index 0. Six
    // indices give two entries, and an empty mesh gives none.
    if (subMeshes == 1)
    {
        entries = count / 3;
        for (int64_t i = 0; i < entries; ++i)
            text += kFbxOneSubMeshEntry;
        return text;
    }
    // The lists are fetched once, before the search, because the loops below consult every
    // sub-mesh for each triangle and would otherwise repeat the GetTriangles calls each time.
    cv::ScannedVector<cv::Array<int32_t>*> lists;
    for (int32_t s = 0; s < subMeshes; ++s)
        lists.push_back(mesh->GetTriangles(s));
    // The outer loop follows the mesh's triangle order, the same order in which WriteGeometry
    // writes the polygons. With triangles 0,1,2 and 2,1,3, the first listed by sub-mesh 0 and the
    // second by sub-mesh 1, the entries are 0 and then 1. The search compares each triangle with
    // the sub-mesh lists one by one, so the time grows steeply with mesh size.
    for (int32_t i = 0; i + 2 < count; i += 3)
        for (int32_t s = 0; s < subMeshes; ++s)
        {
            const cv::Array<int32_t>* list = lists[static_cast<size_t>(s)];
            // A sub-mesh without a list is treated as an empty one and contributes no entries.
            const int32_t length = list != nullptr ? list->Length() : 0;
            for (int32_t m = 0; m + 2 < length; m += 3)
            {
                const int32_t* u = list->Elements() + m;
                // The corners must agree in order as well as in value: 1,2,0 does not match 0,1,2,
                // although it is the same face. Both sides are the mesh's own unreversed indices,
                // so the winding swap made on output plays no part here.
                if (u[0] == t[i] && u[1] == t[i + 1] && u[2] == t[i + 2])
                {
                    AppendNumber(text, s);
                    text += kFbxSeparator;
                    ++entries;
                    // Stops at the first match, so a sub-mesh that repeats a triangle still yields
                    // one entry for it. The loop over sub-meshes goes on, and a triangle listed by
                    // two of them yields two.
                    break;
                }
            }
        }
    return text;
}

// The normal of a vertex, zero where the mesh has none for it.
Vector3f NormalAt(const cv::Array<Vector3f>* normals, int32_t index)
{
    // Giving a zero vector instead of skipping the corner keeps the list at three normals a
    // triangle, in step with the polygon indices. It covers both a mesh without normals and an
    // array shorter than the highest vertex index.
    if (normals == nullptr || index < 0 || index >= normals->Length())
        return Vector3f(0.0f, 0.0f, 0.0f);
    return normals->Elements()[index];
}

// Appends one complete Geometry block. Normals, texture coordinate indices and polygon indices are
// all laid out per triangle corner, so the corner order 0, 2, 1 has to be the same in each of the
// three loops; changing it in one would attach normals or coordinates to the wrong corners.
void WriteGeometry(std::string& out, VexraEngine::Mesh* mesh, int64_t geometryId)
{
    out += kFbxGeometryHeader[0];
    AppendNumber(out, geometryId);
    out += kFbxGeometryHeader[1];
    out += kFbxLineEnd;
    // Vertices.
    cv::Array<Vector3f>* vertices = mesh->get_vertices();
    // Missing arrays count as length zero throughout this function, which leaves an array block
    // with a declared size of zero and an empty element list.
    const int32_t vertexCount = vertices != nullptr ? vertices->Length() : 0;
    // Widened before multiplying, so that three components a vertex cannot overflow 32 bits.
    CountLine(out, 0, int64_t{vertexCount} * 3);
    out += kFbxArrayPrefix;
    for (int32_t i = 0; i < vertexCount; ++i)
    {
        if (i > 0)
            out += kFbxSeparator;
        const Vector3f& v = vertices->Elements()[i];
        // Mirrors the vertex across X: (1, 2, 3) is written as -1,2,3.
        AppendThree(out, -v.x, v.y, v.z);
    }
    out += kFbxLineEnd;
    Line(out, kFbxArrayEnd);
    // Polygon vertex indices: the last of each triangle complemented.
    cv::Array<int32_t>* triangles = mesh->get_triangles();
    const int32_t count = triangles != nullptr ? triangles->Length() : 0;
    // Stays null when there are no triangles. That is fine for the loops below and for
    // MaterialEntries, because with a count of zero none of them reads an element.
    const int32_t* t = count > 0 ? triangles->Elements() : nullptr;
    CountLine(out, 1, count);
    out += kFbxArrayPrefix;
    // The bound i + 2 < count admits whole triangles only, so one or two leftover indices at the
    // end would not be read as a face. The other per-triangle loops use the same bound and stay
    // aligned with this one.
    for (int32_t i = 0; i + 2 < count; i += 3)
    {
        if (i > 0)
            out += kFbxSeparator;
        // FBX marks the last corner of a polygon by storing the complement of its index, which
        // also works for index 0, since ~0 is -1. Swapping the second and third corners makes up
        // for the mirroring, which would otherwise turn the faces inside out. Triangle 0,1,2 is
        // written as 0,2,-2.
        AppendThreeIndices(out, t[i], t[i + 2], ~int64_t{t[i + 1]});
    }
    out += kFbxLineEnd;
    Line(out, kFbxArrayEnd);
    // Normals, three a triangle in the reversed winding.
    Lines(out, kFbxNormalLines);
    cv::Array<Vector3f>* normals = mesh->get_normals();
    // Three corners a triangle with three components each, that is three numbers for each index: 6
    // indices give 18.
    CountLine(out, 2, int64_t{count} * 3);
    out += kFbxLayerArrayPrefix;
    for (int32_t i = 0; i + 2 < count; i += 3)
    {
        if (i > 0)
            out += kFbxSeparator;
        // Same corner order as the polygon indices, but with plain indices, because these are used
        // to look up normals and a complemented one would be out of range.
        const int32_t corners[3] = {t[i], t[i + 2], t[i + 1]};
        for (int32_t k = 0; k < 3; ++k)
        {
            const Vector3f n = NormalAt(normals, corners[k]);
            // The normal is mirrored like the positions, so that it keeps pointing away from the
            // same side of the surface.
            AppendThree(out, -n.x, n.y, n.z);
            if (k < 2)
                out += kFbxSeparator;
        }
    }
    out += kFbxLineEnd;
    Lines(out, kFbxLayerEnd);
    // Texture coordinates and their indices.
    Lines(out, kFbxUvLines);
    cv::Array<Vector2f>* uv = mesh->get_uv();
    const int32_t uvCount = uv != nullptr ? uv->Length() : 0;
    // Coordinates are written once per mesh vertex, two numbers each, and not per corner; the
    // index list that follows maps corners to them. They are not affected by the mirroring.
    CountLine(out, 3, int64_t{uvCount} * 2);
    out += kFbxLayerArrayPrefix;
    for (int32_t i = 0; i < uvCount; ++i)
    {
        if (i > 0)
            out += kFbxSeparator;
        AppendFloat(out, uv->Elements()[i].x);
        out += kFbxSeparator;
        AppendFloat(out, uv->Elements()[i].y);
    }
    out += kFbxLineEnd;
    Line(out, kFbxUvIndexLine);
    CountLine(out, 4, count);
    out += kFbxLayerArrayPrefix;
    for (int32_t i = 0; i + 2 < count; i += 3)
    {
        if (i > 0)
            out += kFbxSeparator;
        // Vertex indices double as coordinate indices, since the mesh keeps one coordinate per
        // vertex. Unlike in the polygon list, the last one is not complemented.
        AppendThreeIndices(out, t[i], t[i + 2], t[i + 1]);
    }
    out += kFbxLineEnd;
    Lines(out, kFbxLayerEnd);
    // Per-polygon material indices.
    Lines(out, kFbxMaterialLayerLines);
    int64_t entries = 0;
    // The entries are built into their own string first because their number depends on the
    // search, yet has to be written ahead of them.
    const std::string entryText = MaterialEntries(mesh, t, count, entries);
    CountLine(out, 5, entries);
    out += kFbxLayerArrayPrefix;
    out += entryText;
    out += kFbxLineEnd;
    Lines(out, kFbxLayerEnd);
    // The layer block: twenty lines.
    Line(out, "\t\tLayer: 0 {");
    Line(out, "\t\t\tVersion: 100");
    // The layer refers to elements by type and number; TypedIndex 0 is the 0 that follows the
    // element's name in the blocks above, such as LayerElementNormal: 0.
    for (std::string_view element : kFbxLayerElements)
    {
        Line(out, "\t\t\tLayerElement:  {");
        out += "\t\t\t\tType: \"";
        out += element;
        out += "\"";
        out += kFbxLineEnd;
        Line(out, "\t\t\t\tTypedIndex: 0");
        Line(out, "\t\t\t}");
    }
    Line(out, "\t\t}");
    Line(out, "\t}");
}
}  // namespace

// --- The exporter ---

bool SceneFbxExporter::ExportToFile(VexraEngine::GameObject* root, cv::Str path, bool prefixMaterialNames,
                                    bool textureOption)
{
    std::string file;
    AppendText(file, path);
    // Takes everything from the last dot on and compares it exactly, including case. A dot in a
    // folder name does not help: for "a.b/scene" the tail is ".b/scene", which fails the test.
    const size_t dot = file.rfind('.');
    if (dot == std::string::npos || file.compare(dot, std::string::npos, kFileExtension) != 0)
        return false;
    const cv::Str text = BuildDocument(root, path, prefixMaterialNames, textureOption);
    std::string bytes;
    AppendText(bytes, text);
    // The old file is replaced only once the new text is on the disk beside it.
    if (!cv::WriteFileAtomically(file, bytes))
    {
        VexraEngine::Debug::LogError(cv::Str(("SceneFbxExporter: cannot write " + file).c_str()));
        return false;
    }
    return true;
}

cv::Str SceneFbxExporter::BuildDocument(VexraEngine::GameObject* root, cv::Str path, bool prefixMaterialNames,
                                        bool textureOption)
{
    // Three buffers, because models, geometries and their connections are discovered in one walk
    // but belong in separate sections. Each of the first two gets its opening now and its closing
    // brace once everything has been added.
    std::string objects, connections, document;
    Lines(objects, kFbxObjectsOpening);
    Lines(connections, kFbxConnectionsOpening);
    // The material blocks come back as separate text, so they can be placed after the models and
    // geometries although they are produced first.
    FbxMaterialWriter::Result materials = FbxMaterialWriter::WriteMaterials(root, path, prefixMaterialNames, textureOption);
    // Parent id 0 is the scene root, the same number as RootNode: 0 in kFbxGlobalPart. The
    // returned model id is not needed here.
    FbxObjectWriter::WriteObject(root, materials.materials, objects, connections, 0);
    objects += materials.objects;
    connections += materials.connections;
    Line(objects, kFbxSectionEnd);
    Line(connections, kFbxSectionEnd);

    Lines(document, kFbxHeaderLines);
    Line(document, "");
    Lines(document, kFbxHeaderExtensionLines);
    // The clock is read once, so the seven fields describe the same instant; separate reads could
    // straddle a change of second or day.
    const System::DateTime now = System::DateTime::get_Now();
    Lines(document, kFbxTimeStampLines);
    const int32_t stamp[] = {now.get_Year(),   now.get_Month(),  now.get_Day(),        now.get_Hour(),
                             now.get_Minute(), now.get_Second(), now.get_Millisecond()};
    for (size_t i = 0; i < std::size(stamp); ++i)
    {
        document += kFbxTimeStampPrefixes[i];
        AppendNumber(document, stamp[i]);
        document += kFbxLineEnd;
    }
    Line(document, kFbxTimeStampEnd);
    document += kFbxCreatorPrefix;
    document += kCreatorText;
    document += kFbxQuote;
    document += kFbxLineEnd;
    Lines(document, kFbxSceneInfoLines);
    std::string url;
    AppendText(url, VexraEngine::Application::get_dataPath());
    AppendText(url, path);
    url += kFileExtension;
    for (std::string_view prefix : kFbxUrlPrefixes)
    {
        document += prefix;
        document += url;
        document += kFbxQuote;
        document += kFbxLineEnd;
    }
    Lines(document, kFbxSceneInfoTail);
    Lines(document, kFbxSceneInfoEnd);
    // Has to come directly after the scene info, because its first line closes the header
    // extension. Its last line is empty and terminated, so the objects section starts on a fresh
    // line.
    document += kFbxGlobalPart;
    document += objects;
    document += connections;
    return cv::NewStringUTF8(document.data(), document.size());
}

// Builds the id from the first eight bytes of a new GUID, with byte 0 as the lowest: bytes 1, 2
// and then zeros give 2 * 256 + 1 = 513. The shifting is done unsigned, and the final cast can
// produce a negative id when the top bit of byte 7 is set. Ids are drawn afresh each time, so two
// exports of the same scene differ in them.
int64_t SceneFbxExporter::NewObjectId()
{
    uint8_t bytes[16];
    System::Guid::NewGuid().CopyBytes(bytes);
    uint64_t id = 0;
    for (int i = 7; i >= 0; --i)
        id = id << 8 | bytes[i];
    return static_cast<int64_t>(id);
}

cv::Str SceneFbxExporter::get_CreatorText() { return cv::Str(kCreatorText); }

// Searches backwards for a forward slash and returns what follows: "models/unit/tank" gives
// "tank", and "models/" gives empty text. A path without a slash, an empty one included, comes
// back as it is. Backslashes are not treated as separators.
cv::Str SceneFbxExporter::FileNameOf(cv::Str path)
{
    const int32_t length = path.Length();
    for (int32_t i = length - 1; i >= 0; --i)
        if (path.Chars()[i] == u'/')
            return cv::NewString(path.Chars() + i + 1, length - i - 1);
    return path;
}

// Hands back the material it was given on every path, with its texture slots unchanged.
VexraEngine::Material* SceneFbxExporter::ResetMaterialTextures(VexraEngine::Material* material, bool)
{
    VexraEngine::Shader* shader = material->get_shader();
    if (!IsLive(shader))
        return material;
    const cv::Str shaderName = shader->get_name();
    if (!(shaderName == cv::Str(CV_LIT(kResetShaderA))) && !(shaderName == cv::Str(CV_LIT(kResetShaderB))))
        return material;
    // The main texture, each shader's own slot, then seven more, the first of them four times.
    const char16_t* const slots[] = {kMainTextureProperty, u"_SurfaceTex", u"_SurfaceAlphaTex", u"_BumpMap", u"_BumpMap",
                                     u"_BumpMap",          u"_BumpMap",    u"_DetailTex",       u"_MaskTex", u"_RampTex",
                                     u"_EmissionTex",      u"_LightTex",   u"_OcclusionMap"};
    for (const char16_t* slot : slots)
    {
        // The length is measured at run time because the table holds bare pointers, which have
        // lost their array sizes.
        const cv::Str property = cv::NewString(slot, static_cast<int32_t>(std::char_traits<char16_t>::length(slot)));
        // Asking HasProperty first means GetTexture is called only for slots the material has.
        if (material->HasProperty(property) && IsLive(material->GetTexture(property)))
        {
            // A replacement would be the texture named by the material's name and the slot's; the
            // game's content has none, so the slot keeps its texture.
        }
    }
    return material;
}

// --- Materials ---

FbxMaterialWriter::Result FbxMaterialWriter::WriteMaterials(VexraEngine::GameObject* root, cv::Str path,
                                                            bool prefixMaterialNames, bool textureOption)
{
    // The result carries the list of distinct materials along with the text for the two sections,
    // which the caller merges into its own buffers.
    Result result{cv::New<cv::List<VexraEngine::Material*>>(), {}, {}};
    auto* renderers = cv::New<cv::List<VexraEngine::Renderer*>>();
    root->GetComponentsInChildren<VexraEngine::Renderer>(false, renderers);
    for (VexraEngine::Renderer* renderer : *renderers)
    {
        cv::Array<VexraEngine::Material*>* shared = renderer->get_sharedMaterials();
        // A renderer without a material array is passed over, and so are empty slots in the loop
        // below. Contains keeps a material shared by several renderers to a single block, with the
        // list in the order of first use.
        if (shared == nullptr)
            continue;
        for (VexraEngine::Material* material : *shared)
            if (IsLive(material) && !result.materials->Contains(material))
                result.materials->Add(material);
    }
    for (VexraEngine::Material* material : *result.materials)
    {
        // With the prefix, root Tank and material Steel give Tank_Steel. The connection comments
        // in WriteObject use the plain name, which does no harm because blocks are matched by id.
        const cv::Str writtenName = prefixMaterialNames
                                        ? cv::Concat({root->get_name(), cv::Str(kFbxNameSeparator), material->get_name()})
                                        : material->get_name();
        std::string& out = result.objects;
        Line(out, "");
        out += kFbxMaterialHeader[0];
        AppendNumber(out, MaterialId(material));
        out += kFbxMaterialHeader[1];
        AppendText(out, writtenName);
        out += kFbxMaterialHeader[2];
        out += kFbxLineEnd;
        Lines(out, kFbxMaterialLines);
        const ColorRGBAf color = material->get_color();
        ColorLine(out, "DiffuseColor", color);
        VectorLine(out, "Diffuse", color);
        // Optional properties are written only if the material has them; otherwise the line is
        // left out, and a reader falls back on the Phong template in kFbxGlobalPart.
        if (material->HasProperty(CV_LIT(kSpecularProperty)))
        {
            const ColorRGBAf specular = material->GetColor(CV_LIT(kSpecularProperty));
            ColorLine(out, "SpecularColor", specular);
            VectorLine(out, "Specular", specular);
        }
        if (material->HasProperty(CV_LIT(kBlendModeProperty)))
        {
            // The mode is stored as a float and the cast cuts off any fraction, so 2.9 counts as
            // 2. Only 2 and 3 lead to transparency lines.
            const int32_t mode = static_cast<int32_t>(material->GetFloat(CV_LIT(kBlendModeProperty)));
            if (mode == 3 || mode == 2)
            {
                const ColorRGBAf main = material->GetColor(CV_LIT(kMainColorProperty));
                ColorLine(out, "TransparentColor", main);
                // The alpha that ColorLine leaves out is written here as a property of its own.
                NumberLine(out, "Opacity", main.a);
            }
        }
        if (material->HasProperty(CV_LIT(kEmissionProperty)))
        {
            const ColorRGBAf emission = material->GetColor(CV_LIT(kEmissionProperty));
            ColorLine(out, "EmissiveColor", emission);
            // The factor is the plain average of the three channels: (1, 0.5, 0) gives 0.5. It is
            // not clamped, so channels above 1 can give a factor above 1.
            NumberLine(out, "EmissiveFactor", ((emission.r + emission.g) + emission.b) / 3.0f);
        }
        Lines(out, kFbxMaterialEnd);
        // Called after the material's closing braces, since anything it adds stands beside the
        // material in the objects section, not inside it.
        WriteMaterialTextures(root, path, material, writtenName, textureOption, result.objects, result.connections);
    }
    return result;
}

void FbxMaterialWriter::WriteMaterialTextures(VexraEngine::GameObject*, cv::Str, VexraEngine::Material* material, cv::Str,
                                              bool, std::string& objects, std::string& connections)
{
    // A material without a live main texture adds nothing to either section.
    if (!IsLive(material->GetTexture(CV_LIT(kMainTextureProperty))))
        return;
    std::string textureObjects, textureConnections;
    WriteTextureBlock(material, CV_LIT(kMainTextureProperty), textureObjects, textureConnections);
    Line(objects, textureObjects);
    Line(connections, textureConnections);
}

void FbxMaterialWriter::WriteTextureBlock(VexraEngine::Material*, cv::Str, std::string& objects, std::string& connections)
{
    objects.clear();
    connections.clear();
}

// --- Models and geometries ---

int64_t FbxObjectWriter::WriteObject(VexraEngine::GameObject* object, cv::List<VexraEngine::Material*>* materials,
                                     std::string& objectsOut, std::string& connectionsOut, int64_t parentId)
{
    // Both ids are drawn before any text is written, because the model's id is needed in its
    // header, in its connections and as the parent id of its children. The geometry id goes unused
    // when the object has no mesh.
    const int64_t geometryId = SceneFbxExporter::NewObjectId();
    const int64_t modelId = SceneFbxExporter::NewObjectId();
    // Local buffers gather this object together with its whole subtree, and the caller's buffers
    // are extended only at the end.
    std::string objects, connections;
    auto* filter = object->GetComponent<VexraEngine::MeshFilter>();
    VexraEngine::Mesh* mesh = IsLive(filter) ? filter->get_sharedMesh() : nullptr;
    const bool meshed = IsLive(mesh);
    // This label appears only in the connection's comment line; the Model block below always
    // carries the object's own name, even when the mesh is named differently.
    const cv::Str label = meshed ? mesh->get_name() : object->get_name();

    connections += kFbxModelComment;
    AppendText(connections, label);
    // Zero is reserved for the scene root, so only the exported top object takes the root ending.
    connections += parentId == 0 ? kFbxRootEnding : kFbxChildEnding;
    connections += kFbxLineEnd;
    connections += kFbxEntryPrefix;
    AppendNumber(connections, modelId);
    connections += kFbxSeparator;
    AppendNumber(connections, parentId);
    connections += kFbxLineEnd;
    Line(connections, "");

    objects += kFbxModelHeader[0];
    AppendNumber(objects, modelId);
    objects += kFbxModelHeader[1];
    AppendText(objects, object->get_name());
    objects += kFbxModelHeader[2];
    objects += meshed ? kFbxMeshWord : kFbxNullWord;
    objects += kFbxModelHeader[3];
    objects += kFbxLineEnd;
    Lines(objects, kFbxModelLines);
    VexraEngine::Transform* transform = object->get_transform();
    const Vector3f position = transform->get_localPosition();
    const Vector3f rotation = transform->get_localEulerAngles();
    const Vector3f scale = transform->get_localScale();
    objects += kFbxTranslationPrefix;
    // These are local values, yet mirroring each level separately is enough: between parent and
    // child the two mirrorings cancel, so the chain as a whole comes out mirrored once. Position
    // (1, 2, 3) becomes -1,2,3.
    AppendThree(objects, -position.x, position.y, position.z);
    objects += kFbxLineEnd;
    objects += kFbxRotationPrefix;
    // A mirror across X leaves the sense of turns about X alone and reverses those about Y and Z,
    // so angles (10, 20, 30) become 10,-20,-30.
    AppendThree(objects, rotation.x, -rotation.y, -rotation.z);
    objects += kFbxLineEnd;
    objects += kFbxScalingPrefix;
    // Scale along the axes is unchanged by the mirror, so no sign is touched.
    AppendThree(objects, scale.x, scale.y, scale.z);
    objects += kFbxLineEnd;
    Lines(objects, kFbxModelEnd);

    // The Model block is already closed here, so the geometry becomes a separate object in the
    // same section and belongs to the model only through the connection written next.
    if (meshed)
    {
        WriteGeometry(objects, mesh, geometryId);
        connections += kFbxGeometryComment;
        AppendText(connections, mesh->get_name());
        connections += kFbxLineEnd;
        connections += kFbxEntryPrefix;
        AppendNumber(connections, geometryId);
        connections += kFbxSeparator;
        AppendNumber(connections, modelId);
        connections += kFbxLineEnd;
        Line(connections, "");
        auto* renderer = object->GetComponent<VexraEngine::Renderer>();
        cv::Array<VexraEngine::Material*>* shared = IsLive(renderer) ? renderer->get_sharedMaterials() : nullptr;
        if (shared != nullptr)
            for (VexraEngine::Material* material : *shared)
            {
                // WriteMaterials gives no block to an empty slot either, so a connection for it
                // would have nothing to refer to.
                if (!IsLive(material))
                    continue;
                connections += kFbxMaterialComment[0];
                AppendText(connections, material->get_name());
                connections += kFbxMaterialComment[1];
                AppendText(connections, mesh->get_name());
                connections += kFbxLineEnd;
                connections += kFbxEntryPrefix;
                // Must be the same number that WriteMaterials put into the material's header. The
                // links are written in slot order; keep it, because the per-polygon entries from
                // MaterialEntries are sub-mesh numbers.
                AppendNumber(connections, MaterialId(material));
                connections += kFbxSeparator;
                AppendNumber(connections, modelId);
                connections += kFbxLineEnd;
                Line(connections, "");
            }
    }
    // Children write into this call's local buffers with this model's id as their parent, so a
    // parent's text precedes that of its children. The recursion goes as deep as the hierarchy,
    // and the text of a deep object is copied once for every level above it.
    for (int32_t i = 0; i < transform->get_childCount(); ++i)
        WriteObject(transform->GetChild(i)->get_gameObject(), materials, objects, connections, modelId);
    objectsOut += objects;
    connectionsOut += connections;
    return modelId;
}
}  // namespace Game
