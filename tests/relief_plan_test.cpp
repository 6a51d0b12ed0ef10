/*
 * Checks how ReadReliefPlan turns the texts of the settings boxes into numbers, and which error it
 * keeps for which box. A plan carries one fault, the error an export would stop at, with the stage
 * at which it would appear, and separately a list of problems for a front end to mark. The two can
 * differ, so the tests check them separately. Errors are compared as text whose prefix names the
 * exception type, and nearly all that depends on the picture uses one of 4 x 3 pixels.
 */
#include "relief_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors.h"

namespace relief {
namespace {

/// The kind and words of an error, or "none".
std::string What(const std::exception_ptr& error) {
    // A null pointer has to be caught here, since rethrowing one is undefined behaviour.
    if (!error)
        return "none";
    // Only the two error types of the program are turned into text; an exception of another type
    // passes through and fails the test.
    try {
        std::rethrow_exception(error);
    } catch (const TProgramMessage& message) {
        return std::string("message: ") + message.what();
    } catch (const TConversionError& conversion) {
        return std::string("conversion: ") + conversion.what();
    }
}

std::string FaultOf(const TReliefPlan& plan) {
    return plan.fault ? What(plan.fault->error) : "none";
}

// These carry the prefix that What adds, so they match only when the exception is a
// TProgramMessage with exactly this text.
const char* const kScale = "message: маштаб не должен быть равен нулю!";
const char* const kStep = "message: шаг между строками не должен быть равен нулю!";

// Every box wrong at once: the export names one box, and mending it brings up the next, in
// the order the export of each mode meets them. Boxes the mode never reads never come up.
TEST(ReliefPlanTest, EachModeMeetsItsBoxesInTheExportsOrder) {
    using enum TSettingField;
    // One expected refusal: the box named, the point of the export where it would be met, and how
    // its text begins.
    struct TStep {
        TSettingField field;
        TPlanStage stage;
        std::string what;
    };
    struct TCase {
        const char* name;
        TExportMode mode;
        bool trueGeometry;
        std::vector<TStep> order;
    };
    const TPlanStage before = TPlanStage::psBeforeEntities;
    const std::string notANumber = "conversion: 'x' is not a valid number";
    const std::string scaleMessage = std::string(kScale);
    const std::string threshold = "message: не правильно введена граница чуствительности!";
    // The same "x" in the scale box gives different errors. Line profiles and every true-geometry
    // mode report the zero-scale message, while both point modes of the default geometry report a
    // conversion error. Only the threshold is refused before files are touched, and only the
    // default threshold scan puts a fault off until the first point.
    const TCase cases[] = {
        {"lines",
         TExportMode::emLineProfiles,
         false,
         {{sfLineStep, before, notANumber},
          {sfMatrixHeight, before, notANumber},
          {sfScale, before, scaleMessage},
          {sfMaxDepth, before, notANumber}}},
        {"lines, true geometry",
         TExportMode::emLineProfiles,
         true,
         {{sfLineStep, before, notANumber},
          {sfMatrixHeight, before, notANumber},
          {sfScale, before, scaleMessage},
          {sfMaxDepth, before, notANumber}}},
        {"points",
         TExportMode::emPixelPoints,
         false,
         {{sfThreshold, TPlanStage::psBeforeFiles, threshold},
          {sfMaxDepth, before, notANumber},
          {sfScale, before, notANumber}}},
        {"points, true geometry",
         TExportMode::emPixelPoints,
         true,
         {{sfThreshold, TPlanStage::psBeforeFiles, threshold},
          {sfMaxDepth, before, notANumber},
          {sfScale, before, scaleMessage}}},
        // The threshold scan needs the scale only once a pixel is darker than the threshold.
        {"bw",
         TExportMode::emThresholdPoints,
         false,
         {{sfThreshold, TPlanStage::psBeforeFiles, threshold},
          {sfScale, TPlanStage::psAtFirstPoint, notANumber}}},
        {"bw, true geometry",
         TExportMode::emThresholdPoints,
         true,
         {{sfThreshold, TPlanStage::psBeforeFiles, threshold}, {sfScale, before, scaleMessage}}},
    };
    // Pairs each box with its member in the settings, so that the loop can mend a box knowing only
    // the field that the fault named.
    const std::pair<TSettingField, std::string TReliefSettings::*> boxes[] = {
        {sfMaxDepth, &TReliefSettings::maxDepth},         {sfScale, &TReliefSettings::scale},
        {sfMatrixHeight, &TReliefSettings::matrixHeight}, {sfLineStep, &TReliefSettings::lineStep},
        {sfThreshold, &TReliefSettings::threshold},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TReliefSettings settings{.maxDepth = "x",
                                 .scale = "x",
                                 .matrixHeight = "x",
                                 .lineStep = "x",
                                 .threshold = "x",
                                 .mode = c.mode,
                                 .trueGeometry = c.trueGeometry};
        // The settings are kept from step to step, with one box mended each time, so the order of
        // the list is itself under test.
        for (const TStep& step : c.order) {
            const TReliefPlan plan = ReadReliefPlan(settings, 4, 3);
            // The lines below dereference the fault, so the test has to end here when there is
            // none.
            ASSERT_TRUE(plan.fault);
            EXPECT_EQ(plan.fault->field, step.field);
            EXPECT_EQ(plan.faultStage, step.stage);
            // Only the beginning is compared, so an error may say more after the listed words.
            EXPECT_EQ(What(plan.fault->error).substr(0, step.what.size()), step.what);
            for (const auto& [field, text] : boxes) {
                if (field == step.field)
                    settings.*text = field == sfThreshold ? "750" : "2";
            }
        }
        // Boxes that the mode does not use still hold "x" here, for example the threshold in line
        // profiles, so "none" also proves that they were not needed.
        EXPECT_EQ(FaultOf(ReadReliefPlan(settings, 4, 3)), "none");
    }
}

// What each value means beyond its syntax: a zero scale or step, a bound the step cannot
// reach, too many profiles, coordinates beyond exact reach, and values no profile needs.
TEST(ReliefPlanTest, ValuesTheExportRefusesOrNeverNeeds) {
    using enum TSettingField;
    // The fault and the marked boxes are listed apart because a box can be marked although the
    // export would run: with a matrix height of -1 the default geometry has no profile and no
    // fault, yet scale and depth are marked.
    struct TCase {
        const char* name;
        TReliefSettings settings;
        std::string fault;
        std::vector<TSettingField> problems;  // the boxes a front end marks
    };
    const TExportMode points = TExportMode::emPixelPoints;
    const TExportMode bw = TExportMode::emThresholdPoints;
    // Examples of the limits: a step of -0.00004 is nothing to four decimals and counts as zero. A
    // height of 1e12 with step 1 gives 1e12 + 1 profiles, as the one at 0 counts too. A scale of
    // 1e11 puts the far corner of a picture 4 wide at 4e11, past the 1e11 limit. A height of 3e11
    // with step 1e11 has only four profiles, so it passes the count and fails on its last
    // coordinate.
    const TCase cases[] = {
        {"good", {.matrixHeight = "3"}, "none", {}},
        {"zero scale", {.scale = "0", .matrixHeight = "3"}, kScale, {sfScale}},
        {"zero scale, points", {.scale = "0", .mode = points}, "none", {}},
        {"zero step", {.matrixHeight = "3", .lineStep = "-0.00004"}, kStep, {sfLineStep}},
        {"a step the bound makes too small",
         {.matrixHeight = "1e300", .lineStep = "0.0001"},
         kStep,
         {sfLineStep, sfMatrixHeight}},
        {"too many profiles",
         {.matrixHeight = "1e12"},
         "conversion: The matrix height '1e12' with the line step '1' gives 1000000000001 "
         "profiles of 5 moves: an export takes at most 16777216 profiles and 68719476736 moves",
         {sfLineStep, sfMatrixHeight}},
        {"no profile: neither scale nor depth is needed",
         {.maxDepth = "x", .scale = "0", .matrixHeight = "-1"},
         "none",
         {sfScale, sfMaxDepth}},
        // Without a grid there are no profiles to count: the depth is marked as well.
        {"true geometry: no profile still needs the scale",
         {.maxDepth = "x", .scale = "0", .matrixHeight = "-1", .trueGeometry = true},
         kScale,
         {sfScale, sfMaxDepth}},
        {"true geometry: no profile needs no depth",
         {.maxDepth = "x", .matrixHeight = "-1", .trueGeometry = true},
         "none",
         {}},
        {"true geometry: a bound of four decimals",
         {.matrixHeight = "1e20", .trueGeometry = true},
         "conversion: '1e20' is out of range",
         {sfMatrixHeight}},
        {"true geometry: a picture beyond exact coordinates",
         {.scale = "1e11", .mode = points, .trueGeometry = true},
         "conversion: The scale '1e11' puts the picture's far corner 1E11 units or more from the "
         "origin, beyond what exact coordinates reach",
         {sfScale}},
        {"true geometry: a last profile beyond exact coordinates",
         {.matrixHeight = "3e11", .lineStep = "1e11", .trueGeometry = true},
         "conversion: The matrix height '3e11' puts the last profile 1E11 units or more below "
         "the origin, beyond what exact coordinates reach",
         {sfMatrixHeight}},
        {"a decimal comma where a point is expected",
         {.scale = "0,5", .mode = points},
         "conversion: '0,5' is not a valid number",
         {sfScale}},
        {"a decimal comma with the comma separator",
         {.scale = "0,5", .mode = bw, .decimalSeparator = ","},
         "none",
         {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TReliefPlan plan = ReadReliefPlan(c.settings, 4, 3);
        EXPECT_EQ(FaultOf(plan), c.fault);
        std::vector<TSettingField> marked;
        for (const TPlanProblem& problem : plan.problems)
            marked.push_back(problem.field);
        // The order matters as well: the step comes before the matrix height when both are marked.
        EXPECT_EQ(marked, c.problems);
    }
}

// The numbers themselves, read once for every command.
TEST(ReliefPlanTest, ReadsEachNumberOnce) {
    // Numbers kept as counts are in ten-thousandths: 12.5 becomes 125000 and -0.25 becomes -2500.
    // The scale keeps its sign, while the step of -0.5 is used as 0.5.
    const TReliefPlan plan = ReadReliefPlan({.maxDepth = "12,5",
                                             .scale = "-0,25",
                                             .matrixHeight = "2,00005",
                                             .lineStep = "-0,5",
                                             .threshold = "400,5",
                                             .concave = true,
                                             .trueGeometry = true,
                                             .decimalSeparator = ","},
                                            4, 3);
    EXPECT_EQ(plan.maxDepth.Get().count, 125000);
    EXPECT_EQ(plan.scale.Get().count, -2500);
    EXPECT_EQ(plan.lineStep.Get(), 0.5);
    EXPECT_EQ(plan.threshold.Get(), 400);  // ties to even
    EXPECT_EQ(plan.reliefSign, -1);
    // The true geometry's bound to four decimals: profiles at 0, 0.5 ... 2.
    EXPECT_EQ(plan.gridProfiles.Get().Count(), 5);
    // Picture column 4 lies at 4 x -2500 ten-thousandths, which is -1 in drawing units.
    EXPECT_EQ(plan.pictureGrid.Get().X(4), -10000);
}

}  // namespace
}  // namespace relief
