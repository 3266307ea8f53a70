// A full-screen triangle in the colour its keywords name: red with RED_ON, blue with BLUE_ON,
// green without either; _Brightness scales it.
uniform mediump float _Brightness;
#ifdef VERTEX
in highp vec4 in_POSITION0;
void main()
{
    gl_Position = in_POSITION0;
}
#endif
#ifdef FRAGMENT
layout(location = 0) out mediump vec4 outColor;
void main()
{
#if defined(RED_ON)
    outColor = vec4(_Brightness, 0.0, 0.0, 1.0);
#elif defined(BLUE_ON)
    outColor = vec4(0.0, 0.0, _Brightness, 1.0);
#else
    outColor = vec4(0.0, _Brightness, 0.0, 1.0);
#endif
}
#endif
