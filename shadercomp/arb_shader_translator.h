// ArbShaderTranslator: writes a fragment program that ArbProgramParser has read as a Direct3D 9
// pixel shader 2.0 token array, ready for CreatePixelShader. It assigns registers to the
// program's temporaries, inputs, samplers and constants, writes the version, declarations and
// constant definitions, translates each instruction (expanding those that pixel shader 2.0 lacks
// and copying extra constant, texture-coordinate and colour reads into scratch temporaries, since
// an instruction may read only one of each), and ends with the move of the colour result.
// ps_2_0 reads no temporary component before something wrote it, so the components a program
// reads unwritten (result.color left unwritten in part or whole, a TEMP read early), which ARB
// leaves undefined, are set to 0 first.
//
// Operands in forms the profile lacks (swizzles, texld and crs operands, sincos masks, colour
// outputs written other than by a plain mov) are copied through scratch temporaries, and every
// translation is held to the profile's rules (ps20_rules.h) before it is handed out: a program
// that breaks one, or is too large for it, is refused. Failure is a null result with its reason
// in message() and nothing logged; the caller logs it.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "foundation/grow_array.h"
#include "shadercomp/arb_program_parser.h"

// The Direct3D instruction of each ARB opcode id; opcode 0 names none.
struct ArbOpcodeMapRow {
    unsigned arbOpcode;
    unsigned direct3dOpcode;
    const char* direct3dName;
};

extern const ArbOpcodeMapRow ArbOpcodeMap[kArbOpcodeCount];

class ArbShaderTranslator {
public:
    enum Limit : unsigned {
        kTemporaryLimit = 0,
        kConstantSlotLimit = 1,
        kSamplerLimit = 2,
        kColorInputLimit = 3,
        kTexCoordLimit = 4,
    };
    static constexpr unsigned kEnvEntries = 1024;
    // ps_2_0's temporaries r0 to r11: the program's TEMPs, the result colours and the scratch
    // temporaries of each instruction share them.
    static constexpr unsigned kTemporaries = 12;
    static constexpr unsigned kColorOutputs = 4;

    enum SlotKind : unsigned {
        kSlotEnv = 0,
        kSlotLocal = 1,
        kSlotLiteral = 2,
        kSlotSinCos = 3,
        kSlotHelper = 4,  // 0, 1, 128, -128 for LIT, POW, SGE and SLT
    };

    struct SamplerEntry {
        unsigned used;
        unsigned textureType;  // 2 two-dimensional, 3 cube, 4 volume
    };
    struct ConstantSlot {
        unsigned used;
        unsigned kind;
        int symbolIndex;
    };
    struct EnvEntry {
        unsigned word;  // range length while marking, constant register once placed
        int symbolIndex;
    };

    // The parser must outlive the translator.
    explicit ArbShaderTranslator(const ArbProgramParser* parser);
    ArbShaderTranslator(const ArbShaderTranslator&) = delete;
    ArbShaderTranslator& operator=(const ArbShaderTranslator&) = delete;

    // The first token, or null when the program cannot be translated. The tokens belong to the
    // translator; their number is tokenCount(). Called once.
    const uint32_t* translate();
    unsigned tokenCount() const { return tokens.count; }
    // Why the translation was refused; empty after a success.
    const char* message() const { return message_; }
    // The line of the program text (from 1) that the refusal is about: the instruction that
    // could not be expressed or that broke a rule. 0 when it concerns the program as a whole
    // (its constants, its size before any instruction) or after a success.
    unsigned refusedLine() const { return refusedLine_; }
    // The line of the instruction whose translation holds the token at that index, 0 for the
    // declarations before the first instruction and the closing moves after the last.
    unsigned lineOfToken(unsigned at) const;

    // Set before translate(): the registers of program.env are defined as 0 in the shader, so
    // no constant the application sets there reaches them (for a host that sets no env
    // parameters, whose registers would otherwise read whatever was set at that number).
    bool envReadsZero = false;

