// Identifiers of the program's resources, of the controls inside its dialogs
// and of its menu and accelerator commands. The numbers are fixed: other
// code, the registry entry of the encrypted file type and existing drives
// depend on them, so never renumber.
//
// Dialog control ids repeat between dialogs (98 is a different edit in each
// credential dialog), so every dialog has its own names for them.
#pragma once

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// ------------------------------------------------------------- dialogs --
#define IDD_BUSY 102
#define IDD_ABOUT 103
#define IDD_INIT_DRIVE 150
#define IDD_PROGRESS 154
#define IDD_CHANGE_PASSWORD 159
#define IDD_SETUP 310
#define IDD_LOST_PASSWORD 311
#define IDD_LOGIN 313
#define IDD_RESET_CONFIRM 318
#define IDD_OPTIONS 320
#define IDD_CONFIRM_OVERWRITE 322

// Busy window shown while the program starts.
#define IDC_BUSY_TEXT 1001

// About box: only the standard OK button.

// Drive initialization: 24 drive buttons, four to a row, ids in reading order.
#define IDC_DRIVE_FIRST 1204
#define IDC_DRIVE_LAST 1227
#define DRIVE_BUTTON_COUNT 24
#define IDC_DRIVE_REFRESH 1032
#define IDC_DRIVE_EXIT 1001

// Encryption and decryption progress (Cancel is IDCANCEL).
#define IDC_PROGRESS_RAM 1019
#define IDC_PROGRESS_SOURCE 1020
#define IDC_PROGRESS_OPERATION 1021
#define IDC_PROGRESS_TIME_LEFT 1022
#define IDC_PROGRESS_BUSY_TEXT 1023
#define IDC_PROGRESS_COUNT 1024
#define IDC_PROGRESS_DESTINATION 1025
#define IDC_PROGRESS_FILE_LABEL 1026
#define IDC_PROGRESS_TOTAL 1027

// Change password (OK and Cancel are IDOK and IDCANCEL).
#define IDC_CHANGE_OLD 98
#define IDC_CHANGE_NEW 1001
#define IDC_CHANGE_CONFIRM 1005
#define IDC_CHANGE_MESSAGE 1002

// First-run setup (IDOK "Next >>", IDCANCEL "Exit").
#define IDC_SETUP_PASSWORD 98
#define IDC_SETUP_CONFIRM 1001
#define IDC_SETUP_STRENGTH 1002
#define IDC_SETUP_MATCH 1003
#define IDC_SETUP_QUESTION 1005
#define IDC_SETUP_ANSWER 1006
#define IDC_SETUP_ANSWER_MESSAGE 1007
#define IDC_SETUP_SCRAMBLE 1024

// Lost password (IDOK "Change Password", IDCANCEL "Exit").
#define IDC_LOST_ANSWER 98
#define IDC_LOST_RESET 94
#define IDC_LOST_NEW 1001
#define IDC_LOST_MESSAGE 1002
#define IDC_LOST_QUESTION 1003
#define IDC_LOST_CONFIRM 1005

// Login (IDOK "Login", IDCANCEL "Exit").
#define IDC_LOGIN_LOST 92
#define IDC_LOGIN_PASSWORD 98
#define IDC_LOGIN_INCORRECT 1003
#define IDC_LOGIN_CAPS_LOCK 1004

// Reset confirmation: IDOK "Reset Password", IDCANCEL "Cancel".

// Program options.
#define IDC_OPTIONS_MINUTES 98
#define IDC_OPTIONS_ATTRIBUTES 1000

// Overwrite confirmation (IDOK "Yes", IDCANCEL "No").
#define IDC_CONFIRM_APPLY_ALL 1000
#define IDC_CONFIRM_TEXT 1001

// ----------------------------------------------- menu and accelerators --
#define IDR_MAINMENU 109
#define IDR_ACCELERATORS 109

