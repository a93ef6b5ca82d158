// The folder button: the common file dialog in folder-picking mode.
#include <windows.h>

#include <shlobj.h>
#include <shobjidl.h>

#include <string>

#include "app/main_window.h"

namespace parvelo {
namespace {

constexpr wchar_t kChooserFailed[] = L"Die Ordnerauswahl konnte nicht geöffnet werden.";
constexpr FILEOPENDIALOGOPTIONS kFolderOptions = FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST;

// Owns one COM interface pointer; released when the scope ends.
template <class Interface>
class ComScope {
public:
    ComScope() = default;
    ~ComScope() { reset(); }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

    Interface* get() const { return pointer_; }
    Interface* operator->() const { return pointer_; }
    // For a call that hands out a new reference.
    Interface** put() {
        reset();
        return &pointer_;
    }
    void** putVoid() { return reinterpret_cast<void**>(put()); }

private:
    void reset() {
        if (pointer_ != nullptr) pointer_->Release();
        pointer_ = nullptr;
    }
    Interface* pointer_ = nullptr;
};

// Owns a string that the shell allocated with the COM task allocator.
class TaskString {
public:
    TaskString() = default;
    ~TaskString() { CoTaskMemFree(text_); }
    TaskString(const TaskString&) = delete;
    TaskString& operator=(const TaskString&) = delete;
    const wchar_t* get() const { return text_; }
    PWSTR* put() { return &text_; }

private:
    PWSTR text_ = nullptr;
};

}  // namespace

void MainWindow::chooseFolder() {
    ComScope<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                dialog.putVoid()))) {
        MessageBoxW(window, kChooserFailed, kProductName, MB_ICONWARNING);
        return;
    }

    FILEOPENDIALOGOPTIONS options = 0;
    if (FAILED(dialog->GetOptions(&options))) return;
    if (FAILED(dialog->SetOptions(options | kFolderOptions))) return;

    const std::wstring text = readControlText(folderEdit);
    if (!text.empty()) {
        ComScope<IShellItem> start;
        if (SUCCEEDED(SHCreateItemFromParsingName(text.c_str(), nullptr, IID_IShellItem, start.putVoid())))
            dialog->SetFolder(start.get());
    }

    if (FAILED(dialog->Show(window))) return;
    ComScope<IShellItem> picked;
    if (FAILED(dialog->GetResult(picked.put()))) return;
    TaskString path;
    if (FAILED(picked->GetDisplayName(SIGDN_FILESYSPATH, path.put()))) return;
    SetWindowTextW(folderEdit, path.get());
    SetFocus(termEdit);
}

}  // namespace parvelo
