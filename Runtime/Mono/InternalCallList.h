// The declarative list of internal calls: one line per native method of the managed interface,
//   VEXRA_ICALL(full managed name with parameter list, C++ implementation, return type, (parameter types))
// Included by InternalCalls.h (declarations, cache slots and managed-side callers) and
// InternalCalls.cpp (the registration table). The registered name is the part before "(".
VEXRA_ICALL("VexraEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject()", Object_GetOffsetOfInstanceIDInCPlusPlusObject,
            int32_t, ())
VEXRA_ICALL("VexraEngine.JsonUtility::FromJson(System.String,System.Type)", JsonUtility_FromJson, ScriptingObject*,
            (ScriptingStringPtr, ScriptingTypePtr))
VEXRA_ICALL("VexraEngine.MonoBehaviour::Internal_CancelInvokeAll()", MonoBehaviour_Internal_CancelInvokeAll, void,
            (ScriptingObject*))
VEXRA_ICALL("VexraEngine.MonoBehaviour::Internal_IsInvokingAll()", MonoBehaviour_Internal_IsInvokingAll, bool,
            (ScriptingObject*))
VEXRA_ICALL("VexraEngine.MonoBehaviour::Invoke(System.String,System.Single)", MonoBehaviour_Invoke, void,
            (ScriptingObject*, ScriptingStringPtr, float))
VEXRA_ICALL("VexraEngine.MonoBehaviour::InvokeRepeating(System.String,System.Single,System.Single)",
            MonoBehaviour_InvokeRepeating, void, (ScriptingObject*, ScriptingStringPtr, float, float))
VEXRA_ICALL("VexraEngine.MonoBehaviour::CancelInvoke(System.String)", MonoBehaviour_CancelInvoke, void,
            (ScriptingObject*, ScriptingStringPtr))
VEXRA_ICALL("VexraEngine.MonoBehaviour::IsInvoking(System.String)", MonoBehaviour_IsInvoking, bool,
            (ScriptingObject*, ScriptingStringPtr))
VEXRA_ICALL("VexraEngine.MonoBehaviour::StartCoroutine_Auto_Internal(System.Collections.IEnumerator)",
            MonoBehaviour_StartCoroutine_Auto_Internal, ScriptingObject*, (ScriptingObject*, ScriptingObject*))
VEXRA_ICALL("VexraEngine.MonoBehaviour::StartCoroutine(System.String,System.Object)", MonoBehaviour_StartCoroutine,
            ScriptingObject*, (ScriptingObject*, ScriptingStringPtr, ScriptingObject*))
VEXRA_ICALL("VexraEngine.MonoBehaviour::StopCoroutine(System.String)", MonoBehaviour_StopCoroutine, void,
            (ScriptingObject*, ScriptingStringPtr))
VEXRA_ICALL("VexraEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto(System.Collections.IEnumerator)",
            MonoBehaviour_StopCoroutineViaEnumerator_Auto, void, (ScriptingObject*, ScriptingObject*))
VEXRA_ICALL("VexraEngine.MonoBehaviour::StopCoroutine_Auto(VexraEngine.Coroutine)", MonoBehaviour_StopCoroutine_Auto,
            void, (ScriptingObject*, ScriptingObject*))
VEXRA_ICALL("VexraEngine.MonoBehaviour::StopAllCoroutines()", MonoBehaviour_StopAllCoroutines, void,
            (ScriptingObject*))
VEXRA_ICALL("VexraEngine.MonoBehaviour::get_useGUILayout()", MonoBehaviour_get_useGUILayout, bool, (ScriptingObject*))
VEXRA_ICALL("VexraEngine.MonoBehaviour::set_useGUILayout(System.Boolean)", MonoBehaviour_set_useGUILayout, void,
            (ScriptingObject*, bool))
VEXRA_ICALL("VexraEngine.Coroutine::ReleaseCoroutine()", Coroutine_ReleaseCoroutine, void, (ScriptingObject*))
