// The lit surface on the deferred paths. Without a keyword, the deferred shading path's G-buffer:
// the colour in target 0, the specular colour "_SpecColor" (target 1, none by default), the world
// normal x 0.5 + 0.5 in target 2, and the ambient light it reflects into the lighting buffer (target 3) as exp2(-light), which the
// lights' blend multiplies. On the legacy deferred lighting path the base pass (PREPASS_BASE)
// writes the normal into the normals texture, and the final pass (PREPASS_FINAL) reads the light
// buffer at its pixel ("_LightBuffer", exp2(-light)) and gives the colour times that light plus
// the ambient light it reflects.
uniform highp mat4 vexra_ObjectToWorld;
uniform highp mat4 vexra_MatrixVP;
#ifdef VERTEX
in highp vec4 in_POSITION0;
in highp vec3 in_NORMAL0;
out highp vec3 vNormal;
void main()
{
    vNormal = mat3(vexra_ObjectToWorld) * in_NORMAL0;
    gl_Position = vexra_MatrixVP * (vexra_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform mediump vec4 glstate_lightmodel_ambient;
in highp vec3 vNormal;
#if defined(PREPASS_BASE)
layout(location = 0) out lowp vec4 outNormal;
void main()
{
    outNormal = vec4(normalize(vNormal) * 0.5 + 0.5, 1.0);
}
#elif defined(PREPASS_FINAL)
uniform mediump sampler2D _LightBuffer;
layout(location = 0) out lowp vec4 outColor;
void main()
{
    mediump vec3 light = -log2(max(texelFetch(_LightBuffer, ivec2(gl_FragCoord.xy), 0).rgb, vec3(1.0 / 1024.0)));
    outColor = vec4(_Color.rgb * (light + glstate_lightmodel_ambient.rgb * 2.0), _Color.a);
}
#else
layout(location = 0) out lowp vec4 outAlbedo;
layout(location = 1) out lowp vec4 outSpecular;
layout(location = 2) out mediump vec4 outNormal;
layout(location = 3) out mediump vec4 outLight;
uniform lowp vec4 _SpecColor;
void main()
{
    outAlbedo = vec4(_Color.rgb, 1.0);
    outSpecular = _SpecColor;
    outNormal = vec4(normalize(vNormal) * 0.5 + 0.5, 1.0);
    outLight = vec4(exp2(-_Color.rgb * glstate_lightmodel_ambient.rgb * 2.0), 1.0);
}
#endif
#endif
