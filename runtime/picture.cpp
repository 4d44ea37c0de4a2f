// The picture of the calculator around the LCD, "lcd.pcx" in the data
// folder. It is loaded with the memory and centred on the frame buffer; the
// header's width and height are the largest coordinates, one less than the
// picture's size, so a 640 x 480 picture lands at (0, 0).
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "host/graphics.h"
#include "host/pcx.h"
#include "machine/ti86.h"
#include "runtime/run.h"

pcx_picture lcd_screen = {};
int lcdx = 0, lcdy = 0;

namespace {

constexpr const char* picture_name = "lcd.pcx";
int last_load = 0;  // what PCX_load said last

}  // namespace

int TI86_load_picture() {
    last_load = PCX_load(TI86_data_file(picture_name).c_str(), &lcd_screen);
    if (last_load != 0) return 2;
    lcdx = (max_x - lcd_screen.header.width) / 2;
    lcdy = (max_y - lcd_screen.header.height) / 2;
    return 0;
}

// PCX_delete nulls the buffer, so a second DelMem, or one after a failed
// load, frees nothing.
void TI86_free_picture() { PCX_delete(&lcd_screen); }

std::string TI86_picture_problem() {
    const std::string path = TI86_data_file(picture_name);
    const std::string kind = ": not an 8-bit PCX with a 256-colour palette";
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) return path + ": cannot be read (" + strerror(errno) + ")";
        char here[4096];
        const std::string folder = TI86_data_folder[0]         ? TI86_data_folder
                                   : getcwd(here, sizeof here) ? here
                                                               : "the current folder";
        return path + ": not found in " + folder + " (run lorvane from its run folder, build/run)";
    }
    if (S_ISDIR(st.st_mode)) return path + ": a folder" + kind;
    if (last_load == 1) return path + ": cannot be opened";
    if (last_load > PCX_MALFORMED)
        return path + ": not enough memory for its " + std::to_string(last_load) + " bytes of pixels";
    if (st.st_size == 0) return path + ": 0 bytes" + kind;
    return path + kind;
}

std::string TI86_picture_warning() {
    if (!lcd_screen.buffer || !PCX_pixels_short) return "";
    return TI86_data_file(picture_name) + ": the pixels end before the picture does; the rest is drawn in colour 255";
}

int TI86_init_memory() {
    const int r = InitMem();
    if (r != 0) return r;
    return TI86_load_picture();
}

void TI86_free_memory() {
    DelMem();
    TI86_free_picture();
}