#define IDM_FILE_ENCRYPT 32773
#define IDM_FILE_DECRYPT 32774
#define IDM_FILE_OPEN 32775
#define IDM_FILE_CREATE_FOLDER 32785
#define IDM_FILE_RENAME 32786
#define IDM_FILE_DELETE 32787
#define IDM_FILE_REFRESH 32788
#define IDM_FILE_EXIT 146
#define IDM_TOOLS_CHANGE_PASSWORD 32789
#define IDM_TOOLS_INIT_DRIVE 32781
#define IDM_TOOLS_OPTIONS 40001
#define IDM_HELP_ABOUT 104
// Ctrl+A: every row of the list when the list has the focus.
#define IDM_SELECT_ALL 32791
#define IDM_EDIT_CUT 32792
#define IDM_EDIT_COPY 32793
#define IDM_EDIT_PASTE 32794
// Keys with no menu item of their own: what they do depends on the pane
// that has the focus.
#define IDM_KEY_OPEN 32795
#define IDM_KEY_PARENT_FOLDER 32796
#define IDM_KEY_NEXT_PANE 32797
#define IDM_KEY_CONTEXT_MENU 32798
#define IDM_KEY_NEW_FOLDER 32799
#define IDM_KEY_RENAME 32800
// The file list's child id; F5 is bound to Refresh instead, as users expect.
#define IDM_F5 32771

// Items of the file list's context menu, which is built at run time; the
// menu returns them instead of sending a command.
#define IDM_CTX_RENAME 100
#define IDM_CTX_DELETE 101
#define IDM_CTX_RUN 102
#define IDM_CTX_DECRYPT 103
#define IDM_CTX_REFRESH 104
#define IDM_CTX_ENCRYPT 105
#define IDM_CTX_DECRYPT_TO 106
#define IDM_CTX_OPEN_WITH 107
#define IDM_CTX_CUT 108
#define IDM_CTX_COPY 109
#define IDM_CTX_PASTE 110
#define IDM_CTX_ASSOCIATED 300
// Items of the folder tree's context menu, acting on the tree's folder.
#define IDM_CTX_OPEN_IN_LIST 111
#define IDM_CTX_FOLDER_ENCRYPT 112
#define IDM_CTX_FOLDER_DECRYPT 113
#define IDM_CTX_FOLDER_DECRYPT_TO 114
#define IDM_CTX_FOLDER_DELETE 115
#define IDM_CTX_FOLDER_RENAME 116
#define IDM_CTX_NEW_FOLDER 117

// Child windows of the main window.
#define IDC_STATUSBAR 91
#define IDC_TREE 93
#define IDC_SPLITTER 95
#define IDC_FILE_LIST 32771

// ------------------------------------------------------------- strings --
#define IDS_CLASS_NAME 109
#define IDS_APP_TITLE 40000
#define IDS_COL_FILENAME 40001
#define IDS_COL_ENCRYPTED 40002
#define IDS_COL_SIZE 40003
#define IDS_COL_MODIFIED 40004
#define IDS_COL_ATTRIBUTES 40005
#define IDS_NOT_ENCRYPTED 40010

// --------------------------------------------------------------- icons --
// Groups are enumerated in id order; the encrypted file type's registered
// icon is "<exe>,9", the tenth group, which must stay IDI_MAIN.
#define IDI_APP 130
#define IDI_FOLDER 131
#define IDI_FOLDER_LOCKED 132
#define IDI_FOLDER_OPEN 133
#define IDI_FILE_LOCKED 134
#define IDI_FILE_UNLOCKED 139
#define IDI_KEY 140
#define IDI_DRIVE 141
#define IDI_VAULT_DRIVE 144
#define IDI_MAIN 145
#define IDI_PADLOCK 146
#define IDI_PLAIN_FILE 324
// Position of IDI_MAIN among the groups, as the shell counts icons.
#define MAIN_ICON_INDEX 9

// ------------------------------------------------------------- bitmaps --
#define IDB_TB_DECRYPT_TO 101
#define IDB_TB_BACKGROUND 142
#define IDB_TB_END 143
#define IDB_TB_ENCRYPT 144
#define IDB_TB_DECRYPT 145
#define IDB_TB_OPEN 146
#define IDB_TB_CREATE 147
#define IDB_TB_DELETE 152
#define IDB_TB_REFRESH 153
// The same toolbar pictures drawn at 150 % and at 200 %: their ids are the
// 100 % ids plus these.
#define IDB_TB_SCALE150_OFFSET 3000
#define IDB_TB_SCALE200_OFFSET 4000

// ------------------------------------------------------------- cursors --
#define IDC_CURSOR_DRAG_FILES 155
#define IDC_CURSOR_DRAG_BOTH 160
#define IDC_CURSOR_DRAG_FOLDERS 161
