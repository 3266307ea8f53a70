# The camera frame tests' screen: _MainTex unlit over the mesh's first texture coordinates.
shader Test/FrameTextured
property _MainTex "Texture" texture white 2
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
