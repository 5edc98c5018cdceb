// Operand and symbol records own their texts, so a copy (which the growing arrays make) must
// duplicate them and a destroyed record must free them.
#include <cstdlib>
#include <cstring>

#include "shadercomp/arb_program_parser.h"

namespace {

char* duplicate(const char* text) {
    return text == nullptr ? nullptr : strdup(text);
}

void replace(char** slot, const char* text) {
    char* copy = duplicate(text);
    free(*slot);
    *slot = copy;
}

}  // namespace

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
      value{0, 0, 0, 0} {}

ArbOperand::ArbOperand(const ArbOperand& other) : ArbOperand() {
    *this = other;
}

ArbOperand& ArbOperand::operator=(const ArbOperand& other) {
    if (this == &other)
        return *this;
    kind = other.kind;
    negate = other.negate;
    selectorKind = other.selectorKind;
    componentMask = other.componentMask;
    memcpy(componentCodes, other.componentCodes, sizeof componentCodes);
    binding = other.binding;
    parameterKind = other.parameterKind;
    textureTarget = other.textureTarget;
    index = other.index;
    indexEnd = other.indexEnd;
    relativeOffset = other.relativeOffset;
    replace(&relativeRegister, other.relativeRegister);
    replace(&name, other.name);
    memcpy(value, other.value, sizeof value);
    return *this;
}

ArbOperand::~ArbOperand() {
    free(relativeRegister);
    free(name);
}

void ArbOperand::setName(const char* text) {
    replace(&name, text);
}

void ArbOperand::setRelativeRegister(const char* text) {
    replace(&relativeRegister, text);
}

ArbSymbol::ArbSymbol() : name(nullptr), arraySize(0) {}

ArbSymbol::ArbSymbol(const ArbSymbol& other) : ArbSymbol() {
    *this = other;
}

ArbSymbol& ArbSymbol::operator=(const ArbSymbol& other) {
    if (this == &other)
        return *this;
    replace(&name, other.name);
    arraySize = other.arraySize;
    value = other.value;
    return *this;
}

ArbSymbol::~ArbSymbol() {
    free(name);
}
