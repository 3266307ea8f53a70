// A dark grey: the base pass writes it, each additive pass (blending one, one) adds it once more.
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
layout(location = 0) out lowp vec4 outColor;
void main()
{
    outColor = vec4(0.2, 0.2, 0.2, 1.0);
}
#endif
