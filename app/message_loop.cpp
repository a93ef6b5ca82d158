// The message loop: two Enter-key rules, then dialog-style navigation.
#include "app/main_window.h"

#include <commctrl.h>

#include <cstdint>

namespace parvelo {

bool applyEnterRules(MainWindow& record, const MSG& message) {
    if (message.message != WM_KEYDOWN || message.wParam != VK_RETURN || message.hwnd == nullptr) return false;

    if (message.hwnd == record.resultList) {
        const auto index = static_cast<int>(
            SendMessageW(record.resultList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
        if (index >= 0 && static_cast<std::size_t>(index) < record.results.size()) {
            record.openSelectedFile();
            return true;
        }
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
        if (applyEnterRules(record, message)) continue;
        if (!IsDialogMessageW(record.window, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

}  // namespace parvelo
