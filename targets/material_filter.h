// The material filter of RENDEROBJECTMATERIAL and RENDERSORTEDOBJECTMATERIAL, the same on both
// renderers: parameter 1 copied before the object's groups are drawn. The text a parameter gives
// may be a string variable's own, and a MATERIAL block that the draw runs may assign that
// variable, which lets the old text go: the draw compares its groups with the copy.
#pragma once

#include <string>

#include "script/expression.h"

struct MaterialFilter {
    // The filter of the statement when its command is the material form, none otherwise (the
    // plain forms reach the same operation).
    MaterialFilter(CStatement* statement, int materialCommand)
        : given(statement != nullptr && statement->id == materialCommand) {
        const char* filter = given ? GetParamText(statement, 1) : nullptr;
        if (filter != nullptr)
            name = filter;
    }
    // Null for no filter: every group is drawn.
    const char* text() const { return given ? name.c_str() : nullptr; }

    bool given;
    std::string name;
};
