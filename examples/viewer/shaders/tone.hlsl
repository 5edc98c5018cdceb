// A colour of the scene's over the object's colour, brightest where the surface faces the eye.
float4 tone = float4(0.25, 0.5, 1, 1);
float Kd = 0.8;
float4 main(float4 c : COLOR0, float3 N : NORMAL) : COLOR
{
    float facing = saturate(normalize(N).z);
    return float4(tone.rgb * c.rgb * (0.2 + Kd * facing), 1);
}
