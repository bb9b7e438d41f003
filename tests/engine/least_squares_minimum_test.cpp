// Whole fits of every model to data sets of ordinary and hard regimes, against
// the least-squares minima inside each fit's box that scipy found from many
// starts (tests/reference/fit_minima.py), on several random streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/model_fit.h"
#include "engine/regression_driver.h"
#include "model/models.h"
#include "optimise/model_objective.h"
#include "support/shared_blocks.h"
#include "tests/working_folder.h"
#include "window/headless_backend.h"

namespace imm {
namespace {

namespace fs = std::filesystem;

const fs::path kMinima = fs::path(SORVEK_SOURCE_DIR) / "tests" / "reference" / "minima";
constexpr std::array<std::uint64_t, 3> kStreams{1, 2, 3};

using Key = std::pair<std::string, std::int64_t>;  // data set, model

// name model value p1 .. pn lines of a fixture file, by data set and model.
std::map<Key, std::vector<double>> read_fixture(const std::string& file) {
    std::map<Key, std::vector<double>> rows;
    std::ifstream in(kMinima / file);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        Key key;
        words >> key.first >> key.second;
        std::vector<double> values;
        for (double v = 0.0; words >> v;) values.push_back(v);
        rows[key] = values;
    }
    return rows;
}

std::int64_t parameter_count(std::int64_t model) { return model == 1 || model == 4 ? 2 : 3; }

bool product_data(const std::string& name) {
    for (const char* product : {"exact_model1", "exact_model2", "exact_model3", "noisy_model1", "noisy_model2",
                                "noisy_model3", "so_far_above_km", "heavy_tailed", "ten_curves"}) {
        if (name == product) return true;
    }
    return false;
}

// Concentrations and times in other units: each [So] and observed value times
// `concentration`, each time times `time`.
struct Units {
    double concentration = 1.0;
    double time = 1.0;
};

// A copy of the data set in the given units, as data.in.
void write_in_units(const std::string& name, const Units& units) {
    std::ifstream in(kMinima / (name + ".in"));
    std::ofstream out("data.in");
    out.precision(17);
    for (double t, so, y; in >> t >> so >> y;) {
        out << t * units.time << ' ' << so * units.concentration << ' ' << y * units.concentration << '\n';
    }
}

// One run of the driver on data.in, fitting one model with the given
// weighting on the random stream `stream`; the fit's result.
ModelFitResult fit_file(std::int64_t model, std::int64_t weighting, std::uint64_t stream) {
    for (auto& flag : global_types.imdl) flag = 0;
    global_types.imdl[static_cast<std::size_t>(model - 1)] = 1;
    global_types.imdlno = model;
    global_types.nwt_global = weighting;
    global_types.brerun = false;
    HeadlessSession session;
    RandomContext random = RandomContext::seeded(stream);
    ModelFitResult fit;
    RunOptions options;
    options.analyse_breakpoints = false;
    options.on_fit = [&fit](std::int64_t, const ModelFitResult& result) { fit = result; };
    std::string file = "data.in";
    std::int64_t status = -1;
    sorvek_with(file, status, random, options);
    EXPECT_EQ(status, run_finished);
    global_types.nwt_global = 0;
    return fit;
}

// fit_file on a copy of the data set in the given units.
ModelFitResult fit_alone(const std::string& name, std::int64_t model, std::int64_t weighting,
                         std::uint64_t stream, const Units& units = {}) {
    if (units.concentration == 1.0 && units.time == 1.0) {
        fs::copy_file(kMinima / (name + ".in"), "data.in", fs::copy_options::overwrite_existing);
    } else {
        write_in_units(name, units);
    }
    return fit_file(model, weighting, stream);
}

class LeastSquaresMinimum : public ::testing::TestWithParam<std::string> {
protected:
    test::WorkingFolder folder_{"sorvek_minimum_"};
};

// Noise-free files keep six decimals, so their minimum is the rounding's tiny
// sum, of which the model's exponential (good to about 5e-9) is a visible part.
// A model of the other direction than the data's can only follow them with a
// curve used up at once: its sum is flat and kinked there, and a fit may stop
// a little above the kink.
TEST_P(LeastSquaresMinimum, EveryModelOnEveryStream) {
    const std::string name = GetParam();
    const auto minima = read_fixture("minima.txt");
    for (std::int64_t model = 1; model <= 6; ++model) {
        const bool data_direction = product_data(name) == (model <= 3);
        const double tolerance = name.starts_with("exact") ? 1e-3 : (data_direction ? 1e-6 : 1e-4);
        const std::vector<double>& minimum = minima.at({name, model});
        const auto n = static_cast<std::size_t>(parameter_count(model));
        std::vector<std::pair<double, std::int64_t>> first_stages;
        for (const std::uint64_t stream : kStreams) {
            SCOPED_TRACE(testing::Message() << name << " model " << model << " stream " << stream);
            const ModelFitResult fit = fit_alone(name, model, 0, stream);
            first_stages.emplace_back(fit.ssq1, fit.stages[0].evaluations);
            // The minimum is the one to reach: it lies in the fit's box.
            for (std::size_t i = 0; i < n; ++i) {
                const double p = minimum[1 + i];
                const double margin = 1e-9 * std::max(1.0, std::abs(p));
                EXPECT_GE(p, fit.bounds.lower[i] - margin) << "parameter " << i + 1;
                EXPECT_LE(p, fit.bounds.upper[i] + margin) << "parameter " << i + 1;
                EXPECT_GE(fit.params[i], fit.bounds.lower[i]) << "parameter " << i + 1;
                EXPECT_LE(fit.params[i], fit.bounds.upper[i]) << "parameter " << i + 1;
            }
            EXPECT_LE(fit.ssq3, minimum[0] * (1.0 + tolerance)) << "minimum " << minimum[0];
            EXPECT_LE(fit.ssq3, fit.ssq2 * (1.0 + tolerance));
            ModelSumOfSquares plain(0);
            EXPECT_EQ(fit.ssq3, plain.value(std::span<const double>(fit.params.data(), n)));
            // The models of the data's direction also find the minimum's parameters.
            if (data_direction && !name.starts_with("exact")) {
                for (std::size_t i = 0; i < n; ++i) {
                    EXPECT_NEAR(fit.params[i], minimum[1 + i], 1e-3 * std::max(1.0, std::abs(minimum[1 + i])))
                        << "parameter " << i + 1;
                }
            }
        }
        // The streams really differ: the global stage ends differently (a model
        // of the other direction may stop on the same point of a flat sum).
        std::sort(first_stages.begin(), first_stages.end());
        if (data_direction) {
            EXPECT_GE(std::unique(first_stages.begin(), first_stages.end()) - first_stages.begin(), 2)
                << "model " << model;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(DataSets, LeastSquaresMinimum,
                         ::testing::Values("exact_model1", "exact_model2", "exact_model3", "exact_model4",
                                           "exact_model5", "exact_model6", "noisy_model1", "noisy_model2",
                                           "noisy_model3", "noisy_model4", "noisy_model5", "noisy_model6",
                                           "negative_background", "lag", "so_far_above_km", "so_far_below_km",
                                           "early_stop", "long_substrate_background", "heavy_tailed",
                                           "ten_curves"));

// Plate-reader curves with three wells a time, each its own row, most using 1
// to 3% of their substrate (minima at Km near 0), and a product file: every
// model of the data's direction reaches the minimum on every stream. Before the
// start rate was taken from rows of different times, the substrate files ended
// up to 11% above it on most streams, at nearly flat curves. So do data sets
// whose first curve reads one value at every row: before the start rate was
// taken from the next curve that changes, each fit ended at Vm 1e-4, 1.02 to 122
// times above the minimum. So do files whose start values lie on a plateau
// of the sum far below its minimum: measured curves that read 38 uM at time
// 0, in uM and in mM, a first curve that steps once in its 4th digit, and a
// flat first curve with a second that steps once in its last digit. Before a
// fit held by its box's edge was run again further out and such a step
// counted as no rate, all but the mM file ended on the edge, 3.7 to 5.7 times
// above the minimum, the last from start values outside its box.
class DataDirectionMinimum : public LeastSquaresMinimum {};

std::string fixture_of(const std::string& name) {
    if (name.starts_with("flat_")) return "flat_first.txt";
    if (name.starts_with("plateau_")) return "plateau.txt";
    return "replicates.txt";
}

TEST_P(DataDirectionMinimum, EveryModelOfTheDataDirectionReachesTheMinimum) {
    const std::string name = GetParam();
    for (const auto& [key, minimum] : read_fixture(fixture_of(name))) {
        if (key.first != name) continue;
        for (const std::uint64_t stream : kStreams) {
            SCOPED_TRACE(testing::Message() << name << " model " << key.second << " stream " << stream);
            const ModelFitResult fit = fit_alone(name, key.second, 0, stream);
            EXPECT_LE(fit.ssq3, minimum[0] * (1.0 + 1e-6)) << minimum[0];
            for (std::size_t i = 0; i < static_cast<std::size_t>(parameter_count(key.second)); ++i) {
                EXPECT_GE(std::min(fit.start[i], fit.params[i]), fit.bounds.lower[i]) << "parameter " << i + 1;
                EXPECT_LE(std::max(fit.start[i], fit.params[i]), fit.bounds.upper[i]) << "parameter " << i + 1;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, DataDirectionMinimum,
                         ::testing::Values("replicates_slow", "replicates_near_zero_order", "replicates_moderate_km",
                                           "replicates_product", "flat_zero_noisy_model1",
                                           "flat_constant_noisy_model4", "flat_zero_early_stop",
                                           "flat_constant_replicates_product", "plateau_neus_uM",
                                           "plateau_neus_mM", "plateau_substrate_step", "plateau_flat_then_step"));

// Data in molar units and seconds, or in millimolar units and hours' worth of
// seconds, are fitted to the same minimum as in the units of the fixtures:
// the fit's fixed floors and steps would otherwise stop it far above (at
// 2b74d84, which fitted data in their own units, this test's fit of
// noisy_model5 in molar units and seconds on stream 1 ended at 499 times the
// minimum's sum).
TEST(LeastSquaresMinimum, OtherUnitsReachTheSameMinimum) {
    test::WorkingFolder folder("sorvek_units_");
    const auto minima = read_fixture("minima.txt");
    const std::vector<Key> fits{{"noisy_model3", 3}, {"noisy_model5", 5}, {"lag", 6},
                                {"negative_background", 5}, {"so_far_below_km", 4}, {"ten_curves", 1}};
    for (const Units units : {Units{1e-6, 60.0}, Units{1e-3, 3600.0}, Units{1e4, 1e-3}}) {
        for (const auto& key : fits) {
            const auto& [name, model] = key;
            SCOPED_TRACE(testing::Message() << name << " model " << model << " in units " << units.concentration
                                            << ", " << units.time);
            const std::vector<double>& minimum = minima.at(key);
            const ModelFitResult fit = fit_alone(name, model, 0, 1, units);
            const double c = units.concentration;
            EXPECT_LE(fit.ssq3, minimum[0] * c * c * (1.0 + 1e-6)) << "minimum " << minimum[0] * c * c;
            const std::array<double, 3> factor{c, c / units.time, model == 3 || model == 6 ? units.time : c};
            for (std::size_t i = 0; i < static_cast<std::size_t>(parameter_count(model)); ++i) {
                const double expected = minimum[1 + i] * factor[i];
                EXPECT_NEAR(fit.params[i], expected, 1e-3 * std::abs(expected)) << "parameter " << i + 1;
            }
        }
    }
}

// Product and substrate curves on a baseline above half the largest value, as
// raw absorbances often are: the fit reaches the curves' own Km, Vm and
// baseline. The background's range used to end at half the largest value, and
// the fit stopped on that bound, with Km near 0 and a sum about 10^6 times
// the one at the true parameters.
TEST(LeastSquaresMinimum, BaselineAboveHalfTheLargestValue) {
    test::WorkingFolder folder("sorvek_baseline_");
    for (const std::int64_t model : {2, 5}) {
        SCOPED_TRACE(testing::Message() << "model " << model);
        const std::array<double, 3> truth{5.0, 0.5, 40.0};
        a1.nmdl = model;
        {
            std::ofstream out("data.in");
            out.precision(17);
            for (int k = 0; k < 45; ++k) {
                const double t = 40.0 / 14.0 * (k % 15);
                const double so = std::array<double, 3>{5.0, 10.0, 20.0}[k / 15];
                const double wobble = 0.01 * std::sin(1.3 * k);  // deterministic noise
                out << t << ' ' << so << ' ' << func(t, so, 0.0, truth) + wobble << '\n';
            }
        }
        const ModelFitResult fit = fit_file(model, 0, 1);
        ModelSumOfSquares sum(0);
        EXPECT_LE(fit.ssq3, sum.value(truth));
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(fit.params[i], truth[i], 0.02 * truth[i]) << "parameter " << i + 1;
        }
    }
}

// Robust weighting reaches the fixed point where the weights of its residuals
// give back its own weighted least-squares minimum, as scipy finds it with a
// port of the weights; repeated runs agree on Km.
TEST(RobustLeastSquaresMinimum, HeldWeightsReachTheirFixedPoint) {
    test::WorkingFolder folder("sorvek_robust_");
    for (const auto& [key, reference] : read_fixture("robust.txt")) {
        const auto& [name, model] = key;
        const auto n = static_cast<std::size_t>(parameter_count(model));
        std::vector<double> km;
        for (const std::uint64_t stream : kStreams) {
            SCOPED_TRACE(testing::Message() << name << " model " << model << " stream " << stream);
            const ModelFitResult fit = fit_alone(name, model, 2, stream);
            EXPECT_LE(fit.ssq3, reference[0] * (1.0 + 1e-6));
            for (std::size_t i = 0; i < n; ++i) {
                EXPECT_NEAR(fit.params[i], reference[1 + i], 1e-4 * std::max(1.0, std::abs(reference[1 + i])))
                    << "parameter " << i + 1;
            }
            km.push_back(fit.params[0]);
        }
        const auto [low, high] = std::minmax_element(km.begin(), km.end());
        EXPECT_LE(*high - *low, 1e-3 * *low) << name << " model " << model;
    }
}

}  // namespace
}  // namespace imm
