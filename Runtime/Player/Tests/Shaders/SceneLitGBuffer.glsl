// The lit surface into the deferred shading path's G-buffer: the colour in target 0, no specular
// (target 1), the world normal x 0.5 + 0.5 in target 2, and the ambient light it reflects into
// the lighting buffer (target 3) as exp2(-light), which the lights' blend multiplies.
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
layout(location = 0) out lowp vec4 outAlbedo;
layout(location = 1) out lowp vec4 outSpecular;
layout(location = 2) out mediump vec4 outNormal;
layout(location = 3) out mediump vec4 outLight;
void main()
{
    outAlbedo = vec4(_Color.rgb, 1.0);
    outSpecular = vec4(0.0);
    outNormal = vec4(normalize(vNormal) * 0.5 + 0.5, 1.0);
    outLight = vec4(exp2(-_Color.rgb * glstate_lightmodel_ambient.rgb * 2.0), 1.0);
}
#endif
