// A fit whose box shuts out the minimum. The stages search a box built around
// the start values; where the sum of squares barely changes toward small Km or
// Vm, the start can lie so far below the minimum that the box ends short of it,
// and every stage stops on the box's upper edge. Such a fit is run again from
// where it ended, in a box built further out.
#pragma once

#include <cstdint>
#include <span>

#include "engine/model_fit.h"

namespace imm {

// fit_model of `model` (its a3.nparam parameters, the rows of a1) within the
// driver's box around `box_reference`. While Km or Vm then ends on the upper
// edge of its box (within a relative 1e-3), at most stage_limits.box_widenings
// times, the fit is run again from its end in the box around a reference that
// reaches at least as far as that end, the largest [So] and the largest rate
// between two rows of a curve. A run that ends lower replaces the fit, which
// keeps its start values; the tallies count every run. The runs stop once one
// lowers the sum by no more than a relative 1e-6.
ModelFitResult fit_past_box_edges(std::int64_t model, std::span<const double> start,
                                  std::span<const double> box_reference, double stage3_tolerance,
                                  ProgressTitle& title, RandomContext& random, const StageLimits& stage_limits);

}  // namespace imm
