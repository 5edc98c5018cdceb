!!ARBfp1.X
TEMP r0;
top: MOV r0, fragment.color;
JMP top;
END
