// The internal-call members of VexraEngine.MonoBehaviour.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/MonoBehaviourBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_METHOD(MonoBehaviour, void, Internal_CancelInvokeAll, (), "()")
VEXRA_METHOD(MonoBehaviour, bool, Internal_IsInvokingAll, (), "()")
VEXRA_METHOD(MonoBehaviour, void, Invoke, (cv::Str, float), "(System.String,System.Single)")
VEXRA_METHOD(MonoBehaviour, void, InvokeRepeating, (cv::Str, float, float), "(System.String,System.Single,System.Single)")
VEXRA_METHOD(MonoBehaviour, void, CancelInvoke, (cv::Str), "(System.String)")
VEXRA_METHOD(MonoBehaviour, bool, IsInvoking, (cv::Str), "(System.String)")
VEXRA_METHOD(MonoBehaviour, VexraEngine::Coroutine*, StartCoroutine_Auto_Internal, (System::Collections::IEnumerator*), "(System.Collections.IEnumerator)")
VEXRA_METHOD(MonoBehaviour, VexraEngine::Coroutine*, StartCoroutine, (cv::Str, System::Object*), "(System.String,System.Object)")
VEXRA_METHOD(MonoBehaviour, void, StopCoroutine, (cv::Str), "(System.String)")
VEXRA_METHOD(MonoBehaviour, void, StopCoroutineViaEnumerator_Auto, (System::Collections::IEnumerator*), "(System.Collections.IEnumerator)")
VEXRA_METHOD(MonoBehaviour, void, StopCoroutine_Auto, (VexraEngine::Coroutine*), "(VexraEngine.Coroutine)")
VEXRA_METHOD(MonoBehaviour, void, StopAllCoroutines, (), "()")
VEXRA_PROPERTY(MonoBehaviour, bool, useGUILayout, "System.Boolean")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
