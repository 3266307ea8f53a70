#ifdef VERTEX
in highp vec4 in_POSITION0;
in lowp vec4 in_COLOR0;
out lowp vec4 vColor;
void main()
{
    vColor = in_COLOR0;
    gl_Position = in_POSITION0;
}
#endif
#ifdef FRAGMENT
in lowp vec4 vColor;
layout(location = 0) out lowp vec4 outColor;
void main()
{
    outColor = vColor;
}
#endif
