// The standings page (see tournament_page.h): HTML with its styles and an
// SVG plot drawn here, so that it opens from the disk as it is.
#include "match/tournament_page.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "match/tournament_report.h"

namespace {

// In pixels. The margin is taken from both sides, which leaves 760 - 96 = 664 by 320 - 96 = 224
// for the curves.
constexpr int PLOT_WIDTH = 760, PLOT_HEIGHT = 320, PLOT_MARGIN = 48;
constexpr int RELOAD_SECONDS = 10;

// Fits both element text and quoted attribute values. Going character by character means the & of
// an entity just written is not escaped again: a<b becomes a&lt;b.
std::string escaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// A path as the value of a query parameter: everything but letters, digits,
// "-_.~" and "/" percent-escaped.
std::string query_value(const std::string& path)
{
    static const char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : path) {
        // isalnum is undefined for negative values, which a byte above 127 can be as a plain char;
        // the shift below also needs the unsigned value. A space, 0x20, becomes %20.
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
            out += c;
        } else {
            out += '%';
            out += HEX[u >> 4];
            out += HEX[u & 15];
        }
    }
    return out;
}

// Each bot's colour: hues a golden angle apart, so that neighbours differ.
std::string colour(int bot)
{
    // Hues for bots 0 to 3 are 0, 137, 275 and 52 (412.5 less 360). The colour hangs on the bot's
    // index, not its rank, so it stays put as the standings change and matches between table and
    // plot.
    char text[48];
    std::snprintf(text, sizeof text, "hsl(%d, 70%%, 42%%)", static_cast<int>(std::fmod(bot * 137.508, 360.0)));
    return text;
}

std::string fixed(double x, int decimals)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, x);
    return text;
}

// The name comes back already escaped; escaping it again would show the entities as text.
std::string name_of(const tournament_plan& t, int bot)
{
    return escaped(t.bots[static_cast<size_t>(bot)].name);
}

std::string table_section(const tournament_plan& t, const standings& s)
{
    std::string out = "<h2>Standings</h2>\n<table class=\"standings\"><tr><th>rank</th><th>bot</th><th>rating</th>"
                      "<th>matches</th><th>wins</th><th>draws</th><th>score/round</th></tr>\n";
    for (size_t i = 0; i < s.table.size(); i++) {
        const bot_standing& b = s.table[i];
        // The rank is just the position in s.table, so bots with equal ratings still get different
        // ranks. A bot with no rounds shows 0.0 instead of dividing by zero, and the cast keeps
        // the fraction: 7 points in 2 rounds give 3.5.
        out += "<tr><td>" + std::to_string(i + 1) + "</td><td><span class=\"key\" style=\"background:" +
               colour(b.bot) + "\"></span>" + name_of(t, b.bot) + "</td><td>" + escaped(rating_text(s, b)) +
               "</td><td>" + std::to_string(b.matches) + "</td><td>" + std::to_string(b.wins) + "</td><td>" +
               std::to_string(b.draws) + "</td><td>" +
               fixed(b.rounds ? static_cast<double>(b.score) / b.rounds : 0, 1) + "</td></tr>\n";
    }
    return out + "</table>\n";
}

