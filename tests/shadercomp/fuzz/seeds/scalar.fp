!!ARBfp1.0
TEMP r0, r1;
MOV r0, fragment.texcoord[0];
EX2 r1.x, r0.x;
LG2 r1.y, r0.y;
RCP r1.z, r0.z;
RSQ r1.w, r0.w;
POW r0, r1.x, r1.y;
SIN r0.x, r1.z;
COS_SAT r0.y, -r1.w;
SCS r1.xy, r0.x;
MOV result.color, r1;
END
