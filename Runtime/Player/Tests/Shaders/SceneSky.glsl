// The sky in _Color, brightening towards the horizon and a dark grey below it, by the sphere's direction.
uniform highp mat4 vexra_ObjectToWorld;
uniform highp mat4 vexra_MatrixVP;
#ifdef VERTEX
in highp vec4 in_POSITION0;
in highp vec3 in_TEXCOORD0;
out highp vec3 vDirection;
void main()
{
    vDirection = in_TEXCOORD0;
    gl_Position = vexra_MatrixVP * (vexra_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
in highp vec3 vDirection;
layout(location = 0) out lowp vec4 outColor;
void main()
{
    highp float up = normalize(vDirection).y;
    outColor = up > 0.0 ? vec4(mix(vec3(0.8), _Color.rgb, clamp(up * 3.0, 0.0, 1.0)), 1.0) : vec4(0.2, 0.2, 0.2, 1.0);
}
#endif
