#include "app/search_input.h"

#include <windows.h>

#include <optional>

#include "app/main_window.h"
#include "search/file_pattern.h"
#include "search/folder_walk.h"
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

// The folder text without one pair of enclosing quotes, made absolute; empty
// when that fails or the path is no existing folder (links followed).
std::optional<std::wstring> resolveStartFolder(std::wstring text) {
    if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"') text = text.substr(1, text.size() - 2);
    if (text.empty()) return std::nullopt;
    std::optional<std::wstring> path = fullPathOf(text);
    if (!path || pathKind(toU16(*path)) != EntryKind::directory) return std::nullopt;
    return path;
}

}  // namespace

std::variant<SearchRequest, InputRefusal> checkSearchInput(const SearchInput& input) {
    SearchRequest request;
    std::optional<std::wstring> folder = resolveStartFolder(input.folderText);
    if (!folder) return InputRefusal{kRefuseFolder, InputField::folder};
    request.folder = toU16(*folder);

    request.term = normalizeWhitespace(toU16(input.termText));
    if (request.term.find_first_not_of(u"* ") == std::u16string::npos)
        return InputRefusal{kRefuseTerm, InputField::term};

    if (input.filterChecked) {
        const std::wstring& text = input.patternText;
        std::size_t first = text.find_first_not_of(L" \t");
        if (first == std::wstring::npos) return InputRefusal{kRefusePatternBlank, InputField::pattern};
        std::size_t last = text.find_last_not_of(L" \t");
        std::u16string cleaned = cleanFilePattern(toU16(text.substr(first, last - first + 1)));
        if (cleaned.find_first_of(u"\\/:") != std::u16string::npos)
            return InputRefusal{kRefusePatternPath, InputField::pattern};
        request.filePattern = toUpperInvariant(cleaned);
    }
    request.includeSubfolders = input.subfoldersChecked;
    return request;
}

}  // namespace parvelo
