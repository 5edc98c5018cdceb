// The preprocessor of the three languages, run over the source before the lexer sees it:
// comments out, `#define` of constants and of macros with arguments (and `#undef`), `#include`
// of a file beside the including one, and the conditionals `#if`, `#ifdef`, `#ifndef`, `#elif`,
// `#else`, `#endif`. Every line of the source gives one line of the result, so a message
// names the line the writer wrote; a line of an included file is named with its file.
// Includes nest at most kMaxIncludeDepth deep and a file that includes itself is refused,
// expansion is bounded in depth and in size: hostile text ends in a message, never a hang.
#include <cctype>
#include <cstdlib>
#include <map>
#include <set>

#include "melund/ml_front.h"

namespace melund {
namespace {

// Checked before each include is opened, against a stack that holds the root file too, so the root
// can have at most 16 includes open under it; the 17th is refused.
constexpr int kMaxIncludeDepth = 16;
// Measured from 0 for each source line or #if condition; each macro body or argument rescanned
// adds 1.
constexpr int kMaxExpansionDepth = 64;
// 1u << 20 is 1048576 characters, summed over every expansion of the whole run, since
// expandedSize_ is never reset.
constexpr size_t kMaxExpandedSize = 1u << 20;

// One #define. `function` is true for NAME(...) even with an empty list, which is what makes a
// bare NAME of it stay a name; params keep their written order; body is already trimmed.
struct Macro {
    bool function = false;
    std::vector<std::string> params;
    std::string body;
};

// The unsigned char casts keep isalpha and isalnum defined for bytes above 127.
bool isNameStart(char c) {
    return std::isalpha((unsigned char)c) || c == '_';
}

bool isNameChar(char c) {
    return std::isalnum((unsigned char)c) || c == '_';
}

// Trims within one line only: '\n' is not among the characters removed.
std::string trimmed(const std::string& text) {
    size_t start = text.find_first_not_of(" \t\r\f\v");
    if (start == std::string::npos)
        return "";
    size_t end = text.find_last_not_of(" \t\r\f\v");
    return text.substr(start, end - start + 1);
}

// The folder part of a path, with its separator ("" for a bare name).
std::string folderOf(const std::string& path) {
    // Both '/' and '\\' count, so "shaders\\a.hlsl" gives "shaders\\".
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// One instance serves one run: macros, the include stack and the expansion budget live from the
// root file to the end of every file it includes.
class Preprocessor {
public:
    Preprocessor(Language language, const FileReader& readFile)
        : language_(language), readFile_(readFile) {}

    // The root's path goes on the include stack first, so a file that includes itself, directly or
    // through others, is refused.
    bool run(const std::string& source, const std::string& path, PreprocessedSource& out) {
        out_ = &out;
        includeStack_.push_back(path);
        processFile(source, path, "");
        // With no include, every line's name would be only its number, so the list is emptied.
        if (!failed_ && !includedAny_)
            out.lineNames.clear();
        return !failed_;
    }
    const std::string& error() const { return error_; }

private:
    Language language_;
    const FileReader& readFile_;
    // Points at run's `out`, which emit appends to.
    PreprocessedSource* out_ = nullptr;
    // Shared by all files of the run: a macro defined in an included file stays defined after the
    // include, until an #undef.
    std::map<std::string, Macro> macros_;
    // Resolved paths of the files open now, root first; include pushes and pops around
    // processFile.
    std::vector<std::string> includeStack_;
    bool failed_ = false;
    bool includedAny_ = false;
    size_t expandedSize_ = 0;
    std::string error_;
    // Where the line being read comes from, for messages.
    std::string shownFile_;
    int line_ = 0;

    // One open #if. enclosingActive keeps #elif and #else off inside a skipped region; taken keeps
    // later branches off once one branch was read.
    struct Conditional {
        bool enclosingActive;  // every conditional around this one is taken
        bool active;           // the branch being read is taken
        bool taken;            // some branch of it was taken
        bool sawElse;
        int line;
    };

    // Only the first failure is kept; later calls would name lines of a state already broken.
    void fail(const std::string& message) {
        if (failed_)
            return;
        failed_ = true;
        error_ = "line " + std::to_string(line_) +
                 (shownFile_.empty() ? std::string() : " of " + shownFile_) + ": " + message;
    }

    void emit(const std::string& text) {
        out_->text += text;
        out_->text += '\n';
        out_->lineNames.push_back(std::to_string(line_) +
                                  (shownFile_.empty() ? std::string() : " of " + shownFile_));
    }

    // The text with its comments turned into spaces, the line ends kept.
    std::string withoutComments(const std::string& text) {
        // A block comment becomes one space plus its own newlines, so the lines after it keep
        // their numbers.
        std::string out;
        out.reserve(text.size());
        int line = 1;
        for (size_t i = 0; i < text.size(); ++i) {
            char c = text[i];
            // Strings are copied whole so that "//" inside one is not a comment; a newline ends
            // the string.
            if (c == '"') {
                // A string runs to its close or the line's end; a comment mark inside is text.
                out += c;
                for (++i; i < text.size() && text[i] != '"' && text[i] != '\n'; ++i) out += text[i];
                if (i < text.size())
                    out += text[i];
                if (i < text.size() && text[i] == '\n')
                    ++line;
                continue;
            }
            // The newline after a line comment is kept, so the line count holds.
            if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
                while (i < text.size() && text[i] != '\n') ++i;
                if (i < text.size()) {
                    out += '\n';
                    ++line;
                }
                continue;
            }
            if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
                size_t endAt = text.find("*/", i + 2);
                if (endAt == std::string::npos) {
                    line_ = line;
                    // line_ is the comment's first line. The partial text returned splits into
                    // lines, but processFile reads none of them because failed_ is set.
                    fail("comment not closed");
                    return out;
                }
                out += ' ';
                for (size_t k = i; k < endAt; ++k)
                    if (text[k] == '\n') {
                        out += '\n';
                        ++line;
                    }
                // endAt + 1 points at the closing '/'; the loop's ++i steps past it.
                i = endAt + 1;
                continue;
            }
            if (c == '\n')
                ++line;
            out += c;
        }
        return out;
    }

