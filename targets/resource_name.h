// The name a renderer's resource keeps: parameter 0 of its definition statement as text, cut to
// 255 characters; the renderers' lookups compare it without regard to case.
#pragma once

#include <cstdio>

#include "script/expression.h"

struct ResourceName {
    char text[256] = {};

    void CopyFrom(CStatement* definition) {
        snprintf(text, sizeof text, "%s", definition ? GetParamText(definition, 0) : "");
    }
};
