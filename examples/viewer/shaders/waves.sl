// Bands of eight waves across the surface, lit head on. The waves are summed and clamped into a
// band first: a value from 0 to 1, which one pass can hand on to the next when the shader is
// longer than a pass.
surface waves(float Kd = 0.8; float Ka = 0.2; float freq = 3; color base = color(0.3, 0.6, 1))
{
    float w = 0;
    float i;
    for (i = 1; i <= 8; i += 1)
        w += sin(s * freq * i + t * i) / i;
    float band = clamp(0.5 + 0.3 * w, 0, 1);
    normal Nf = normalize(N);
    vector V = -normalize(I);
    float diffuse = clamp(dot(Nf, V), 0, 1);
    Ci = base * Cs * band * (Ka + Kd * diffuse);
    Oi = 1;
}
