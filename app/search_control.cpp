// Starting a search from the window, polling its progress, finishing,
// cancelling, and closing the window while a search runs.
#include <windows.h>

#include <commctrl.h>

#include <cstddef>
#include <exception>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "app/file_system_path.h"
#include "app/main_window.h"
#include "app/search_input.h"
#include "search/hit_order.h"
#include "search/search_routine.h"

namespace parvelo {
namespace {

constexpr wchar_t kStatusSearching[] = L"Suche läuft …";
constexpr wchar_t kStatusStartFailed[] = L"Die Suche konnte nicht gestartet werden.";
constexpr wchar_t kStatusStopping[] = L"Suche wird beendet …";
constexpr wchar_t kStatusCancelled[] = L"Suche abgebrochen.";
constexpr wchar_t kStatusNoHits[] = L"Suche abgeschlossen. Keine Treffer.";
constexpr wchar_t kStatusSorted[] = L"Suche abgeschlossen. Nach Trefferzahl sortiert.";
constexpr wchar_t kSuffixUnreadable[] = L"  ·  Nicht lesbare PDFs: ";
constexpr wchar_t kSuffixWithoutText[] = L"  ·  PDFs ohne Text: ";
constexpr wchar_t kSuffixAccessErrors[] = L"  ·  Zugriffsfehler: ";

constexpr wchar_t kCaptionStart[] = L"Suche starten";
constexpr wchar_t kCaptionCancel[] = L"Suche abbrechen";

bool isChecked(HWND checkBox) { return SendMessageW(checkBox, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void setItemState(HWND list, std::size_t index, UINT state) {
    LVITEMW item{};
    item.state = state;
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

}  // namespace

void MainWindow::startSearch() {
    // Whatever fails here (the thread, or memory while the inputs are read)
    // ends as a start that failed.
    try {
        SearchInput input{readControlText(folderEdit), readControlText(termEdit), isChecked(filterCheck), {},
                          isChecked(subfoldersCheck)};
        if (input.filterChecked) input.patternText = readControlText(patternEdit);
        std::variant<SearchRequest, InputRefusal> checked = checkSearchInput(input);
        if (const InputRefusal* refusal = std::get_if<InputRefusal>(&checked)) {
            MessageBoxW(window, refusal->message, kProductName, MB_ICONINFORMATION);
            SetFocus(refusal->field == InputField::folder ? folderEdit
                     : refusal->field == InputField::term ? termEdit
                                                          : patternEdit);
            return;
        }

        results.clear();
        resetStatus(shownStatus);
        resetProgress(progress);
        SendMessageW(resultList, LVM_SETITEMCOUNT, 0, 0);
        EnableWindow(openButton, FALSE);
        setSearchingState(true);
        SetFocus(startButton);
        setStatusText(kStatusSearching);
        invalidateLiveAreas();

        worker = std::jthread(searchThreadMain, SearchClosure{progress, std::get<SearchRequest>(std::move(checked))});
    } catch (const std::exception&) {
        setSearchingState(false);
        setStatusText(kStatusStartFailed);
        invalidateLiveAreas();
    }
}

void MainWindow::setSearchingState(bool searchingNow) {
    searching = searchingNow;
    SetWindowTextW(startButton, searchingNow ? kCaptionCancel : kCaptionStart);
    EnableWindow(startButton, TRUE);
    for (HWND input : {folderEdit, browseButton, termEdit, subfoldersCheck, filterCheck})
        EnableWindow(input, !searchingNow);
    EnableWindow(patternEdit, !searchingNow && isChecked(filterCheck));
}

void MainWindow::setStatusText(const wchar_t* text) noexcept {
    try {
        statusText = text;
    } catch (const std::exception&) {
        statusText.clear();  // no memory for the text: an empty line rather than a stale one
    }
}

void MainWindow::pollProgress() {
    try {
        std::vector<SearchHit> batch;
        takeProgress(progress, shownStatus, batch);
        if (!batch.empty()) {
            if (results.empty())
                results = std::move(batch);
            else
                results.insert(results.end(), std::make_move_iterator(batch.begin()),
                               std::make_move_iterator(batch.end()));
            SendMessageW(resultList, LVM_SETITEMCOUNT, static_cast<WPARAM>(results.size()),
                         LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
            // On the finishing tick the end steps repaint the sorted list whole (or destroy it).
            if (!shownStatus.counters.finished) InvalidateRect(resultList, nullptr, FALSE);
        }
        if (!shownStatus.counters.finished) {
            invalidateLiveAreas();
            return;
        }
        finishSearch();
    } catch (const std::exception&) {
        endSearchAfterError();
    }
}

void MainWindow::finishSearch() {
    if (worker.joinable()) worker.join();
    if (closing) {
        DestroyWindow(window);
        return;
    }

    const std::optional<std::size_t> selected = selectedHitIndex();
    std::optional<FileSystemPathMatcher> selectedPath;
    if (selected) selectedPath.emplace(results[*selected].path);

    sortHits(results);

    if (selectedPath) {
        setItemState(resultList, *selected, 0);
        constexpr std::size_t kAhead = 8;  // each path lies elsewhere on the heap: fetch ahead of the compare
        for (std::size_t index = 0; index < results.size(); ++index) {
            if (index + kAhead < results.size()) __builtin_prefetch(results[index + kAhead].path.data());
            if (selectedPath->matches(results[index].path)) {
                setItemState(resultList, index, LVIS_SELECTED | LVIS_FOCUSED);
                SendMessageW(resultList, LVM_ENSUREVISIBLE, index, FALSE);
                break;
            }
        }
    }
    InvalidateRect(resultList, nullptr, FALSE);
    setSearchingState(false);

    const SearchCounters& counters = shownStatus.counters;
    if (!shownStatus.message.empty())
        statusText = toWide(shownStatus.message);
    else if (counters.cancelled)
        statusText = kStatusCancelled;
    else
        statusText = results.empty() ? kStatusNoHits : kStatusSorted;
    for (auto [suffix, count] : {std::pair{kSuffixUnreadable, counters.unreadablePdfFiles},
                                 std::pair{kSuffixWithoutText, counters.pdfFilesWithoutText},
                                 std::pair{kSuffixAccessErrors, counters.accessErrors}}) {
        if (count != 0) statusText.append(suffix).append(toWide(decimalText(count)));
    }

    SetFocus(results.empty() ? termEdit : resultList);
    invalidateLiveAreas();
}

void MainWindow::endSearchAfterError() noexcept {
    // The search cannot go on consistently: it ends as one that an unexpected
    // error ended, with the records that the list already holds.
    worker.request_stop();
    if (worker.joinable()) worker.join();
    if (closing) {
        DestroyWindow(window);
        return;
    }
    SendMessageW(resultList, LVM_SETITEMCOUNT, static_cast<WPARAM>(results.size()),
                 LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
    InvalidateRect(resultList, nullptr, FALSE);
    setSearchingState(false);
    setStatusText(wideChars(kMessageUnexpectedError));
    SetFocus(results.empty() ? termEdit : resultList);
    invalidateLiveAreas();
}

void MainWindow::cancelSearch() {
    worker.request_stop();
    EnableWindow(startButton, FALSE);
    setStatusText(kStatusStopping);
    invalidateLiveAreas();
}

void MainWindow::onClose() {
    if (!searching) {
        DestroyWindow(window);
        return;
    }
    closing = true;
    cancelSearch();
}

}  // namespace parvelo
