// The window's poll path under a fast worker: a thread publishes 100,000
// synthetic hits in batches into the real window's progress record while the
// window's own timer takes them. Prints the longest time one poll tick held
// the UI thread, the longest list repaint, and the finishing tick (last batch,
// sort of all records and re-selection of the selected one).
// Run under Wine with a display: poll_winbench [batch size] [pause ms]
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/com_apartment.h"
#include "app/main_window.h"
#include "search/hit_order.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kRecords = 100000;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

parvelo::SearchHit syntheticHit(std::mt19937& random, std::size_t index) {
    parvelo::SearchHit hit;
    hit.folder = u"C:\\Daten\\Projekte\\Ordner" + parvelo::decimalText(index / 40);
    hit.fileName = u"Bericht_" + parvelo::decimalText(random() % 100000) + u".pdf";
    hit.path = hit.folder + u"\\" + hit.fileName;
    hit.hits = 1 + random() % 60;  // many equal counts, so names decide often
    hit.hitsText = parvelo::decimalText(hit.hits);
    return hit;
}

// Publishes like the worker: hits and counters under the mutex, then a pause.
void fastWorker(std::stop_token stop, parvelo::SearchProgress& progress, std::size_t batchSize, int pauseMs) {
    std::mt19937 random(1234);
    parvelo::SearchCounters counters;
    std::vector<parvelo::SearchHit> batch;
    for (std::size_t made = 0; made < kRecords && !stop.stop_requested();) {
        batch.clear();
        for (std::size_t i = 0; i < batchSize && made < kRecords; ++i, ++made) {
            batch.push_back(syntheticHit(random, made));
            counters.pdfFilesSearched += 2;
            counters.filesFound += 1;
            counters.occurrencesFound += batch.back().hits;
        }
        {
            std::lock_guard lock(progress.mutex);
            for (parvelo::SearchHit& hit : batch) progress.pendingHits.push_back(std::move(hit));
            progress.status.counters = counters;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
    counters.finished = true;
    std::lock_guard lock(progress.mutex);
    progress.status.counters = counters;
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t batchSize = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10000;
    const int pauseMs = argc > 2 ? std::atoi(argv[2]) : 100;

    const parvelo::ComApartment com;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    parvelo::MainWindow record(GetModuleHandleW(nullptr));
    if (!parvelo::registerMainWindowClass(record.instance) || parvelo::createMainWindow(record) == nullptr) {
        std::puts("the window could not be created");
        return 1;
    }
    ShowWindow(record.window, SW_SHOWNORMAL);
    UpdateWindow(record.window);

    record.setSearchingState(true);
    record.worker = std::jthread(fastWorker, std::ref(record.progress), batchSize, pauseMs);

    double longestTick = 0, finishingTick = 0, longestListPaint = 0;
    std::vector<double> tickTimes;
    int ticks = 0;
    bool selected = false;
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    MSG message;
    while (record.searching && Clock::now() < deadline) {
        if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
            continue;
        }
        const bool pollTick = message.message == WM_TIMER && message.hwnd == record.window &&
                              message.wParam == parvelo::IDT_POLL;
        const bool listPaint = message.message == WM_PAINT && message.hwnd == record.resultList;
        const auto start = Clock::now();
        TranslateMessage(&message);
        DispatchMessageW(&message);
        const double elapsed = millisecondsSince(start);
        if (pollTick) {
            ++ticks;
            if (record.searching) {
                longestTick = std::max(longestTick, elapsed);
                tickTimes.push_back(elapsed);
            } else
                finishingTick = elapsed;
            // A row picked in the middle of the search, to be found again after the sort.
            if (!selected && record.results.size() > 5000) {
                LVITEMW item{};
                item.state = item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
                SendMessageW(record.resultList, LVM_SETITEMSTATE, 4321, reinterpret_cast<LPARAM>(&item));
                selected = true;
            }
        }
        if (listPaint) longestListPaint = std::max(longestListPaint, elapsed);
    }

    std::vector<parvelo::SearchHit> copy = record.results;
    std::shuffle(copy.begin(), copy.end(), std::mt19937(7));
    const auto sortStart = Clock::now();
    parvelo::sortHits(copy);
    const double sortAlone = millisecondsSince(sortStart);

    const int selectedRow = static_cast<int>(
        SendMessageW(record.resultList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    std::printf("records: %zu in batches of %zu, a publication every %d ms, %d poll ticks\n", record.results.size(),
                batchSize, pauseMs, ticks);
    std::sort(tickTimes.begin(), tickTimes.end());
    std::printf("poll tick while searching: median %.2f ms, longest %.2f ms (goal: at most 16 ms)\n",
                tickTimes.empty() ? 0.0 : tickTimes[tickTimes.size() / 2], longestTick);
    std::printf("longest result-list repaint: %.2f ms\n", longestListPaint);
    std::printf("finishing tick (last batch, sort, re-selection, status): %.2f ms (goal: under 100 ms)\n",
                finishingTick);
    std::printf("sortHits alone on %zu shuffled records: %.2f ms\n", copy.size(), sortAlone);
    std::printf("selection after the sort: row %d\n", selectedRow);
    DestroyWindow(record.window);
    return record.results.size() == kRecords ? 0 : 1;
}