    // shownFile_ and line_ are saved and restored so that lines and messages after an include are
    // again named in the including file.
    void processFile(const std::string& source, const std::string& path,
                     const std::string& shownFile) {
        std::string savedFile = shownFile_;
        int savedLine = line_;
        shownFile_ = shownFile;
        std::string text = withoutComments(source);
        std::vector<std::string> lines;
        size_t start = 0;
        // The `<=` makes a text ending in '\n' give a last empty line, e.g. "a\n" gives "a" and
        // "".
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        std::vector<Conditional> conditionals;
        for (size_t k = 0; k < lines.size() && !failed_; ++k) {
            line_ = int(k) + 1;
            // A line ended by a backslash goes on on the next; the lines it takes stay empty.
            std::string logical = lines[k];
            size_t extra = 0;
            // Example: "#define A 1 \\" then "+ 2" reads as "#define A 1 + 2"; extra is 1, and the
            // second line is emitted empty below.
            while (!logical.empty() && logical.back() == '\\' && k + extra + 1 < lines.size()) {
                logical.pop_back();
                logical += lines[k + extra + 1];
                ++extra;
            }
            bool active = conditionals.empty() || conditionals.back().active;
            std::string body = trimmed(logical);
            // Directives are read even in skipped text, with `active` passed on, so that #if
            // nesting is followed there too.
            if (!body.empty() && body[0] == '#') {
                directive(body.substr(1), path, conditionals, active);
            } else if (active) {
                // A macro call's arguments may run on over the next lines.
                std::string expanded;
                bool unclosed = false;
                // When a call's '(' is still open, the next line is joined and the whole line
                // expanded again, up to a directive line or the end of the file.
                for (;;) {
                    unclosed = false;
                    expanded = expand(logical, {}, 0, unclosed);
                    if (!unclosed || failed_ || k + extra + 1 >= lines.size() ||
                        trimmed(lines[k + extra + 1]).compare(0, 1, "#") == 0)
                        break;
                    logical += "\n" + lines[k + extra + 1];
                    ++extra;
                }
                if (unclosed)
                    fail("the arguments of a macro are not closed");
                // The joined lines must come out as one line of text, the lines they used emitted
                // empty after it.
                for (char& c : expanded)
                    if (c == '\n')
                        c = ' ';
                emit(expanded);
            } else {
                emit("");
            }
            for (size_t e = 0; e < extra; ++e) {
                ++line_;
                emit("");
            }
            k += extra;
        }
        // An #if left open is named at the line of the innermost open one.
        if (!failed_ && !conditionals.empty()) {
            line_ = conditionals.back().line;
            fail("#" + std::string("if has no #endif"));
        }
        shownFile_ = savedFile;
        line_ = savedLine;
    }

