# The acceptance scene's transparent surface: its _Tint (the render loops' flat program) blended
# over what is behind (source alpha, one minus source alpha), no depth writes; a vertex-lit copy
# serves the vertex-lit path.
shader Test/SceneTransparent
property _Tint "Tint" color 1 1 1 0.5
subshader
  tag Queue Transparent
  tag RenderType Transparent
  pass BASE
    statetag LightMode ForwardBase
    state zTest 4
    state zWrite 0
    state rtBlend0.srcBlend 5
    state rtBlend0.destBlend 10
    variant ../../../RenderLoops/Tests/Shaders/SkyFaces.glsl
  end
end
subshader
  tag Queue Transparent
  tag RenderType Transparent
  pass VERTEX
    statetag LightMode Vertex
    state zTest 4
    state zWrite 0
    state rtBlend0.srcBlend 5
    state rtBlend0.destBlend 10
    variant ../../../RenderLoops/Tests/Shaders/SkyFaces.glsl
  end
end
