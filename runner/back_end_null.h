// The renderer that draws nothing: the native build's Direct3D 9 runs (there is no Direct3D there)
// and the interpreter's tests go against it. It accepts every command, has no window (so KEY
// goes on at once) and captures no picture. CLOSE ends the run, as on the real renderers.
#pragma once

#include "targets/back_end.h"

class CBackEndNull : public CBackEnd {
public:
    void CreateResources(CStatement* first) override {}
    void Close() override;
};