    // One directive line, after its '#'. The conditionals are followed even where the text is
    // not taken, so that their nesting holds; other directives count only where it is.
    void directive(const std::string& text, const std::string& path,
                   std::vector<Conditional>& conditionals, bool active) {
        // Spaces and tabs may stand between '#' and the name, as in "#  define".
        size_t at = 0;
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
        size_t nameStart = at;
        while (at < text.size() && isNameChar(text[at])) ++at;
        std::string name = text.substr(nameStart, at - nameStart);
        std::string rest = trimmed(text.substr(at));
        if (name == "if" || name == "ifdef" || name == "ifndef") {
            bool value = false;
            // Inside skipped text no condition is evaluated, so a bad #if there is no failure; the
            // entry pushed stays off for good.
            if (active) {
                if (name == "if")
                    value = evaluateCondition(rest);
                else
                    value = macros_.count(macroName(rest, name)) != 0;
                if (name == "ifndef")
                    value = !value;
            }
            conditionals.push_back({active, active && value, active && value, false, line_});
            emit("");
            return;
        }
        // These are handled whether or not the text is taken, using the entry's own
        // enclosingActive.
        if (name == "elif" || name == "else" || name == "endif") {
            if (conditionals.empty()) {
                fail("#" + name + " without #if");
                return;
            }
            Conditional& open = conditionals.back();
            if (name == "endif") {
                conditionals.pop_back();
            } else if (open.sawElse) {
                fail("#" + name + " after #else");
                return;
            } else if (name == "else") {
                open.sawElse = true;
                // Example: for #if 0, #elif 1, #else, the #elif sets taken, so the #else branch is
                // off.
                open.active = open.enclosingActive && !open.taken;
                open.taken = open.taken || open.active;
            } else {
                // The && stops before evaluateCondition when a branch was taken or the region is
                // skipped, so that #elif's expression is never read.
                bool value = open.enclosingActive && !open.taken && evaluateCondition(rest);
                open.active = value;
                open.taken = open.taken || value;
            }
            emit("");
            return;
        }
        // From here on, skipped text ignores every directive, unknown ones included.
        if (!active) {
            emit("");
            return;
        }
        if (name == "define") {
            define(rest);
            emit("");
        } else if (name == "undef") {
            // Removing a name that was never defined does nothing.
            macros_.erase(macroName(rest, name));
            emit("");
        } else if (name == "include") {
            // No emit here: include emits the directive's line itself, before the included lines.
            include(rest, path);
        } else if (name == "error") {
            fail("#error " + rest);
        } else if (name == "version" && language_ == Language::Glsl && shownFile_.empty()) {
            // GLSL's version line says nothing the compiler needs; the lexer skips it.
            emit("#" + text);
        } else {
            fail("'#" + name + "' is not a directive the compiler takes");
        }
    }

    // Exactly one name with nothing after it: "#ifdef A B" fails. The "" returned on failure finds
    // no macro.
    std::string macroName(const std::string& rest, const std::string& directiveName) {
        size_t at = 0;
        while (at < rest.size() && isNameChar(rest[at])) ++at;
        if (at == 0 || !isNameStart(rest[0]) || !trimmed(rest.substr(at)).empty()) {
            fail("#" + directiveName + " takes one name");
            return "";
        }
        return rest.substr(0, at);
    }

