!!ARBfp1.0
# every kind of declaration
TEMP a, b, c;
PARAM k = 0.5;
PARAM v = {1, 2.5e-1, -3, .25};
PARAM arr[] = {1, 2, 3, 4};
PARAM loc = program.local[3];
PARAM range[3] = {program.env[0..2]};
ATTRIB tc = fragment.texcoord[1];
ATTRIB col = fragment.color.secondary;
OUTPUT out = result.color;
ALIAS d = a;
MOV d, tc;
MOV out, d;
END
