// What every bad value of every box gives, in every mode and geometry, with either decimal
// separator: the export's error (or its drawing's size), the mesh's, and the boxes the view
// marks with what each says. The table in fixtures/setting_errors.txt was taken from the
// program as it stood; any change to which value is met first, or to what is said of it,
// shows here as a changed row. Set RELIEFDXF_WRITE_SETTING_ERRORS to a path to write the
// rows the program gives now.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "errors.h"
#include "run_export.h"
#include "setting_messages.h"
#include "stl_mesh.h"
#include "test_support.h"
#include "view_settings.h"

namespace fs = std::filesystem;

namespace relief {
namespace {

/// An error as the front ends tell it apart: its kind, its words and the text at fault.
std::string Described(const std::exception_ptr& error) {
    auto fault = [](const TConversionError& e) {
        const TConversionFault& f = e.Fault();
        return std::string(e.what()) + " {" + std::to_string(static_cast<int>(f.field)) + "," +
               std::to_string(static_cast<int>(f.problem)) + ",'" + f.text + "'}";
    };
    try {
        std::rethrow_exception(error);
    } catch (const TProgramMessage& message) {
        return std::string("M:") + message.what() +
               (message.Cause() ? " <- " + fault(*message.Cause()) : "");
    } catch (const TConversionError& e) {
        return "C:" + fault(e);
    } catch (const TFileError& e) {
        return std::string("F:") + e.what();
    } catch (const std::exception& e) {
        return std::string("X:") + e.what();
    }
}

std::string Outcome(const std::function<std::string()>& action) {
    try {
        return action();
    } catch (...) {
        return Described(std::current_exception());
    }
}

/// One line for the table: the line ends of a message become "|".
std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', '|');
    return text;
}

/// The boxes marked (a program message's with "!"), what the first one says in Russian and
/// its error as the export would throw it.
std::string ViewOutcome(const TViewReading& reading) {
    if (reading.settings)
        return "ok";
    std::string text;
    for (const TViewProblem& problem : reading.problems)
        text += std::to_string(static_cast<int>(problem.field)) + (problem.programMessage ? "! " : " ");
    const TViewProblem& first = reading.problems.front();
    return text + "[" + OneLine(first.text) + "] " + OneLine(Described(first.error));
}

struct TBox {
    const char* name;
    std::string TReliefSettings::*text;
};

const TBox kBoxes[] = {
    {"depth", &TReliefSettings::maxDepth},     {"scale", &TReliefSettings::scale},
    {"height", &TReliefSettings::matrixHeight}, {"step", &TReliefSettings::lineStep},
    {"threshold", &TReliefSettings::threshold},
};

/// Bad values, and good ones that decide whether a later value is met at all.
std::vector<std::string> Values(const std::string& separator) {
    const std::string other = separator == "." ? "," : ".";
    return {"",      "abc",  "nan",   "1e300", "1e20",         "1e12",        "0",
            "-1",    "1e11", "800",   "1" + other + "5", "0" + separator + "5", "-0" + separator + "00001"};
}

class SettingErrorsTest : public testing::Test {
  protected:
    void Row(const std::string& key, const TReliefSettings& settings, const TPicture8& picture) {
        const fs::path output = folder_ / ("out" + std::to_string(rows_.size()) + ".dxf");
        std::string line =
            key + " | export " + Outcome([&] {
                const TExportResult r =
                    RunExport(test::PlanOf(settings, picture), picture, picture.Width(),
                              picture.Height(), output.string(), (folder_ / "or.dxf").string());
                return "ok " + std::to_string(r.entities) + " " + std::to_string(r.bytes);
            });
        if (line.find("export ok") == std::string::npos && fs::exists(output))
            line += " (left a file)";
        line += " | view " + ViewOutcome(ReadViewSettings(test::PlanOf(settings, picture)));
        rows_.push_back(line);
    }

    void MeshRow(const std::string& key, const TReliefSettings& settings, const TMeshTexts& texts,
                 const TPicture8& picture) {
        const fs::path output = folder_ / ("mesh" + std::to_string(rows_.size()) + ".stl");
        std::string line = key + " | mesh " + Outcome([&] {
            const TMeshOptions options{ParseMeshStep(texts.step),
                                       ParseMeshBase(texts.base, settings.decimalSeparator)};
            const TExportResult r =
                RunMeshExport(test::PlanOf(settings, picture), options, picture, output.string());
            return "ok " + std::to_string(r.entities) + " " + std::to_string(r.bytes);
        });
        line +=
            " | view " + ViewOutcome(ReadMeshViewSettings(test::PlanOf(settings, picture), texts));
        rows_.push_back(line);
    }