// Ratings over the counted matches: one line a bot, the axes with their
// ends and middle marked.
std::string plot_section(const tournament_plan& t, const standings& s)
{
    // Needs at least one bot with at least one rating in its history. The range covers every line,
    // even those of bots that are not drawn below.
    double low = s.history[0][0], high = low;
    for (const std::vector<double>& line : s.history)
        for (const double r : line) {
            low = std::min(low, r);
            high = std::max(high, r);
        }
    // With all ratings equal, y_of would divide by zero. Widening by one each way puts a flat line
    // in the middle: 1500 gives an axis from 1499 to 1501.
    if (high - low < 1e-9) {
        low -= 1;
        high += 1;
    }
    const int inner_w = PLOT_WIDTH - 2 * PLOT_MARGIN, inner_h = PLOT_HEIGHT - 2 * PLOT_MARGIN;
    // At least 1, so that x_of does not divide by zero before any match has counted.
    const double steps = std::max(1, s.counted);
    // Point 0 lies on the left axis and point s.counted on the right edge, so a line reaches the
    // full width with s.counted + 1 points.
    auto x_of = [&](size_t k) { return PLOT_MARGIN + inner_w * static_cast<double>(k) / steps; };
    // SVG's y grows downwards, hence high - r: the highest rating lands at 48 and the lowest at
    // 272.
    auto y_of = [&](double r) { return PLOT_MARGIN + inner_h * (high - r) / (high - low); };
    const int decimals = s.system == rating_system::elo ? 0 : 1;
    std::string out = "<h2>Ratings over the matches</h2>\n<svg class=\"plot\" xmlns=\"http://www.w3.org/2000/svg\" "
                      "width=\"" + std::to_string(PLOT_WIDTH) + "\" height=\"" + std::to_string(PLOT_HEIGHT) +
                      "\" viewBox=\"0 0 " + std::to_string(PLOT_WIDTH) + " " + std::to_string(PLOT_HEIGHT) + "\">\n";
    const std::string left = fixed(PLOT_MARGIN, 1), right = fixed(PLOT_MARGIN + inner_w, 1);
    const std::string top = fixed(PLOT_MARGIN, 1), bottom = fixed(PLOT_MARGIN + inner_h, 1);
    // One line through three corners, top left, bottom left and bottom right, draws both axes.
    out += "<polyline class=\"axis\" points=\"" + left + "," + top + " " + left + "," + bottom + " " + right + "," +
           bottom + "\"/>\n";
    // Labels end 6 pixels left of the axis. SVG places text by its baseline, so the extra 4 pixels
    // bring the figure's middle near its height on the axis.
    for (const double r : {low, (low + high) / 2, high})
        out += "<text x=\"" + fixed(PLOT_MARGIN - 6, 1) + "\" y=\"" + fixed(y_of(r) + 4, 1) +
               "\" text-anchor=\"end\">" + fixed(r, decimals) + "</text>\n";
    out += "<text x=\"" + right + "\" y=\"" + fixed(PLOT_MARGIN + inner_h + 18, 1) + "\" text-anchor=\"end\">" +
           std::to_string(s.counted) + " matches</text>\n";
    for (const bot_standing& b : s.table) {
        // A bot that has not played gets no line, though its ratings had their part in the scale.
        if (b.matches == 0)
            continue;
        // The history is indexed by bot number, while s.table is in standings order.
        const std::vector<double>& line = s.history[static_cast<size_t>(b.bot)];
        out += "<polyline class=\"rating\" data-bot=\"" + name_of(t, b.bot) + "\" stroke=\"" + colour(b.bot) +
               "\" points=\"";
        for (size_t k = 0; k < line.size(); k++)
            out += (k ? " " : "") + fixed(x_of(k), 1) + "," + fixed(y_of(line[k]), 1);
        // Browsers show a title child as a tooltip when the pointer is over the line.
        out += "\"><title>" + name_of(t, b.bot) + "</title></polyline>\n";
    }
    return out + "</svg>\n";
}

// Rows and columns in standings order; a cell is the row bot's win rate
// against the column bot, shaded from red (lost every meeting) to green.
std::string matrix_section(const tournament_plan& t, const standings& s)
{
    std::string out = "<h2>Pairings</h2>\n<p>Each cell: how the row's bot fared against the column's "
                      "(a win counts 1, an equal score 1/2), over their meetings.</p>\n"
                      "<table class=\"matrix\"><tr><th></th>";
    for (const bot_standing& col : s.table)
        out += "<th>" + name_of(t, col.bot) + "</th>";
    out += "</tr>\n";
    for (const bot_standing& row : s.table) {
        out += "<tr><th>" + name_of(t, row.bot) + "</th>";
        for (const bot_standing& col : s.table) {
            // The loops follow the standings, but meetings and points are indexed by bot number,
            // so the position in the table must not be used here.
            const size_t a = static_cast<size_t>(row.bot), b = static_cast<size_t>(col.bot);
            const int met = s.meetings[a][b];
            // A bot against itself and a pair that has not met stay blank, which also keeps the
            // division below from a zero divisor.
            if (a == b || met == 0) {
                out += "<td class=\"none\"></td>";
                continue;
            }
            // With 1.5 points from 2 meetings the rate is 0.75 and the hue 90, between red at 0
            // and green at 120.
            const double rate = s.points[a][b] / met;
            out += "<td style=\"background:hsl(" + std::to_string(static_cast<int>(rate * 120)) +
                   ", 60%, 80%)\">" + fixed(rate, 2) + " <small>(" + std::to_string(met) + ")</small></td>";
        }
        out += "</tr>\n";
    }
    return out + "</table>\n";
}

