// The virtual result list: cell texts, the open button's state, and opening
// the selected hit with its associated program.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <cstddef>
#include <string>

#include "app/main_window.h"

namespace parvelo {
namespace {

constexpr wchar_t kOpenFailed[] =
    L"Die PDF-Datei konnte nicht geöffnet werden. Prüfe, ob sie noch vorhanden und ein PDF-Programm zugeordnet ist.";

const std::u16string* columnText(const SearchHit& hit, int column) {
    switch (column) {
    case 0: return &hit.fileName;
    case 1: return &hit.hitsText;
    case 2: return &hit.folder;
    default: return nullptr;
    }
}

}  // namespace

void MainWindow::onNotify(const NMHDR& header) {
    if (resultList == nullptr || header.hwndFrom != resultList) return;
    switch (header.code) {
    case LVN_GETDISPINFOW: {
        // The list view hands over its own writable structure; only the text pointer is set.
        LVITEMW& item = const_cast<NMLVDISPINFOW&>(reinterpret_cast<const NMLVDISPINFOW&>(header)).item;
        if (!(item.mask & LVIF_TEXT)) return;
        if (item.iItem < 0 || static_cast<std::size_t>(item.iItem) >= results.size()) return;
        const std::u16string* text = columnText(results[static_cast<std::size_t>(item.iItem)], item.iSubItem);
        // The record's own text: valid until results changes, which is always followed by a repaint.
        if (text != nullptr) item.pszText = const_cast<wchar_t*>(wideChars(*text));
        return;
    }
    case LVN_ITEMCHANGED:
    case LVN_ODSTATECHANGED:
        EnableWindow(openButton, selectedHitIndex().has_value());
        return;
    case NM_DBLCLK:
        if (reinterpret_cast<const NMITEMACTIVATE&>(header).iItem >= 0) openSelectedFile();
        return;
    default:
        return;
    }
}

std::optional<std::size_t> MainWindow::selectedHitIndex() const {
    // The list holds one selected row at most, nearly always the focused one.
    // The count and the focused row are answered at once; the general query
    // walks every row before the selected one (or all of them), which costs
    // milliseconds in a list of 100,000 rows on every selection change.
    if (SendMessageW(resultList, LVM_GETSELECTEDCOUNT, 0, 0) == 0) return std::nullopt;
    auto index = static_cast<int>(
        SendMessageW(resultList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED | LVNI_SELECTED));
    if (index < 0)
        index = static_cast<int>(SendMessageW(resultList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    if (index < 0 || static_cast<std::size_t>(index) >= results.size()) return std::nullopt;
    return static_cast<std::size_t>(index);
}

void MainWindow::openSelectedFile() {
    const std::optional<std::size_t> selected = selectedHitIndex();
    if (!selected) return;
    // A copy: the shell may pump messages, and a poll tick could then reorder results.
    const std::u16string path = results[*selected].path;
    auto outcome = reinterpret_cast<INT_PTR>(
        ShellExecuteW(window, L"open", wideChars(path), nullptr, nullptr, SW_SHOWNORMAL));
    if (outcome <= 32) MessageBoxW(window, kOpenFailed, kProductName, MB_OK | MB_ICONWARNING);
}

}  // namespace parvelo
