surface vignette(string scene = "SCENE"; float strength = 0.8)
{
    float ds = s - 0.5;
    float dt = t - 0.5;
    float keep = clamp(1 - strength * 2 * (ds * ds + dt * dt), 0, 1);
    Ci = texture(scene, s, t) * keep;
    Oi = 1;
}
