// Reading an expression from the script text into a tree of CParam nodes. The tree grows along
// its right spine: an operand fills the empty slot at the spine's end, a binary operator takes
// over the spine's node where the precedence climbing stops.
#include <cstring>

#include "script/char_classes.h"
#include "script/parser.h"

namespace {

bool isUnaryOperator(int op) {
    // A minus becomes kOpNegate wherever an operand is expected. Function and bracket nodes arrive
    // with their operand attached, so they never wait for one.
    return op == kOpNot || op == kOpNegate;
}
// Operators that still wait for their right operand while that slot is empty.
bool takesOperand(const CParam* node) {
    // A leaf, function or bracket node never takes a further operand, so it ends the right spine.
    return node->kind == kParamOperator &&
           (isBinaryOperator(node->op) || isUnaryOperator(node->op));
}

// A larger number binds tighter. a < b | c reads as (a < b) | c, and ^ binds like * rather than
// tighter.
int precedence(int op) {
    if (op == kOpOr || op == kOpAnd)
        return 1;
    if (op >= kOpEqual && op <= kOpGreaterEqual)
        return 2;
    if (op == kOpAdd || op == kOpSubtract)
        return 3;
    return 4;  // "^", "*", "/", "%"
}

// Code of a built-in function called name (three letters, any case), or 0.
int functionCode(const char* name, size_t length) {
    // Entry i gives kOpSin + i, so kOpSin to kOpStr must stay consecutive and in this order.
    static const char* const kFunctions[] = {"sin", "cos", "tan", "sqr", "log",
                                             "exp", "abs", "int", "flt", "str"};
    if (length != 3)
        return 0;
    char lower[4];
    for (int i = 0; i < 3; ++i) {
        char c = name[i];
        // Only ASCII capitals are lowered, so SIN, Sin and sin all give kOpSin.
        lower[i] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    lower[3] = '\0';
    for (int i = 0; i < 10; ++i) {
        // The four compared bytes include the terminator, so only whole names match.
        if (memcmp(lower, kFunctions[i], 4) == 0)
            return kOpSin + i;
    }
    return 0;
}

// True when the tree's right spine ends in an operator whose operand is still missing.
bool expectsOperand(const CParam* tree) {
    const CParam* node = tree;
    while (takesOperand(node) && node->right != nullptr) node = node->right;
    return takesOperand(node);
}

// Number of nodes on the tree's right spine, counted up to limit + 1.
int spineLength(const CParam* tree, int limit) {
    int length = 0;
    // The walk stops after a node that takes no operand, because it ends the spine. Counting stops
    // at limit + 1, so the cost stays bounded even for a very long spine.
    for (const CParam* node = tree; node != nullptr && length <= limit; node = node->right) {
        ++length;
        if (!takesOperand(node))
            break;
    }
    return length;
}

}  // namespace

int CParser::getop(int& code, const char*& pos) {
    skipwhite(pos);
    const char* p = pos;
    // Returns 0 with code set and pos moved past the operator. It returns -1 when no operator
    // starts here, with pos moved only past blanks, and 1 after a reported error.
    switch (p[0]) {
        case '|':
            code = kOpOr;
            break;
        case '&':
            code = kOpAnd;
            break;
        // A minus is always read as subtraction here; addtotree turns it into negation where an
        // operand is expected.
        case '-':
            code = kOpSubtract;
            break;
        case '+':
            code = kOpAdd;
            break;
        case '*':
            code = kOpMultiply;
            break;
        case '/':
            code = kOpDivide;
            break;
        case '%':
            code = kOpRemainder;
            break;
        case '^':
            code = kOpPower;
            break;
        case '!':
            // One character of look-ahead tells != from logical not.
            code = p[1] == '=' ? kOpNotEqual : kOpNot;
            break;
        case '=':
            // A single = is no operator of expressions; only == compares.
            if (p[1] != '=') {
                parseerror(this, "getop", "expected = ");
                return 1;
            }
            code = kOpEqual;
            break;
        case '<':
            code = p[1] == '=' ? kOpLessEqual : kOpLess;
            break;
        case '>':
            code = p[1] == '=' ? kOpGreaterEqual : kOpGreater;
            break;
        default: {
            // An identifier is an operator only when it is a built-in function name followed by
            // "(". Otherwise -1 is returned, and getany reads the identifier as an operand.
            if (!isIdentifierStart(p[0]))
                return -1;
            const char* end = p;
            while (isIdentifierChar(*end)) ++end;
            int function = functionCode(p, size_t(end - p));
            if (function == 0)
                return -1;
            // Look past blanks for the bracket; a function name without one is an identifier,
            // so the look-ahead must leave no trace then (not even in the line count).
            int savedLine = line;
            skipwhite(end);
            if (*end != '(') {
                line = savedLine;
                return -1;
            }
            code = function;
            // pos is left on the bracket, which getexpBody checks and getparen consumes.
            pos = end;
            return 0;
        }
    }
    // Only these codes come from two characters; a function code has already returned with pos
    // set.
    bool twoCharacters =
        code == kOpNotEqual || code == kOpEqual || code == kOpLessEqual || code == kOpGreaterEqual;
    pos = p + (twoCharacters ? 2 : 1);
    return 0;
}

int CParser::countNode(CParam* node) {
    // getexp resets the count only once per top-level expression, so nodes inside brackets count
    // too. On overflow the node, not yet in the tree, is deleted here.
    if (++expressionNodes <= kMaxExpressionNodes)
        return 0;
    parseerror(this, "getexp", "expression too long");
    delete node;
    return 1;
}

int CParser::getparen(CParam*& out, const char*& pos) {
    // "(" closes on ")" and "[" on "]". The depth limit bounds the recursion of getparen through
    // getexpBody.
    char open = *pos;
    if (open != '(' && open != '[') {
        parseerror(this, "getparen", "getting in-paren expression and no paren found");
        return 1;
    }
    if (bracketDepth >= kMaxBracketDepth) {
        parseerror(this, "getparen", "brackets nested too deeply");
        return 1;
    }
    ++pos;
    ++bracketDepth;
    // Only the matching closing bracket is a terminator, so (a] fails.
    int result = getexpBody(out, pos, open == '(' ? ")" : "]");
    --bracketDepth;
    if (result != 0) {
        parseerror(this, "getparen", "getexp failed");
        return 1;
    }
    ++pos;  // the closing bracket, on which getexp stopped
    return 0;
}

int CParser::getexp(CParam*& out, const char*& pos, const char* terminators) {
    // The depth and node count are reset here, not in getexpBody, so nested brackets count against
    // the same limits.
    bracketDepth = 0;
    expressionNodes = 0;
    if (getexpBody(out, pos, terminators) != 0)
        return 1;
    // This is reached only when the whole expression has been read.
    shareLeaves(out);
    return 0;
}

// Each round yields one node and appends it to tree, until a terminator character is met. On any
// error the partial tree is deleted and 1 returned; out is set only on success.
int CParser::getexpBody(CParam*& out, const char*& pos, const char* terminators) {
    CParam* tree = nullptr;
    for (;;) {
        int code = 0;
        int found = getop(code, pos);
        if (found == 1) {
            delete tree;
            return 1;
        }
        CParam* node = nullptr;
        // A function's argument must follow in brackets. getparen reads it, and it becomes the
        // node's right child.
        if (found == 0 && code >= kOpSin && code <= kOpStr) {
            skipwhite(pos);
            CParam* argument = nullptr;
            if (*pos != '(') {
                parseerror(this, "getexp", "expected ( after function");
                delete tree;
                return 1;
            }
            if (getparen(argument, pos) != 0) {
                delete tree;
                return 1;
            }
            node = new CParam(OperatorCode(code));
            node->right = argument;
        } else if (found == 0) {
            // A plain operator node starts with both slots empty; addtotree places it and may turn
            // a minus into negation.
            node = new CParam(OperatorCode(code));
        } else if (*pos == '(') {
            CParam* inner = nullptr;
            if (getparen(inner, pos) != 0) {
                delete tree;
                return 1;
            }
            // A bracketed subexpression becomes a kOpBracket node, whose evaluation passes its
            // operand's value on.
            node = new CParam(kOpBracket);
            node->right = inner;
        } else if (isDigit(*pos) || isIdentifierStart(*pos) || *pos == '"' || *pos == '.') {
            // This reads a number, string, constant or variable. A leading point, as in .5, starts
            // a float.
            if (getany(node, pos) != 0) {
                delete tree;
                return 1;
            }
            skipwhite(pos);
            // Only a variable may be indexed; newIndexNode combines it with the bracketed index.
            if (node->kind == kParamVariable && *pos == '[') {
                CParam* index = nullptr;
                if (getparen(index, pos) != 0) {
                    parseerror(this, "getexp", "getparen on index failed");
                    delete node;
                    delete tree;
                    return 1;
                }
                node = newIndexNode(node, index);
            }
        } else {
            // strchr would match the NUL that ends terminators, so the end of text is tested first
            // and never ends an expression. The terminator itself is left unread for the caller.
            if (*pos == '\0' || strchr(terminators, *pos) == nullptr) {
                parseerror(this, "getexp", "expected end of expression");
                delete tree;
                return 1;
            }
            // An expression must have a value: nothing at all, or an operator still waiting
            // for its operand, is an error rather than a tree that evaluation cannot read.
            if (tree == nullptr) {
                parseerror(this, "getexp", "empty expression");
                return 1;
            }
            if (expectsOperand(tree)) {
                parseerror(this, "getexp", "operand missing at end of expression");
                delete tree;
                return 1;
            }
            out = tree;
            return 0;
        }
        // countNode and addtotree delete the node themselves on failure, so only the tree is left
        // to delete here.
        if (countNode(node) != 0 || addtotree(tree, node) != 0) {
            delete tree;
            return 1;
        }
    }
}

int CParser::addtotree(CParam*& tree, CParam* node) {
    if (tree == nullptr) {
        if (node->op == kOpAdd) {  // a leading plus does nothing
            delete node;
            return 0;
        }
        // A leading minus negates just the first operand. -2 ^ 2 reads as (negate 2) ^ 2 and gives
        // 4.0, because a unary node at the root is taken whole as a binary operator's left
        // operand.
        if (node->op == kOpSubtract)
            node->op = kOpNegate;
        // Any other binary operator cannot open an expression, so * 2 is an error.
        if (isBinaryOperator(node->op)) {
            parseerror(this, "addtotree", "trying to add binary operator to empty tree");
            delete node;
            return 1;
        }
        tree = node;
        return 0;
    }
    // Every addition walks the right spine; a spine of thousands of unary operators would make
    // reading one expression quadratic in its length.
    if (spineLength(tree, kMaxSpineLength) > kMaxSpineLength) {
        parseerror(this, "addtotree", "operators nested too deeply");
        delete node;
        return 1;
    }
    // In operand position a minus becomes negation, so 3 * -2 reads 3 * (negate 2). A plus there
    // is not dropped, so 3 * +2 fails as a binary operator.
    if (node->kind == kParamOperator && expectsOperand(tree)) {
        if (node->op == kOpSubtract)
            node->op = kOpNegate;
        if (isBinaryOperator(node->op)) {
            parseerror(this, "addtotree", "operand missing before binary operator");
            delete node;
            return 1;
        }
    }
    // Binary operators restructure the spine; every other node fills the first empty right slot.
    if (node->kind == kParamOperator && isBinaryOperator(node->op))
        return addtotree_binary(tree, node);
    return addtotree_operand(tree, node);
}

int CParser::addtotree_operand(CParam*& tree, CParam* node) {
    // Every node on the way must be an operator that takes an operand. A leaf or function node
    // here means two operands in a row, as in 1 2, which is an error.
    for (CParam* at = tree; at != nullptr; at = at->right) {
        if (at->kind == kParamOperator && isBinaryOperator(at->op)) {
            if (at->left == nullptr) {
                parseerror(this, "addtotree_operand",
                           "trying to add operand to binary op with left branch empty");
                delete node;
                return 1;
            }
        } else if (!(at->kind == kParamOperator && isUnaryOperator(at->op))) {
            parseerror(this, "addtotree_operand", "trying to add operand and no operator found");
            delete node;
            return 1;
        }
        // The first empty right slot on the spine takes the operand.
        if (at->right == nullptr) {
            at->right = node;
            return 0;
        }
    }
    // Reached when every node on the spine already has its right operand.
    parseerror(this, "addtotree_operand", "trying to add operand and found no space in tree");
    delete node;
    return 1;
}

int CParser::addtotree_binary(CParam*& tree, CParam* node) {
    CParam* parent = nullptr;
    CParam* at = tree;
    const int newPrecedence = precedence(node->op);
    // The descent passes binary operators that bind more loosely, and the new node takes over the
    // node it stops at as its left operand. In 1 + 2 * 3 it passes + and stops at 2, giving 1 + (2
    // * 3). Equal precedence stops it at once, so 8 - 3 - 2 reads (8 - 3) - 2.
    while (at != nullptr && at->kind == kParamOperator && isBinaryOperator(at->op) &&
           precedence(at->op) < newPrecedence) {
        parent = at;
        at = at->right;
    }
    if (at == nullptr) {
        parseerror(this, "addtotree_binary", "trying to add operand and found no space in tree");
        delete node;
        return 1;
    }
    node->left = at;
    // When nothing was passed, the new operator becomes the root.
    if (parent == nullptr)
        tree = node;
    else
        parent->right = node;
    return 0;
}
