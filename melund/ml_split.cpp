// The cut of a program into two passes (ml_split.h): which values are live at the cut, which of
// them cross through the intermediate buffer, and what the second pass computes again.
#include "melund/ml_split.h"

#include <algorithm>
#include <string>

#include "melund/ml_fit.h"

namespace melund {
namespace {

// The components of the temporary that source k of the instruction reads.
unsigned componentsRead(const Instr& instr, int k) {
    const unsigned lanes = readMask(instr, k);
    unsigned components = 0;
    for (int c = 0; c < 4; ++c)
        if (lanes & (1u << c))
            components |= 1u << instr.src[k].swizzle[c];
    return components;
}

int bits(unsigned mask) {
    int count = 0;
    for (int c = 0; c < 4; ++c) count += (mask >> c) & 1;
    return count;
}

// Whether the instruction's result is known to lie from 0 to 1, as an eight-bit channel holds it.
bool withinZeroOne(const Instr& instr) {
    return instr.saturate || instr.op == Op::Sat || instr.op == Op::Tex;
}

// The instructions before `end` that compute what `needed` asks for (components per temporary),
// stopping at the components of the temporaries that `given` supplies.
std::vector<bool> backwardSlice(const Program& program, size_t end, std::vector<unsigned> needed,
                                const std::vector<unsigned>& given) {
    std::vector<bool> taken(program.code.size(), false);
    for (size_t i = end; i-- > 0;) {
        const Instr& instr = program.code[i];
        if (instr.dst < 0 || !(needed[instr.dst] & instr.mask))
            continue;
        taken[i] = true;
        needed[instr.dst] &= ~instr.mask;
        for (int k = 0; k < instr.sourceCount; ++k)
            if (instr.src[k].kind == Operand::Temp) {
                const int read = instr.src[k].index;
                needed[read] |= componentsRead(instr, k) & ~given[read];
            }
    }
    return taken;
}

Operand replicated(Operand operand, int component) {
    for (int& c : operand.swizzle) c = component;
    return operand;
}

int literalConstant(Program& program, float value) {
    for (size_t k = 0; k < program.constants.size(); ++k) {
        const ConstantEntry& entry = program.constants[k];
        if (entry.literal && entry.values[0] == value && entry.values[1] == value &&
            entry.values[2] == value && entry.values[3] == value)
            return int(k);
    }
    ConstantEntry entry;
    for (float& v : entry.values) v = value;
    program.constants.push_back(entry);
    return int(program.constants.size() - 1);
}

}  // namespace

size_t lastCut(const Program& whole) {
    for (size_t i = 0; i < whole.code.size(); ++i)
        if (whole.code[i].op == Op::Out || whole.code[i].op == Op::Kil)
            return i;
    return whole.code.size();
}

bool splitAt(const Program& whole, size_t cut, int pass, Program& first, Program& second) {
    if (cut < 1 || cut > lastCut(whole))
        return false;
    const size_t temps = size_t(whole.temporaries);
    std::vector<int> writes(temps, 0), writer(temps, -1);
    std::vector<bool> bounded(temps, true);
    for (size_t i = 0; i < whole.code.size(); ++i) {
        const Instr& instr = whole.code[i];
        if (instr.dst < 0)
            continue;
        ++writes[instr.dst];
        writer[instr.dst] = int(i);
        bounded[instr.dst] = bounded[instr.dst] && withinZeroOne(instr);
    }
    // What the code from the cut on reads before it writes it.
    std::vector<unsigned> live(temps, 0);
    for (size_t i = whole.code.size(); i-- > cut;) {
        const Instr& instr = whole.code[i];
        if (instr.dst >= 0)
            live[instr.dst] &= ~instr.mask;
        for (int k = 0; k < instr.sourceCount; ++k)
            if (instr.src[k].kind == Operand::Temp)
                live[instr.src[k].index] |= componentsRead(instr, k);
    }
    // A value crosses when it is written once, before the cut, within 0 to 1; the ones whose
    // computation is longest first, as long as the four channels hold them.
    struct Candidate {
        int temp;
        size_t saved;
    };
    std::vector<Candidate> candidates;
    const std::vector<unsigned> none(temps, 0);
    for (size_t t = 0; t < temps; ++t) {
        if (!live[t] || writes[t] != 1 || writer[t] >= int(cut) || !bounded[t])
            continue;
        std::vector<unsigned> alone(temps, 0);
        alone[t] = live[t];
        const std::vector<bool> slice = backwardSlice(whole, cut, alone, none);
        candidates.push_back({int(t), size_t(std::count(slice.begin(), slice.end(), true))});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.saved > b.saved; });
    std::vector<unsigned> carried(temps, 0);
    int channels = 0;
    for (const Candidate& candidate : candidates)
        if (channels + bits(live[candidate.temp]) <= 4) {
            carried[candidate.temp] = live[candidate.temp];
            channels += bits(live[candidate.temp]);
        }
    if (channels == 0)
        return false;
    std::vector<unsigned> recomputed = live;
    for (size_t t = 0; t < temps; ++t) recomputed[t] &= ~carried[t];
    const std::vector<bool> again = backwardSlice(whole, cut, recomputed, carried);

