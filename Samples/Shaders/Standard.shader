# The default material's shader, kept small: the colour times the main texture, the same on the
# forward and the vertex-lit paths (without a vertex-lit pass a vertex-lit camera would draw it
# with its fallback, the error shader).
shader Standard
fallback Hidden/Internal-ErrorShader
uses 0 17                  # the fallback, path id 17 of the built-in resource file
property _Color "Color" color 1 1 1 1
property _MainTex "Albedo" texture white 2
subshader
  tag RenderType Opaque
  lod 100
  pass FORWARD
    statetag LightMode ForwardBase
    state zTest 4
    state zWrite 1
    state culling 2
    variant Standard.glsl
  end
  pass VERTEX
    statetag LightMode Vertex
    state zTest 4
    state zWrite 1
    state culling 2
    variant Standard.glsl
  end
end
