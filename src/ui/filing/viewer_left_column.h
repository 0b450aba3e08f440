#pragma once

struct AppContext;
class LeftColumn;
class ViewerWindow;

// Puts the identity entry, the found folders and the filing into the
// viewer's left column and ties them to the window: its menu commands (F1 to
// F4, the lists' editors, the index), its keys (Ctrl+Enter, Esc), its showing,
// its status bar, its cancel button and clipboard timer, and its first-name
// list. Run once, after the prefix dialog exists.
LeftColumn* InstallLeftColumn(ViewerWindow& viewer, AppContext& context);
