// The sprite's silhouette in black, at the sprite's own alpha.
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;

void main() {
    float alpha = texture2D(u_texture, v_texCoord).a * v_fragmentColor.a;
    gl_FragColor = vec4(0.0, 0.0, 0.0, alpha);
}