    // NAME body, or NAME(a, b) body with the '(' right after the name.
    void define(const std::string& rest) {
        size_t at = 0;
        while (at < rest.size() && isNameChar(rest[at])) ++at;
        if (at == 0 || !isNameStart(rest[0])) {
            fail("#define takes a name");
            return;
        }
        std::string name = rest.substr(0, at);
        Macro macro;
        if (at < rest.size() && rest[at] == '(') {
            macro.function = true;
            size_t close = rest.find(')', at);
            if (close == std::string::npos) {
                fail("the parameters of macro '" + name + "' are not closed");
                return;
            }
            std::string list = rest.substr(at + 1, close - at - 1);
            // "()" gives a function-like macro with no parameters; "(a, b)" gives "a" and "b",
            // trimmed.
            if (!trimmed(list).empty()) {
                size_t from = 0;
                for (;;) {
                    size_t comma = list.find(',', from);
                    std::string param = trimmed(list.substr(
                        from, comma == std::string::npos ? std::string::npos : comma - from));
                    bool named = !param.empty() && isNameStart(param[0]);
                    for (char c : param) named = named && isNameChar(c);
                    if (!named) {
                        fail("a parameter of macro '" + name + "' is not a name");
                        return;
                    }
                    macro.params.push_back(param);
                    if (comma == std::string::npos)
                        break;
                    from = comma + 1;
                }
            }
            at = close + 1;
        }
        macro.body = trimmed(rest.substr(at));
        // Any '#' in the body fails, one inside a string too.
        if (macro.body.find('#') != std::string::npos) {
            fail("the # and ## operators of macros are not ones the compiler takes");
            return;
        }
        macros_[name] = macro;
    }

    // Only the quoted form is read. The file is found beside the includer: path "shaders/a.hlsl"
    // with "common.h" gives "shaders/common.h".
    void include(const std::string& rest, const std::string& path) {
        if (rest.size() < 2 || rest[0] != '"' || rest.back() != '"') {
            fail("#include takes a file name in double quotes");
            return;
        }
        std::string name = rest.substr(1, rest.size() - 2);
        std::string file = folderOf(path) + name;
        // Compared with every open file, not only the last, so a cycle A, B, A is refused as well
        // as A including A.
        for (const std::string& open : includeStack_)
            if (open == file) {
                fail("'" + name + "' includes itself");
                return;
            }
        if (int(includeStack_.size()) > kMaxIncludeDepth) {
            fail("includes nest more than " + std::to_string(kMaxIncludeDepth) + " deep");
            return;
        }
        std::string source;
        // A reader that tests false fails the same way as one that cannot read the file.
        if (!readFile_ || !readFile_(file, source)) {
            fail("cannot read the included file '" + name + "'");
            return;
        }
        includedAny_ = true;
        // The directive's own line holds nothing; the included lines follow it.
        emit("");
        includeStack_.push_back(file);
        // Messages from inside name the file as written in the directive, not the resolved path.
        processFile(source, file, name);
        includeStack_.pop_back();
    }

