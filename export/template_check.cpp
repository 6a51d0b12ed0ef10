#include "template_check.h"

#include <cstddef>
#include <optional>
#include <string_view>

#include "dxf_lines.h"
#include "dxf_writer.h"
#include "errors.h"

namespace relief {
namespace {

// Longer values are never a section's name nor a word that opens or closes one.
constexpr std::size_t kValueKept = 16;

/// Follows the template's lines as the copy writes them (each ended by CR LF, no other CR),
/// keeping only what the rule needs, so that any length of binary rubbish costs no memory.
class TTemplateLines : public TOutputSink {
  public:
    void Write(const char* data, std::size_t size) override {
        for (const char c : std::string_view(data, size)) {
            if (c == '\r')
                continue;
            if (c == '\n') {
                Line();
                continue;
            }
            if (line_.size() < kValueKept + 1)
                line_ += c;
        }
    }

    /// Why the entities could not follow, in English and in Russian; empty when they can.
    std::pair<std::string, std::string> Fault() const {
        if (lines_ == 0)
            return {"it is empty", "он пуст"};
        if (badLine_ > 0) {
            const std::string number = std::to_string(badLine_);
            return {"line " + number + " is not a group code",
                    "строка " + number + " — не код группы"};
        }
        if (lines_ % 2 == 0)
            return {"it ends with a value, not with a group code",
                    "он кончается значением, а не кодом группы"};
        if (code_ != 0)
            return {"its last group code is " + std::to_string(code_) + ", not 0",
                    "его последний код группы " + std::to_string(code_) + ", а не 0"};
        if (section_ != "ENTITIES")
            return {"its last group code 0 is not in an open ENTITIES section",
                    "его последний код группы 0 стоит не в открытом разделе ENTITIES"};
        return {};
    }

  private:
    void Line() {
        ++lines_;
        const bool codeLine = lines_ % 2 == 1;
        if (codeLine) {
            const std::optional<long> code = DxfGroupCode(line_);
            if (!code && badLine_ == 0)
                badLine_ = lines_;
            code_ = code.value_or(-1);
        } else {
            Pair(std::string(DxfTrimmed(line_)));
        }
        line_.clear();
    }

    /// Tracks the section the pair leaves open: "0 SECTION" then "2 NAME" opens one,
    /// "0 ENDSEC" closes it.
    void Pair(const std::string& value) {
        if (opening_ && code_ == 2)
            section_ = value;
        opening_ = code_ == 0 && value == "SECTION";
        if (code_ == 0 && (value == "ENDSEC" || value == "EOF"))
            section_.clear();
    }

    std::string line_;
    std::size_t lines_ = 0;
    std::size_t badLine_ = 0;
    long code_ = -1;
    bool opening_ = false;
    std::string section_;
};

}  // namespace

void CheckTemplateLeadsToEntities(std::istream& templateText, const std::string& templateName) {
    TTemplateLines lines;
    // Only the copy is used: no coordinate is written, so no scale is needed.
    TDxfWriter writer(lines, 0, TFixed4{});
    writer.CopyTemplate(templateText, templateName);
    writer.Flush();
    templateText.clear();
    templateText.seekg(0);
    if (!templateText)
        throw TFileError("Cannot read the template '" + templateName + "'", TFileRole::frTemplate,
                         templateName);
    const auto [english, russian] = lines.Fault();
    if (english.empty())
        return;
    throw TFileError("Cannot use the template '" + templateName + "': " + english +
                         "; the drawing's entities follow a template only after a group code 0 "
                         "in its open ENTITIES section",
                     TFileRole::frTemplate, templateName,
                     russian +
                         ", а линии и точки чертежа могут идти только после кода группы 0 "
                         "в открытом разделе ENTITIES");
}

}  // namespace relief