    test::TTempFolder folder_;
    std::vector<std::string> rows_;
};

TEST_F(SettingErrorsTest, EveryBadValueGivesTheMessageItGaveBefore) {
    test::WriteFile(folder_ / "or.dxf", test::kEntitiesTemplate);
    const std::pair<const char*, TPicture8> pictures[] = {
        {"dark", test::GreyPicture({{0, 255}})},
        {"white", test::GreyPicture({{255, 255}})},
    };
    const std::pair<const char*, TExportMode> modes[] = {
        {"lines", TExportMode::emLineProfiles},
        {"points", TExportMode::emPixelPoints},
        {"bw", TExportMode::emThresholdPoints},
    };
    for (const bool trueGeometry : {false, true}) {
        for (const std::string separator : {".", ","}) {
            for (const auto& [pictureName, picture] : pictures) {
                TReliefSettings good{.matrixHeight = "1", .trueGeometry = trueGeometry,
                                     .decimalSeparator = separator};
                const std::string where = std::string(trueGeometry ? "true " : "plain ") + "'" +
                                          separator + "' " + pictureName + " ";
                // Only the threshold's points depend on the pixels beyond the drawing's size.
                const bool white = std::string(pictureName) == "white";
                for (const auto& [modeName, mode] : modes) {
                    if (white && mode != TExportMode::emThresholdPoints)
                        continue;
                    good.mode = mode;
                    const std::string key = where + modeName;
                    // The order in which boxes are met: every set of boxes not a number, with
                    // a matrix height that is good, not a number, gives no profile or too many.
                    // A separator changes nothing of a text that is no number at all.
                    for (const char* height : {"1", "x", "-1", "1e12"}) {
                        if (separator != ".")
                            break;
                        for (unsigned set = 0; set < 16; ++set) {
                            TReliefSettings settings = good;
                            settings.matrixHeight = height;
                            std::string bad;
                            const TBox others[] = {kBoxes[0], kBoxes[1], kBoxes[3], kBoxes[4]};
                            for (unsigned i = 0; i < 4; ++i) {
                                if (set & (1u << i)) {
                                    settings.*others[i].text = "x";
                                    bad += std::string(" ") + others[i].name;
                                }
                            }
                            Row(key + " height=" + height + bad, settings, picture);
                        }
                    }
                    // Each value alone in each box.
                    for (const TBox& box : kBoxes) {
                        for (const std::string& value : Values(separator)) {
                            TReliefSettings settings = good;
                            settings.*box.text = value;
                            Row(key + " " + box.name + "='" + value + "'", settings, picture);
                        }
                    }
                }
                // The mesh: its own boxes, then the scale and the depth.
                if (white)
                    continue;
                const std::string key = where + "mesh";
                for (unsigned set = 0; set < 16; ++set) {
                    TReliefSettings settings = good;
                    TMeshTexts texts;
                    std::string bad;
                    if (set & 1u) {
                        settings.maxDepth = "x";
                        bad += " depth";
                    }
                    if (set & 2u) {
                        settings.scale = "x";
                        bad += " scale";
                    }
                    if (set & 4u) {
                        texts.step = "x";
                        bad += " step";
                    }
                    if (set & 8u) {
                        texts.base = "x";
                        bad += " base";
                    }
                    MeshRow(key + bad, settings, texts, picture);
                }
                for (const std::string& value : Values(separator)) {
                    for (const char* box : {"depth", "scale", "step", "base"}) {
                        TReliefSettings settings = good;
                        TMeshTexts texts;
                        const std::string name = box;
                        if (name == "depth")
                            settings.maxDepth = value;
                        else if (name == "scale")
                            settings.scale = value;
                        else if (name == "step")
                            texts.step = value;
                        else
                            texts.base = value;
                        MeshRow(key + " " + name + "='" + value + "'", settings, texts, picture);
                    }
                }
            }
        }
    }

    if (const char* path = std::getenv("RELIEFDXF_WRITE_SETTING_ERRORS")) {
        std::ofstream out(path, std::ios::binary);
        for (const std::string& row : rows_)
            out << row << '\n';
    }
    std::istringstream expected(
        test::ReadFile(fs::path(RELIEFDXF_SOURCE_DIR) / "tests/fixtures/setting_errors.txt"));
    std::string line;
    std::size_t index = 0;
    for (; std::getline(expected, line); ++index) {
        ASSERT_LT(index, rows_.size()) << "fewer rows than the table's";
        EXPECT_EQ(rows_[index], line);
    }
    EXPECT_EQ(index, rows_.size());
}

}  // namespace
}  // namespace relief