    // The text with its macros replaced, those in `disabled` left as they are (a macro is not
    // expanded inside itself). `unclosed` says the text ended inside a macro's arguments.
    std::string expand(const std::string& text, const std::set<std::string>& disabled, int depth,
                       bool& unclosed) {
        std::string out;
        if (depth > kMaxExpansionDepth) {
            fail("macros expand more than " + std::to_string(kMaxExpansionDepth) + " deep");
            return out;
        }
        size_t i = 0;
        while (i < text.size() && !failed_) {
            char c = text[i];
            // A string is copied unread, so names inside it are never replaced.
            if (c == '"') {
                size_t end = text.find('"', i + 1);
                end = end == std::string::npos ? text.size() : end + 1;
                out += text.substr(i, end - i);
                i = end;
                continue;
            }
            // Copied whole, so the "e5" of "1e5" or the "f" of "2.0f" is never taken as a macro
            // name.
            if (std::isdigit((unsigned char)c) ||
                (c == '.' && i + 1 < text.size() && std::isdigit((unsigned char)text[i + 1]))) {
                // A number with its exponent and suffix holds no name.
                size_t start = i;
                while (i < text.size() && (isNameChar(text[i]) || text[i] == '.' ||
                                           ((text[i] == '+' || text[i] == '-') &&
                                            (text[i - 1] == 'e' || text[i - 1] == 'E'))))
                    ++i;
                out += text.substr(start, i - start);
                continue;
            }
            if (!isNameStart(c)) {
                out += c;
                ++i;
                continue;
            }
            size_t start = i;
            while (i < text.size() && isNameChar(text[i])) ++i;
            std::string name = text.substr(start, i - start);
            auto found = macros_.find(name);
            if (found == macros_.end() || disabled.count(name)) {
                out += name;
                continue;
            }
            const Macro& macro = found->second;
            const size_t before = out.size();
            std::set<std::string> inner = disabled;
            inner.insert(name);
            if (!macro.function) {
                out += expand(macro.body, inner, depth + 1, unclosed);
            } else {
                size_t open = i;
                while (open < text.size() && std::isspace((unsigned char)text[open])) ++open;
                if (open >= text.size() || text[open] != '(') {
                    // A function-like macro's name without arguments is only a name.
                    out += name;
                    continue;
                }
                std::vector<std::string> args;
                // The partial output is returned; processFile then joins the next line and expands
                // the line again from its start.
                if (!readArguments(text, open, args, i)) {
                    unclosed = true;
                    return out;
                }
                // "F()" reads as one empty argument; for a macro with no parameters it counts as
                // none. A one-parameter macro takes it as one empty argument.
                if (macro.params.empty() && args.size() == 1 && trimmed(args[0]).empty())
                    args.clear();
                if (args.size() != macro.params.size()) {
                    fail("macro '" + name + "' takes " + std::to_string(macro.params.size()) +
                         " arguments, not " + std::to_string(args.size()));
                    return out;
                }
                // Arguments are expanded with the outer disabled set, then the substituted body is
                // rescanned with the macro's name disabled. Example: "#define SQ(x) ((x)*(x))"
                // with SQ(a+1) gives "((a+1)*(a+1))".
                for (std::string& arg : args) arg = expand(arg, disabled, depth + 1, unclosed);
                out += expand(substitute(macro, args), inner, depth + 1, unclosed);
            }
            // The budget counts every expansion at every depth, so that macros that double
            // at each level stop long before their text is spelled out.
            expandedSize_ += out.size() - before;
            if (expandedSize_ > kMaxExpandedSize) {
                fail("macros expand to more than " + std::to_string(kMaxExpandedSize) +
                     " characters");
                return out;
            }
        }
        return out;
    }

    // The arguments of a call whose '(' is at text[open], split at the commas outside inner
    // parentheses; `after` is past its ')'. False when the text ends first.
    static bool readArguments(const std::string& text, size_t open, std::vector<std::string>& args,
                              size_t& after) {
        int nesting = 0;
        std::string current;
        for (size_t k = open + 1; k < text.size(); ++k) {
            char c = text[k];
            if (c == '(') {
                ++nesting;
            } else if (c == ')' && nesting > 0) {
                --nesting;
            } else if (c == ')') {
                args.push_back(current);
                after = k + 1;
                return true;
            } else if (c == ',' && nesting == 0) {
                args.push_back(current);
                current.clear();
                continue;
            }
            current += c;
        }
        return false;
    }

    // The macro's body with each parameter name replaced by its argument, in parentheses
    // only as the writer put them.
    static std::string substitute(const Macro& macro, const std::vector<std::string>& args) {
        std::string out;
        const std::string& body = macro.body;
        size_t i = 0;
        while (i < body.size()) {
            if (!isNameStart(body[i])) {
                // A run that starts with a digit is copied whole, so the x of "2x" is no
                // parameter.
                bool number = std::isdigit((unsigned char)body[i]) != 0;
                out += body[i++];
                while (number && i < body.size() && isNameChar(body[i])) out += body[i++];
                continue;
            }
            size_t start = i;
            while (i < body.size() && isNameChar(body[i])) ++i;
            std::string name = body.substr(start, i - start);
            size_t k = 0;
            while (k < macro.params.size() && macro.params[k] != name) ++k;
            // Only whole names are matched: parameter x leaves "xy" alone.
            out += k < macro.params.size() ? trimmed(args[k]) : name;
        }
        return out;
    }

