// A picture over texture coordinate set 0, tinted.
sampler2D picture;
float4 tint = float4(1, 1, 1, 1);
float4 main(float2 uv : TEXCOORD0) : COLOR
{
    return float4(tex2D(picture, uv).rgb * tint.rgb, 1);
}
