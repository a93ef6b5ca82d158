// The checks of the window's inputs before a search: folder, term, pattern,
// in this order; the first refusal ends them.
#pragma once

#include <string>
#include <variant>

#include "search/records.h"

namespace parvelo {

// The texts and check states as the window's controls hold them.
struct SearchInput {
    std::wstring folderText;
    std::wstring termText;
    bool filterChecked = false;
    std::wstring patternText;  // read only when filterChecked
    bool subfoldersChecked = true;
};

enum class InputField { folder, term, pattern };

// Why the inputs were refused: the information box's text and the field at fault.
struct InputRefusal {
    const wchar_t* message;
    InputField field;
};

// The request that the inputs make, or the first refusal. Touches the file
// system once: the start folder's full path and its status, links followed.
std::variant<SearchRequest, InputRefusal> checkSearchInput(const SearchInput& input);

}  // namespace parvelo
