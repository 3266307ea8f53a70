// The one-colour sky: every direction in _SkyTint times _Exposure.
uniform highp mat4 vexra_ObjectToWorld;
uniform highp mat4 vexra_MatrixVP;
#ifdef VERTEX
in highp vec4 in_POSITION0;
void main()
{
    gl_Position = vexra_MatrixVP * (vexra_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _SkyTint;
uniform highp float _Exposure;
layout(location = 0) out highp vec4 outColor;
void main()
{
    outColor = vec4(_SkyTint.rgb * _Exposure, 1.0);
}
#endif
