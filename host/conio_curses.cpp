// The console's ncurses backend (placeholder).
