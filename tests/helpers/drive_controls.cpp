// drive_controls REPORT ACTION...: drives vantor's "Controls" window from outside, as a user
// would, and writes what it saw into the file REPORT ("-" for the standard output). It waits for
// the window, then runs the actions in order:
//   describe[:N]       (with N: once the window has N children) one line for the window
//                      (client size, owner's title) and one for each child, top to bottom:
//                      class, client position and size, text, and for a trackbar its range
//                      and position
//   close              sends the window WM_CLOSE and reports whether it is still there
//   slider:N:P         moves trackbar N (from the top, from 0) to position P with the arrow
//                      keys, so the trackbar itself tells the window
//   type:N:TEXT        types TEXT over the whole text of value box N
//   color:N:R:G:B      clicks colour swatch N and picks R, G, B in the colour dialog
// Every wait is for a condition (the window there, a row's windows made), never for a set time:
// a busy machine only makes them longer. Each gives up after a bound far past what a loaded
// machine takes, or at once when the Controls window has gone (the run is over).
// Exits 0 when every action could be done, 1 otherwise (the report says which failed); on a
// failure it closes the script's window, so the script stops waiting for what never comes.
#include <windows.h>
#include <colordlg.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

FILE* report = stdout;
// Far past what the slowest wait takes on a loaded machine (the windows of 2000 rows take about
// 0.4 s on an idle one); the test's own timeouts lie beyond it.
const DWORD kTimeoutMs = 180000;

struct Child {
    HWND window;
    std::string className;
    RECT rect;  // in the parent's client coordinates
    LONG style;
};

std::string classOf(HWND window) {
    char name[64] = "";
    GetClassNameA(window, name, sizeof(name));
    return name;
}

std::string textOf(HWND window) {
    char text[512] = "";
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text),
                        SMTO_NORMAL, 5000, nullptr);
    text[sizeof(text) - 1] = '\0';
    return text;
}

bool timedOut(DWORD start) {
    return GetTickCount() - start > kTimeoutMs;
}

// The children of the window, top to bottom, left to right.
std::vector<Child> childrenOf(HWND parent) {
    std::vector<Child> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        Child entry{child, classOf(child), {}, GetWindowLongA(child, GWL_STYLE)};
        GetWindowRect(child, &entry.rect);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&entry.rect), 2);
        children.push_back(entry);
    }
    std::sort(children.begin(), children.end(), [](const Child& a, const Child& b) {
        return a.rect.top != b.rect.top ? a.rect.top < b.rect.top : a.rect.left < b.rect.left;
    });
    return children;
}

// The number of children, without reading each one: cheap enough to ask again and again while a
// script adds thousands of rows.
size_t countChildren(HWND parent) {
    size_t count = 0;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        ++count;
    return count;
}

bool isSwatch(const Child& child) {
    return child.className == "Static" || child.className == "STATIC"
               ? (child.style & SS_NOTIFY) != 0
               : false;
}

// Waits until the window's children stop coming (none for 200 ms).
void waitForRows(HWND parent) {
    size_t rows = 0;
    for (int stable = 0; stable < 10; Sleep(20)) {
        const size_t now = countChildren(parent);
        stable = now == rows ? stable + 1 : 0;
        rows = now;
    }
}

// Child number index of those that pass the test. The windows of rows below the screen come
// a little after the rows in sight, so a child not there yet is waited for; reading every
// child is slow with thousands of them, so only again once the children stop coming.
template <typename Test>
HWND nthChild(HWND parent, int index, Test test) {
    for (const DWORD start = GetTickCount(); !timedOut(start) && IsWindow(parent);
         waitForRows(parent)) {
        int seen = 0;
        for (const Child& child : childrenOf(parent))
            if (test(child) && seen++ == index)
                return child.window;
        Sleep(100);
    }
    return nullptr;
}

