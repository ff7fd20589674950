// Standings (see tournament_standings.h). Elo rates a match of more than two
// as every two of its bots having played each other, so the one procedure
// serves whatever the match.
#include "match/tournament_standings.h"

#include <algorithm>
#include <limits>

#include "match/elo.h"
#include "match/trueskill.h"

namespace {

// What seat i scored against seat j: 1, 1/2 or 0.
double outcome(const tournament_match& m, size_t i, size_t j)
{
    // The lower place is the better one. With places 1, 2, 2 seat 0 scores 1 against seat 1, seats
    // 1 and 2 score 1/2 against each other, and seat 2 scores 0 against seat 0.
    return m.places[i] < m.places[j] ? 1 : m.places[i] == m.places[j] ? 0.5 : 0;
}

class ratings {
public:
    // Both tables are sized for every bot, but rate changes only the one its system uses.
    ratings(rating_system s, size_t bots)
        : system(s), elo(bots, ELO_START), skills(bots), opponents(bots)
    {
    }

    void rate(const tournament_match& m)
    {
        if (system == rating_system::trueskill) {
            std::vector<skill> players;
            for (const int b : m.bots)
                players.push_back(skills[static_cast<size_t>(b)]);
            // Players are copied out in seat order, so that they line up with m.places, rated
            // together, and written back by seat.
            trueskill_rate(players, m.places);
            for (size_t seat = 0; seat < m.bots.size(); seat++)
                skills[static_cast<size_t>(m.bots[seat])] = players[seat];
            return;
        }
        // New ratings are gathered here and stored only after all seats are done; otherwise a
        // later seat would be rated against an opponent's already changed rating.
        std::vector<double> after(m.bots.size(), 0);
        for (size_t i = 0; i < m.bots.size(); i++) {
            double expect = 0, scored = 0;
            for (size_t j = 0; j < m.bots.size(); j++) {
                if (j == i)
                    continue;
                expect += elo_expected(of(m, i), of(m, j));
                scored += outcome(m, i, j);
            }
            // Both sums run over all opponents: in a match of three, a sole winner has scored 2.
            after[i] = elo_updated(of(m, i), expect, scored);
        }
        for (size_t i = 0; i < m.bots.size(); i++) {
            elo[static_cast<size_t>(m.bots[i])] = after[i];
            for (size_t j = 0; j < m.bots.size(); j++)
                if (j != i)
                    opponents[static_cast<size_t>(m.bots[i])].push_back(m.bots[j]);
        }
    }

    double rating(int bot) const
    {
        return system == rating_system::elo ? elo[static_cast<size_t>(bot)] : skills[static_cast<size_t>(bot)].mu;
    }

    double uncertainty(int bot, int matches) const
    {
        // Without a match there is nothing to estimate from, and the list of expectations below
        // would be empty.
        if (matches == 0)
            return std::numeric_limits<double>::infinity();
        if (system == rating_system::trueskill)
            return skills[static_cast<size_t>(bot)].sigma;
        // The expectations use the ratings as they stand now, not those at the time of each game,
        // so this is asked after the last match was rated.
        std::vector<double> p;
        for (const int other : opponents[static_cast<size_t>(bot)])
            p.push_back(elo_expected(rating(bot), rating(other)));
        return elo_deviation(p);
    }

private:
    rating_system system;
    std::vector<double> elo;
    std::vector<skill> skills;
    std::vector<std::vector<int>> opponents;  // each bot's, one entry a game, for its deviation

    double of(const tournament_match& m, size_t seat) const { return elo[static_cast<size_t>(m.bots[seat])]; }
};

} // namespace

rating_system rating_system_of(tournament_format f)
{
    return f == tournament_format::melee ? rating_system::trueskill : rating_system::elo;
}

standings standings_of(const tournament_plan& t, const std::vector<tournament_match>& matches)
{
    const size_t n = t.bots.size();
    standings s;
    s.system = rating_system_of(t.format);
    s.table.resize(n);
    s.history.assign(n, {});
    s.meetings.assign(n, std::vector<int>(n, 0));
    s.points.assign(n, std::vector<double>(n, 0));
    ratings r(s.system, n);
    for (size_t b = 0; b < n; b++) {
        s.table[b].bot = static_cast<int>(b);
        // Entry 0 is the starting rating, which makes index k mean "after k counted matches".
        s.history[b].push_back(r.rating(static_cast<int>(b)));
    }
    for (const tournament_match& m : matches) {
        // A match not done adds nothing, not even a history entry.
        if (m.state != match_state::done)
            continue;
        r.rate(m);
        s.counted++;
        for (size_t i = 0; i < m.bots.size(); i++) {
            const size_t a = static_cast<size_t>(m.bots[i]);
            bot_standing& st = s.table[a];
            st.matches++;
            st.score += m.scores[i];
            st.rounds += m.rounds;
            // Places 1, 1, 3 give the first two bots a draw each; 1, 2, 3 gives the first a win. A
            // shared place further down counts as neither.
            const long firsts = std::count(m.places.begin(), m.places.end(), 1);
            if (m.places[i] == 1)
                (firsts == 1 ? st.wins : st.draws)++;
            for (size_t j = 0; j < m.bots.size(); j++) {
                if (j == i)
                    continue;
                const size_t b = static_cast<size_t>(m.bots[j]);
                // Every pair is visited from both seats, so for two different bots points[a][b] +
                // points[b][a] equals meetings[a][b].
                s.meetings[a][b]++;
                s.points[a][b] += outcome(m, i, j);
            }
        }
        // Bots that sat out get an entry too, which keeps all histories the same length, counted +
        // 1.
        for (size_t b = 0; b < n; b++)
            s.history[b].push_back(r.rating(static_cast<int>(b)));
    }
    for (bot_standing& st : s.table) {
        // Up to here row b belongs to bot b; the sort below ends that, and afterwards only the
        // `bot` field tells whose row it is.
        st.rating = r.rating(st.bot);
        st.uncertainty = r.uncertainty(st.bot, st.matches);
    }
    // Bots yet without a match have no rating to compare: they come last.
    std::stable_sort(s.table.begin(), s.table.end(), [&](const bot_standing& a, const bot_standing& b) {
        if ((a.matches == 0) != (b.matches == 0))
            return b.matches == 0;
        if (a.rating != b.rating)
            return a.rating > b.rating;
        // Equal ratings go by name, so the order does not hang on the bots' indexes unless the
        // names are equal too.
        return t.bots[static_cast<size_t>(a.bot)].name < t.bots[static_cast<size_t>(b.bot)].name;
    });
    return s;
}
