#include "targets/back_end.h"

#include "script/expression.h"

// The values are requests for the window that opens later; the renderer checks them then.
void CBackEnd::ColorDepth(CStatement* statement) {
    colorDepth = GetParamInt(statement, 0);
}
void CBackEnd::Buffers(CStatement* statement) {
    bufferCount = GetParamInt(statement, 0);
}
void CBackEnd::ZBufferDepth(CStatement* statement) {
    zBufferDepth = GetParamInt(statement, 0);
}
void CBackEnd::StencilDepth(CStatement* statement) {
    stencilDepth = GetParamInt(statement, 0);
}