bool describe(HWND controls, size_t children) {
    for (const DWORD start = GetTickCount(); countChildren(controls) < children; Sleep(20)) {
        if (timedOut(start) || !IsWindow(controls)) {
            fprintf(report, "describe: %zu of %zu children\n", countChildren(controls), children);
            return false;
        }
    }
    RECT client;
    GetClientRect(controls, &client);
    HWND owner = GetWindow(controls, GW_OWNER);
    char ownerTitle[256] = "";
    if (owner)
        GetWindowTextA(owner, ownerTitle, sizeof(ownerTitle));
    fprintf(report, "window %s client %ldx%ld owner \"%s\"\n", textOf(controls).c_str(),
            client.right, client.bottom, ownerTitle);
    for (const Child& child : childrenOf(controls)) {
        fprintf(report, "%s %ld,%ld %ldx%ld \"%s\"", child.className.c_str(), child.rect.left,
                child.rect.top, child.rect.right - child.rect.left,
                child.rect.bottom - child.rect.top, textOf(child.window).c_str());
        if (child.className == TRACKBAR_CLASSA)
            fprintf(report, " range %ld..%ld position %ld",
                    static_cast<long>(SendMessageA(child.window, TBM_GETRANGEMIN, 0, 0)),
                    static_cast<long>(SendMessageA(child.window, TBM_GETRANGEMAX, 0, 0)),
                    static_cast<long>(SendMessageA(child.window, TBM_GETPOS, 0, 0)));
        if (isSwatch(child))
            fprintf(report, " swatch");
        fprintf(report, "\n");
    }
    return true;
}

bool closeWindow(HWND controls) {
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(controls, WM_CLOSE, 0, 0, SMTO_NORMAL, 5000, &answer);
    Sleep(200);
    const bool stays = IsWindow(controls) && IsWindowVisible(controls);
    fprintf(report, "close: %s\n", stays ? "still there" : "gone");
    return true;
}

void sendKey(HWND window, UINT key) {
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(window, WM_KEYDOWN, key, 1, SMTO_NORMAL, 5000, &answer);
    SendMessageTimeoutA(window, WM_KEYUP, key, 0xC0000001, SMTO_NORMAL, 5000, &answer);
}

bool moveSlider(HWND controls, int index, int position) {
    HWND trackbar = nthChild(controls, index,
                             [](const Child& child) { return child.className == TRACKBAR_CLASSA; });
    if (!trackbar) {
        fprintf(report, "slider %d: no such trackbar\n", index);
        return false;
    }
    // One step short of the target, then the arrow key that makes the last step.
    const bool fromBelow = position > 0;
    SendMessageA(trackbar, TBM_SETPOS, TRUE, fromBelow ? position - 1 : position + 1);
    sendKey(trackbar, fromBelow ? VK_RIGHT : VK_LEFT);
    const long now = static_cast<long>(SendMessageA(trackbar, TBM_GETPOS, 0, 0));
    fprintf(report, "slider %d: position %ld\n", index, now);
    return now == position;
}

bool typeText(HWND controls, int index, const char* text) {
    HWND box = nthChild(controls, index, [](const Child& child) {
        return child.className == "Edit" || child.className == "EDIT";
    });
    if (!box) {
        fprintf(report, "type %d: no such value box\n", index);
        return false;
    }
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(box, EM_SETSEL, 0, -1, SMTO_NORMAL, 5000, &answer);
    for (const char* c = text; *c; ++c)
        SendMessageTimeoutA(box, WM_CHAR, static_cast<unsigned char>(*c), 1, SMTO_NORMAL, 5000,
                            &answer);
    fprintf(report, "type %d: \"%s\"\n", index, textOf(box).c_str());
    return true;
}

struct DialogSearch {
    HWND owner;
    HWND found;
};

