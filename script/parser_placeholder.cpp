#include "script/parser.h"

int vnt_parse(CParser** out, const char*) {
    *out = new CParser;
    return 0;
}

int setvar(CParser*, const char*, const char*, int) { return 1; }
