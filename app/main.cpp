// Process entry: COM and common controls around one run of the main window.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include "app/main_window.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int showCommand) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&controls);

    int exitCode = 1;
    {
        parvelo::MainWindow record(instance);
        exitCode = parvelo::runMainWindow(record, showCommand);
    }  // the record goes (fonts, brush, worker) before COM

    if (SUCCEEDED(com)) CoUninitialize();
    return exitCode;
}
