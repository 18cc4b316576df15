#pragma once
// Save, Save As and the "Save changes?" question.
#include <string>

int SaveToPath(const std::string& path);  // 0 or -1
int SaveAction(int value);                // File > Save; returns 3
int SaveAsAction(int value);              // File > Save As; returns 4
int SaveChangesPrompt();                  // 0: go on; 1: abandon the command
