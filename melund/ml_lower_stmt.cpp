// Statements and control flow: declarations and scopes, assignment, if (folded when the
// condition is literal, else both branches run and selects merge every variable), loops
// unrolled up to a bound, switch, break, continue and return. Expressions are lowered by the
// other parts; this file decides only which run and how their results are joined.
#include <algorithm>

#include "melund/ml_lower_state.h"

namespace melund {
namespace lowering {

// RenderMan's Ci and Oi and GLSL's gl_FragColor are assignable outputs; HLSL has none here,
// because its main returns the colour through returnStatement.
bool Lowering::isOutput(const std::string& name) const {
    if (language_ == Language::RenderMan)
        return name == "Ci" || name == "Oi";
    if (language_ == Language::Glsl)
        return name == "gl_FragColor";
    return false;
}

// Undoes the innermost scope: each name it declared gets back the value it hid, or is erased when
// it hid nothing. Each call must pair with an earlier openScope.
void Lowering::closeScope() {
    for (auto& entry : scopes_.back()) {
        if (entry.second.existed)
            variables_[entry.first] = entry.second.value;
        else
            variables_.erase(entry.first);
    }
    scopes_.pop_back();
}

// The statements of a block in a scope of their own.
void Lowering::block(const std::vector<Stmt>& body) {
    // Names declared by the body live only until the closeScope below, even when a break, continue
    // or return stops the body early.
    openScope();
    for (const Stmt& stmt : body) {
        if (stopped())
            break;
        statement(stmt);
    }
    closeScope();
}

// Adds a variable, or hides an outer one. A name hidden in an inner scope is recorded with its old
// value, so closeScope puts that value back.
void Lowering::declare(const std::string& name, const Value& value, int line) {
    // A function's own names may hide the shader's parameters and inputs.
    bool shader = functionDepth_ == 0;
    // Output names are never declarable. Parameters and inputs clash only in the shader's own
    // body. Inside a scope only that scope's names count as duplicates, so an inner block may hide
    // an outer variable. With no scope open, any existing variable is a duplicate.
    if ((shader && (uniforms_.count(name) || inputs_.count(name))) || isOutput(name) ||
        (!scopes_.empty() && scopes_.back().count(name)) ||
        (scopes_.empty() && variables_.count(name))) {
        fail(line, "'" + name + "' is declared twice");
        return;
    }
    if (!scopes_.empty()) {
        Hidden hidden;
        auto found = variables_.find(name);
        if (found != variables_.end()) {
            hidden.existed = true;
            hidden.value = found->second;
        }
        scopes_.back()[name] = hidden;
    }
    variables_[name] = value;
}

// A condition as 0 or 1.
Value Lowering::truth(const Value& value, int line) {
    // A vector, colour or texture is refused as a condition; a value that is already 0 or 1 passes
    // through unchanged.
    if (value.sampler || value.size != 1) {
        fail(line, "a condition is a single value, not a " + typeName(value.size));
        return Value();
    }
    if (value.boolean)
        return value;
    return compare('n', value, scalarLiteral(0), line);
}

// cond ? yes : no, with cond 0 or 1.
Value Lowering::select(const Value& cond, const Value& yes, const Value& no, int line) {
    // A literal condition picks its side while compiling. Sides the sameValue check finds equal
    // need no instruction.
    if (cond.literal)
        return cond.lit[0] != 0 ? yes : no;
    if (sameValue(yes, no))
        return yes;
    // Matrices are selected vector by vector, with the same condition for each part.
    if (yes.matrix && no.matrix && yes.size == no.size) {
        std::vector<Value> parts;
        for (int k = 0; k < yes.size && !failed_; ++k)
            parts.push_back(select(cond, yes.parts[k], no.parts[k], line));
        return failed_ ? Value() : matrixOf(parts);
    }
    int size = std::max(yes.size, no.size);
    // Mismatched sizes are allowed only when one side is a float, which fit spreads to the larger
    // size.
    if (yes.size != no.size && yes.size != 1 && no.size != 1) {
        fail(line, "the two sides are a " + typeName(yes.size) + " and a " + typeName(no.size));
        return Value();
    }
    Operand a, b;
    if (!fit(yes, size, line, a, "a side") || !fit(no, size, line, b, "a side"))
        return Value();
    int depth = std::max(cond.depth, std::max(yes.depth, no.depth));
    Value out;
    // Cmp takes its second source where the test is at least 0, else its third. A tested condition
    // uses its own test directly.
    if (cond.tested) {
        out = cond.whenNonNegative ? emit(Op::Cmp, size, {cond.test, a, b}, depth)
                                   : emit(Op::Cmp, size, {cond.test, b, a}, depth);
    } else {
        // With cond as 0 or 1, the test is -cond. For cond 1 the test is -1, below 0, so the third
        // source, a (yes), is taken. For cond 0 the test is -0, at least 0, so b (no) is taken.
        Operand test = replicate(cond, 0);
        test.negate = !test.negate;
        out = emit(Op::Cmp, size, {test, b, a}, depth);
    }
    // The result is 0 or 1 only when both sides are.
    out.boolean = yes.boolean && no.boolean;
    return out;
}

void Lowering::ifStatement(const Stmt& stmt) {
    Value condition = expression(*stmt.value);
    if (failed_)
        return;
    condition = truth(condition, stmt.line);
    if (failed_)
        return;
    branch(condition, stmt.body, stmt.elseBody, stmt.line);
}

// The pixel is discarded where `below` is below 0, besides where it already was.
void Lowering::discardWhere(const Value& below, int line) {
    // With no discard yet, or both values literal, the two fold to their minimum. For example,
    // nothing yet (0) and discard's -1 give a literal -1.
    if (!discarded_.valid || (discarded_.literal && below.literal)) {
        float was = discarded_.valid ? discarded_.lit[0] : 0;
        discarded_ = below.literal ? scalarLiteral(std::min(was, below.lit[0])) : below;
        return;
    }
    // A literal at least 0 discards nothing, so the new value simply takes its place.
    if (discarded_.literal && discarded_.lit[0] >= 0) {
        discarded_ = below;
        return;
    }
    // Otherwise the minimum is emitted: it is below 0 wherever either value was.
    discarded_ = emit(Op::Min, 1, {operandOf(discarded_), operandOf(below)},
                      std::max(discarded_.depth, below.depth));
    (void)line;
}

// `inCone`: the body of a light loop, which runs only inside a cone. A variable it first
// gives a value has none outside, where any value is as good, so it keeps the inside one.
void Lowering::branch(const Value& condition, const std::vector<Stmt>& yesBody,
                      const std::vector<Stmt>& noBody, int line, bool inCone) {
    // Only a literal condition lets one side go uncompiled; the targets have no branches.
    if (condition.literal) {
        // Known when compiling: only the side taken is compiled.
        block(condition.lit[0] != 0 ? yesBody : noBody);
        return;
    }
    // Both sides are computed and every variable they change is selected afterwards.
    std::map<std::string, Value> before = variables_;
    // The discard value starts as a literal 0 when none exists yet, so each side ends with a valid
    // value that select can merge.
    const Value discardedBefore = discarded_.valid ? discarded_ : scalarLiteral(0);
    discarded_ = discardedBefore;
    ++dynamicIfs_;
    block(yesBody);
    std::map<std::string, Value> yes = variables_;
    const Value discardedYes = discarded_;
    variables_ = before;
    discarded_ = discardedBefore;
    block(noBody);
    std::map<std::string, Value> no = variables_;
    const Value discardedNo = discarded_;
    variables_ = before;
    discarded_ = discardedBefore;
    // Counts dynamic ifs, so that break, continue and return inside either side are refused.
    --dynamicIfs_;
    if (failed_)
        return;
    if (!sameValue(discardedYes, discardedNo))
        discarded_ = select(condition, discardedYes, discardedNo, line);
    // Only names that existed before the if are merged; names a side declared were removed by its
    // closeScope. A name missing from one side's copy reads there as an invalid Value.
    for (auto& entry : variables_) {
        const Value& a = yes[entry.first];
        const Value& b = no[entry.first];
        if (sameValue(a, b))
            continue;
        if (inCone && a.valid && !b.valid) {
            entry.second = a;
            continue;
        }
        // For example, a variable declared without a value and assigned only in the yes body is
        // refused here.
        if (!a.valid || !b.valid) {
            fail(line, "'" + entry.first +
                           "' is given a value on one side of the if only: give it "
                           "one before the if");
            return;
        }
        entry.second = select(condition, a, b, line);
    }
}

void Lowering::loop(const Stmt& stmt) {
    // The scope opens before the init, so a for's counter disappears after the loop.
    openScope();
    if (stmt.kind == Stmt::For)
        for (const Stmt& first : stmt.init) statement(first);
    ++loops_;
    // Every iteration is unrolled, so the condition must fold to a literal each time.
    for (int iteration = 0;; ++iteration) {
        if (failed_)
            break;
        // bodyFirst skips the test on the first pass, so the body runs once before any check.
        if (stmt.value && !(stmt.bodyFirst && iteration == 0)) {
            Value condition = expression(*stmt.value);
            if (failed_)
                break;
            condition = truth(condition, stmt.line);
            if (failed_)
                break;
            if (!condition.literal) {
                fail(stmt.line,
                     "the condition of a loop must be known when compiling: "
                     "count with a variable that starts and steps by numbers");
                break;
            }
            if (condition.lit[0] == 0)
                break;
        }
        // The cap is checked after the condition, so a loop that runs exactly 256 times passes: at
        // iteration 256 its false condition breaks first.
        if (iteration >= kMaxIterations) {
            fail(stmt.line, "the loop runs more than " + std::to_string(kMaxIterations) +
                                " times; loops are unrolled");
            break;
        }
        block(stmt.body);
        // continue only ends the body early; the step statements still run.
        continuing_ = false;
        // breaking_ is cleared here, while returning_ stays set for the inlined call that owns it.
        if (breaking_ || returning_) {
            breaking_ = false;
            break;
        }
        for (const Stmt& step : stmt.step) statement(step);
    }
    --loops_;
    closeScope();
}

// Each run of case labels is an if on whether the value matched one of its labels (for
// default: none of all the labels), or the run before it fell through into it.
void Lowering::switchStatement(const Stmt& stmt) {
    Value selector = expression(*stmt.value);
    if (failed_)
        return;
    if (selector.sampler || selector.size != 1) {
        fail(stmt.line, "a switch takes a single value");
        return;
    }
    // matches[k] is 0 or 1 for group k: the OR of the selector's equality with each of its labels.
    // For labels 1 and 2 it is (0 | sel==1) | sel==2.
    std::vector<Value> matches;
    Value anyLabel = scalarLiteral(0);
    for (const Stmt& group : stmt.body) {
        Value match = scalarLiteral(0);
        for (const auto& label : group.arguments) {
            Value value = expression(*label);
            if (failed_)
                return;
            // Labels must fold to literal floats, so each equality is one compare with a constant.
            if (!value.literal || value.size != 1) {
                fail(label->line, "a case label is a number known when compiling");
                return;
            }
            match = compare('|', match, compare('e', selector, value, label->line), label->line);
        }
        matches.push_back(match);
        anyLabel = compare('|', anyLabel, match, stmt.line);
        if (failed_)
            return;
    }
    // none is 1 exactly where no label matched; default's group is entered there too.
    Value none = binaryValues('-', scalarLiteral(1), anyLabel, stmt.line);
    none.boolean = true;
    int outerSwitch = switchLoops_;
    // Records the loop depth, so jumpStatement can tell a break aimed at this switch from one
    // inside a loop nested in a case.
    switchLoops_ = loops_;
    // entered carries fall-through: a group that falls through leaves entered set, so the next
    // group runs where either group's labels matched.
    Value entered = scalarLiteral(0);
    for (size_t k = 0; k < stmt.body.size() && !stopped(); ++k) {
        const Stmt& group = stmt.body[k];
        Value match = group.isDefault ? compare('|', matches[k], none, group.line) : matches[k];
        entered = compare('|', entered, match, group.line);
        if (failed_)
            break;
        // Each group is an if with no else, so the variables it changes are merged with selects.
        branch(entered, group.body, {}, group.line);
        if (!group.fallsThrough)
            entered = scalarLiteral(0);
    }
    switchLoops_ = outerSwitch;
}

void Lowering::evaluateStatement(const Stmt& stmt) {
    const Expr& call = *stmt.value;
    // setxcomp to setzcomp fix the component number at 0 to 2 and take two arguments; setcomp
    // takes it as its second argument.
    static const char* const kSetters[] = {"setxcomp", "setycomp", "setzcomp"};
    int fixed = -1;
    for (int k = 0; k < 3; ++k)
        if (call.kind == Expr::Call && call.name == kSetters[k])
            fixed = k;
    if (call.kind == Expr::Call && (call.name == "setcomp" || fixed >= 0) &&
        language_ == Language::RenderMan) {
        // setcomp(v, i, x): v's component i becomes x; setxcomp(v, x) is setcomp(v, 0, x).
        size_t count = fixed >= 0 ? 2 : 3;
        if (!argCount(call, count, count))
            return;
        const Expr& target = *call.args[0];
        // The target must be a variable name, since its stored value is rebuilt in place.
        if (target.kind != Expr::Name || !variables_.count(target.name)) {
            fail(stmt.line, call.name + " changes a variable of the shader");
            return;
        }
        Value index = fixed >= 0 ? scalarLiteral(float(fixed)) : expression(*call.args[1]);
        Value x = expression(*call.args[count - 1]);
        if (failed_)
            return;
        Value& v = variables_[target.name];
        // For example, setycomp(v, x) on a size-3 v gives index 1, and v becomes (v.x, x, v.z)
        // through construct.
        if (!index.literal || index.lit[0] < 0 || int(index.lit[0]) >= v.size || x.size != 1 ||
            !v.valid) {
            fail(stmt.line, call.name +
                                " needs a component number known when compiling, "
                                "below the size, and a float");
            return;
        }
        int k = int(index.lit[0]);
        std::vector<Value> parts;
        for (int c = 0; c < v.size; ++c) parts.push_back(c == k ? x : component(v, c));
        Expr shape;
        shape.line = stmt.line;
        shape.name = "setcomp";
        v = construct(shape, v.size, parts);
        return;
    }
    expression(call);
}

void Lowering::statement(const Stmt& stmt) {
    // Far beyond any profile; stops hostile text from making the later stages slow.
    if (program_.code.size() > kMaxInstructions || program_.constants.size() > kMaxConstants) {
        fail(stmt.line, "the shader is too long to compile");
        return;
    }
    switch (stmt.kind) {
        case Stmt::Block:
            block(stmt.body);
            return;
        case Stmt::If:
            ifStatement(stmt);
            return;
        case Stmt::For:
        case Stmt::While:
            loop(stmt);
            return;
        case Stmt::Switch:
            switchStatement(stmt);
            return;
        case Stmt::Break:
        case Stmt::Continue:
            jumpStatement(stmt);
            return;
        case Stmt::Evaluate:
            evaluateStatement(stmt);
            return;
        case Stmt::Discard:
            discardWhere(scalarLiteral(-1), stmt.line);
            return;
        case Stmt::Illuminance:
        case Stmt::Illuminate:
        case Stmt::Solar:
            lightStatement(stmt);
            return;
        default:
            break;
    }
    // Return and Declare are handled after the switch; every remaining kind is treated as an
    // assignment.
    if (stmt.kind == Stmt::Return) {
        returnStatement(stmt);
        return;
    }
    if (stmt.kind == Stmt::Declare) {
        declareStatement(stmt);
        return;
    }
    assignment(stmt);
}

// break and continue: a flag that stops the statements up to the loop.
void Lowering::jumpStatement(const Stmt& stmt) {
    // At the switch's own loop depth, a break would leave the case. It is refused, since each case
    // is lowered as an if and cannot be left early.
    if (stmt.kind == Stmt::Break && switchLoops_ == loops_) {
        fail(stmt.line,
             "break in a case only as the last statement of its case; give the "
             "rest of the case the opposite condition instead");
        return;
    }
    if (loops_ == 0) {
        fail(stmt.line,
             std::string(stmt.kind == Stmt::Break ? "break" : "continue") + " outside a loop");
        return;
    }
    // Unrolled code cannot skip the rest of a loop only for some pixels, so a jump under a dynamic
    // if is refused.
    if (dynamicIfs_ > 0) {
        fail(stmt.line, std::string(stmt.kind == Stmt::Break ? "break" : "continue") +
                            " under a condition known only when shading: the "
                            "targets have no branches; put the rest of the loop "
                            "under the opposite condition instead");
        return;
    }
    (stmt.kind == Stmt::Break ? breaking_ : continuing_) = true;
}

// return: the value of a function being inlined, or HLSL main's colour.
void Lowering::returnStatement(const Stmt& stmt) {
    // A return under a dynamic if would need the rest of the function skipped per pixel, which the
    // targets cannot do.
    if (dynamicIfs_ > 0) {
        fail(stmt.line,
             "return under a condition known only when shading: the targets have no "
             "branches; give the value with ?: or an if/else assignment and return it "
             "once");
        return;
    }
    Value value;
    if (stmt.value) {
        value = expression(*stmt.value);
        if (failed_)
            return;
    }
    // Inside an inlined function, the value becomes the call's result and returning_ stops the
    // remaining statements.
    if (functionDepth_ > 0) {
        functionResult_ = value;
        returning_ = true;
        return;
    }
    // Only HLSL's main returns the colour; RenderMan and GLSL assign it to an output.
    if (language_ != Language::Hlsl || !stmt.value) {
        fail(stmt.line, "main returns nothing here: assign the colour to " +
                            std::string(language_ == Language::Glsl ? "gl_FragColor" : "Ci"));
        return;
    }
    // The colour is shaped to main's declared return type.
    result_ = sized(value, ast_->returnType.size, stmt.line, ast_->returnType.matrix);
    returned_ = true;
    // returning_ is set only while a scope is open, since at the top level there is no enclosing
    // block to stop.
    if (!scopes_.empty())
        returning_ = true;
}

void Lowering::declareStatement(const Stmt& stmt) {
    // A declaration without a value still records size and matrix, so later assignments know the
    // variable's shape; the value stays invalid until assigned.
    Value value;
    value.size = stmt.type.size;
    value.matrix = stmt.type.matrix;
    if (stmt.value) {
        // The declared size is visible while the value is lowered, so noise built-ins can give one
        // or three components; it is reset to 1 straight after.
        wantedSize_ = stmt.type.size;
        Value given = expression(*stmt.value);
        wantedSize_ = 1;
        if (failed_)
            return;
        value = sized(given, stmt.type.size, stmt.line, stmt.type.matrix);
    }
    declare(stmt.target, value, stmt.line);
}

// x op= y: the value the variable (or the components its mask names) had, op the given one.
Value Lowering::compoundValue(const Stmt& stmt, const Value& current, const Value& given) {
    if (!current.valid) {
        fail(stmt.line, "'" + stmt.target + "' is read before it is given a value");
        return Value();
    }
    // The mask narrows current to the named components: for c.g with c of size 3, count is 1, and
    // every swizzle slot reads c's y.
    Value whole = current;
    if (!stmt.mask.empty()) {
        // c.g *= k works on the components the mask names.
        int letters[4];
        int count = int(stmt.mask.size());
        if (!swizzleLetters(stmt.mask, letters)) {
            fail(stmt.line, "'." + stmt.mask + "' is not a write mask");
            return Value();
        }
        for (int k = 0; k < count; ++k)
            if (letters[k] >= current.size) {
                fail(stmt.line,
                     "'." + stmt.mask + "' is not a write mask of a " + typeName(current.size));
                return Value();
            }
        whole.size = count;
        for (int k = 0; k < 4; ++k) {
            // Slots past the mask's letters repeat its last letter, so no slot points outside the
            // components it names.
            int from = letters[k < count ? k : count - 1];
            whole.lit[k] = current.lit[from];
            whole.op.swizzle[k] = current.op.swizzle[from];
        }
    }
    return binaryValues(stmt.op, whole, given, stmt.line);
}

// Assignment to a variable or to the components its write mask names.
void Lowering::assignment(const Stmt& stmt) {
    bool output = isOutput(stmt.target);
    // Parameters and inputs are read-only unless a declared variable of that name hides them.
    if (!variables_.count(stmt.target) &&
        (uniforms_.count(stmt.target) || inputs_.count(stmt.target))) {
        fail(stmt.line, "'" + stmt.target + "' is read-only");
        return;
    }
    auto found = variables_.find(stmt.target);
    if (found == variables_.end() && !output) {
        fail(stmt.line, "unknown name '" + stmt.target + "'");
        return;
    }
    // An output's first assignment starts from an invalid value of outputSize: 4 for gl_FragColor,
    // else 3.
    if (found == variables_.end()) {
        Value unset;
        unset.size = outputSize(stmt.target);
        found = variables_.emplace(stmt.target, unset).first;
    }
    Value current = found->second;
    int size = current.size;
    if (current.matrix && !stmt.mask.empty()) {
        fail(stmt.line, "a " + matrixName(size) + " has no write mask: assign the whole matrix");
        return;
    }
    wantedSize_ = stmt.mask.empty() ? size : int(stmt.mask.size());
    Value given = expression(*stmt.value);
    wantedSize_ = 1;
    if (failed_)
        return;
    // A function call in the value replaces the variables while it runs.
    found = variables_.find(stmt.target);
    if (stmt.op != '=') {
        given = compoundValue(stmt, current, given);
        if (failed_)
            return;
    }
    if (stmt.mask.empty()) {
        found->second = sized(given, size, stmt.line, current.matrix);
        return;
    }
    int components[4];
    if (!swizzleLetters(stmt.mask, components)) {
        fail(stmt.line, "'." + stmt.mask + "' is not a write mask");
        return;
    }
    unsigned mask = 0;
    int count = int(stmt.mask.size());
    for (int k = 0; k < count; ++k) {
        // Mask letters must be in range, unrepeated and ascending: .xz passes, .zx and .xx are
        // refused.
        if (components[k] >= size || (mask & (1u << components[k])) ||
            (k > 0 && components[k] < components[k - 1])) {
            fail(stmt.line, "'." + stmt.mask + "' is not a write mask of a " + typeName(size));
            return;
        }
        mask |= 1u << components[k];
    }
    if (given.size != count && given.size != 1) {
        fail(stmt.line, "cannot assign a " + typeName(given.size) + " to ." + stmt.mask);
        return;
    }
    // The whole old value (literal 0 when unset, spread by fit) is first moved into a new
    // temporary. A second mov then writes only the masked components, so the others keep their
    // values.
    int temp = newTemp();
    Value base = current.valid ? current : scalarLiteral(0);
    Operand whole;
    fit(base, size, stmt.line, whole, "a value");
    emitInto(temp, 0xF, Op::Mov, {whole});
    Operand source = operandOf(given);
    Operand placed = source;
    // Slot components[k] reads the given value's component k, or its x when it is a float. For
    // example, v.yw = (a, b) puts a in slot 1 and b in slot 3.
    for (int k = 0; k < count; ++k)
        placed.swizzle[components[k]] = source.swizzle[given.size == 1 ? 0 : k];
    // Unwritten slots copy a written slot's read, so the mov reads only components the given value
    // has.
    for (int c = 0; c < 4; ++c)
        if (!(mask & (1u << c)))
            placed.swizzle[c] = placed.swizzle[components[0]];
    emitInto(temp, mask, Op::Mov, {placed});
    found->second = tempValue(temp, size, std::max(current.depth, given.depth));
}

}  // namespace lowering
}  // namespace melund
