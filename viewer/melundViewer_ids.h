// Resource and control ids of the viewer's dialog.
#pragma once

// IDD_VIEWER is the dialog template WinMain opens; every IDC_ value must match its control's id in
// that template.
#define IDD_VIEWER 101
#define IDC_TREE 1001
#define IDC_EDITOR 1002
#define IDC_EDITOR_PATH 1003
#define IDC_COMPILE 1004
#define IDC_COMPILE_RUN 1007
#define IDC_MESSAGES 1008
#define IDC_PROGRAM 1011
#define IDC_PASSES 1013
#define IDC_MATERIALS 1014
#define IDC_STAGE 1015
#define IDC_TARGET 1024
#define IDC_DISPLAY 1025
#define IDC_DEVICE 1028
#define IDC_LIMITS 1031
#define IDC_DUMP_FX 1033
