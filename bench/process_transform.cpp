// The point transform on 10 million points: single operations and a chain of
// five. Reported: nanoseconds per point and operation.
#include <benchmark/benchmark.h>

#include <string>

#include "PointTransform.h"
#include "process_cloud.h"

namespace {

// Measures point operations given as an option line. Each TRANSFORM_BENCHMARK defines and
// registers a function that hands its line to run_operations, which parses it once and then times
// passes over the points. The cloud is static and shared by these benchmarks; nothing refills it,
// so whatever an operation writes to a point remains for later passes and benchmarks.
void run_operations(benchmark::State& state, const std::string& line) {
  static BenchCloud cloud;
  BenchArgs args(line);
  PointTransform transform;
  // A line without operations would make applications zero and leave the inverted rate without
  // meaning.
  if (!transform.parse(args.argc(), args.argv()) || transform.operation_count() == 0) {
    state.SkipWithError("bad option line");
    return;
  }
  for (auto _ : state) {
    transform.reset();
    // The mask works as a remainder because kDistinct is a power of two: with 4096 points, i =
    // 4097 reads point 1.
    for (int i = 0; i < kPoints; ++i) transform.transform(cloud.points[i & (kDistinct - 1)]);
    benchmark::ClobberMemory();
  }
  double applications = static_cast<double>(state.iterations()) * kPoints * transform.operation_count();
  // Inverting the rate gives seconds per application: 50 million applications in 0.5 s give 1e-8,
  // that is 10 ns.
  state.counters["ns_per_point_and_operation"] =
      benchmark::Counter(applications, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

#define TRANSFORM_BENCHMARK(name, line) \
  void name(benchmark::State& state) {  \
    run_operations(state, line);        \
  }                                     \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)

TRANSFORM_BENCHMARK(TransformShiftX, "-shift_x 0.01");
TRANSFORM_BENCHMARK(TransformShiftXyz, "-shift_xyz 0.01 0.01 0");
TRANSFORM_BENCHMARK(TransformShiftRawXyz, "-shift_raw_xyz 1 1 1");
TRANSFORM_BENCHMARK(TransformPerturb, "-perturb_raw_xy 5 5");
TRANSFORM_BENCHMARK(TransformLimitZ, "-limit_z 1 40");
TRANSFORM_BENCHMARK(TransformTurn, "-turn_in_xy_plane 1 500 500");
TRANSFORM_BENCHMARK(TransformSimilarity3d, "-similarity_3d 0.1,0.1,0.1,1,1,1,1");
TRANSFORM_BENCHMARK(TransformMultiplyIntensity, "-multiply_intensity 1.0001");
TRANSFORM_BENCHMARK(TransformCapRgb, "-cap_rgb_at_255");
TRANSFORM_BENCHMARK(TransformIntensityFromAttribute, "-intensity_from_attribute 0");
// Adjacent literals join into one macro argument, so the space ending the first one is needed to
// separate the options.
TRANSFORM_BENCHMARK(TransformChainOfFive,
                    "-shift_x 0.01 -limit_z 1 40 -turn_in_xy_plane 1 500 500 -multiply_intensity 1.0001 "
                    "-cap_rgb_at_255");
// Register numbers link the options: the first two name 0 and 1, the third names both and 2, and
// the last two name 2.
TRANSFORM_BENCHMARK(TransformRegisterChain,
                    "-register_from_intensity 0 -register_from_user_data 1 -multiply_registers 0 1 2 "
                    "-shift_register 2 0.5 -intensity_from_register 2");
TRANSFORM_BENCHMARK(TransformReplaceClassification, "-replace_classification 2 40");
TRANSFORM_BENCHMARK(TransformClassIfZBelow, "-class_if_z_below 20 7");
TRANSFORM_BENCHMARK(TransformSetWithheldFlag, "-set_withheld_flag 1");
TRANSFORM_BENCHMARK(TransformPointSourceFromGpsTimeBins, "-point_source_from_gps_time_bins 0.01");
TRANSFORM_BENCHMARK(TransformShiftScanAngle, "-shift_scan_angle 1");
TRANSFORM_BENCHMARK(TransformAdjustedToWeek, "-gps_time_adjusted_to_week");
TRANSFORM_BENCHMARK(TransformMultiplyRgb, "-multiply_rgb 1.1 0.9 1");
TRANSFORM_BENCHMARK(TransformIntensityFromRgb, "-intensity_from_rgb");

}  // namespace
