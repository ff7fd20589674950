// TrueSkill (see trueskill.h). The players are sorted by place; between each
// two neighbours a factor says by how much the better one's performance
// exceeded the other's (more than the draw margin for a win, within it for a
// draw). Messages are Gaussians in natural parameters, so that multiplying
// and dividing beliefs is adding and subtracting.
#include "match/trueskill.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr int MAX_SWEEPS = 100;
constexpr double SETTLED = 1e-10;  // the largest change of a message that counts as none
constexpr double PI = 3.14159265358979323846;

struct gaussian {
    double precision = 0;       // 0: knows nothing
    double precision_mean = 0;

    static gaussian of(double mean, double variance) { return {1 / variance, mean / variance}; }
    double mean() const { return precision_mean / precision; }
    double variance() const { return 1 / precision; }
};

gaussian operator*(gaussian a, gaussian b)
{
    return {a.precision + b.precision, a.precision_mean + b.precision_mean};
}

gaussian operator/(gaussian a, gaussian b)
{
    return {a.precision - b.precision, a.precision_mean - b.precision_mean};
}

double density(double x)
{
    return std::exp(-x * x / 2) / std::sqrt(2 * PI);
}

double cumulative(double x)
{
    return std::erfc(-x / std::sqrt(2.0)) / 2;
}

// The x with cumulative(x) = p, 0 < p < 1, by Newton's method.
double quantile(double p)
{
    double x = 0;
    for (int i = 0; i < 100; i++) {
        const double step = (cumulative(x) - p) / density(x);
        x -= step;
        if (std::fabs(step) < 1e-14)
            break;
    }
    return x;
}

// The mean and variance factors of a normal difference (mean t, deviation
// 1) known to exceed the margin e: the published v and w of a win.
void win_factors(double t, double e, double& v, double& w)
{
    const double x = t - e;
    const double tail = cumulative(x);
    // Far in the tail the ratio tends to -x, where the quotient would be 0/0.
    v = tail > 1e-300 ? density(x) / tail : -x;
    w = v * (v + x);
}

// The same for a difference known to lie within the margin: a draw.
void draw_factors(double t, double e, double& v, double& w)
{
    const double a = std::fabs(t);
    const double mass = cumulative(e - a) - cumulative(-e - a);
    if (mass < 1e-300) {
        // Far outside the margin: the truncated normal sits at its near edge.
        v = t < 0 ? -(a - e) : a - e;
        w = 1;
        return;
    }
    const double v_abs = (density(-e - a) - density(e - a)) / mass;
    v = t < 0 ? -v_abs : v_abs;
    w = v_abs * v_abs + ((e - a) * density(e - a) + (e + a) * density(e + a)) / mass;
}

// The belief about a performance difference after the match has said that it
// was a win (or a draw): moment matching of the truncated normal.
gaussian truncated(gaussian difference, double margin, bool draw)
{
    const double deviation = std::sqrt(difference.variance());
    double v = 0, w = 0;
    if (draw)
        draw_factors(difference.mean() / deviation, margin / deviation, v, w);
    else
        win_factors(difference.mean() / deviation, margin / deviation, v, w);
    return gaussian::of(difference.mean() + deviation * v, difference.variance() * (1 - w));
}

} // namespace

void trueskill_rate(std::vector<skill>& players, const std::vector<int>& places, const trueskill_model& model)
{
    const size_t n = players.size();
    if (n < 2 || places.size() != n)
        return;
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return places[a] < places[b]; });

    const double beta2 = model.beta * model.beta, tau2 = model.tau * model.tau;
    const double margin = quantile((model.draw_probability + 1) / 2) * std::sqrt(2.0) * model.beta;
    // In place order: each performance as the skill predicts it, and for each
    // neighbour factor k (between places k and k + 1) its messages to the
    // better and the worse performance and the match's message about the difference.
    std::vector<gaussian> performance(n), to_better(n - 1), to_worse(n - 1), outcome(n - 1);
    for (size_t i = 0; i < n; i++) {
        const skill& s = players[order[i]];
        performance[i] = gaussian::of(s.mu, s.sigma * s.sigma + tau2 + beta2);
    }
    auto belief = [&](size_t i) {
        gaussian b = performance[i];
        if (i + 1 < n)
            b = b * to_better[i];
        if (i > 0)
            b = b * to_worse[i - 1];
        return b;
    };
    auto update = [&](size_t k) {
        const gaussian better = belief(k) / to_better[k], worse = belief(k + 1) / to_worse[k];
        const gaussian difference =
            gaussian::of(better.mean() - worse.mean(), better.variance() + worse.variance());
        const bool draw = places[order[k]] == places[order[k + 1]];
        const gaussian said = truncated(difference, margin, draw) / difference;
        const double change = std::fabs(said.precision - outcome[k].precision) +
                              std::fabs(said.precision_mean - outcome[k].precision_mean);
        outcome[k] = said;
        to_better[k] = gaussian::of(said.mean() + worse.mean(), said.variance() + worse.variance());
        to_worse[k] = gaussian::of(better.mean() - said.mean(), better.variance() + said.variance());
        return change;
    };
    // Down the chain and back up until no message moves; two players settle at once.
    for (int sweep = 0; sweep < MAX_SWEEPS; sweep++) {
        double change = 0;
        for (size_t k = 0; k + 1 < n; k++)
            change = std::max(change, update(k));
        for (size_t k = n - 1; k-- > 0;)
            change = std::max(change, update(k));
        if (change < SETTLED)
            break;
    }
    for (size_t i = 0; i < n; i++) {
        skill& s = players[order[i]];
        const gaussian evidence = belief(i) / performance[i];
        const gaussian on_skill = gaussian::of(evidence.mean(), evidence.variance() + beta2);
        const gaussian posterior = gaussian::of(s.mu, s.sigma * s.sigma + tau2) * on_skill;
        s.mu = posterior.mean();
        s.sigma = std::sqrt(posterior.variance());
    }
}
