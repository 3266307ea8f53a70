// The colour of the pass's per-pixel light ("_LightColor0", a built-in value the forward lights set).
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
uniform lowp vec4 _LightColor0;
layout(location = 0) out lowp vec4 outColor;
void main()
{
    outColor = vec4(_LightColor0.rgb, 1.0);
}
#endif
