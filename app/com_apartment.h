// COM on the calling thread for the life of one scope.
#pragma once

#include <windows.h>

#include <objbase.h>

#include <utility>

namespace parvelo {

// Joins the thread to a single-threaded apartment (OLE1 DDE off); leaves it at
// the end of the scope only when joining succeeded. A failed join is no error
// here: the folder chooser reports it when it cannot make its dialog.
class ComApartment {
public:
    ComApartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~ComApartment() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ComApartment(ComApartment&& other) noexcept : result_(std::exchange(other.result_, E_FAIL)) {}
    ComApartment& operator=(ComApartment&& other) noexcept {
        if (this != &other) {
            if (SUCCEEDED(result_)) CoUninitialize();
            result_ = std::exchange(other.result_, E_FAIL);
        }
        return *this;
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    HRESULT get() const { return result_; }

private:
    HRESULT result_;
};

}  // namespace parvelo
