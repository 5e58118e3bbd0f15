// A core that ends before it shows a window, as one stopped by its stored run state does: what
// the host's start repairs the run state for and launches once more.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return 3; }
