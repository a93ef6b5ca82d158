// COM's scope on a thread: joined for its life, left at its end only when the
// join succeeded, and left once however often the scope is moved.
#include <windows.h>

#include <gtest/gtest.h>
#include <objbase.h>

#include <optional>
#include <thread>
#include <utility>

#include "app/com_apartment.h"

namespace parvelo {
namespace {

// What a second join of an apartment-threaded apartment says: S_FALSE while
// the thread is in one, S_OK when it was not; the probe leaves again.
HRESULT probeApartment() {
    const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    if (SUCCEEDED(result)) CoUninitialize();
    return result;
}

template <class Body>
void onFreshThread(Body body) {
    std::thread(body).join();
}

TEST(ComApartment, JoinsForItsScopeAndLeavesAtItsEnd) {
    onFreshThread([] {
        {
            const ComApartment com;
            EXPECT_EQ(com.get(), S_OK);
            EXPECT_EQ(probeApartment(), S_FALSE);
        }
        EXPECT_EQ(probeApartment(), S_OK);
    });
}

TEST(ComApartment, AMovedScopeLeavesOnce) {
    onFreshThread([] {
        std::optional<ComApartment> first(std::in_place);
        {
            const ComApartment second(std::move(*first));
            first.reset();  // the moved-from scope leaves nothing
            EXPECT_EQ(probeApartment(), S_FALSE);
        }
        EXPECT_EQ(probeApartment(), S_OK);

        ComApartment target;
        ComApartment source;  // a second join of the same thread: S_FALSE, left on its own
        target = std::move(source);
        EXPECT_EQ(probeApartment(), S_FALSE);
    });
}

TEST(ComApartment, AFailedJoinIsNotLeft) {
    onFreshThread([] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        {
            const ComApartment com;
            EXPECT_EQ(com.get(), RPC_E_CHANGED_MODE);
        }
        // Still in the multi-threaded apartment that the thread joined first.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
        CoUninitialize();
        CoUninitialize();
    });
}

}  // namespace
}  // namespace parvelo
