// drive_viewer TITLE SECONDS STEP...: waits for a top-level window with that title, then works its
// dialog as a user would, step by step:
//   select-first   selects the first item of its tree view
//   select-next    selects the visible tree item after the selected one
//   post-select-next  likewise, without waiting for the dialog (which may ask a question)
//   type:ID:TEXT   replaces the text of edit control ID, as typing does
//   answer:TITLE:ID  waits up to 20 s for a window with that title, presses its button ID and
//                  waits up to 5 s for the window to go
//   absent:TITLE   fails when a window with that title comes within 2 s
//   answer-if-asked:TITLE:ID  when a window with that title comes within 2 s, writes "asked: "
//                  and its message text, then answers it as answer: does; succeeds either way
//   choose:ID:N    selects item N of combo box ID, as picking it from the list does
//   press:TEXT     presses the push button whose text is TEXT (it returns when the dialog has
//                  handled it)
//   print:ID       writes the text of control ID and a line end to the standard output
//   items:ID       writes each item of combo box ID and a line end
//   children       writes the window class and text of each child control, "class: text"
//   print-box:TITLE  waits up to 20 s for a window with that title and writes its message text
//   close          sends it WM_CLOSE
// Exits 0 when every step found its control, 1 when the window did not come within the time,
// 3 when a step's control is missing (the window is then closed).
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct ChildSearch {
    const char* className;
    const char* text;  // null: any
    HWND found;
};

BOOL CALLBACK findChild(HWND child, LPARAM data) {
    ChildSearch* search = reinterpret_cast<ChildSearch*>(data);
    char className[64] = {}, text[256] = {};
    GetClassNameA(child, className, sizeof(className));
    if (_stricmp(className, search->className) != 0)
        return TRUE;
    GetWindowTextA(child, text, sizeof(text));
    if (search->text && strcmp(text, search->text) != 0)
        return TRUE;
    search->found = child;
    return FALSE;
}

