surface brick(string texname = ""; color tint = color(1, 1, 1))
{
    Ci = texture(texname, s, t) * tint;
    Oi = 1;
}
