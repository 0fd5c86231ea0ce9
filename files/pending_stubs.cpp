// Placeholders until the file module lands; delete this file when it does.
#include "files/files.h"
void SaveRecordings(HWindow) {}
void ReadLovFile(HWindow) {}
