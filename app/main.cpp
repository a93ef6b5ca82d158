// Process entry: COM and common controls around one run of the main window.
#include <windows.h>

#include <commctrl.h>

#include "app/com_apartment.h"
#include "app/main_window.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int showCommand) {
    const parvelo::ComApartment com;

    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&controls);

    // The record goes (fonts, brush, worker) before COM does.
    parvelo::MainWindow record(instance);
    return parvelo::runMainWindow(record, showCommand);
}
