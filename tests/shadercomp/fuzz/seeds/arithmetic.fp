!!ARBfp1.0
TEMP r0, r1, r2;
PARAM c = {0.5, 2, -1, 4};
MOV r0, fragment.color;
ADD_SAT r1, r0, c.wzyx;
MUL r2.xyz, -r1.yzxw, program.local[0];
MAD r0, r1, r2, c.x;
DP3 r1, r0, r2;
DP4 r1.w, r0, c;
DPH r2, r0, c;
SUB r0, r1, -r2;
MIN r0, r0, c;
MAX r0, r0, -c;
LRP r1, c.x, r0, r2;
CMP r2, r0, r1, c;
ABS r0, r2;
FRC r1, r0;
FLR r2, r0;
XPD r0.xyz, r1, r2;
SGE r1, r0, c;
SLT r2, r0, c;
SWZ r0, r1.wxyz;
LIT r1, r0;
MOV result.color, r1;
END
