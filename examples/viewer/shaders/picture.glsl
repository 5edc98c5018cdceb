// A picture over texture coordinate set 0, tinted.
uniform sampler2D picture;
uniform vec4 tint;
void main()
{
    gl_FragColor = vec4(texture2D(picture, gl_TexCoord[0].st).rgb * tint.rgb, 1.0);
}
