// The scene's picture is the imager's Ci when it starts; scene names it for the viewer.
imager vignette(string scene = "SCENE"; float strength = 0.8)
{
    float ds = s - 0.5;
    float dt = t - 0.5;
    float keep = clamp(1 - strength * 2 * (ds * ds + dt * dt), 0, 1);
    Ci *= keep;
    Oi = 1;
}
