// The hot loops over a page-cached log, in bytes per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "bench/make_log.h"
#include "forms/export.h"
#include "forms/win_rate.h"
#include "log/line_reader.h"
#include "stats/report.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t MATCHES = 1'000'000;

// One log for all benchmarks, in a folder of its own that is the current one.
struct LogOnDisk {
  // The folder must exist and be current before the log goes in, since open_score_file is given no
  // path. The process id in its name keeps benchmark runs going on at the same time apart.
  LogOnDisk() {
    dir = fs::temp_directory_path() / ("matchup-micro-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    const std::string log = make_log(MATCHES);
    bytes = static_cast<std::int64_t>(log.size());
    // The stream is a temporary that dies with this statement, so the log is flushed and closed
    // before open_score_file opens it.
    std::ofstream(SCORE_FILE_NAME, std::ios::binary) << log;
    open_score_file(file);
  }
  // Undone in reverse: the file is closed and the process steps out of the folder before the
  // folder is removed.
  ~LogOnDisk() {
    close_score_file(file);
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
  }
  fs::path dir;
  ScoreFile file;
  std::int64_t bytes = 0;
};

// Built on the first call, which each benchmark makes before its timed loop, so making the log is
// not measured. Later calls share it, and it is removed at normal exit.
LogOnDisk& log_on_disk() {
  static LogOnDisk log;
  return log;
}

void BM_count_lines(benchmark::State& state) {
  LogOnDisk& log = log_on_disk();
  for (auto _ : state) benchmark::DoNotOptimize(count_lines(log.file));
  // One iteration reads the whole log, so 10 iterations over 5 MB count as 50 MB.
  state.SetBytesProcessed(state.iterations() * log.bytes);
}
BENCHMARK(BM_count_lines)->Unit(benchmark::kMillisecond);

void BM_read_batches(benchmark::State& state) {
  LogOnDisk& log = log_on_disk();
  LineReader reader;
  for (auto _ : state) {
    // Started anew in each iteration, as the loop below runs the reader until no batch is left.
    start_reading(reader, log.file);
    std::size_t lines = 0;
    for (LineBatch batch; read_batch(reader, batch);) lines += batch.lines.size();
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(state.iterations() * log.bytes);
}
BENCHMARK(BM_read_batches)->Unit(benchmark::kMillisecond);

void BM_build_report(benchmark::State& state) {
  LogOnDisk& log = log_on_disk();
  // Arg carries integers only, so a character travels as its code: 'b' arrives as 98 and is cast
  // back to Own.
  const auto selection = static_cast<Own>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(build_report(log.file, selection, {}));
  state.SetBytesProcessed(state.iterations() * log.bytes);
}
BENCHMARK(BM_build_report)->Arg('l')->Arg('b')->Unit(benchmark::kMillisecond);

// The command line's report and matrix, figures only.
void BM_report_figures(benchmark::State& state) {
  LogOnDisk& log = log_on_disk();
  const auto selection = static_cast<Own>(state.range(0));
  for (auto _ : state) {
    // Fresh in each iteration, so that no figures carry over from the one before.
    ReportFigures figures;
    benchmark::DoNotOptimize(build_report_figures(log.file, selection, {}, figures));
  }
  state.SetBytesProcessed(state.iterations() * log.bytes);
}
BENCHMARK(BM_report_figures)
    ->Arg(static_cast<char>(Own::all))
    ->Arg('b')
    ->Unit(benchmark::kMillisecond);

void BM_matrix_figures(benchmark::State& state) {
  LogOnDisk& log = log_on_disk();
  for (auto _ : state) {
    MatrixFigures figures;
    benchmark::DoNotOptimize(build_matrix_figures(log.file, {}, figures));
  }
  state.SetBytesProcessed(state.iterations() * log.bytes);
}
BENCHMARK(BM_matrix_figures)->Unit(benchmark::kMillisecond);

// The export into nothing: reading and writing the records, not the output's way out. On one
// thread (0), and in chunks on several (1).
void BM_export(benchmark::State& state) {
  LogOnDisk& log = log_on_disk();
  const std::int64_t part_bytes = state.range(0) == 0 ? 0 : PART_BYTES;
  for (auto _ : state) {
    // The output answers true to every piece; a false would end the export early with EXPORT_CUT.
    benchmark::DoNotOptimize(export_log(
        log.file, {}, ExportForm::csv, [](std::string_view) { return true; }, part_bytes));
  }
  state.SetBytesProcessed(state.iterations() * log.bytes);
}
BENCHMARK(BM_export)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
