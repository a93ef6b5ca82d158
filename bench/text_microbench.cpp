// Throughput of the per-page text work on 1 MiB of page-like UTF-16 text.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "search/search_term.h"
#include "search/text.h"
#include "search/text_platform.h"

namespace {

constexpr std::size_t kTextUnits = 512 * 1024;  // 1 MiB of UTF-16

// Words as PDFium hands them over: mixed case, umlauts, line breaks,
// doubled blanks, a soft hyphen here and there, now and then the term.
const std::u16string& pageText() {
    static const std::u16string text = [] {
        const std::vector<std::u16string> words = {
            u"Die",      u"Rechnung", u"für",        u"Übergabe", u"Straße",  u"Map-969", u"Verfahren",
            u"und",      u"der",      u"Prüfung",    u"Größe",    u"Seite",   u"2026",    u"Artikel",
            u"Lieferung", u"Betrag",  u"Kunden\u00ADnummer", u"map969", u"Dokument", u"ÄNDERUNG", u"zu",
        };
        std::mt19937 random(42);
        std::u16string out;
        std::size_t line = 0;
        while (out.size() < kTextUnits) {
            const std::u16string& word = words[random() % words.size()];
            out += word;
            line += word.size() + 1;
            if (line > 80) {
                out += u"\r\n";
                line = 0;
            } else {
                out += random() % 16 == 0 ? u"  " : (random() % 32 == 0 ? u"\u00A0" : u" ");
            }
        }
        out.resize(kTextUnits);
        return out;
    }();
    return text;
}

const std::u16string& preparedText() {
    static const std::u16string text = parvelo::toUpperInvariant(parvelo::normalizeWhitespace(pageText()));
    return text;
}

void setThroughput(benchmark::State& state, std::size_t units) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(units * sizeof(char16_t)));
}

void normalizeWhitespaceBench(benchmark::State& state) {
    const std::u16string& text = pageText();
    for (auto _ : state) benchmark::DoNotOptimize(parvelo::normalizeWhitespace(text));
    setThroughput(state, text.size());
}
BENCHMARK(normalizeWhitespaceBench);

void toUpperInvariantBench(benchmark::State& state) {
    const std::u16string text = parvelo::normalizeWhitespace(pageText());
    for (auto _ : state) benchmark::DoNotOptimize(parvelo::toUpperInvariant(text));
    setThroughput(state, text.size());
}
BENCHMARK(toUpperInvariantBench);

void countHitsBench(benchmark::State& state, const char16_t* typedTerm) {
    const parvelo::SearchTerm term = parvelo::compileSearchTerm(typedTerm);
    const std::u16string& text = preparedText();
    for (auto _ : state) benchmark::DoNotOptimize(parvelo::countHits(term, text));
    state.counters["hits"] = static_cast<double>(parvelo::countHits(term, text));
    setThroughput(state, text.size());
}
BENCHMARK_CAPTURE(countHitsBench, plain, u"MAP969");
BENCHMARK_CAPTURE(countHitsBench, wildcard, u"MAP*969");

// What every page costs: normalise, upper-case, count a plain term.
void pagePipelineBench(benchmark::State& state) {
    const parvelo::SearchTerm term = parvelo::compileSearchTerm(u"MAP969");
    const std::u16string& text = pageText();
    for (auto _ : state) {
        const std::u16string upper = parvelo::toUpperInvariant(parvelo::normalizeWhitespace(text));
        benchmark::DoNotOptimize(parvelo::countHits(term, upper));
    }
    setThroughput(state, text.size());
}
BENCHMARK(pagePipelineBench);

}  // namespace

BENCHMARK_MAIN();
