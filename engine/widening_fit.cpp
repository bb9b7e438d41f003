/*
 * Fits a model and, while Km or Vm ends on the upper edge of its box, refits it in wider boxes.
 * The first fit uses the box built around the given reference; when the first two parameters sit
 * on their upper bounds, those two reference entries are raised to at least the fitted value and
 * how far the data reach, and the model is refitted from its last parameters. At most
 * box_widenings refits run, each result is kept only when it lowers ssq3, and the stage tallies
 * add up over all fits.
 */
#include "engine/widening_fit.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "model/curve_split.h"
#include "support/shared_blocks.h"

namespace imm {

namespace {

// With an upper bound of 100, any value at or above 99.9 counts as on the edge.
constexpr double kEdgeTolerance = 1e-3;  // relative distance from the upper bound that counts as on it
constexpr double kSettled = 1e-6;        // relative decrease of the sum that calls for another run

bool held_by_an_edge(const ModelFitResult& fit, std::size_t nparam) {
    // Only the first two parameters, and only positive values, are tested.
    for (std::size_t i = 0; i < 2 && i < nparam; ++i) {
        if (fit.params[i] > 0.0 && fit.params[i] >= fit.bounds.upper[i] * (1.0 - kEdgeTolerance)) return true;
    }
    return false;
}

// How far Km and Vm reach in the data: the largest [So], and the largest rate
// between a row and the next row of its curve taken at another time.
std::array<double, 2> data_reach(std::int64_t rows, const DataBlock& data) {
    std::array<double, 2> reach{};
    std::array<std::int64_t, kMaxCurves> counts{};
    std::int64_t curves = 0;
    split_curves(std::span(data.so).first(static_cast<std::size_t>(rows)), counts, curves);
    std::size_t first = 0;
    for (std::int64_t c = 0; c < curves; ++c) {
        const std::size_t end = first + static_cast<std::size_t>(counts[static_cast<std::size_t>(c)]);
        for (std::size_t i = first; i < end; ++i) {
            if (std::isfinite(data.so[i])) reach[0] = std::max(reach[0], std::fabs(data.so[i]));
            std::size_t j = i + 1;
            while (j < end && data.t[j] == data.t[i]) ++j;
            if (j == end) continue;
            // yobs going from 2 to 5 while t goes from 0 to 1.5 gives a rate of 2; a rate that is
            // not finite is ignored.
            const double rate = std::fabs(data.yobs[j] - data.yobs[i]) / std::fabs(data.t[j] - data.t[i]);
            if (std::isfinite(rate)) reach[1] = std::max(reach[1], rate);
        }
        first = end;
    }
    return reach;
}

void add_tallies(std::array<StageTally, 3>& total, const std::array<StageTally, 3>& more) {
    for (std::size_t k = 0; k < total.size(); ++k) {
        total[k].evaluations += more[k].evaluations;
        total[k].seconds += more[k].seconds;
    }
}

}  // namespace

ModelFitResult fit_past_box_edges(std::int64_t model, std::span<const double> start,
                                  std::span<const double> box_reference, double stage3_tolerance,
                                  ProgressTitle& title, RandomContext& random, const StageLimits& stage_limits) {
    const std::size_t n = start.size();
    ParameterVector reference{};
    std::copy(box_reference.begin(), box_reference.end(), reference.begin());
    // around views reference, so every later fit_bounds call sees the raised entries.
    const std::span<const double> around(reference.data(), n);
    ModelFitResult fit = fit_model(start, around, fit_bounds(model, a3.nparam, around, a3.ndata, a1),
                                   stage3_tolerance, title, random, stage_limits);
    if (!held_by_an_edge(fit, n)) return fit;
    const std::array<double, 2> reach = data_reach(a3.ndata, a1);
    for (std::int64_t widening = 0; widening < stage_limits.box_widenings && held_by_an_edge(fit, n); ++widening) {
        for (std::size_t i = 0; i < reach.size() && i < n; ++i) {
            // Entries are only ever raised: a reference of 2 with a fitted 199.9 and a reach of 5
            // becomes 199.9, and the upper bound becomes 100 times that.
            reference[i] = std::max({reference[i], fit.params[i], reach[i]});
        }
        ModelFitResult next = fit_model(std::span<const double>(fit.params.data(), n), around,
                                        fit_bounds(model, a3.nparam, around, a3.ndata, a1), stage3_tolerance, title,
                                        random, stage_limits);
        // next.stages then holds the evaluations and seconds of every fit so far, whichever result
        // is kept.
        add_tallies(next.stages, fit.stages);
        // The fit is settled unless ssq3 drops by more than 1e-6 of itself; from 100 it must fall
        // below 99.9999 to go on, and a worse or NaN result also counts as settled.
        const bool settled = !(fit.ssq3 - next.ssq3 > kSettled * fit.ssq3);
        if (next.ssq3 < fit.ssq3) {
            // The kept result still reports the start values of the very first fit.
            next.start = fit.start;
            fit = next;
        } else {
            fit.stages = next.stages;
        }
        if (settled) break;
    }
    return fit;
}

}  // namespace imm
