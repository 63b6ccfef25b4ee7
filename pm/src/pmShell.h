/*
** pmShell.h: shell and kernel bookkeeping: the task list, suggested task
** positions, recorded beeps and the pointer table.
*/
#ifndef QVPM_SHELL_H
#define QVPM_SHELL_H

#include "pmCore.h"

namespace qvpm {

struct TaskEntry {
    HSWITCH hsw;
    SWCNTRL ctl;
};

struct ShellState {
    std::vector<TaskEntry> tasks;
    ULONG nextSwitch = 1;
    int cascade = 0;              /* next suggested task position */
    std::vector<QvpmBeep> beeps;
};

ShellState &shell();
HSWITCH addTask(HWND frame, const char *title);
void forgetShellWindow(HWND hwnd);
TaskEntry *findTask(HSWITCH hsw);

} // namespace qvpm

#endif
