// The system-menu entry and the modal dialog with the third-party notices.
#include "app/main_window.h"

#include <string>
#include "resources/resource.h"

namespace parvelo {

void MainWindow::addLicenceMenuEntry() {
    HMENU menu = GetSystemMenu(window, FALSE);
    if (menu == nullptr) return;
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, IDM_LICENCES, L"Drittanbieter-Lizenzen …");
}

void MainWindow::showLicenceDialog() {
    DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_LICENCES), window, licenceDialogProc,
                    reinterpret_cast<LPARAM>(instance));
}

namespace {

// The notices as UTF-8 in the module; an empty edit when anything fails.
void loadLicenceText(HWND dialog, HINSTANCE instance) {
    HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(IDR_LICENCE_TEXT), RT_RCDATA);
    if (found == nullptr) return;
    HGLOBAL loaded = LoadResource(instance, found);
    if (loaded == nullptr) return;
    const auto* bytes = static_cast<const char*>(LockResource(loaded));
    if (bytes == nullptr) return;
    const int size = static_cast<int>(SizeofResource(instance, found));
    const int length = MultiByteToWideChar(CP_UTF8, 0, bytes, size, nullptr, 0);
    if (length <= 0) return;
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes, size, text.data(), length);
    SetDlgItemTextW(dialog, IDC_LICENCE_TEXT, text.c_str());
}

}  // namespace

INT_PTR CALLBACK licenceDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        loadLicenceText(dialog, reinterpret_cast<HINSTANCE>(lParam));
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        EndDialog(dialog, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace parvelo
