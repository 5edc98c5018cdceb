#include "runner/startup.h"

#include <cstdlib>
#include <cstring>

#include "foundation/debug_log.h"
#include "foundation/file_helpers.h"
#include "foundation/platform.h"
#include "foundation/string_helpers.h"
#include "script/parser.h"

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isFolderSeparator(char c) {
    return c == '\\' || c == '/';
}

// One -D definition of the second pass: "name=value" sets element 0 of a declared variable.
// No "=" or an undeclared name changes nothing, silently.
void applyDefinition(CParser* parser, const char* definition) {
    std::string text = definition;
    size_t equals = text.find('=');
    if (equals == std::string::npos)
        return;
    std::string name = text.substr(0, equals);
    std::string value = text.substr(equals + 1);
    setvar(parser, name.c_str(), value.c_str(), 0);
}

}  // namespace

StartupState& startupState() {
    static StartupState state;
    return state;
}

void splitCommandLine(void* instance, const char* commandLine) {
    StartupState& state = startupState();
    std::vector<char>& text = state.argumentText;
    text.clear();

    std::string program = platform::moduleFileName(instance);
    text.insert(text.end(), program.begin(), program.end());
    text.push_back('\0');
    std::vector<size_t> starts = {0};

    const char* p = commandLine ? commandLine : "";
    for (;;) {
        while (isBlank(*p)) ++p;
        if (*p == '\0')
            break;
        starts.push_back(text.size());
        bool quoted = false;
        for (; *p != '\0' && (quoted || !isBlank(*p)); ++p) {
            if (*p == '"')
                quoted = !quoted;
            else
                text.push_back(*p);
        }
        text.push_back('\0');
    }

    // The pointers are taken only once the text has stopped growing.
    state.argumentList.clear();
    for (size_t start : starts) state.argumentList.push_back(text.data() + start);
    state.argumentList.push_back(nullptr);
    state.argumentCount = static_cast<int>(starts.size());
}

void parseOptions(CParser* parser, int count, char** list) {
    StartupState& state = startupState();
    const bool secondPass = parser != nullptr;
    for (int i = 1; i < count; ++i) {
        const char* argument = list[i];
        const bool hasValue = i + 1 < count;
        if (equalsIgnoringCase(argument, "-R")) {
            if (!hasValue)
                continue;
            if (equalsIgnoringCase(list[++i], "DX9"))
                state.useDirect3D9 = true;
        } else if (equalsIgnoringCase(argument, "-M")) {
            if (hasValue)
                state.deviceType = list[++i];
        } else if (equalsIgnoringCase(argument, "-V")) {
            if (hasValue)
                state.vertexProcessing = list[++i];
        } else if (equalsIgnoringCase(argument, "-S")) {
            if (hasValue)
                state.sync = list[++i];
        } else if (strncmp(argument, "-D", 2) == 0 && argument[2] != '\0') {
            if (secondPass)
                applyDefinition(parser, argument + 2);
        } else if (strcmp(argument, "-D") == 0) {
            if (!hasValue)
                continue;
            ++i;
            if (secondPass)
                applyDefinition(parser, list[i]);
        } else {
            state.scriptName = argument;
        }
    }
}

ScriptPathParts splitScriptPath(const std::string& path) {
    ScriptPathParts parts;
    // Windows takes both slashes in a path, and so does a user typing one.
    size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos) {
        parts.fileName = path;
        return parts;
    }
    parts.hasFolder = true;
    parts.folder = path.substr(0, slash);
    parts.fileName = path.substr(slash + 1);
    // Cutting "C:\x.vnt" at its backslash would leave "C:", which names drive C's current
    // folder, and "\x.vnt" would leave nothing: keep the root itself.
    bool driveOnly = parts.folder.size() == 2 && parts.folder[1] == ':';
    if (parts.folder.empty() || driveOnly)
        parts.folder += path[slash];
    return parts;
}

std::string folderEntryFailure(const std::string& scriptPath, const std::string& folder,
                               const std::string& currentDirectory) {
    // Windows refuses a current directory past this many characters, however long a path it
    // otherwise takes.
    constexpr size_t kLongestCurrentDirectory = 258;
    const bool absolute = (folder.size() >= 2 && folder[1] == ':') ||
                          (!folder.empty() && isFolderSeparator(folder[0]));
    const size_t fullLength =
        absolute ? folder.size() : currentDirectory.size() + 1 + folder.size();
    std::string reason = fullLength > kLongestCurrentDirectory
                             ? "its path has " + std::to_string(fullLength) +
                                   " characters, more than the " +
                                   std::to_string(kLongestCurrentDirectory) +
                                   " Windows takes for a current directory"
                             : "it does not exist or cannot be entered";
    return "vantor: cannot enter the folder of the script " + scriptPath + ": " + reason + "\n";
}

CParser* loadScript() {
    StartupState& state = startupState();
    if (state.scriptName.empty()) {
        platform::OpenFileDialog dialog;
        dialog.title = "Select vantor script";
        dialog.filters = "Vantor files\0*.vnt\0All files\0*.*\0";
        dialog.initialDirectory = platform::currentDirectory();
        if (!platform::chooseOpenFile(dialog))
            return nullptr;
        state.scriptName = dialog.fileName;
    }

    ScriptPathParts parts = splitScriptPath(state.scriptName);
    if (parts.hasFolder) {
        // Going on from the caller's folder would run its script and write its log: stop.
        if (!platform::setCurrentDirectory(parts.folder.c_str())) {
            // Said where the user looks: the console, and a log in the folder vantor was
            // started from (nothing of the script runs there).
            const std::string message =
                folderEntryFailure(state.scriptName, parts.folder, platform::currentDirectory());
            platform::consoleOutput(message.c_str());
            DebugLog::open("vantor.log");
            DebugLog::print("%s", message.c_str());
            state.exitCode = 1;
            return nullptr;
        }
        state.scriptName = parts.fileName;
    }

    DebugLog::open("vantor.log");

    size_t length = 0;
    char* text = readTextFile(state.scriptName.c_str(), &length);
    blankScriptNuls(text, length, state.scriptName.c_str());
    CParser* parser = nullptr;
    vnt_parse(&parser, text);
    free(text);
    return parser;
}
