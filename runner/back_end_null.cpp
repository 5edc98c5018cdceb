/*
 * CLOSE asks the owning interpreter to quit, if there is one.
 */
#include "runner/back_end_null.h"

#include "runner/interpreter.h"

void CBackEndNull::Close() {
    if (owner)
        owner->Quit();
}
