// The program's entry: everything happens in lorvane_main, which the tests
// call too.
#include "app/app.h"

int main(int argc, char** argv) { return lorvane_main(argc, argv); }
