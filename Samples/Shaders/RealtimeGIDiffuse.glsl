// The realtime GI diffuse surface. Its lightmap UVs are the mesh's third UV set, placed by
// vexra_DynamicLightmapST. The forward pass decodes the dynamic lightmap with
// vexra_DynamicLightmap_HDR (x times alpha to the power y times the colour: RGBM with x 5, the
// shared-exponent format with x 1 and alpha 1); without a dynamic lightmap the surface is black.
// The meta pass draws in lightmap UV space: the albedo when vexra_MetaFragmentControl.x is set,
// black emission when .y is.
uniform highp mat4 vexra_ObjectToWorld;
uniform highp mat4 vexra_MatrixVP;
uniform highp vec4 _MainTex_ST;
uniform highp vec4 vexra_DynamicLightmapST;
#ifdef VERTEX
in highp vec4 in_POSITION0;
in highp vec2 in_TEXCOORD0;
in highp vec2 in_TEXCOORD2;
out highp vec2 vTexCoord;
out highp vec2 vLightmapCoord;
void main()
{
    vTexCoord = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;
    vLightmapCoord = in_TEXCOORD2 * vexra_DynamicLightmapST.xy + vexra_DynamicLightmapST.zw;
#ifdef META_PASS
    gl_Position = vexra_MatrixVP * vec4(vLightmapCoord, 0.0, 1.0);
#else
    gl_Position = vexra_MatrixVP * (vexra_ObjectToWorld * in_POSITION0);
#endif
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform lowp sampler2D _MainTex;
#ifdef DYNAMICLIGHTMAP_ON
uniform highp sampler2D vexra_DynamicLightmap;
uniform highp vec4 vexra_DynamicLightmap_HDR;
#endif
#ifdef META_PASS
uniform highp vec4 vexra_MetaFragmentControl;
#endif
in highp vec2 vTexCoord;
in highp vec2 vLightmapCoord;
layout(location = 0) out lowp vec4 outColor;
void main()
{
    highp vec4 albedo = _Color * texture(_MainTex, vTexCoord);
#ifdef META_PASS
    outColor = vexra_MetaFragmentControl.x > 0.0 ? vec4(albedo.rgb, 1.0) : vec4(0.0, 0.0, 0.0, 1.0);
#else
    highp vec3 irradiance = vec3(0.0);
#ifdef DYNAMICLIGHTMAP_ON
    highp vec4 encoded = texture(vexra_DynamicLightmap, vLightmapCoord);
    irradiance = encoded.rgb * (vexra_DynamicLightmap_HDR.x * pow(encoded.a, vexra_DynamicLightmap_HDR.y));
#endif
    outColor = vec4(albedo.rgb * irradiance, albedo.a);
#endif
}
#endif
