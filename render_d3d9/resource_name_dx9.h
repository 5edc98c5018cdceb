// The name every Direct3D 9 resource keeps: parameter 0 of its definition statement as text,
// cut to 255 characters, compared without regard to case by the back end's lookups.
#pragma once

#include <cstdio>

#include "script/expression.h"

struct ResourceNameDX9 {
    char text[256] = {};

    void CopyFrom(CStatement* definition) {
        snprintf(text, sizeof text, "%s", definition ? GetParamText(definition, 0) : "");
    }
};