HWND child(HWND window, const char* className, const char* text) {
    ChildSearch search = {className, text, nullptr};
    EnumChildWindows(window, findChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Waits up to 20 s for a top-level window with the title; null when none came.
HWND waitForWindow(const std::string& title) {
    const DWORD deadline = GetTickCount() + 20000;
    HWND found = nullptr;
    while (!(found = FindWindowA(nullptr, title.c_str()))) {
        if (static_cast<LONG>(GetTickCount() - deadline) > 0)
            return nullptr;
        Sleep(20);
    }
    return found;
}

BOOL CALLBACK printChild(HWND child, LPARAM) {
    char className[64] = {}, text[256] = {};
    GetClassNameA(child, className, sizeof(className));
    GetWindowTextA(child, text, sizeof(text));
    printf("%s: %s\n", className, text);
    return TRUE;
}

// Writes the message text of a message box after the prefix, and a line end.
bool printBoxText(HWND box, const char* prefix) {
    // A message box shows its text in a static control of its own.
    HWND message = GetDlgItem(box, 0xFFFF);
    if (!message)
        return false;
    char text[1024] = {};
    GetWindowTextA(message, text, sizeof(text));
    printf("%s%s\n", prefix, text);
    fflush(stdout);
    return true;
}

// Presses button id of a box and waits up to 5 s for the box to go.
bool pressAndWaitGone(HWND box, int id) {
    if (!PostMessageA(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0))
        return false;
    // The press is posted: wait until the box has gone, so that a later step never meets the
    // box it answered (an absent: step would take it for a second question).
    const DWORD closing = GetTickCount() + 5000;
    while (IsWindow(box)) {
        if (static_cast<LONG>(GetTickCount() - closing) > 0)
            return false;
        Sleep(10);
    }
    return true;
}

bool step(HWND window, const std::string& what) {
    if (what == "select-first") {
        HWND tree = child(window, "SysTreeView32", nullptr);
        if (!tree)
            return false;
        LRESULT first = SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
        return first && SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, first);
    }
    if (what == "select-next" || what == "post-select-next") {
        HWND tree = child(window, "SysTreeView32", nullptr);
        LRESULT selected = tree ? SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0) : 0;
        LRESULT next =
            selected ? SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, selected) : 0;
        if (!next)
            return false;
        if (what == "select-next")
            return SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, next) != 0;
        return PostMessageA(tree, TVM_SELECTITEM, TVGN_CARET, next) != 0;
    }
    if (what.rfind("type:", 0) == 0) {
        char* rest = nullptr;
        HWND edit = GetDlgItem(window, static_cast<int>(strtol(what.c_str() + 5, &rest, 10)));
        if (!edit || *rest != ':')
            return false;
        // A replaced selection reports the change as typing does; WM_SETTEXT would not.
        SendMessageA(edit, EM_SETSEL, 0, -1);
        SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(rest + 1));
        return true;
    }
    if (what.rfind("absent:", 0) == 0) {
        const DWORD deadline = GetTickCount() + 2000;
        while (static_cast<LONG>(GetTickCount() - deadline) <= 0) {
            if (FindWindowA(nullptr, what.c_str() + 7))
                return false;
            Sleep(20);
        }
        return true;
    }
    if (what.rfind("print-box:", 0) == 0) {
        HWND box = waitForWindow(what.substr(10));
        return box && printBoxText(box, "");
    }
    if (what.rfind("answer:", 0) == 0) {
        size_t colon = what.rfind(':');
        HWND box = waitForWindow(what.substr(7, colon - 7));
        return box && pressAndWaitGone(box, atoi(what.c_str() + colon + 1));
    }
    if (what.rfind("answer-if-asked:", 0) == 0) {
        size_t colon = what.rfind(':');
        const std::string title = what.substr(16, colon - 16);
        const DWORD deadline = GetTickCount() + 2000;
        while (static_cast<LONG>(GetTickCount() - deadline) <= 0) {
            if (HWND box = FindWindowA(nullptr, title.c_str()))
                return printBoxText(box, "asked: ") &&
                       pressAndWaitGone(box, atoi(what.c_str() + colon + 1));
            Sleep(20);
        }
        return true;
    }
    if (what.rfind("choose:", 0) == 0) {
        char* rest = nullptr;
        int id = static_cast<int>(strtol(what.c_str() + 7, &rest, 10));
        HWND box = GetDlgItem(window, id);
        if (!box || *rest != ':' || SendMessageA(box, CB_SETCURSEL, atoi(rest + 1), 0) == CB_ERR)
            return false;
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(box));
        return true;
    }
    if (what.rfind("press:", 0) == 0) {
        HWND button = child(window, "Button", what.c_str() + 6);
        if (!button)
            return false;
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                     reinterpret_cast<LPARAM>(button));
        return true;
    }
    if (what.rfind("print:", 0) == 0) {
        HWND control = GetDlgItem(window, atoi(what.c_str() + 6));
        if (!control)
            return false;
        char text[8192] = {};
        SendMessageA(control, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text));
        printf("%s\n", text);
        fflush(stdout);
        return true;
    }
    if (what.rfind("items:", 0) == 0) {
        HWND box = GetDlgItem(window, atoi(what.c_str() + 6));
        if (!box)
            return false;
        const LRESULT count = SendMessageA(box, CB_GETCOUNT, 0, 0);
        for (LRESULT item = 0; item < count; ++item) {
            // Asked across processes, the A form of the message hands back the item's UTF-16
            // text under Wine: read it wide and write it as the program's code page has it.
            wchar_t wide[256] = {};
            char text[512] = {};
            if (SendMessageW(box, CB_GETLBTEXTLEN, item, 0) <
                LRESULT(sizeof(wide) / sizeof(wide[0])))
                SendMessageW(box, CB_GETLBTEXT, item, reinterpret_cast<LPARAM>(wide));
            WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof(text), nullptr, nullptr);
            printf("%s\n", text);
        }
        fflush(stdout);
        return true;
    }
    if (what == "children") {
        EnumChildWindows(window, printChild, 0);
        fflush(stdout);
        return true;
    }
    if (what == "close")
        return PostMessageA(window, WM_CLOSE, 0, 0) != 0;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: drive_viewer TITLE SECONDS STEP...\n");
        return 2;
    }
    const DWORD deadline = GetTickCount() + static_cast<DWORD>(atof(argv[2]) * 1000.0);
    HWND window = nullptr;
    // A dialog is shown only after its start-up has run, so its controls are filled by then.
    while (!(window = FindWindowA(nullptr, argv[1])) || !IsWindowVisible(window)) {
        if (static_cast<LONG>(GetTickCount() - deadline) > 0)
            return 1;
        Sleep(20);
    }
    for (int index = 3; index < argc; ++index) {
        if (!step(window, argv[index])) {
            fprintf(stderr, "drive_viewer: step %s found no control\n", argv[index]);
            // The dialog is closed all the same, so a failed run does not wait for its timeout.
            PostMessageA(window, WM_CLOSE, 0, 0);
            return 3;
        }
    }
    return 0;
}
