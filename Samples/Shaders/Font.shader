# The built-in font shader (the built-in font's material draws with it): the vertex colour times the
# material's colour, whose alpha the glyph texture's coverage scales, blended over what is already
# drawn; no depth writes and no culling, so mirrored text meshes show too.
shader "GUI/Text Shader"
property _MainTex "Font Texture" texture white 2
property _Color "Text Color" color 1 1 1 1
subshader
  tag Queue Transparent
  tag IgnoreProjector True
  tag RenderType Transparent
  pass
    state zTest 4
    state zWrite 0
    state culling 0
    state rtBlend0.srcBlend 5
    state rtBlend0.destBlend 10
    variant Font.glsl
  end
end
