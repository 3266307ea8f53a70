# The camera frame tests' surface that samples two textures it may not be given: _MainTex names
# "white" as its default, _Detail a name that is no built-in texture (so the 2D default).
shader Test/FrameTextured
property _Tint "Tint" color 1 1 1 1
property _MainTex "Base" texture white 2
property _Detail "Detail" texture none 2
subshader
  tag RenderType Opaque
  pass BASE
    statetag LightMode ForwardBase
    state zTest 4
    state zWrite 1
    state culling 0
    variant FrameTextured.glsl
  end
end
