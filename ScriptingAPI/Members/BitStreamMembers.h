// The internal-call members of VexraEngine.BitStream: one value through the view's state packer
// each, and the direction.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/LegacyNetworkBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_METHOD(BitStream, void, Serializeb, (int32_t*), "(System.Int32&)")
VEXRA_METHOD(BitStream, void, Serializei, (int32_t*), "(System.Int32&)")
VEXRA_METHOD(BitStream, void, Serializef, (float*, float), "(System.Single&,System.Single)")
VEXRA_METHOD(BitStream, void, Serializev, (Vector3f*, float), "(VexraEngine.Vector3&,System.Single)")
VEXRA_METHOD(BitStream, void, Serializeq, (Quaternionf*, float), "(VexraEngine.Quaternion&,System.Single)")
VEXRA_METHOD(BitStream, void, Serializen, (VexraEngine::NetworkViewID*), "(VexraEngine.NetworkViewID&)")
VEXRA_METHOD(BitStream, void, Serializec, (char16_t*), "(System.Char&)")
VEXRA_METHOD(BitStream, void, Serializes, (int16_t*), "(System.Int16&)")
VEXRA_METHOD(BitStream, cv::Str, Internal_SerializeString, (cv::Str), "(System.String)")
VEXRA_GETTER(BitStream, bool, isReading)
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
