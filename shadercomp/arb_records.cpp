// Operand records start unset; their names belong to the parser's pool.
#include "shadercomp/arb_program_parser.h"

ArbOperand::ArbOperand()
    : kind(kArbOperandUnset),
      negate(0),
      selectorKind(kArbSelectorNone),
      componentMask(0),
      componentCodes{0, 0, 0, 0},
      binding(kArbBindingNone),
      parameterKind(0),
      textureTarget(0),
      index(0),
      indexEnd(0),
      relativeOffset(0),
      relativeRegister(nullptr),
      name(nullptr),
      value{0, 0, 0, 0},
      symbol(-1) {}
