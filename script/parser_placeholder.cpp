/*
 * vnt_parse ignores the script text, hands back a freshly constructed parser and returns 0.
 */
#include "script/parser.h"

int vnt_parse(CParser** out, const char*) {
    *out = new CParser;
    return 0;
}
