// Reading and writing a parameter list of 300 parameters in the text and the binary form.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "PC/params/parm.h"
#include "PC/params/parmlist.h"

namespace {

const char* const items[] = {"Off", "Low", "Medium", "High", nullptr};

// 300 parameters: integers, hex words, reals, selections and short texts in turn.
class BenchList : public parmlist {
public:
    BenchList() {
        SetKind(5);
        for (int i = 0; i < 300; ++i) {
            tags_.push_back("Parameter " + std::to_string(i));
            parm* p = nullptr;
            switch (i % 5) {
            case 0: {
                auto* l = new parm_long(this);
                l->SetValueRaw(i * 7);
                p = l;
                break;
            }
            case 1: {
                auto* h = new parm_hex(this);
                h->SetValueRaw(0x1000 + i);
                p = h;
                break;
            }
            case 2: {
                auto* f = new parm_float(this);
                f->SetValueRaw(static_cast<float>(i) * 0.125f);
                p = f;
                break;
            }
            case 3: {
                auto* s = new parm_select(this);
                s->SetItems(items);
                s->SetIndexRaw(i % 4);
                p = s;
                break;
            }
            default: {
                auto* t = new parm_string(this, 40);
                t->SetText("a short text value");
                p = t;
                break;
            }
            }
            p->SetTagText(tags_.back().c_str());
            p->MarkSet(true);
            pi_insert(0x1000 + i, p, false);
        }
    }

private:
    std::vector<std::string> tags_;
};

void BM_ParmlistWriteText(benchmark::State& state) {
    BenchList list;
    std::vector<char> buffer(parmlist::kTextBufferSize);
    for (auto _ : state) {
        char* cursor = buffer.data();
        list.WriteText(cursor, buffer.data(), buffer.data() + buffer.size());
        benchmark::DoNotOptimize(cursor);
    }
    state.SetItemsProcessed(state.iterations() * 300);
}
BENCHMARK(BM_ParmlistWriteText);

void BM_ParmlistReadText(benchmark::State& state) {
    BenchList list;
    const std::string text = list.TextForm();
    for (auto _ : state) {
        const char* cursor = text.c_str();
        list.ReadText(cursor, text.c_str(), text.c_str() + text.size() + 1);
        benchmark::DoNotOptimize(cursor);
    }
    state.SetItemsProcessed(state.iterations() * 300);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParmlistReadText);

void BM_ParmlistWriteBinary(benchmark::State& state) {
    BenchList list;
    std::vector<char> buffer(parmlist::kTextBufferSize);
    for (auto _ : state) {
        char* cursor = buffer.data();
        list.WriteBinary(cursor, buffer.data(), buffer.data() + buffer.size());
        benchmark::DoNotOptimize(cursor);
    }
    state.SetItemsProcessed(state.iterations() * 300);
}
BENCHMARK(BM_ParmlistWriteBinary);

void BM_ParmlistReadBinary(benchmark::State& state) {
    BenchList list;
    std::vector<char> buffer(parmlist::kTextBufferSize);
    char* end = buffer.data();
    list.WriteBinary(end, buffer.data(), buffer.data() + buffer.size());
    for (auto _ : state) {
        const char* cursor = buffer.data();
        list.ReadBinary(cursor, buffer.data(), end);
        benchmark::DoNotOptimize(cursor);
    }
    state.SetItemsProcessed(state.iterations() * 300);
}
BENCHMARK(BM_ParmlistReadBinary);

}  // namespace
