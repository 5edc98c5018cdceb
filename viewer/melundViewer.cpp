// melundViewer: one modal dialog that shows the list file's programs and their files as a tree,
// edits those files in place, compiles the selected program for the chosen target, shows the
// generated programs and starts the runner on the generated scripts.
#include <windows.h>

#include <commctrl.h>

#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "viewer/melundViewer_ids.h"
#include "viewer/mlCompile.h"
#include "viewer/mlEditorText.h"
#include "viewer/mlProgramList.h"
#include "viewer/mlRunScript.h"
#include "viewer/mlSceneWriters.h"
#include "viewer/mlTeeStream.h"

namespace {

// Dialog state that every handler shares through state(). modified counts the editor's EN_CHANGE
// notifications since the file was loaded or the save question was asked; any non-zero value means
// unsaved edits. materialIndex, passIndex and stageIndex follow their combos, and stage 1 is
// Vertex in the order StartDialog fills that combo. materials holds the names from the last
// successful compile.
struct ViewerState {
    HINSTANCE instance = nullptr;
    std::string listFile;
    ProgramList list;
    std::string selectedProgram;
    std::string editorPath;
    int modified = 0;
    CompileChoices choices;
    int materialIndex = 0;
    int passIndex = 0;
    int stageIndex = 0;
    std::vector<std::string> materials;
};

ViewerState& state() {
    static ViewerState viewer;
    return viewer;
}

// Receives the list's entries from LoadProgramList and turns each into a tree-view item: programs
// at the root, their files beneath them. Each item holds its entry type twice: as the lParam that
// itemType reads back, and as the state image that sets its colour.
class TreeViewItems : public ProgramTree {
public:
    explicit TreeViewItems(HWND tree) : tree_(tree) {}
    ProgramTreeItem AddProgram(const std::string& name) override {
        return insert(TVI_ROOT, name, ENTRY_PROGRAM, true);
    }
    ProgramTreeItem AddFile(ProgramTreeItem program, const std::string& name, int type) override {
        HTREEITEM item =
            static_cast<HTREEITEM>(insert(static_cast<HTREEITEM>(program), name, type, false));
        TreeView_Expand(tree_, static_cast<HTREEITEM>(program), TVE_EXPAND);
        return item;
    }

private:
    // The text is copied into a writable, zero-ended buffer because pszText is not const; the
    // control copies it during the message. INDEXTOSTATEIMAGEMASK puts the type in the state-image
    // bits, so type 2 shows image 2 of attachStateImages. Because stateMask covers TVIS_EXPANDED,
    // files are inserted explicitly collapsed. The handle is null when the insert fails.
    ProgramTreeItem insert(HTREEITEM parent, const std::string& name, int type, bool expanded) {
        std::vector<char> text(name.begin(), name.end());
        text.push_back('\0');
        TVINSERTSTRUCTA insert = {};
        insert.hParent = parent;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_STATE | TVIF_PARAM;
        insert.item.pszText = text.data();
        insert.item.state = INDEXTOSTATEIMAGEMASK(type) | (expanded ? TVIS_EXPANDED : 0);
        insert.item.stateMask = TVIS_STATEIMAGEMASK | TVIS_EXPANDED;
        insert.item.lParam = type;
        return reinterpret_cast<ProgramTreeItem>(
            SendMessageA(tree_, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    }
    HWND tree_;
};

// A 16 by 16 icon of one colour with a dark frame; each entry type gets a colour of its own.
HICON makeIcon(COLORREF colour) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP picture = CreateCompatibleBitmap(screen, 16, 16);
    // The mask is monochrome. Where its bits are white, the picture's black pixels leave the
    // screen unchanged, so only the framed rectangle (2,1)-(14,15) is opaque.
    HBITMAP mask = CreateBitmap(16, 16, 1, 1, nullptr);
    HGDIOBJ old = SelectObject(dc, picture);
    RECT all = {0, 0, 16, 16}, inside = {3, 2, 13, 14};
    HBRUSH frame = CreateSolidBrush(RGB(64, 64, 64)), fill = CreateSolidBrush(colour);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RECT border = {2, 1, 14, 15};
    FillRect(dc, &border, frame);
    FillRect(dc, &inside, fill);
    SelectObject(dc, mask);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FillRect(dc, &border, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The original bitmap goes back so that no bitmap stays selected into the DC.
    // CreateIconIndirect copies both bitmaps, which is why they and the brushes can be deleted
    // right after.
    SelectObject(dc, old);
    ICONINFO info = {};
    info.fIcon = TRUE;
    info.hbmColor = picture;
    info.hbmMask = mask;
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(frame);
    DeleteObject(fill);
    DeleteObject(picture);
    DeleteObject(mask);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return icon;
}

// State image i is entry type i; 0 is no state image, 3 and 4 are never used.
void attachStateImages(HWND tree) {
    // Each colour's position is its image index, and so the entry type it marks; reordering the
    // list recolours the types.
    const COLORREF colours[] = {
        RGB(200, 200, 200),  // 0
        RGB(230, 180, 40),   // 1 program
        RGB(60, 140, 230),   // 2 shader
        RGB(160, 160, 160),  // 3
        RGB(160, 160, 160),  // 4
        RGB(60, 190, 90),    // 5 runner script
        RGB(240, 240, 240),  // 6 text
        RGB(200, 80, 200),   // 7 scene
    };
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR16 | ILC_MASK, 6, 0);
    for (COLORREF colour : colours) {
        HICON icon = makeIcon(colour);
        ImageList_AddIcon(images, icon);
        DestroyIcon(icon);
    }
    TreeView_SetImageList(tree, images, TVSIL_STATE);
}

std::string windowText(HWND window) {
    int length = GetWindowTextLengthA(window);
    std::vector<char> text(length + 1, '\0');
    GetWindowTextA(window, text.data(), length + 1);
    return std::string(text.data(), strlen(text.data()));
}

void fillCombo(HWND dialog, int id, const std::vector<std::string>& items) {
    SendDlgItemMessageA(dialog, id, CB_RESETCONTENT, 0, 0);
    for (const std::string& item : items)
        SendDlgItemMessageA(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    SendDlgItemMessageA(dialog, id, CB_SETCURSEL, 0, 0);
}

// After fillCombo an empty combo has no selection, and the CB_ERR it then returns is read as 0,
// the first index.
int comboSelection(HWND dialog, int id) {
    LRESULT selection = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    return selection == CB_ERR ? 0 : static_cast<int>(selection);
}

// Does nothing when no file is open or nothing has changed. modified is cleared before the
// question, so answering No drops the edits from tracking, and the same change is never asked
// about again. A failed save puts SaveEditorText's reason in the messages box.
void SaveIfModified(HWND dialog) {
    ViewerState& viewer = state();
    if (viewer.editorPath.empty() || viewer.modified == 0)
        return;
    viewer.modified = 0;
    std::string question = "File " + viewer.editorPath + " has changed, do you want to save it ?";
    if (MessageBoxA(dialog, question.c_str(), "Save file?", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    std::string message;
    if (!SaveEditorText(viewer.editorPath, windowText(GetDlgItem(dialog, IDC_EDITOR)), message))
        SetDlgItemTextA(dialog, IDC_MESSAGES, message.c_str());
}

// Offers to save the previous file's edits first. A name containing ".vnt" anywhere (".vnti" too)
// is read from the output folder, and any other name from the shader folder. Saves go to the path
// LoadEditorText reports, not necessarily the one shown. The editor becomes read-only when the
// load says the file cannot be written.
void LoadEditorFile(HWND dialog, const std::string& name) {
    SaveIfModified(dialog);
    ViewerState& viewer = state();
    const std::string& folder =
        name.find(".vnt") != std::string::npos ? viewer.list.vntPath : viewer.list.shaderPath;
    const std::string path = folder + name;
    const EditorLoad load = LoadEditorText(path);
    viewer.editorPath = load.path;
    HWND editor = GetDlgItem(dialog, IDC_EDITOR);
    SetDlgItemTextA(dialog, IDC_EDITOR_PATH, path.c_str());
    SetWindowTextA(editor, load.text.c_str());
    SendMessageA(editor, EM_SETREADONLY, load.writable ? FALSE : TRUE, 0);
    if (!load.message.empty())
        SetDlgItemTextA(dialog, IDC_MESSAGES, load.message.c_str());
    // Cleared after the new text is in, so a freshly loaded file does not count as edited even if
    // setting the text raised a change notification.
    viewer.modified = 0;
}

// Stage 1 (Vertex) reads the vertex program and any other stage the pixel program, each with the
// current target's extension. Material Wood, pass 1 reads Wood_program_1 with that extension from
// the output folder, the name CompileScene writes. If the file cannot be read, the program box
// keeps its old text.
void ShowProgramFile(HWND dialog, const std::string& material, int pass, int stage) {
    ViewerState& viewer = state();
    const int target = viewer.choices.targetIndex;
    std::string extension = stage == 1 ? VertexProgramExt(target) : PixelProgramExt(target);
    // Built whole, so a long material name cannot be cut to another file's name.
    std::string name = material + "_program_" + std::to_string(pass) + "." + extension;
    std::string content;
    if (ReadEditorFile(viewer.list.vntPath + name, content))
        SetDlgItemTextA(dialog, IDC_PROGRAM, content.c_str());
}

// Empty when the index lies outside materials, for example before any compile; NumPasses then
// finds no record and gives 0.
std::string selectedMaterial() {
    const ViewerState& viewer = state();
    if (viewer.materialIndex < 0 || size_t(viewer.materialIndex) >= viewer.materials.size())
        return "";
    return viewer.materials[viewer.materialIndex];
}

// Rebuilds the pass combo as "Pass 0" to "Pass N-1" from the compiled scene's pass count. Then
// resets the pass to 0 and shows that pass for the current stage. A material with no passes leaves
// the combo empty.
void OnMaterialChosen(HWND dialog) {
    ViewerState& viewer = state();
    viewer.materialIndex = comboSelection(dialog, IDC_MATERIALS);
    std::vector<std::string> passes;
    for (int pass = 0; pass < NumPasses(GlobalScene(), selectedMaterial()); ++pass)
        passes.push_back("Pass " + std::to_string(pass));
    fillCombo(dialog, IDC_PASSES, passes);
    viewer.passIndex = 0;
    ShowProgramFile(dialog, selectedMaterial(), 0, viewer.stageIndex);
}

void showByTarget(HWND dialog) {
    int show = IsD3DTarget(state().choices.targetIndex) ? SW_SHOW : SW_HIDE;
    ShowWindow(GetDlgItem(dialog, IDC_DEVICE), show);
    ShowWindow(GetDlgItem(dialog, IDC_DUMP_FX), show);
}

int itemType(HWND tree, HTREEITEM item) {
    TVITEMA data = {};
    data.mask = TVIF_PARAM | TVIF_HANDLE;
    data.hItem = item;
    if (!TreeView_GetItem(tree, &data))
        return 0;
    return static_cast<int>(data.lParam);
}

// The item's whole text, however long. The control says nothing of the length, and Wine's
// fills the whole buffer without a terminator when the text does not fit, so the buffer keeps
// a terminator of its own past what the control may write and grows until the text ends short
// of it.
std::string itemText(HWND tree, HTREEITEM item) {
    // Sizes run 256, 512, 1024 and so on, each buffer one byte larger than the control is told. A
    // 300-character name first yields 255 or 256 characters, which does not end short of the
    // buffer. So it is read again at 512 and comes back with all 300. Once the size passes 2^24
    // the loop stops and returns what it has.
    std::vector<char> text;
    for (size_t size = 256;; size *= 2) {
        text.assign(size + 1, '\0');
        TVITEMA data = {};
        data.mask = TVIF_TEXT | TVIF_HANDLE;
        data.hItem = item;
        data.pszText = text.data();
        data.cchTextMax = static_cast<int>(size);
        if (!SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&data)))
            return "";
        // The control may hand back its own buffer instead of filling the one given.
        const char* read = data.pszText ? data.pszText : text.data();
        if (read != text.data())
            return read;
        const size_t length = strnlen(text.data(), size);
        if (length + 1 < size || size > (size_t(1) << 24))
            return std::string(text.data(), length);
    }
}

// Works from the given item, or from the tree's selection when none is given; a file item stands
// for its parent program. Returns false without compiling when neither the item nor its parent is
// a program. The compiler is deleted and created anew, so nothing added by an earlier compile
// carries over. On success the material combo is refilled from the compiled scene and its first
// material shown, and the stage combo is enabled.
bool CompileSelected(HWND dialog, HTREEITEM item) {
    SaveIfModified(dialog);
    HWND tree = GetDlgItem(dialog, IDC_TREE);
    if (!item)
        item = TreeView_GetSelection(tree);
    if (!item)
        return false;
    if (itemType(tree, item) != ENTRY_PROGRAM) {
        item = TreeView_GetParent(tree, item);
        if (!item || itemType(tree, item) != ENTRY_PROGRAM)
            return false;
    }
    ViewerState& viewer = state();
    viewer.selectedProgram = itemText(tree, item);
    DeleteCompiler();
    CreateCompiler();
    std::string log;
    // The reader's and the writers' reasons go to their standard streams, where tools that
    // watch the viewer find them, and to the box too: started without a console, the viewer's
    // standard streams show nowhere.
    std::ostringstream messages;
    TeeStream output(messages, std::cout);
    TeeStream errors(messages, std::cerr);
    bool ok = CompileProgram(viewer.list, GlobalScene(), viewer.choices, viewer.selectedProgram,
                             log, output, errors);
    // Flushed so that everything the tees hold has reached messages before it is read.
    output.flush();
    errors.flush();
    log += windowsLineEnds(messages.str());
    SetDlgItemTextA(dialog, IDC_MESSAGES, log.c_str());
    if (!ok)
        return false;
    viewer.materials = GlobalScene().MaterialNames();
    fillCombo(dialog, IDC_MATERIALS, viewer.materials);
    OnMaterialChosen(dialog);
    EnableWindow(GetDlgItem(dialog, IDC_STAGE), TRUE);
    return true;
}

// Returns TRUE for the notifications it handles and FALSE for the rest, which the dialog manager
// then treats. Combos act only on CBN_SELCHANGE, and buttons only on BN_CLICKED.
BOOL OnViewerCommand(HWND dialog, int id, int notification) {
    ViewerState& viewer = state();
    const bool changed = notification == CBN_SELCHANGE;
    switch (id) {
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        case IDC_EDITOR:
            if (notification != EN_CHANGE)
                return FALSE;
            ++viewer.modified;
            return TRUE;
        case IDC_COMPILE:
            if (notification != BN_CLICKED)
                return FALSE;
            CompileSelected(dialog, nullptr);
            return TRUE;
        case IDC_COMPILE_RUN: {
            if (notification != BN_CLICKED)
                return FALSE;
            // Compile and Run needs a selected item. The runner starts on ml_RunAll.vnt only after
            // the compile succeeded, with the chosen target and device.
            HTREEITEM item = TreeView_GetSelection(GetDlgItem(dialog, IDC_TREE));
            if (item && CompileSelected(dialog, item))
                RunScript(viewer.list.vntPath, "ml_RunAll.vnt", viewer.choices.targetIndex,
                          viewer.choices.deviceIndex, StartDetachedProcess);
            return TRUE;
        }
        case IDC_MATERIALS:
            if (!changed)
                return FALSE;
            OnMaterialChosen(dialog);
            return TRUE;
        case IDC_PASSES:
        case IDC_STAGE:
            if (!changed)
                return FALSE;
            if (id == IDC_PASSES)
                viewer.passIndex = comboSelection(dialog, IDC_PASSES);
            else
                viewer.stageIndex = comboSelection(dialog, IDC_STAGE);
            ShowProgramFile(dialog, selectedMaterial(), viewer.passIndex, viewer.stageIndex);
            return TRUE;
        case IDC_TARGET:
            if (!changed)
                return FALSE;
            viewer.choices.targetIndex = comboSelection(dialog, IDC_TARGET);
            showByTarget(dialog);
            return TRUE;
        case IDC_DEVICE:
            if (!changed)
                return FALSE;
            viewer.choices.deviceIndex = comboSelection(dialog, IDC_DEVICE);
            return TRUE;
        case IDC_DISPLAY:
            if (!changed)
                return FALSE;
            viewer.choices.displayIndex = comboSelection(dialog, IDC_DISPLAY);
            return TRUE;
        case IDC_LIMITS: {
            if (!changed)
                return FALSE;
            // Index 0, "A-63,T-31", sets arithmetic 63, texture 31 and dependency 4; the other
            // entry raises them to 512, 512 and 9999.
            const bool small = comboSelection(dialog, IDC_LIMITS) == 0;
            viewer.choices.arithmeticLimit = small ? 63 : 512;
            viewer.choices.textureLimit = small ? 31 : 512;
            viewer.choices.dependencyLimit = small ? 4 : 9999;
            return TRUE;
        }
        case IDC_DUMP_FX:
            if (notification != BN_CLICKED)
                return FALSE;
            viewer.choices.dumpFx = IsDlgButtonChecked(dialog, IDC_DUMP_FX) == BST_CHECKED;
            return TRUE;
        default:
            return FALSE;
    }
}

// Handles only the tree's selection change, under both its ANSI and its Unicode code. A selected
// file opens in the editor by its item text; selecting a program opens nothing.
BOOL OnTreeNotify(HWND dialog, const NMHDR* header) {
    if (header->idFrom != IDC_TREE)
        return FALSE;
    if (header->code == TVN_SELCHANGEDA || header->code == TVN_SELCHANGEDW) {
        HWND tree = GetDlgItem(dialog, IDC_TREE);
        HTREEITEM item = TreeView_GetSelection(tree);
        if (item && itemType(tree, item) != ENTRY_PROGRAM)
            LoadEditorFile(dialog, itemText(tree, item));
        return TRUE;
    }
    return FALSE;
}

// The state images are attached before LoadProgramList inserts the items that use them. The pass
// combo starts empty. The stage combo stays disabled until a compile succeeds, and the limits
// combo is filled but hidden. A compiler exists from the start.
void StartDialog(HWND dialog) {
    ViewerState& viewer = state();
    viewer.editorPath.clear();
    // Files longer than the edit control's default limit are shown and saved whole.
    SendDlgItemMessageA(dialog, IDC_EDITOR, EM_SETLIMITTEXT, 0, 0);
    HWND tree = GetDlgItem(dialog, IDC_TREE);
    attachStateImages(tree);
    TreeViewItems items(tree);
    LoadProgramList(viewer.listFile, viewer.list, &items);
    fillCombo(dialog, IDC_MATERIALS, GlobalScene().MaterialNames());
    fillCombo(dialog, IDC_PASSES, {});
    fillCombo(dialog, IDC_TARGET, {"GL", "DX PS_20"});
    fillCombo(dialog, IDC_DISPLAY, {"Window", "Fullscreen"});
    fillCombo(dialog, IDC_LIMITS, {"A-63,T-31", "A-512,T-512"});
    ShowWindow(GetDlgItem(dialog, IDC_LIMITS), SW_HIDE);
    fillCombo(dialog, IDC_DEVICE, {"HAL", "REF"});
    fillCombo(dialog, IDC_STAGE, {"Fragment", "Vertex"});
    EnableWindow(GetDlgItem(dialog, IDC_STAGE), FALSE);
    showByTarget(dialog);
    CreateCompiler();
}

// Returning FALSE from WM_INITDIALOG tells the dialog manager not to set the default keyboard
// focus.
INT_PTR CALLBACK ViewerDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            StartDialog(dialog);
            return FALSE;
        case WM_COMMAND:
            return OnViewerCommand(dialog, LOWORD(wParam), HIWORD(wParam));
        case WM_NOTIFY:
            return OnTreeNotify(dialog, reinterpret_cast<const NMHDR*>(lParam));
        default:
            return FALSE;
    }
}

}  // namespace

// The whole, unparsed command line is the list file's path; an empty one falls back to
// melundViewerList.dat. The common controls are registered before the dialog creates its
// tree-view. The compiler is deleted once the modal dialog closes.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    ViewerState& viewer = state();
    viewer.instance = instance;
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    viewer.listFile = commandLine && *commandLine ? commandLine : "melundViewerList.dat";
    DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_VIEWER), GetDesktopWindow(), ViewerDlgProc, 0);
    DeleteCompiler();
    return 0;
}
