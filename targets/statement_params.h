// Reading a statement's parameter count the same way in every resource base: a null statement
// (the renderers pass one to Bind and Unbind) has none.
#pragma once

#include "script/records.h"

inline int paramCountOf(const CStatement* statement) {
    return statement ? statement->paramCount : 0;
}
