/*
 * Draws a StageCurve as an SVG line chart by joining pieces of text. svg takes the stage range
 * from the first and last rows, and Frame turns stages and fractions into picture coordinates for
 * the axes and the lines. Later elements are painted over earlier ones, so the order of the calls
 * in svg decides what lies on top. write stores the same text in a file.
 */
#include "tools/stages/CurvePlot.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "tools/stages/StageFileError.h"

namespace {

constexpr double kWidth = 900;
constexpr double kHeight = 420;
constexpr double kLeft = 60;
constexpr double kRight = 60;
constexpr double kTop = 40;
constexpr double kBottom = 80;
// The par at the top edge of the chart. The par line and the right-hand labels both scale by it,
// and a larger par would be drawn above the plot area.
constexpr int kMaxPar = 30;
// Indexed by player id, so a further player needs a further colour here.
constexpr const char* kPlayerColours[] = {"#d62728", "#1f77b4", "#ff7f0e", "#2ca02c"};

struct Frame {
    int firstStage;
    int lastStage;

    // Spreads the stages evenly between the side margins: for stages 1 to 100, stage 1 lands at 60
    // and stage 100 at 840. The span is at least 1, so a chart of a single stage does not divide
    // by zero.
    double x(int stage) const {
        const int span = std::max(1, lastStage - firstStage);
        return kLeft + (kWidth - kLeft - kRight) * (stage - firstStage) / span;
    }
    // SVG counts y downwards, hence the flip: fraction 0 gives 340, 0.5 gives 190 and 1 gives 40.
    static double y(double fraction) { return kTop + (kHeight - kTop - kBottom) * (1 - fraction); }
};

std::string format(const char* pattern, double a, double b = 0, double c = 0, double d = 0) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b, c, d);
    return text;
}

// Working character by character keeps the & of a fresh entity from being escaped again: "a<b"
// becomes "a&lt;b". Quotes stay as they are, so the result suits element text but not an attribute
// value.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

// valueOf must return a fraction of the chart height, 0 to 1. Rows are joined in their stored
// order, and a curve without rows gives a line without points.
template <class ValueOf>
std::string polyline(const StageCurve& curve, const Frame& frame, ValueOf valueOf, const std::string& style) {
    std::string points;
    for (const StageCurve::Row& row : curve.rows())
        points += format("%.1f,%.1f ", frame.x(row.stage), Frame::y(valueOf(row)));
    return "<polyline fill=\"none\" " + style + " points=\"" + points + "\"/>\n";
}

std::string axes(const Frame& frame) {
    std::string text;
    // Each grid line carries both scales: tenth 4 is drawn at y 220 with 0.4 on the left and par
    // 12 on the right. Counting in whole tenths keeps rounding errors from adding up.
    for (int tenth = 0; tenth <= 10; tenth += 2) {
        const double y = Frame::y(tenth / 10.0);
        text += format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#ddd\"/>\n", kLeft, y,
                       kWidth - kRight, y);
        text += format("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"end\">%.1f</text>\n", kLeft - 6, y + 4, tenth / 10.0);
        text += format("<text x=\"%.1f\" y=\"%.1f\">%.0f</text>\n", kWidth - kRight + 6, y + 4, kMaxPar * tenth / 10.0);
    }
    for (int stage = frame.firstStage; stage <= frame.lastStage; ++stage) {
        // Labels the first stage and the multiples of ten, so stages 1 to 100 show 1, 10, 20 and
        // so on up to 100.
        if (stage % 10 != 0 && stage != frame.firstStage) continue;
        text += format("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">%.0f</text>\n", frame.x(stage),
                       Frame::y(0) + 18, stage);
    }
    text += format("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">stage</text>\n", (kLeft + kWidth - kRight) / 2,
                   Frame::y(0) + 36);
    text += format(
        "<text x=\"14\" y=\"%.1f\" transform=\"rotate(-90 14 %.1f)\" text-anchor=\"middle\">chance of one star or "
        "better</text>\n",
        Frame::y(0.5), Frame::y(0.5));
    text += format("<text x=\"%.1f\" y=\"%.1f\" transform=\"rotate(90 %.1f %.1f)\" text-anchor=\"middle\">par</text>\n",
                   kWidth - 14, Frame::y(0.5), kWidth - 14, Frame::y(0.5));
    return text;
}

std::string legend() {
    std::string text;
    double x = kLeft;
    const double y = kHeight - 18;
    const auto entry = [&](const std::string& colour, const std::string& dash, const std::string& name) {
        text += format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke-width=\"2\" ", x, y - 4, x + 24,
                       y - 4) +
                "stroke=\"" + colour + "\"" + dash + "/>\n";
        text += format("<text x=\"%.1f\" y=\"%.1f\">", x + 30, y) + name + "</text>\n";
        // The text width is only estimated, at 8 units a letter: "greedy" moves the next entry 40
        // + 48 = 88 units to the right.
        x += 40 + 8.0 * static_cast<double>(name.size());
    };
    for (const Player& player : Player::all()) entry(kPlayerColours[player.id()], "", player.name());
    entry("#000", " stroke-dasharray=\"6 4\"", "target");
    entry("#999", "", "par");
    return text;
}

}  // namespace

std::string CurvePlot::svg(const StageCurve& curve, const std::string& title) {
    // front and back may not be called on an empty vector, so an empty curve gets a frame of stage
    // 1 alone.
    Frame frame{curve.rows().empty() ? 1 : curve.rows().front().stage,
                curve.rows().empty() ? 1 : curve.rows().back().stage};
    std::string text =
        format("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" viewBox=\"0 0 %.0f %.0f\" ",
               kWidth, kHeight, kWidth, kHeight) +
        "font-family=\"sans-serif\" font-size=\"12\">\n";
    text += "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
    text += format("<text x=\"%.1f\" y=\"24\" text-anchor=\"middle\" font-size=\"15\">", kWidth / 2) + escaped(title) +
            "</text>\n";
    text += axes(frame);
    // Par is divided by kMaxPar to share the 0 to 1 height of the chances: par 15 is drawn level
    // with a chance of 0.5.
    text += polyline(
        curve, frame, [](const StageCurve::Row& row) { return static_cast<double>(row.par) / kMaxPar; },
        "stroke=\"#999\" stroke-width=\"1\"");
    text += polyline(
        curve, frame, [](const StageCurve::Row& row) { return row.target; },
        "stroke=\"#000\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"");
    for (const Player& player : Player::all()) {
        text += polyline(
            curve, frame, [&](const StageCurve::Row& row) { return row.chances[player.id()].clear(); },
            std::string("stroke=\"") + kPlayerColours[player.id()] + "\" stroke-width=\"2\"");
    }
    text += legend();
    return text + "</svg>\n";
}

void CurvePlot::write(const std::string& path, const StageCurve& curve, const std::string& title) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string text = svg(curve, title);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // A stream that failed to open stays in the failed state, so this one test catches that as
    // well as a failed write.
    if (!out) throw StageFileError(path, "cannot be written");
}
