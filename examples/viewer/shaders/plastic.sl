surface plastic(float Kd = 0.8; float Ka = 0.2; color base = color(1, 0.5, 0.25))
{
    normal Nf = normalize(N);
    vector V = -normalize(I);
    float diffuse = clamp(dot(Nf, V), 0, 1);
    Ci = base * Cs * (Ka + Kd * diffuse);
    Oi = 1;
}
