// Elo ratings (see elo.h).
#include "match/elo.h"

#include <cmath>
#include <limits>

namespace {

// Rating points per unit of the logistic curve's natural scale: 400 points
// are a factor of ten in the odds.
const double POINTS_PER_LOGIT = 400 / std::log(10.0);

} // namespace

double elo_expected(double rating, double opponent)
{
    return 1 / (1 + std::pow(10.0, (opponent - rating) / 400));
}

double elo_updated(double rating, double expected, double scored, double k)
{
    return rating + k * (scored - expected);
}

double elo_deviation(const std::vector<double>& expected_scores)
{
    double information = 0;
    for (const double p : expected_scores)
        information += p * (1 - p);
    if (information <= 0)
        return std::numeric_limits<double>::infinity();
    return POINTS_PER_LOGIT / std::sqrt(information);
}
