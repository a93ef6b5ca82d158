// The window record's life and the dispatch of every message to its owner.
#include "app/main_window.h"

#include "resources/resource.h"

namespace parvelo {

MainWindow::~MainWindow() {
    // Fonts, then the brush, before the members go in reverse order: the
    // jthread requests stop and joins before the progress record it writes
    // is destroyed.
    for (OwnedFont* font : {&uiFont, &labelFont, &titleFont, &numberFont, &smallFont}) font->reset();
    panelBrush.reset();
}

LRESULT MainWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        return onCreate();
    case WM_DESTROY:
        KillTimer(window, IDT_POLL);
        PostQuitMessage(0);
        return 0;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) layoutControls();
        return 0;
    case WM_PAINT:
        paint();
        return 0;
    case WM_CLOSE:
        onClose();
        return 0;
    case WM_ERASEBKGND:
        return 1;  // WM_PAINT fills the background itself
    case WM_GETMINMAXINFO:
        onGetMinMaxInfo(*reinterpret_cast<MINMAXINFO*>(lParam));
        return 0;
    case WM_DRAWITEM:
        drawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return 1;
    case WM_NOTIFY:
        onNotify(*reinterpret_cast<const NMHDR*>(lParam));
        return 0;
    case WM_COMMAND:
        if (HIWORD(wParam) != 0) break;
        switch (LOWORD(wParam)) {
        case IDC_BROWSE:
            chooseFolder();
            return 0;
        case IDC_FILTER:
            onFilterClicked();
            return 0;
        case IDC_START:
            if (searching) {
                cancelSearch();
            } else {
                startSearch();
            }
            return 0;
        case IDC_OPEN:
            openSelectedFile();
            return 0;
        default:
            break;
        }
        break;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == IDM_LICENCES) {
            showLicenceDialog();
            return 0;
        }
        break;
    case WM_TIMER:
        if (wParam == IDT_POLL && searching) pollProgress();
        return 0;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
        return onControlColor(reinterpret_cast<HDC>(wParam));
    case WM_DPICHANGED:
        onDpiChanged(wParam, lParam);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT MainWindow::recoverFromFailure(UINT message) noexcept {
    switch (message) {
    case WM_CREATE:
        return -1;  // a window without all its parts is not made
    case WM_PAINT:
        // Whatever was left unpainted is given up, so that WM_PAINT does not come back at once.
        ValidateRect(window, nullptr);
        return 0;
    case WM_ERASEBKGND:
    case WM_DRAWITEM:
        return 1;
    default:
        return 0;
    }
}

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* record = static_cast<MainWindow*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        record->window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(record));
    }
    auto* record = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (record == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    // Windows code lies between here and the message loop: nothing may unwind through it.
    try {
        return record->handleMessage(message, wParam, lParam);
    } catch (...) {
        return record->recoverFromFailure(message);
    }
}

bool registerMainWindowClass(HINSTANCE instance) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = 0;
    windowClass.lpfnWndProc = mainWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_APP));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = nullptr;
    windowClass.lpszClassName = kWindowClassName;
    windowClass.hIconSm = static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON, 16, 16, LR_SHARED));
    return RegisterClassExW(&windowClass) != 0;
}

HWND createMainWindow(MainWindow& record) {
    const int systemDpi = static_cast<int>(GetDpiForSystem());
    const int width = MulDiv(1000, systemDpi, 96);
    const int height = MulDiv(720, systemDpi, 96);
    record.window = CreateWindowExW(WS_EX_CONTROLPARENT, kWindowClassName, kProductName,
                                    WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, width,
                                    height, nullptr, nullptr, record.instance, &record);
    return record.window;
}

int runMainWindow(MainWindow& record, int showCommand) {
    if (!registerMainWindowClass(record.instance)) return 1;
    if (createMainWindow(record) == nullptr) return 1;
    ShowWindow(record.window, showCommand);
    UpdateWindow(record.window);
    return runMessageLoop(record);
}

std::wstring readControlText(HWND control) {
    const int length = GetWindowTextLengthW(control);
    if (length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(control, text.data(), length + 1);
    text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
    return text;
}

}  // namespace parvelo
