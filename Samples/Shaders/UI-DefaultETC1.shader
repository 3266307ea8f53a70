# The canvases' ETC1 shader (the ETC1 default UI material's): for textures whose format holds no
# alpha, the colour comes from the main texture and the alpha from the red channel of a second
# texture ("_AlphaTex"); then as "UI/Default": plus the canvas's texture sample add, times the vertex
# colour and the material's tint, transparent outside the element's clip rect, blended over what is
# already drawn, the depth test the canvas's global z-test mode; no depth writes, no culling.
shader "UI/DefaultETC1"
property _MainTex "Sprite Texture" texture white 2
property _AlphaTex "Alpha Texture" texture white 2
property _Color "Tint" color 1 1 1 1
subshader
  tag Queue Transparent
  tag IgnoreProjector True
  tag RenderType Transparent
  tag PreviewType Plane
  tag CanUseSpriteAtlas True
  pass
    state zTest 4 vexra_GUIZTestMode
    state zWrite 0
    state culling 0
    state rtBlend0.srcBlend 5
    state rtBlend0.destBlend 10
    variant UI-DefaultETC1.glsl
  end
end
