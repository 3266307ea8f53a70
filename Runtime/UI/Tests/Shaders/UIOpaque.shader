# The canvas tests' opaque shader: the vertex colour, depth tested and written, drawn in the
# geometry queue, so a world-space canvas drawn with it hides what lies behind it.
shader "UI/Test Opaque"
subshader
  tag Queue Geometry
  tag RenderType Opaque
  pass
    state zTest 4
    state zWrite 1
    state culling 0
    variant UIDefault.glsl
  end
end
