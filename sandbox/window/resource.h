#pragma once

#define IDR_MAIN_MENU 100
#define IDD_PLUGINS 200
#define IDC_PLUGIN_LIST 201

// The main window's panes: each has an id of its own, so that no notification of theirs reads as
// a command.
#define IDC_FOLDER_TREE 301
#define IDC_MESSAGE_LIST 302
#define IDC_PREVIEW 303
#define IDC_STATUS_BAR 304

// The client's own commands, below the identifiers handed to plug-ins.
#define IDM_EXIT 1001
#define IDM_PLUGINS 1002
#define IDM_OPEN 1101
#define IDM_REPLY 1102
#define IDM_REPLY_ALL 1103
#define IDM_FORWARD 1104
#define IDM_DELETE_MAIL 1105
#define IDM_FLAG 1106
#define IDM_NEW_FOLDER 1201
#define IDM_RENAME_FOLDER 1202
#define IDM_DELETE_FOLDER 1203
#define IDM_FOLDER_PROPERTIES 1204
