// Speed of whole-file paths of the runtime: a data file split into records and read line by
// line with a format from the file, a listing written to a stream, and a binary record file
// of atom images written and read back.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "runtime/binary.h"
#include "runtime/format.h"
#include "runtime/line_reader.h"

namespace {

constexpr int kLines = 10000;

std::string data_file() {
  std::string text = "(3i4,2f10.2,i4,3f8.2)\r\n";
  for (int i = 0; i < kLines; ++i)
    text += fio::line("(3i4,2f10.2,i4,3f8.2)", i % 20, -(i % 7), i % 11, 1234.56f + float(i), 12.34f, i % 3, 1.25f,
                      -0.5f, 12.5f) +
            "\r\n";
  return text;
}

// The file is split into records (CR LF line ends), the format is read from its first line
// and every data line is read with it.
void BM_ReadDataFile(benchmark::State& state) {
  const std::string text = data_file();
  int32_t h, k, l, code;
  float f, sf, a, b, c;
  for (auto _ : state) {
    fio::LineReader in = fio::LineReader::from_text(text, "data.int");
    std::string fmt;
    in.next(fmt);
    int n = 0;
    while (fio::read(in, fmt, h, k, l, f, sf, code, a, b, c).ok()) ++n;
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
  state.SetLabel("lines");
}
BENCHMARK(BM_ReadDataFile)->Unit(benchmark::kMillisecond);

// A listing of reflections written to a stream, one record per line.
void BM_WriteListingFile(benchmark::State& state) {
  for (auto _ : state) {
    std::ostringstream os;
    for (int i = 0; i < kLines; ++i)
      fio::write(os, "(3i4,i6,8f12.4,a,2f14.5)", i % 20, -(i % 7), i % 11, i, 1.2345f, -0.5f, 123.456f, 0.0f,
                 9.99995f, -1001.25f, 3.5e-5f, float(i), " *", 1234.5678f, -0.125f);
    benchmark::DoNotOptimize(os.str().size());
  }
  state.SetItemsProcessed(state.iterations() * kLines);
  state.SetLabel("lines");
}
BENCHMARK(BM_WriteListingFile)->Unit(benchmark::kMillisecond);

// Records of 332-byte atom images: built field by field, framed, then read back and checked.
void BM_AtomRecordFile(benchmark::State& state) {
  constexpr int kAtoms = 1000;
  for (auto _ : state) {
    std::ostringstream os;
    fio::SeqRecordWriter w(os, "atoms.bin");
    for (int i = 0; i < kAtoms; ++i) {
      fio::ByteImage img(332);
      img.chars(0, 20, "Fe1").chars(20, 4, "FE").f32(24, 0.125f * float(i)).f32(28, 0.25f).f32(32, 0.5f);
      img.logical32(36, (i & 1) != 0).i32(40, i);
      w.record(img);
    }
    const std::string bytes = os.str();
    fio::SeqRecordReader r(fio::Bytes(bytes.begin(), bytes.end()), "atoms.bin");
    fio::ByteImage rec;
    int32_t sum = 0;
    while (r.next(rec).ok()) sum += rec.read_i32(40);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kAtoms);
  state.SetLabel("records");
}
BENCHMARK(BM_AtomRecordFile)->Unit(benchmark::kMillisecond);

}  // namespace
