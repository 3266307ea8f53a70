# The GUI styles' text: the glyph texture's coverage times the vertex colour and the material's
# colour, clipped by the GUI clip stack.
shader "Hidden/Internal-GUITextureClipText"
property _MainTex "Texture" texture white 2
property _Color "Color" color 1 1 1 1
subshader
  tag Queue Transparent
  tag IgnoreProjector True
  tag RenderType Transparent
  pass
    state zTest 8
    state zWrite 0
    state culling 0
    state rtBlend0.srcBlend 5
    state rtBlend0.destBlend 10
    variant GUITextureClipText.glsl
  end
end
