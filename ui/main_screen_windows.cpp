/*
 * Defines the one shared record of window pointers, all null at start.
 */
#include "ui/main_screen_windows.h"

MainScreenWindows MainWindows;
