// The message loop: two Enter-key rules, then dialog-style navigation.
#include "app/main_window.h"

#include <commctrl.h>

#include <cstdint>

namespace parvelo {

bool applyEnterRules(MainWindow& record, const MSG& message) {
    if (message.message != WM_KEYDOWN || message.wParam != VK_RETURN || message.hwnd == nullptr) return false;

    if (message.hwnd == record.resultList && record.selectedHitIndex()) {
        record.openSelectedFile();
        return true;
    }
    if (!record.searching && (message.hwnd == record.folderEdit || message.hwnd == record.termEdit ||
                              message.hwnd == record.patternEdit)) {
        record.startSearch();
        return true;
    }
    return false;
}

int runMessageLoop(MainWindow& record) {
    MSG message{};
    for (;;) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) return static_cast<int>(static_cast<std::uint32_t>(message.wParam));
        if (got == -1) return 1;
        bool consumed = false;
        try {
            consumed = applyEnterRules(record, message);
        } catch (...) {
            consumed = true;  // nothing was opened or started; the loop goes on
        }
        if (consumed) continue;
        if (!IsDialogMessageW(record.window, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

}  // namespace parvelo
