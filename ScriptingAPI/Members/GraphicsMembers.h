// The internal-call members of VexraEngine.Graphics: the four texture copies, and binding the
// back buffer or one colour and depth buffer as the target, the blits, and drawing at once: a
// mesh with the pass of the last Material.SetPass, procedural vertices (counts given or in a
// compute buffer), and a texture in screen space; the instanced-draw limit;
// running a command buffer and the random-write targets (bodies in Bindings/ComputeBindings.cpp).
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/GraphicsBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_METHOD(Graphics, void, CopyTexture_Whole, (VexraEngine::Texture*, VexraEngine::Texture*), "(VexraEngine.Texture,VexraEngine.Texture)")
VEXRA_STATIC_METHOD(Graphics, void, CopyTexture_Element, (VexraEngine::Texture*, int32_t, VexraEngine::Texture*, int32_t), "(VexraEngine.Texture,System.Int32,VexraEngine.Texture,System.Int32)")
VEXRA_STATIC_METHOD(Graphics, void, CopyTexture_Mip, (VexraEngine::Texture*, int32_t, int32_t, VexraEngine::Texture*, int32_t, int32_t), "(VexraEngine.Texture,System.Int32,System.Int32,VexraEngine.Texture,System.Int32,System.Int32)")
VEXRA_STATIC_METHOD(Graphics, void, CopyTexture_Region, (VexraEngine::Texture*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, VexraEngine::Texture*, int32_t, int32_t, int32_t, int32_t), "(VexraEngine.Texture,System.Int32,System.Int32,System.Int32,System.Int32,System.Int32,System.Int32,VexraEngine.Texture,System.Int32,System.Int32,System.Int32,System.Int32)")
VEXRA_STATIC_METHOD(Graphics, void, Internal_SetNullRT, (), "()")
VEXRA_STATIC_METHOD(Graphics, void, Internal_SetRTSimple, (VexraEngine::RenderBuffer, VexraEngine::RenderBuffer, int32_t, int32_t, int32_t), "(VexraEngine.RenderBuffer&,VexraEngine.RenderBuffer&,System.Int32,VexraEngine.CubemapFace,System.Int32)")
VEXRA_STATIC_METHOD(Graphics, void, Blit, (VexraEngine::Texture*, VexraEngine::RenderTexture*), "(VexraEngine.Texture,VexraEngine.RenderTexture)")
VEXRA_STATIC_METHOD(Graphics, void, Internal_BlitMaterial, (VexraEngine::Texture*, VexraEngine::RenderTexture*, VexraEngine::Material*, int32_t, bool), "(VexraEngine.Texture,VexraEngine.RenderTexture,VexraEngine.Material,System.Int32,System.Boolean)")
VEXRA_STATIC_METHOD(Graphics, void, Internal_BlitMultiTap, (VexraEngine::Texture*, VexraEngine::RenderTexture*, VexraEngine::Material*, cv::Array<Vector2f>*), "(VexraEngine.Texture,VexraEngine.RenderTexture,VexraEngine.Material,VexraEngine.Vector2[])")
VEXRA_STATIC_INTERNAL_CALL(Graphics, void, Internal_DrawMeshNow2, (VexraEngine::Mesh*, int32_t, Matrix4x4f), "(VexraEngine.Mesh,System.Int32,VexraEngine.Matrix4x4&)")
VEXRA_STATIC_METHOD(Graphics, void, Internal_DrawTexture, (VexraEngine::Internal_DrawTextureArguments), "(VexraEngine.Internal_DrawTextureArguments&)")
VEXRA_STATIC_METHOD(Graphics, void, DrawProcedural, (int32_t, int32_t, int32_t), "(VexraEngine.MeshTopology,System.Int32,System.Int32)")
VEXRA_STATIC_METHOD(Graphics, void, DrawProceduralIndirect, (int32_t, VexraEngine::ComputeBuffer*, int32_t), "(VexraEngine.MeshTopology,VexraEngine.ComputeBuffer,System.Int32)")
VEXRA_STATIC_METHOD(Graphics, int32_t, Internal_GetMaxDrawMeshInstanceCount, (), "()")
VEXRA_STATIC_METHOD(Graphics, void, ExecuteCommandBuffer, (VexraEngine::Rendering::CommandBuffer*), "(VexraEngine.Rendering.CommandBuffer)")
VEXRA_STATIC_METHOD(Graphics, void, Internal_SetRandomWriteTargetBuffer, (int32_t, VexraEngine::ComputeBuffer*, bool), "(System.Int32,VexraEngine.ComputeBuffer,System.Boolean)")
VEXRA_STATIC_METHOD(Graphics, void, ClearRandomWriteTargets, (), "()")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
