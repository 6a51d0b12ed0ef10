#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace relief {

/// The setting a number was typed for; each front end names it in its own words.
enum class TSettingField {
    sfNone,
    sfMaxDepth,
    sfScale,
    sfMatrixWidth,
    sfMatrixHeight,
    sfLineStep,
    sfThreshold,
    sfMeshStep,
    sfMeshBase,
};

/// What was wrong with a number's text.
enum class TConversionProblem {
    cpNotANumber,
    cpOutOfRange,
    cpTooManyProfiles,  // the matrix height with the line step: too long an export
    cpNotFinite,        // a coordinate that cannot be written
    cpNotAWholeStep,    // a mesh step that is not a whole number of at least 1
    cpNotAboveZero,     // a mesh base that is not a number above zero
    cpMeshTooFine,      // the scale puts pixel corners closer than an STL file can tell apart
    cpMeshTooLarge,     // more triangles than an STL file can count
    cpMeshBaseTooThin,  // a base an STL file cannot tell from the relief
    cpOther,
    cpBeyondReach,  // the true geometry's coordinates would pass kGridReach
    cpRoundsToZero,  // a number other than zero that four decimals cannot tell from zero
};

/// A text that does not convert to a number, or converts out of range: which text (at most its
/// first kQuotedTextLength characters), what was wrong, and the setting it was typed for.
struct TConversionFault {
    TSettingField field = TSettingField::sfNone;
    TConversionProblem problem = TConversionProblem::cpNotANumber;
    std::string text;
};

/// Texts longer than this are quoted by their start in messages.
inline constexpr std::size_t kQuotedTextLength = 40;

/// At most the first kQuotedTextLength characters (not bytes) of `text`, with "..." after a
/// cut.
std::string QuotedText(const std::string& text);

/// A text that does not convert to a number, or converts out of range; names the text.
class TConversionError : public std::runtime_error {
  public:
    explicit TConversionError(const std::string& message)
        : TConversionError(message, {TSettingField::sfNone, TConversionProblem::cpOther, {}}) {}
    TConversionError(const std::string& message, TConversionFault fault)
        : std::runtime_error(message),
          fault_(std::make_shared<const TConversionFault>(std::move(fault))) {}

    const TConversionFault& Fault() const { return *fault_; }
    /// The same error, naming the setting whose text it was.
    TConversionError ForField(TSettingField field) const;

  private:
    std::shared_ptr<const TConversionFault> fault_;  // shared: copying an exception cannot throw
};

/// One of the program's own messages (fixed Russian texts): the front end shows it as it stands,
/// followed by what was wrong with the text that caused it, when a text did.
class TProgramMessage : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
    TProgramMessage(const std::string& message, const TConversionError& cause)
        : std::runtime_error(message), cause_(std::make_shared<const TConversionError>(cause)) {}

    /// The conversion that failed, or null.
    const TConversionError* Cause() const { return cause_.get(); }

  private:
    std::shared_ptr<const TConversionError> cause_;
};

/// Which of its files an export or a load could not use.
enum class TFileRole { frUnknown, frPicture, frTemplate, frOutput };

/// A picture, template or output that cannot be read or written; names the file. The role,
/// path and the system's own words (in the user's language, empty when the fault lies in the
/// file's content) let a front end say it in its own language.
class TFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
    TFileError(const std::string& message, TFileRole role, std::string path,
               std::string systemReason = {})
        : std::runtime_error(message),
          details_(std::make_shared<const TDetails>(
              TDetails{role, std::move(path), std::move(systemReason)})) {}

    TFileRole Role() const { return details_ ? details_->role : TFileRole::frUnknown; }
    std::string Path() const { return details_ ? details_->path : std::string(); }
    std::string SystemReason() const { return details_ ? details_->systemReason : std::string(); }

  private:
    struct TDetails {
        TFileRole role;
        std::string path;
        std::string systemReason;
    };
    std::shared_ptr<const TDetails> details_;
};

}  // namespace relief
