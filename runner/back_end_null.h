// The renderer that runs scripts until the OpenGL and Direct3D 9 renderers exist: it accepts
// every command and draws nothing, has no window (so KEY goes on at once) and captures no
// picture. CLOSE ends the run, as closing a real renderer's window does.
#pragma once

#include "targets/back_end.h"

class CBackEndNull : public CBackEnd {
public:
    void CreateResources(CStatement* first) override {}
    void Close() override;
};