    // ---- #if: whole numbers, defined, and C's operators ----

    bool evaluateCondition(const std::string& text) {
        // defined NAME and defined(NAME) are decided before the macros are expanded.
        std::string replaced;
        size_t i = 0;
        while (i < text.size()) {
            if (!isNameStart(text[i])) {
                replaced += text[i++];
                continue;
            }
            size_t start = i;
            while (i < text.size() && isNameChar(text[i])) ++i;
            std::string name = text.substr(start, i - start);
            if (name != "defined") {
                replaced += name;
                continue;
            }
            size_t k = i;
            while (k < text.size() && text[k] == ' ') ++k;
            bool parenthesised = k < text.size() && text[k] == '(';
            if (parenthesised)
                ++k;
            while (k < text.size() && text[k] == ' ') ++k;
            size_t nameStart = k;
            while (k < text.size() && isNameChar(text[k])) ++k;
            std::string asked = text.substr(nameStart, k - nameStart);
            while (k < text.size() && text[k] == ' ') ++k;
            if (asked.empty() || (parenthesised && (k >= text.size() || text[k] != ')'))) {
                fail("defined takes a name");
                return false;
            }
            if (parenthesised)
                ++k;
            replaced += macros_.count(asked) ? " 1 " : " 0 ";
            i = k;
        }
        bool unclosed = false;
        expression_ = expand(replaced, {}, 0, unclosed);
        if (unclosed)
            fail("the arguments of a macro in #if are not closed");
        // The expression is parsed from its start by conditional, binary and unary; text left
        // after a full expression fails.
        at_ = 0;
        long long value = conditional(0);
        skipSpaces();
        if (!failed_ && at_ < expression_.size())
            fail("#if cannot read '" + expression_.substr(at_) + "'");
        return value != 0;
    }

    // The #if scanner's text and position, set afresh by each evaluateCondition.
    std::string expression_;
    size_t at_ = 0;

    void skipSpaces() {
        while (at_ < expression_.size() && std::isspace((unsigned char)expression_[at_])) ++at_;
    }

    // Spaces before the operator are skipped. A one-character operator from "<>&|=!" is refused
    // when followed by '=' or by itself: take("<") fails on "<= 3" and take("&") on "&& 1".
    bool take(const char* op) {
        skipSpaces();
        size_t length = std::char_traits<char>::length(op);
        if (expression_.compare(at_, length, op) != 0)
            return false;
        // '<' is not the start of "<=" or "<<", '&' not of "&&", and so on.
        char after = at_ + length < expression_.size() ? expression_[at_ + length] : 0;
        if (length == 1 && (after == '=' || after == op[0]) &&
            std::string("<>&|=!").find(op[0]) != std::string::npos)
            return false;
        at_ += length;
        return true;
    }

    // Right-associative: "a ? b : c ? d : e" reads as "a ? b : (c ? d : e)". Both arms are
    // evaluated, so a division by zero in the arm not chosen still fails.
    long long conditional(int depth) {
        if (depth > kMaxDepth) {
            fail("#if nests too deeply");
            return 0;
        }
        long long test = binary(0, depth);
        if (!take("?"))
            return test;
        long long yes = conditional(depth + 1);
        if (!take(":")) {
            fail("#if expects ':'");
            return 0;
        }
        long long no = conditional(depth + 1);
        return test ? yes : no;
    }