std::string match_row(const tournament_plan& t, const tournament_match& m)
{
    const std::string folder = match_folder_name(t, m);
    std::string bots;
    const std::vector<std::string> logs = match_bot_logs(t, m);
    // The seat ties the lists together: logs, places and scores are all read at the same index as
    // m.bots.
    for (size_t seat = 0; seat < m.bots.size(); seat++) {
        bots += seat ? ", " : "";
        // A bot's own output, where the match has run: its log.
        if (m.state == match_state::waiting)
            bots += name_of(t, m.bots[seat]);
        else
            bots += "<a href=\"" + escaped(query_value(logs[seat])) + "\">" + name_of(t, m.bots[seat]) + "</a>";
        if (m.state == match_state::done)
            bots += " <small>(" + std::to_string(m.places[seat]) + ", " + std::to_string(m.scores[seat]) + ")</small>";
    }
    std::string links;
    // The viewer's page sits one folder down, in viewer/, so its replay path starts with "../";
    // the file link starts from this page and goes without. query_value leaves dots and slashes
    // alone, so the path stays readable.
    if (m.state == match_state::done)
        for (const std::string& recording : match_recordings(t, m))
            links += "<a href=\"viewer/index.html?replay=" + escaped(query_value("../" + recording)) +
                     "\">replay</a> <a href=\"" + escaped(query_value(recording)) + "\">file</a> ";
    // The failure can hold the last line of a match's log, which may contain any characters, so it
    // is escaped like a name.
    const std::string state = m.state == match_state::done     ? "done"
                              : m.state == match_state::failed ? "failed: " + escaped(m.failure)
                                                               : "waiting";
    return "<tr><td>" + std::to_string(m.index + 1) + "</td><td>" + bots + "</td><td>" + state + "</td><td>" +
           links + "<a href=\"" + escaped(query_value(folder + "/match.log")) + "\">log</a></td></tr>\n";
}

} // namespace

// Builds the whole page as one string. `running` changes only the reload tag and the note in the
// summary, so the same call serves for the pages during the run and the last one.
std::string standings_page(const tournament_plan& t, const standings& s, const std::vector<tournament_match>& matches,
                           bool running)
{
    int failed = 0;
    for (const tournament_match& m : matches)
        failed += m.state == match_state::failed ? 1 : 0;
    std::string out = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n";
    // The page written at the end lacks this tag, so a browser left open loads it once and then
    // stops reloading.
    if (running)
        out += "<meta http-equiv=\"refresh\" content=\"" + std::to_string(RELOAD_SECONDS) + "\">\n";
    // The class names here are those the section functions write (key, none, axis, rating,
    // matches); a rename has to be made in both places. The axis and rating lines need fill: none,
    // since SVG would otherwise fill the area they enclose with black.
    out += "<title>Tournament standings</title>\n<style>\n"
           "body { font-family: sans-serif; margin: 1.5em; color: #222; }\n"
           "table { border-collapse: collapse; margin-bottom: 1.5em; }\n"
           "td, th { border: 1px solid #ccc; padding: 0.25em 0.6em; text-align: right; }\n"
           "td:nth-child(2), th:nth-child(2), .matches td, .matches th { text-align: left; }\n"
           ".key { display: inline-block; width: 0.8em; height: 0.8em; margin-right: 0.4em; }\n"
           ".matrix td.none { background: #eee; }\n"
           ".plot .axis { fill: none; stroke: #444; stroke-width: 1; }\n"
           ".plot .rating { fill: none; stroke-width: 2; }\n"
           ".plot text { font-size: 12px; fill: #444; }\n"
           "</style></head><body>\n<h1>Tournament standings</h1>\n<p>" +
           std::string(format_name(t.format)) + ", rated by " +
           (s.system == rating_system::elo ? "Elo" : "TrueSkill") + " (\u00b1 one standard deviation); " +
           std::to_string(s.counted) + " of " + std::to_string(matches.size()) + " matches done" +
           (failed ? ", " + std::to_string(failed) + " failed" : "") + (running ? "; still running" : "") + ".</p>\n";
    out += table_section(t, s) + plot_section(t, s) + matrix_section(t, s);
    out += "<h2>Matches</h2>\n<table class=\"matches\"><tr><th>match</th><th>bots (place, score)</th><th>state</th>"
           "<th>files</th></tr>\n";
    // Rows keep the order of the match list, with waiting and failed matches among the done ones.
    for (const tournament_match& m : matches)
        out += match_row(t, m);
    return out + "</table>\n</body></html>\n";
}