BOOL CALLBACK findDialog(HWND window, LPARAM data) {
    DialogSearch* search = reinterpret_cast<DialogSearch*>(data);
    if (classOf(window) == "#32770" && GetWindow(window, GW_OWNER) == search->owner &&
        IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

bool pickColor(HWND controls, int index, int red, int green, int blue) {
    HWND swatch = nthChild(controls, index, isSwatch);
    if (!swatch) {
        fprintf(report, "color %d: no such swatch\n", index);
        return false;
    }
    // Posted: the click opens a modal dialog inside vantor, which a sent message would wait for.
    PostMessageA(swatch, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageA(swatch, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    DialogSearch search{controls, nullptr};
    const DWORD start = GetTickCount();
    while (!search.found) {
        EnumWindows(findDialog, reinterpret_cast<LPARAM>(&search));
        if (search.found)
            break;
        if (timedOut(start)) {
            fprintf(report, "color %d: no colour dialog\n", index);
            return false;
        }
        Sleep(20);
    }
    Sleep(200);  // shown is not yet filled in
    fprintf(report, "color %d: dialog \"%s\" starts at %s,%s,%s\n", index,
            textOf(search.found).c_str(), textOf(GetDlgItem(search.found, COLOR_RED)).c_str(),
            textOf(GetDlgItem(search.found, COLOR_GREEN)).c_str(),
            textOf(GetDlgItem(search.found, COLOR_BLUE)).c_str());
    const int ids[3] = {COLOR_RED, COLOR_GREEN, COLOR_BLUE};
    const int values[3] = {red, green, blue};
    for (int i = 0; i < 3; ++i) {
        char text[16];
        snprintf(text, sizeof(text), "%d", values[i]);
        DWORD_PTR answer = 0;
        SendMessageTimeoutA(GetDlgItem(search.found, ids[i]), WM_SETTEXT, 0,
                            reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 5000, &answer);
    }
    PostMessageA(search.found, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(search.found, IDOK)));
    const DWORD closing = GetTickCount();
    while (IsWindow(search.found)) {
        if (timedOut(closing)) {
            fprintf(report, "color %d: the dialog stays open\n", index);
            return false;
        }
        Sleep(20);
    }
    fprintf(report, "color %d: picked %d,%d,%d\n", index, red, green, blue);
    return true;
}

// The pieces of an action between its colons.
std::vector<std::string> split(const char* action) {
    std::vector<std::string> parts;
    std::string part;
    for (const char* c = action; *c; ++c) {
        if (*c == ':' && parts.size() < 5) {
            parts.push_back(part);
            part.clear();
        } else {
            part += *c;
        }
    }
    parts.push_back(part);
    return parts;
}

bool run(HWND controls, const char* action) {
    const std::vector<std::string> parts = split(action);
    const std::string& name = parts[0];
    if (name == "describe")
        return describe(controls, parts.size() == 2 ? strtoul(parts[1].c_str(), nullptr, 10) : 0);
    if (name == "close")
        return closeWindow(controls);
    if (name == "slider" && parts.size() == 3)
        return moveSlider(controls, atoi(parts[1].c_str()), atoi(parts[2].c_str()));
    if (name == "type" && parts.size() >= 3) {
        // The text may hold colons of its own.
        const char* text = strchr(strchr(action, ':') + 1, ':') + 1;
        return typeText(controls, atoi(parts[1].c_str()), text);
    }
    if (name == "color" && parts.size() == 5)
        return pickColor(controls, atoi(parts[1].c_str()), atoi(parts[2].c_str()),
                         atoi(parts[3].c_str()), atoi(parts[4].c_str()));
    fprintf(report, "unknown action %s\n", action);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: drive_controls REPORT ACTION...\n");
        return 2;
    }
    if (strcmp(argv[1], "-") != 0) {
        report = fopen(argv[1], "wb");  // lines end in "\n" alone
        if (!report) {
            fprintf(stderr, "drive_controls: cannot write %s\n", argv[1]);
            return 2;
        }
    }
    HWND controls = nullptr;
    const DWORD start = GetTickCount();
    while (!(controls = FindWindowA("VantorControlsWindow", "Controls"))) {
        if (timedOut(start)) {
            fprintf(report, "no Controls window\n");
            fclose(report);
            return 1;
        }
        Sleep(20);
    }
    // The script adds its rows right after the window.
    waitForRows(controls);
    bool ok = true;
    for (int i = 2; i < argc && ok; ++i) ok = run(controls, argv[i]);
    if (!ok) {
        HWND owner = GetWindow(controls, GW_OWNER);
        if (owner)
            PostMessageA(owner, WM_CLOSE, 0, 0);
    }
    fflush(report);
    if (report != stdout)
        fclose(report);
    return ok ? 0 : 1;
}
