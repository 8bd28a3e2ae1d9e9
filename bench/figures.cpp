/*
 * Builds the rows of the result tables, each a measurement, its floor and one number comparing the
 * two. Count rows and part rows go through RatioFigure, while CPU rows are filled on their own
 * because they compare by subtraction. The builders return a row for the caller to store; AddPart
 * alone appends its row itself.
 */
#include "bench/figures.h"

std::vector<Figure> Figures;
std::vector<Figure> Parts;
std::vector<std::pair<std::string, double>> MemoryFigures;

Figure RatioFigure(const std::string& name, const Spread& measured, const Spread& floor,
                   const std::string& target, const std::string& note) {
    Figure figure;
    figure.Name = name;
    figure.Unit = "us";
    figure.Measured = measured;
    figure.Floor = floor;
    figure.HasFloor = true;
    // A floor median of 0 gives a ratio of 0 instead of dividing by zero; 30 over 20 gives 1.5.
    figure.Ratio = floor.Median > 0 ? measured.Median / floor.Median : 0;
    figure.Target = target;
    figure.Note = note;
    return figure;
}

Figure CountFigure(const std::string& name, const std::string& unit, double measured, double floor,
                   const std::string& target, const std::string& note) {
    Figure figure = RatioFigure(name, Exactly(measured), Exactly(floor), target, note);
    // Replaces the "us" that RatioFigure set, so it must come after that call.
    figure.Unit = unit;
    return figure;
}

Figure CpuFigure(const std::string& name, const std::vector<double>& with,
                 const std::vector<double>& without, const std::string& target,
                 const std::string& note) {
    Figure figure;
    figure.Name = name;
    figure.Unit = "%";
    figure.Measured = SpreadOf(with);
    figure.Floor = SpreadOf(without);
    // With no floor samples the row says so here, though Ratio is still computed below.
    figure.HasFloor = !without.empty();
    // Percentage points, not a quotient: medians of 3.5 and 3.0 give 0.5, and a negative result
    // means the `with` runs used less.
    figure.Ratio = figure.Measured.Median - figure.Floor.Median;
    figure.Target = target;
    figure.Note = note;
    return figure;
}

void AddPart(const std::string& figure, const std::string& name, const Spread& measured,
             const Spread& floor, const std::string& note) {
    // RatioFigure fixes the unit, so both spreads must be in microseconds.
    Parts.push_back(RatioFigure(figure + ": " + name, measured, floor, "", note));
}
