!!ARBfp1.0
TEMP r0, r1;
TEX r0, fragment.texcoord[0], texture[0], 2D;
TXP r1, fragment.texcoord[1], texture[1], 3D;
TXB r0, r1, texture[2], CUBE;
TEX_SAT r1.xy, r0.yzxw, texture[3], 1D;
KIL r0;
KIL fragment.texcoord[2];
MUL result.color, r0, r1;
MOV result.color[1], r1;
END
