// The internal-call members of VexraEngine.Analytics.CustomEventData.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/AnalyticsBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine::Analytics
// The dotted prefix here and the :: scope above name one namespace in two notations, so they
// change together. Both are undefined after the last row, because a later list that defined them
// with another value would clash with these.
#define VEXRA_ROWS_NAMESPACE "VexraEngine.Analytics."
// The width in the C++ list and the type in the string must agree row by row: AddSByte pairs
// int8_t with System.SByte, AddByte pairs uint8_t with System.Byte. AddDouble is the one
// floating-point row, so a float has to be widened to reach it.
VEXRA_METHOD(CustomEventData, void, InternalCreate, (cv::Str), "(System.String)")
VEXRA_METHOD(CustomEventData, void, InternalDestroy, (), "()")
VEXRA_METHOD(CustomEventData, bool, AddString, (cv::Str, cv::Str), "(System.String,System.String)")
VEXRA_METHOD(CustomEventData, bool, AddBool, (cv::Str, bool), "(System.String,System.Boolean)")
VEXRA_METHOD(CustomEventData, bool, AddChar, (cv::Str, char16_t), "(System.String,System.Char)")
VEXRA_METHOD(CustomEventData, bool, AddByte, (cv::Str, uint8_t), "(System.String,System.Byte)")
VEXRA_METHOD(CustomEventData, bool, AddSByte, (cv::Str, int8_t), "(System.String,System.SByte)")
VEXRA_METHOD(CustomEventData, bool, AddInt16, (cv::Str, int16_t), "(System.String,System.Int16)")
VEXRA_METHOD(CustomEventData, bool, AddUInt16, (cv::Str, uint16_t), "(System.String,System.UInt16)")
VEXRA_METHOD(CustomEventData, bool, AddInt32, (cv::Str, int32_t), "(System.String,System.Int32)")
VEXRA_METHOD(CustomEventData, bool, AddUInt32, (cv::Str, uint32_t), "(System.String,System.UInt32)")
VEXRA_METHOD(CustomEventData, bool, AddInt64, (cv::Str, int64_t), "(System.String,System.Int64)")
VEXRA_METHOD(CustomEventData, bool, AddUInt64, (cv::Str, uint64_t), "(System.String,System.UInt64)")
VEXRA_METHOD(CustomEventData, bool, AddDouble, (cv::Str, double), "(System.String,System.Double)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
