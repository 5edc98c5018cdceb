// A colour of the scene's over the object's colour, brightest where the surface faces the eye.
uniform vec4 tone;
uniform float Kd;
varying vec3 N;
void main()
{
    float facing = clamp(normalize(N).z, 0.0, 1.0);
    gl_FragColor = vec4(tone.rgb * gl_Color.rgb * (0.2 + Kd * facing), 1.0);
}
