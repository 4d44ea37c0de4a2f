// PNG screenshots of what putscreen last presented.
#pragma once

// 0 on success, non-zero when nothing was presented yet or the file could
// not be written.
int save_png(const char* filename);
