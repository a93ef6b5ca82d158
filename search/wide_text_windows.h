// The engine's UTF-16 text (char16_t) as the Windows wide-character
// interface takes it (wchar_t), and back: the same code units, so only the
// type changes. Windows builds only.
#pragma once

#include <string>
#include <string_view>

namespace parvelo {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are UTF-16 code units");

// The code units for a Windows call; valid while text lives unchanged.
inline const wchar_t* wideChars(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }
inline const wchar_t* wideChars(const std::u16string& text) { return wideChars(text.c_str()); }

// The same as an output buffer, for a call that fills text in place.
inline wchar_t* wideChars(std::u16string& text) { return reinterpret_cast<wchar_t*>(text.data()); }

inline std::wstring toWide(std::u16string_view text) {
    return std::wstring(reinterpret_cast<const wchar_t*>(text.data()), text.size());
}

inline std::u16string toU16(std::wstring_view text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.data()), text.size());
}

}  // namespace parvelo