    // The first pass: the code before the cut, then the crossing values packed into one output.
    first = whole;
    first.code.assign(whole.code.begin(), whole.code.begin() + long(cut));
    const int packed = first.temporaries++;
    Operand zero;
    zero.kind = Operand::Constant;
    zero.index = literalConstant(first, 0);
    unsigned filled = 0;
    std::vector<Instr> moves;
    int channel = 0;
    for (size_t t = 0; t < temps; ++t)
        for (int c = 0; c < 4; ++c)
            if (carried[t] & (1u << c)) {
                moves.push_back(instruction(Op::Mov, packed, 1u << channel,
                                            {replicated(tempOperand(int(t)), c)}));
                filled |= 1u << channel++;
            }
    if (filled != 0xF)
        first.code.push_back(instruction(Op::Mov, packed, 0xF & ~filled, {zero}));
    first.code.insert(first.code.end(), moves.begin(), moves.end());
    Instr out;
    out.op = Op::Out;
    out.src[0] = tempOperand(packed);
    out.sourceCount = 1;
    first.code.push_back(out);
    dropUnread(first);

    // The second pass: the buffer read at the pixel's place, the crossing values taken from its
    // channels, what is computed again, and the code from the cut on.
    second = whole;
    second.code.clear();
    int place = -1;
    for (size_t k = 0; k < second.interpolants.size(); ++k)
        if (second.interpolants[k].name == "Pproj")
            place = int(k);
    if (place < 0) {
        InterpolantEntry entry;
        entry.name = "Pproj";
        for (const InterpolantEntry& other : second.interpolants)
            if (!other.colour)
                ++entry.slot;
        second.interpolants.push_back(entry);
        place = int(second.interpolants.size() - 1);
    }
    Operand projected;
    projected.kind = Operand::Input;
    projected.index = place;
    SamplerEntry buffer;
    buffer.formalName = "Pass" + std::to_string(pass) + "_0";
    buffer.file = buffer.formalName;
    second.samplers.push_back(buffer);
    const int coordinates = second.temporaries++, read = second.temporaries++;
    second.code.push_back(instruction(Op::Rcp, coordinates, 0x4, {replicated(projected, 3)}));
    second.code.push_back(instruction(Op::Mul, coordinates, 0x3,
                                      {projected, replicated(tempOperand(coordinates), 2)}));
    Instr fetch = instruction(Op::Tex, read, 0xF, {tempOperand(coordinates)});
    fetch.sampler = int(second.samplers.size() - 1);
    second.code.push_back(fetch);
    channel = 0;
    bool carriesRead = false;
    for (size_t t = 0; t < temps; ++t)
        for (int c = 0; c < 4; ++c)
            if (carried[t] & (1u << c)) {
                second.code.push_back(instruction(Op::Mov, int(t), 1u << c,
                                                  {replicated(tempOperand(read), channel++)}));
                carriesRead = carriesRead || whole.code[writer[t]].op == Op::Tex;
            }
    for (size_t i = 0; i < cut; ++i)
        if (again[i])
            second.code.push_back(whole.code[i]);
    second.code.insert(second.code.end(), whole.code.begin() + long(cut), whole.code.end());
    // The buffer is read at coordinates computed from an interpolant, and a value read from a
    // texture comes back through one more read.
    second.dependencyLevels = std::max(2, whole.dependencyLevels + (carriesRead ? 1 : 0));
    dropUnread(second);
    return true;
}

}  // namespace melund