    // Levels from the loosest: || && | ^ & (== !=) (< > <= >=) (<< >>) (+ -) (* / %).
    long long binary(int level, int depth) {
        static const std::vector<std::vector<const char*>> kLevels = {{"||"},
                                                                      {"&&"},
                                                                      {"|"},
                                                                      {"^"},
                                                                      {"&"},
                                                                      {"==", "!="},
                                                                      {"<=", ">=", "<", ">"},
                                                                      {"<<", ">>"},
                                                                      {"+", "-"},
                                                                      {"*", "/", "%"}};
        if (level == int(kLevels.size()))
            return unary(depth);
        long long left = binary(level + 1, depth);
        for (;;) {
            const char* found = nullptr;
            // Within a level the first operator to match wins; take's check keeps "<" from cutting
            // "<=".
            for (const char* op : kLevels[level])
                if (!found && take(op))
                    found = op;
            if (!found || failed_)
                return left;
            long long right = binary(level + 1, depth);
            std::string op = found;
            // Checked before any arithmetic, so the / and % below never divide by zero.
            if ((op == "/" || op == "%") && right == 0) {
                fail("division by zero in #if");
                return 0;
            }
            if (op == "||")
                left = left || right;
            else if (op == "&&")
                left = left && right;
            else if (op == "|")
                left |= right;
            else if (op == "^")
                left ^= right;
            else if (op == "&")
                left &= right;
            else if (op == "==")
                left = left == right;
            else if (op == "!=")
                left = left != right;
            else if (op == "<=")
                left = left <= right;
            else if (op == ">=")
                left = left >= right;
            else if (op == "<")
                left = left < right;
            else if (op == ">")
                left = left > right;
            else if (op == "<<")
                left = right >= 0 && right < 63 ? left << right : 0;
            else if (op == ">>")
                left = right >= 0 && right < 63 ? left >> right : 0;
            else if (op == "+")
                left = (long long)((unsigned long long)left + (unsigned long long)right);
            else if (op == "-")
                left = (long long)((unsigned long long)left - (unsigned long long)right);
            else if (op == "*")
                left = (long long)((unsigned long long)left * (unsigned long long)right);
            else if (op == "/")
                left = right == -1 ? -left : left / right;
            else
                left = right == -1 ? 0 : left % right;
        }
    }

    // Each prefix operator adds depth, so a long run of '!' or '-' stops at kMaxDepth.
    long long unary(int depth) {
        if (depth > kMaxDepth) {
            fail("#if nests too deeply");
            return 0;
        }
        if (take("!"))
            return !unary(depth + 1);
        if (take("-"))
            return (long long)(0ull - (unsigned long long)unary(depth + 1));
        if (take("+"))
            return unary(depth + 1);
        if (take("~"))
            return ~unary(depth + 1);
        if (take("(")) {
            long long value = conditional(depth + 1);
            if (!take(")"))
                fail("#if expects ')'");
            return value;
        }
        skipSpaces();
        // The digits run on over letters so suffixes come along: "10UL" loses "UL" and is 10.
        if (at_ < expression_.size() && std::isdigit((unsigned char)expression_[at_])) {
            size_t start = at_;
            while (at_ < expression_.size() && isNameChar(expression_[at_])) ++at_;
            std::string digits = expression_.substr(start, at_ - start);
            while (!digits.empty() && (digits.back() == 'u' || digits.back() == 'U' ||
                                       digits.back() == 'l' || digits.back() == 'L'))
                digits.pop_back();
            char* end = nullptr;
            // Base 0 takes C's prefixes: "0x10" is 16, "010" is 8. "1e3" stops at 'e' and fails;
            // "1.5" fails at its '.'.
            unsigned long long value = std::strtoull(digits.c_str(), &end, 0);
            if (digits.empty() || *end != 0 ||
                (at_ < expression_.size() && expression_[at_] == '.')) {
                fail("#if takes whole numbers, not '" + expression_.substr(start) + "'");
                return 0;
            }
            return (long long)value;
        }
        if (at_ < expression_.size() && isNameStart(expression_[at_])) {
            // A name that is no macro counts as 0, as in C.
            while (at_ < expression_.size() && isNameChar(expression_[at_])) ++at_;
            return 0;
        }
        fail(at_ < expression_.size() ? "#if cannot read '" + expression_.substr(at_) + "'"
                                      : std::string("#if ends before its value"));
        return 0;
    }
};

}  // namespace

// A fresh Preprocessor each call, so no macro carries from one call to the next. `out` is filled
// line by line, so after a failure it holds the lines read before it.
bool preprocess(const std::string& source, const std::string& path, Language language,
                const FileReader& readFile, PreprocessedSource& out, std::string& error) {
    Preprocessor preprocessor(language, readFile);
    if (preprocessor.run(source, path, out))
        return true;
    error = preprocessor.error();
    return false;
}

}  // namespace melund
