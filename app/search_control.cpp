// Starting a search from the window, polling its progress, finishing,
// cancelling, and closing the window while a search runs.
#include <windows.h>

#include <commctrl.h>

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "app/main_window.h"
#include "search/file_pattern.h"
#include "search/hit_order.h"
#include "search/search_routine.h"
#include "search/text.h"
#include "search/text_platform.h"

namespace parvelo {
namespace {

constexpr wchar_t kRefuseFolder[] = L"Bitte einen vorhandenen Startordner angeben.";
constexpr wchar_t kRefuseTerm[] =
    L"Bitte einen Suchbegriff mit mindestens einem Zeichen außer Stern und Leerzeichen eingeben.";
constexpr wchar_t kRefusePatternBlank[] = L"Bitte ein Dateimuster eingeben, zum Beispiel Dok*.";
constexpr wchar_t kRefusePatternPath[] =
    L"Der Filter bezieht sich auf den Dateinamen. Verwende zum Beispiel Dok*.";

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

class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() {
        if (valid()) CloseHandle(handle_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

bool isChecked(HWND checkBox) { return SendMessageW(checkBox, BM_GETCHECK, 0, 0) == BST_CHECKED; }

std::optional<std::wstring> fullPathOf(const std::wstring& text) {
    // The current directory may change between the two calls; a few rounds settle it.
    DWORD size = GetFullPathNameW(text.c_str(), 0, nullptr, nullptr);
    for (int round = 0; round < 4 && size != 0; ++round) {
        std::wstring path(size, L'\0');
        DWORD length = GetFullPathNameW(text.c_str(), size, path.data(), nullptr);
        if (length == 0) return std::nullopt;
        if (length < size) {
            path.resize(length);
            return path;
        }
        size = length;
    }
    return std::nullopt;
}

// Directory test with symbolic links and junctions followed to their final target.
bool isExistingDirectory(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
    DWORD attributes = data.dwFileAttributes;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        FileHandle target(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!target.valid()) return false;
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(target.get(), &info)) return false;
        attributes = info.dwFileAttributes;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<std::wstring> resolveStartFolder(std::wstring text) {
    if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"') text = text.substr(1, text.size() - 2);
    if (text.empty()) return std::nullopt;
    std::optional<std::wstring> path = fullPathOf(text);
    if (!path || !isExistingDirectory(*path)) return std::nullopt;
    return path;
}

bool isSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// Length of the root name: "X:" or a leading run of two separators and the name after it.
std::size_t rootNameLength(std::u16string_view path) {
    if (path.size() >= 2 && path[1] == u':' &&
        ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z')))
        return 2;
    if (path.size() >= 3 && isSeparator(path[0]) && isSeparator(path[1]) && !isSeparator(path[2])) {
        std::size_t end = 2;
        while (end < path.size() && !isSeparator(path[end])) ++end;
        return end;
    }
    return 0;
}

// File-system path equality: equal root names, then the rest with every run of
// separators (either kind) counting as one separator; letter case counts.
bool sameFileSystemPath(std::u16string_view a, std::u16string_view b) {
    std::size_t rootA = rootNameLength(a);
    if (rootA != rootNameLength(b) || a.substr(0, rootA) != b.substr(0, rootA)) return false;
    std::size_t i = rootA, j = rootA;
    while (i < a.size() && j < b.size()) {
        if (isSeparator(a[i]) && isSeparator(b[j])) {
            while (i < a.size() && isSeparator(a[i])) ++i;
            while (j < b.size() && isSeparator(b[j])) ++j;
        } else if (a[i] == b[j]) {
            ++i;
            ++j;
        } else {
            return false;
        }
    }
    return i == a.size() && j == b.size();
}

}  // namespace

void MainWindow::startSearch() {
    auto refuse = [this](const wchar_t* message, HWND field) {
        MessageBoxW(window, message, kProductName, MB_ICONINFORMATION);
        SetFocus(field);
    };

    SearchRequest request;
    std::optional<std::wstring> folder = resolveStartFolder(readControlText(folderEdit));
    if (!folder) return refuse(kRefuseFolder, folderEdit);
    request.folder = toU16(*folder);

    request.term = normalizeWhitespace(toU16(readControlText(termEdit)));
    if (request.term.find_first_not_of(u"* ") == std::u16string::npos) return refuse(kRefuseTerm, termEdit);

    if (isChecked(filterCheck)) {
        std::wstring text = readControlText(patternEdit);
        std::size_t first = text.find_first_not_of(L" \t");
        if (first == std::wstring::npos) return refuse(kRefusePatternBlank, patternEdit);
        std::size_t last = text.find_last_not_of(L" \t");
        std::u16string cleaned = cleanFilePattern(toU16(text.substr(first, last - first + 1)));
        if (cleaned.find_first_of(u"\\/:") != std::u16string::npos) return refuse(kRefusePatternPath, patternEdit);
        request.filePattern = toUpperInvariant(cleaned);
    }
    request.includeSubfolders = isChecked(subfoldersCheck);

    results.clear();
    resetStatus(shownStatus);
    resetProgress(progress);
    SendMessageW(resultList, LVM_SETITEMCOUNT, 0, 0);
    EnableWindow(openButton, FALSE);
    setSearchingState(true);
    SetFocus(startButton);
    statusText = kStatusSearching;
    invalidateLiveAreas();

    try {
        worker = std::jthread(searchThreadMain, SearchClosure{progress, std::move(request)});
    } catch (const std::system_error&) {
        setSearchingState(false);
        statusText = kStatusStartFailed;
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

void MainWindow::pollProgress() {
    std::vector<SearchHit> batch;
    takeProgress(progress, shownStatus, batch);
    if (!batch.empty()) {
        if (results.empty())
            results = std::move(batch);
        else
            results.insert(results.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
        SendMessageW(resultList, LVM_SETITEMCOUNT, static_cast<WPARAM>(results.size()),
                     LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
        InvalidateRect(resultList, nullptr, FALSE);
    }
    if (!shownStatus.counters.finished) {
        invalidateLiveAreas();
        return;
    }
    finishSearch();
}

void MainWindow::finishSearch() {
    if (worker.joinable()) worker.join();
    if (closing) {
        DestroyWindow(window);
        return;
    }

    int selected = static_cast<int>(SendMessageW(resultList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    std::optional<std::u16string> selectedPath;
    if (selected >= 0 && static_cast<std::size_t>(selected) < results.size()) selectedPath = results[selected].path;

    sortHits(results);

    if (selectedPath) {
        auto setState = [this](int index, UINT state) {
            LVITEMW item{};
            item.state = state;
            item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
            SendMessageW(resultList, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
        };
        setState(selected, 0);
        for (std::size_t index = 0; index < results.size(); ++index) {
            if (sameFileSystemPath(results[index].path, *selectedPath)) {
                setState(static_cast<int>(index), LVIS_SELECTED | LVIS_FOCUSED);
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

void MainWindow::cancelSearch() {
    worker.request_stop();
    EnableWindow(startButton, FALSE);
    statusText = kStatusStopping;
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
