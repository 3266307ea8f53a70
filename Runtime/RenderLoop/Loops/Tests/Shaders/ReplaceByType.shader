# A replacement shader: one sub-shader for opaque and one for transparent render types.
shader Test/ReplaceByType
property _Color "Color" color 1 1 1 1
subshader
  tag RenderType Opaque
  pass OPAQUE
    variant ForwardLit.glsl
  end
end
subshader
  tag RenderType Transparent
  pass TRANSPARENT
    variant ForwardLit.glsl
  end
end
