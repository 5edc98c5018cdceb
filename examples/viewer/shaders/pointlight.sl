light pointlight(float intensity = 1; point from = point(0, 0, 0))
{
}