    unsigned limits[5];
    GrowArray<SamplerEntry> samplers;
    GrowArray<unsigned> colorInputsUsed;
    GrowArray<unsigned> texCoordsUsed;
    GrowArray<ConstantSlot> constantSlots;
    GrowArray<EnvEntry> envMap;
    GrowArray<unsigned> temporaries;  // symbol index of each TEMP
    unsigned resultTemporary;
    // The scratch temporaries of the instruction being translated: the registers above the
    // program's TEMPs and the result colours, then those of TEMPs that hold no value here.
    unsigned scratchCounter;
    unsigned scratchCount;
    unsigned scratchTemporaries[kTemporaries];
    // The registers from r0 that the program's TEMPs and the result colours hold throughout.
    unsigned fixedTemporaries;
    // Per instruction, bit n for each TEMP n whose value a later instruction still reads.
    GrowArray<uint32_t> liveAfter;
    int sourceOverrides[4];
    unsigned sinCosRegisters[3];  // first and second sincos constant, range constant
    unsigned helperRegister;      // the constant of LIT, POW, SGE and SLT
    // Per colour output 1 to 3: the temporary that stands for it, or ~0 when the program's one
    // write of it is a plain mov that can write the output itself.
    unsigned colorTemporaries[kColorOutputs];
    const ArbProgramParser* parser;
    GrowArray<uint32_t> tokens;

    int translateInstruction(unsigned index);
    // One parameter token for operand (or, when null, the instruction's operand) at position:
    // 0 destination, 1 to 3 sources.
    int emitOperand(const ArbInstruction* instruction, unsigned position,
                    const ArbOperand* operand);
    int emitOperands(unsigned index, unsigned count);
    int legaliseSources(const ArbInstruction& instruction);
    int expandSinCos(const ArbInstruction& instruction);
    int constantRegisterOf(const ArbOperand& operand) const;
    int texCoordIndexOf(const ArbOperand& operand) const;
    int colorIndexOf(const ArbOperand& operand) const;

private:
    // A parameter of an instruction written by emitInstruction: the instruction's operand at
    // a position, or a token made already (scratch temporaries, constants of an expansion).
    struct Parameter {
        int position;  // -1 for a ready token
        uint32_t token;
    };

    int emitInstruction(const ArbInstruction* instruction, uint32_t opcode,
                        std::initializer_list<Parameter> parameters);
    int operandToken(const ArbInstruction* instruction, unsigned position,
                     const ArbOperand* operand, uint32_t* token);
    int sourceToken(const ArbInstruction& instruction, unsigned position, uint32_t* token);
    int destinationToken(const ArbInstruction& instruction, uint32_t mask, uint32_t* token);
    unsigned destinationMask(const ArbInstruction& instruction) const;
    unsigned takeScratch();
    int findLiveTemporaries();
    void chooseScratchTemporaries(unsigned index);
    // Bits of the TEMPs an instruction reads, and of those it writes (all of them when full).
    void temporariesOf(const ArbInstruction& instruction, uint32_t* reads, uint32_t* writes,
                       uint32_t* fullWrites) const;
    int moveSwizzled(unsigned position, uint32_t sourceToken);
    int legaliseSwizzles(const ArbInstruction& instruction, unsigned positions, bool identityOnly);
    int translateGeneric(unsigned index);
    int translateTexture(unsigned index);
    int translateKill(const ArbInstruction& instruction);
    int translateCross(const ArbInstruction& instruction);
    int translateSinCos(const ArbInstruction& instruction);
    int translateSetOnCompare(const ArbInstruction& instruction);
    int translateLight(const ArbInstruction& instruction);
    int translatePower(const ArbInstruction& instruction);
    int translateHomogeneousDot(const ArbInstruction& instruction);
    int finishThroughScratch(const ArbInstruction& instruction, uint32_t scratchRegister,
                             uint32_t usableMask);
    int assignColorOutputs();
    int zeroUnwrittenComponents();
    int placeSinCosConstants();
    int lowestFreeSlot() const;
    const ArbOperand* resolve(const ArbOperand& operand, int* symbolIndex) const;
    int temporaryNumberOf(int symbolIndex) const;
    int literalSlotOf(int symbolIndex) const;
    int append(uint32_t token);
    int declareRegisters();
    int placeConstants();
    int defineConstant(unsigned slot, const float value[4]);
    int moveSourceToScratch(unsigned position, uint32_t sourceToken);
    int legaliseClass(const ArbInstruction& instruction,
                      int (ArbShaderTranslator::*registerOf)(const ArbOperand&) const,
                      uint32_t registerType);
    // Per position, whether the override already holds the source with its swizzle and
    // negation applied (read it plainly) or only its register (apply them when reading).
    bool overrideApplied_[4];

    int refuse(const char* format, ...) VANTOR_PRINTF_FORMAT(2, 3);

    bool failed;  // an append could not grow the token array
    char message_[256];
    // The line a refusal made now is about, and the one the first refusal was about.
    unsigned currentLine_;
    unsigned refusedLine_;
    // Token index where each instruction's translation begins, then where the closing moves
    // begin: maps a broken rule found in the tokens back to the text.
    GrowArray<unsigned> instructionStarts_;
};
